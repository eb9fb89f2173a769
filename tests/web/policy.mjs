// The served page under its Content-Security-Policy: the server sends the strict policy, the
// files compressed and with cache headers; the page starts and plays a race with no violation,
// while the policy is in force (an inline style the test adds is refused).
// Usage: node policy.mjs <site directory>
import {boardWhen, click, open, run, waitForBox} from './harness.mjs';
import {policy} from '../../scripts/web_server.mjs';

const allHome = 'はい　全馬ごーるいたしました';

// Every violation the page reports, from before its own scripts run.
function watchViolations() {
  window.violations = [];
  addEventListener('securitypolicyviolation', e =>
    window.violations.push(`${e.effectiveDirective} ${e.blockedURI}`));
}

await run('policy', async ({checks, browser, url}) => {
  checks.check(/^default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self'(;|$)/
    .test(policy), `the policy is the strict one: ${policy}`);
  const headers = {};
  for (const file of ['', 'potetoko.js', 'potetoko.wasm', 'potetoko.css', 'sw.js', 'icon_192.png']) {
    const response = await fetch(url + file, {headers: {'Accept-Encoding': 'br, gzip'}});
    await response.arrayBuffer();
    headers[file || 'index.html'] = ['content-security-policy', 'content-encoding', 'cache-control']
      .map(name => response.headers.get(name));
  }
  checks.equal(Object.values(headers).filter(([sent]) => sent !== policy), [],
    'every file comes with the policy');
  checks.equal(['index.html', 'potetoko.js', 'potetoko.wasm', 'potetoko.css', 'sw.js']
    .map(file => headers[file][1]), Array(5).fill('br'), 'text and the program come compressed');
  checks.equal(headers['icon_192.png'][1], null, 'a PNG, compressed already, as it is');
  checks.equal([headers['index.html'][2], headers['sw.js'][2], headers['potetoko.wasm'][2]],
    ['no-cache', 'no-cache', 'public, max-age=604800'],
    'the page and its worker are checked on every visit, the rest kept a week');
  const tag = (await fetch(url + 'potetoko.wasm', {headers: {'Accept-Encoding': 'br'}})).headers.get('etag');
  checks.equal((await fetch(url + 'potetoko.wasm', {headers: {'Accept-Encoding': 'br',
    'If-None-Match': tag}})).status, 304, 'a file asked for again with its tag is not sent again');

  const {page, problems} = await open(browser, url, {first: watchViolations});
  await click(page, 'Command1');
  await boardWhen(page, s => s.balance === '29');
  await click(page, 'Command7');
  await waitForBox(page, allHome, 30000);
  checks.check(true, 'under the policy the page starts and runs a race to its end');
  checks.equal(await page.evaluate(() => window.violations), [], 'with no violation');
  await page.evaluate(() => {
    const style = document.createElement('style');
    style.textContent = 'body { background: red; }';
    document.head.appendChild(style);
  });
  const refused = await page.waitForFunction(() => window.violations.length > 0,
    {timeout: 3000, polling: 50}).then(() => true, () => false);
  checks.check(refused, 'an inline style is refused: the policy is in force');
  checks.equal(problems.filter(p => !p.includes('style')), [], 'no console error');
});
