// Installable and offline: in Chromium, the page is installable with no error and its manifest
// reads as designed; in every engine, after one visit the service worker has kept every file,
// and with the server gone the page starts again and plays a race; a new build's worker
// replaces the old cache with its own, and the page then comes from the new build.
// Usage: node offline.mjs <site directory> <cmake>
import {execFileSync} from 'node:child_process';
import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {boardWhen, click, engine, launch, open, serve, skipWithoutEngine, Checks, waitForBox}
  from './harness.mjs';

const [site, cmake] = process.argv.slice(2).map((a, i) => i ? a : path.resolve(a));
const source = fileURLToPath(new URL('../../ui/web/', import.meta.url));
const allHome = 'はい　全馬ごーるいたしました';

// What a site's worker keeps, and under which name.
function worker(dir) {
  const text = readFileSync(path.join(dir, 'sw.js'), 'utf8');
  return {cache: text.match(/const cache = '([^']+)'/)[1],
    files: JSON.parse(text.match(/const files = (\[[^\]]*\])/)[1].replaceAll("'", '"'))};
}

const cachesNow = page => page.evaluate(async () => {
  const names = await caches.keys();
  return Promise.all(names.map(async name => ({name,
    files: (await (await caches.open(name)).keys()).map(r => new URL(r.url).pathname).sort()})));
});

skipWithoutEngine('offline');
const checks = new Checks(`offline (${engine})`);
const browser = await launch();
// Made once the browser is up, inside the try that removes it.
const scratch = mkdtempSync(path.join(tmpdir(), 'potetoko-offline-'));
try {
  cpSync(site, scratch, {recursive: true});
  const first = worker(scratch);
  let served = await serve(scratch);
  const port = Number(new URL(served.url).port);
  const {page, problems} = await open(browser, served.url);
  if (engine === 'chromium') {
    const cdp = await page.createCDPSession();
    checks.equal((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, [],
      'the page is installable');
    const manifest = await cdp.send('Page.getAppManifest');
    const parsed = JSON.parse(manifest.data);
    checks.equal([manifest.errors, parsed.name, parsed.lang, parsed.display,
      parsed.icons.map(i => i.sizes)], [[], 'ぽてとこ', 'ja', 'standalone', ['32x32', '192x192', '512x512']],
    'its manifest: ぽてとこ, Japanese, standalone, icons for a phone');
  }
  checks.check(await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
    {timeout: 10000}).then(() => true, () => false), 'after one visit a service worker serves the page');
  checks.equal(await cachesNow(page), [{name: first.cache,
    files: first.files.map(f => `/${f === './' ? '' : f}`).sort()}], 'and keeps every file in its cache');

  served.close();
  checks.check(await fetch(served.url).then(() => false, () => true), 'the server is gone');
  await page.reload({waitUntil: 'load'});
  await boardWhen(page, s => s.balance === '30');
  await click(page, 'Command2');
  await boardWhen(page, s => s.balance === '29');
  await click(page, 'Command7');
  await waitForBox(page, allHome, 30000);
  checks.check(true, 'without a network the page starts again and runs a race to its end');

  // The next build: another page, its worker remade as the build makes it.
  const index = path.join(scratch, 'index.html');
  writeFileSync(index, readFileSync(index, 'utf8').replace('<head>', '<head>\n<meta name="build" content="next">'));
  execFileSync(cmake, [`-DSITE=${scratch}`, `-DTEMPLATE=${path.join(source, 'service_worker.js')}`,
    `-DVERSION=${first.cache.split('-')[1]}`, `-DFILES=${first.files.filter(f => f !== './').join(';')}`,
    '-P', path.join(source, 'make_service_worker.cmake')]);
  const next = worker(scratch);
  checks.check(next.cache !== first.cache, `the next build names a cache of its own: ${next.cache}`);
  served = await serve(scratch, {port});
  await page.reload({waitUntil: 'load'});
  const replaced = await page.waitForFunction(name => caches.keys().then(names =>
    names.length === 1 && names[0] === name), {timeout: 15000, polling: 100}, next.cache)
    .then(() => true, () => false);
  checks.check(replaced, 'its worker replaces the old cache with its own');
  await page.reload({waitUntil: 'load'});
  await boardWhen(page, s => s.balance === '30');
  checks.check(await page.evaluate(() => document.querySelector('meta[name=build]')?.content === 'next'),
    'and the page comes from the new build');
  checks.equal(problems, [], 'no console error');
  served.close();
} catch (error) {
  checks.check(false, `the test ran to its end: ${error.stack}`);
} finally {
  await browser.close();
  rmSync(scratch, {recursive: true, force: true});
  checks.done();
}
