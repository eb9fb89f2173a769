// The page opens and plays: a directory is served over HTTP and its index.html opened; a single
// .html file is opened from the disk, as a double-click opens it, with nothing else to load.
// Usage: node opens.mjs <site directory | file.html>...
import {statSync} from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import {Checks, boardWhen, click, launch, open, serve} from './harness.mjs';

const checks = new Checks('opens');
const browser = await launch();
try {
  for (const argument of process.argv.slice(2)) {
    const where = path.resolve(argument);
    const served = statSync(where).isDirectory() ? await serve(where) : null;
    const url = served ? served.url : pathToFileURL(where).href;
    const requests = [];
    const {page, problems} = await open(browser, url, {
      before: p => p.on('request', request => requests.push(request.url())),
    });
    const state = await boardWhen(page, s => s.balance === '30');
    checks.equal([state.balance, state.race], ['30', '1'], `the board opens from ${url}`);
    const expected = served ? [url, `${url}potetoko.js`, `${url}potetoko.wasm`] : [url];
    checks.equal(requests.filter(u => !u.startsWith('data:')).sort(), expected.sort(),
      'it loads its own files and nothing else');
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
