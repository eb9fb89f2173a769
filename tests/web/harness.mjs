// What every browser test shares: the site served from a local port as scripts/web_server.mjs
// serves it, a browser started through puppeteer-core (Debian's Chromium headless, or Firefox
// ESR headless) or WebKitGTK's driver, the page's console watched for errors, and ways to read
// the board the way a player sees it. POTETOKO_ENGINE picks the engine: chromium (unless set),
// firefox or webkit.
import {execFileSync} from 'node:child_process';
import {appendFileSync, existsSync} from 'node:fs';
import {inflateSync} from 'node:zlib';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import {serve as serveSite} from '../../scripts/web_server.mjs';
import {capture, launchWebKit, webkitDriver} from './webkit.mjs';

export const engine = process.env.POTETOKO_ENGINE || 'chromium';
if (!['chromium', 'firefox', 'webkit'].includes(engine)) throw new Error(`no engine ${engine}`);

// The sites served, by address: WebKit's pages get their capture script and a test's own first
// script from there, as its driver can add no script of its own.
const sites = new Map();

// The static files of a directory on 127.0.0.1, on a free port unless given, under the strict
// policy unless told otherwise; a frame of phone size around the page at /phone.html for the
// engine whose window cannot be that small.
export async function serve(root, {port = 0, strict = true} = {}) {
  const extra = {
    '/phone.html': '<!doctype html><html lang="ja"><title>phone</title>' +
      '<link rel="stylesheet" href="/phone.css"><iframe src="/" width="360" height="640"></iframe>',
    '/phone.css': 'body { margin: 0; } iframe { display: block; border: 0; }',
  };
  let head = '';
  if (engine === 'webkit') {
    extra['/capture.js'] = capture;
    extra['/first.js'] = '';
    head = '<script src="/capture.js"></script><script src="/first.js"></script>';
  }
  const served = await serveSite(root, {port, extra, head, strict});
  sites.set(served.url, extra);
  return served;
}

// The browser: for Chromium POTETOKO_CHROMIUM, else chromium on PATH; for Firefox
// POTETOKO_FIREFOX, else firefox-esr or firefox on PATH.
function onPath(variable, names) {
  if (process.env[variable]) return existsSync(process.env[variable]) ? process.env[variable] : null;
  for (const name of names) {
    try {
      return execFileSync('which', [name], {encoding: 'utf8'}).trim();
    } catch {
      // not this one
    }
  }
  return null;
}

export const chromiumPath = () => onPath('POTETOKO_CHROMIUM', ['chromium', 'chromium-browser']);

// What the engine needs on this machine, or null when it is there.
export function missing() {
  if (engine === 'chromium') return chromiumPath() ? null : 'no chromium on PATH; set POTETOKO_CHROMIUM';
  if (engine === 'firefox') {
    return onPath('POTETOKO_FIREFOX', ['firefox-esr', 'firefox']) ? null
      : 'no firefox-esr on PATH; set POTETOKO_FIREFOX';
  }
  if (!existsSync(webkitDriver)) return `no ${webkitDriver} (Debian's webkit2gtk-driver)`;
  return process.env.DISPLAY ? null : 'WebKitGTK needs an X server: run it under scripts/xvfb_run.sh';
}

// Ends the test as skipped (77, which ctest is told of) when the engine is not on this machine;
// in CI, which installs every engine (deps.sh --web), a missing one fails the test.
export function skipWithoutEngine(name) {
  const absent = missing();
  if (!absent) return;
  if (process.env.CI === 'true') throw new Error(`${name} in ${engine}: ${absent}`);
  console.log(`SKIP ${name} in ${engine}: ${absent}`);
  process.exit(77);
}

// Chromium gets extraArgs on its command line, Firefox firefoxPrefs in its profile.
export async function launch(extraArgs = [], firefoxPrefs = {}) {
  if (engine === 'webkit') return launchWebKit();
  if (engine === 'firefox') {
    return puppeteer.launch({browser: 'firefox', headless: true, extraPrefsFirefox: firefoxPrefs,
      executablePath: onPath('POTETOKO_FIREFOX', ['firefox-esr', 'firefox'])});
  }
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-quic',
    '--font-render-hinting=none', ...extraArgs];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: chromiumPath(), headless: true, args});
}

// puppeteer names the space bar "Space" for Chromium and " " for Firefox; the tests say Space.
function spaceForFirefox(keyboard) {
  for (const method of ['press', 'down', 'up']) {
    const original = keyboard[method].bind(keyboard);
    keyboard[method] = (key, options) => original(key === 'Space' ? ' ' : key, options);
  }
}

// A page whose console errors, failed requests and uncaught exceptions are all kept. first is
// a function the page runs before its own scripts; phone shows it on a 360 x 640 touch screen,
// in a frame of that size where the engine cannot make its window so small.
export async function open(browser, url, {width = 800, height = 700, scale = 1, first,
  phone = false, lang = process.env.POTETOKO_PAGE_LANG || 'ja'} = {}) {
  // The page follows the browser's languages: the tests play the design's Japanese unless they
  // ask for another language, or (lang null) for the browser's.
  const address = new URL(url);
  if (lang && !address.searchParams.has('lang')) address.searchParams.set('lang', lang);
  url = address.href;
  const page = await browser.newPage();
  let problems = [];
  if (engine === 'webkit') {
    problems = page.problems;
    const site = sites.get(new URL(url).origin + '/');
    if (site) site['/first.js'] = first ? `(${first})();` : '';
    await page.setViewport(phone ? {width: 800, height: 700} : {width, height});
  } else {
    page.on('console', message => {
      if (message.type() === 'error') problems.push(`console: ${message.text()}`);
    });
    page.on('pageerror', error => problems.push(`exception: ${error.message}`));
    page.on('requestfailed', request => problems.push(`request failed: ${request.url()}`));
    page.on('response', response => {
      if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
    });
    if (engine === 'firefox') spaceForFirefox(page.keyboard);
    await page.setViewport(phone && engine === 'chromium'
      ? {width: 360, height: 640, deviceScaleFactor: scale, isMobile: true, hasTouch: true}
      : phone ? {width: 360, height: 640, deviceScaleFactor: scale}
      : {width, height, deviceScaleFactor: scale});
    if (first) await page.evaluateOnNewDocument(first);
  }
  if (phone && engine === 'webkit') {
    await page.goto(new URL('phone.html', url).href);
    await page.enterFrame();
  } else {
    await page.goto(url, {waitUntil: 'load'});
  }
  await until(page, () => document.querySelector('[data-control="Label41"] .caption')?.textContent);
  return {page, problems};
}

// Until the function is true in the page. The browser keeps whatever a test holds a handle
// to, an element with its whole board, so the handle to the function's value is let go
// (WebKit's driver gives the value itself, with nothing to let go).
export async function until(page, predicate, arg, timeout = 30000) {
  const value = await page.waitForFunction(predicate, {timeout, polling: 20}, arg);
  await value?.dispose?.();
}

// Checks as the tests go; the process exits with a failure when any of them failed.
export class Checks {
  constructor(name) {
    this.name = name;
    this.failed = 0;
    this.passed = 0;
  }
  check(ok, what) {
    if (ok) this.passed++;
    else this.failed++;
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
    return ok;
  }
  equal(actual, expected, what) {
    const ok = JSON.stringify(actual) === JSON.stringify(expected);
    return this.check(ok, ok ? what : `${what}: got ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
  }
  done() {
    console.log(`${this.name}: ${this.passed} passed, ${this.failed} failed`);
    process.exitCode = this.failed || !this.passed ? 1 : 0;
  }
}

// A line of progress from a long test, with the seconds since it started: in its output, and
// where scripts/run_tests.sh runs it, on the terminal while it runs. 30 s without one, waits
// included, bring a line saying where the test stands.
const lastProgress = {what: 'starting', at: Date.now()};
export function progress(what) {
  lastProgress.what = what;
  say(what);
}
function say(what) {
  lastProgress.at = Date.now();
  const line = `${what} (${Math.round(process.uptime())} s)`;
  console.log(`progress: ${line}`);
  if (process.env.POTETOKO_PROGRESS) {
    appendFileSync(process.env.POTETOKO_PROGRESS, `${process.env.POTETOKO_TEST ?? process.argv[1]}: ${line}\n`);
  }
}
setInterval(() => {
  if (Date.now() - lastProgress.at >= 30000) say(`still at: ${lastProgress.what}`);
}, 1000).unref();

// Runs the test body with a browser and the site, and always takes both down.
export async function run(name, body, launchArgs = [], firefoxPrefs = {}) {
  const checks = new Checks(`${name} (${engine})`);
  const site = process.argv[2];
  if (!site) throw new Error('usage: node <test>.mjs <site directory>');
  skipWithoutEngine(name);
  const server = await serve(path.resolve(site));
  const browser = await launch(launchArgs, firefoxPrefs);
  try {
    await body({checks, browser, url: server.url, site: path.resolve(site)});
  } catch (error) {
    checks.check(false, `the test ran to its end: ${error.stack}`);
  } finally {
    await browser.close();
    server.close();
    checks.done();
  }
}

// The board as the page shows it: captions by control name, enabled flags, runner places.
export async function board(page) {
  return page.evaluate(() => {
    const text = name => document.querySelector(`[data-control="${name}"] .caption`)?.textContent;
    const enabled = name => !document.querySelector(`[data-control="${name}"]`).disabled;
    const left = name => new DOMMatrix(getComputedStyle(
      document.querySelector(`[data-control="${name}"]`)).transform).m41;
    const labels = {};
    document.querySelectorAll('.label[data-control]').forEach(e => {
      labels[e.dataset.control] = e.querySelector('.caption').textContent;
    });
    const buttons = {};
    for (let n = 1; n <= 9; n++) buttons[`Command${n}`] = enabled(`Command${n}`);
    const runners = [];
    for (let k = 1; k <= 6; k++) runners.push(left(`Picture${12 + k}`));
    return {
      labels,
      balance: text('Label41'),
      race: text('Label44'),
      stakes: [34, 35, 36, 37, 38, 39].map(n => text(`Label${n}`)),
      odds: [28, 29, 30, 31, 32, 33].map(n => text(`Label${n}`)),
      slots: [53, 55, 56, 57, 58, 59].map(n => text(`Label${n}`)),
      buttons,
      runners,
      boxOpen: document.querySelector('dialog.box').open,
      boxText: document.querySelector('dialog.box .text').textContent,
      ended: !document.querySelector('.ended').hidden,
    };
  });
}

// The mark cells of tipster t (1..4), horses 1..6.
// The page handles an event in a task of its own after the browser's: checks of what a click
// or a key did wait until the board shows it, up to a timeout, and then read what it shows.
export async function boardWhen(page, predicate, timeout = 3000) {
  const end = Date.now() + timeout;
  for (;;) {
    const state = await board(page).catch(() => null);
    if (state && predicate(state)) return state;
    if (Date.now() > end) return state;
    await sleep(20);
  }
}

// For what must not change: long enough for the page to have handled what was sent.
export const settle = () => sleep(250);

export async function marks(page, t) {
  return page.evaluate(t => [0, 1, 2, 3, 4, 5].map(k =>
    document.querySelector(`[data-control="Label${3 + 6 * (t - 1) + k}"] .caption`).textContent), t);
}

export async function click(page, name) {
  await page.click(`[data-control="${name}"]`);
}

// Until the page shows the box with this text, or the time runs out.
export async function waitForBox(page, text, timeout = 30000) {
  await page.waitForFunction(text => {
    const box = document.querySelector('dialog.box');
    return box.open && box.querySelector('.text').textContent === text;
  }, {timeout, polling: 20}, text);
}

export async function waitForNoBox(page, timeout = 5000) {
  await page.waitForFunction(() => !document.querySelector('dialog.box').open, {timeout, polling: 20});
}

export const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// A screenshot's pixels: 8-bit RGB or RGBA PNG, as Chromium writes them.
export function decodePng(png) {
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('only 8-bit, non-interlaced PNG');
      channels = {2: 3, 6: 4}[body[9]];
      if (!channels) throw new Error(`PNG colour type ${body[9]}`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      pixels[y * stride + x] = (line[x] + predicted) & 255;
    }
  }
  return {
    width, height,
    at(x, y) {
      const i = (Math.floor(y) * width + Math.floor(x)) * channels;
      return [pixels[i], pixels[i + 1], pixels[i + 2]];
    },
  };
}

export const hex = ([r, g, b]) => '#' + [r, g, b].map(v => v.toString(16).padStart(2, '0')).join('');

// What the page holds after a forced collection: DOM nodes, event listeners and the JS heap in
// bytes, in a browser started with exposeGc. A collection keeps what the stack of its own task
// still points to, and on a loaded machine the page may take a while to let go of the board it
// has just closed, so readings go on 200 ms apart, the lowest of each figure kept, until the
// lowest fits (at least five readings, for at most `patience` ms): what a leak holds stays.
export const exposeGc = '--js-flags=--expose-gc';
export async function heldAfterCollection(page, fits = () => true, patience = 15000) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const end = Date.now() + patience;
  let lowest = null;
  for (let i = 0; i < 5 || (!fits(lowest) && Date.now() < end); i++) {
    await page.evaluate(() => gc());
    await sleep(200);
    const {metrics} = await cdp.send('Performance.getMetrics');
    const value = Object.fromEntries(metrics.map(({name, value}) => [name, value]));
    const now = {nodes: value.Nodes, listeners: value.JSEventListeners, heap: value.JSHeapUsedSize};
    lowest = lowest ? Object.fromEntries(Object.entries(now).map(([k, v]) => [k, Math.min(v, lowest[k])])) : now;
  }
  await cdp.detach();
  return lowest;
}
