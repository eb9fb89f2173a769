// The page opens and plays: a directory is served over HTTP and its index.html opened; a single
// .html file is opened from the disk, as a double-click opens it, with nothing else to load.
// Usage: node opens.mjs <site directory | file.html>...
import {readdirSync, statSync} from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import {Checks, boardWhen, click, engine, launch, open, serve, skipWithoutEngine} from './harness.mjs';

const checks = new Checks(`opens (${engine})`);
skipWithoutEngine('opens');
const browser = await launch();
try {
  for (const argument of process.argv.slice(2)) {
    const where = path.resolve(argument);
    const served = statSync(where).isDirectory() ? await serve(where) : null;
    const url = served ? served.url : pathToFileURL(where).href;
    const {page, problems} = await open(browser, url);
    const state = await boardWhen(page, s => s.balance === '30');
    checks.equal([state.balance, state.race], ['30', '1'], `the board opens from ${url}`);
    if (served) {
      // What the browser asked the server for, as the server saw it: the page and what it
      // names, all found.
      const asked = new Set(served.requests.map(r => r.path));
      const own = new Set(['/', ...readdirSync(where).map(name => `/${name}`)]);
      checks.check(['/', '/potetoko.js', '/potetoko.wasm', '/potetoko.css'].every(p => asked.has(p)),
        `it loads the page, its script, program and styles: ${[...asked]}`);
      checks.equal([...asked].filter(p => !own.has(p) && !['/capture.js', '/first.js'].includes(p)),
        [], 'it asks for its own files and nothing else');
      checks.equal(served.requests.filter(r => r.status >= 400), [], 'and every one is there');
    } else {
      checks.equal(await page.evaluate(() => performance.getEntriesByType('resource')
        .map(e => e.name).filter(name => !name.startsWith('data:'))), [],
      'the single file loads nothing beside itself');
      checks.check(await page.evaluate(() => document.querySelector('link[rel=icon]').href
        .startsWith('data:image/png')), 'the single file carries the horse icon');
    }
    await click(page, 'Command5');
    checks.equal((await boardWhen(page, s => s.balance === '29')).stakes[4], '1', 'a stake by click');
    checks.equal(problems, [], 'no console error');
    await page.close();
    served?.close();
  }
} catch (error) {
  checks.check(false, `the test ran to its end: ${error.stack}`);
} finally {
  await browser.close();
  checks.done();
}
