// What every browser test shares: the site served from a local port, Debian's Chromium started
// headless through puppeteer-core, the page's console watched for errors, and ways to read the
// board the way a player sees it.
import {execFileSync} from 'node:child_process';
import {appendFileSync, createReadStream, existsSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {inflateSync} from 'node:zlib';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
};

// The static files of a directory on 127.0.0.1, on a free port.
export async function serve(root) {
  const server = createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const file = path.join(root, decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname));
    if (!file.startsWith(root) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    createReadStream(file).pipe(response);
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  return {url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()};
}

// The browser: POTETOKO_CHROMIUM, else chromium on PATH. Root may only run it without its
// sandbox; nobody else needs that.
export function chromiumPath() {
  if (process.env.POTETOKO_CHROMIUM) return process.env.POTETOKO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('which', [name], {encoding: 'utf8'}).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH; set POTETOKO_CHROMIUM');
}

export async function launch(extraArgs = []) {
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-quic',
    '--font-render-hinting=none', ...extraArgs];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: chromiumPath(), headless: true, args});
}

// A page whose console errors, failed requests and uncaught exceptions are all kept.
export async function open(browser, url, {width = 800, height = 700, scale = 1, before} = {}) {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', message => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', error => problems.push(`exception: ${error.message}`));
  page.on('requestfailed', request => problems.push(`request failed: ${request.url()}`));
  page.on('response', response => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  await page.setViewport({width, height, deviceScaleFactor: scale});
  if (before) await before(page);
  await page.goto(url, {waitUntil: 'load'});
  await until(page, () => document.querySelector('[data-control="Label41"] .caption')?.textContent);
  return {page, problems};
}

// Until the function is true in the page. The browser keeps whatever a test holds a handle
// to, an element with its whole board, so the handle to the function's value is let go.
export async function until(page, predicate, arg, timeout = 30000) {
  const handle = await page.waitForFunction(predicate, {timeout, polling: 20}, arg);
  await handle.dispose();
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
// where scripts/run_tests.sh runs it, on the terminal while it runs.
export function progress(what) {
  const line = `${what} (${Math.round(process.uptime())} s)`;
  console.log(`progress: ${line}`);
  if (process.env.POTETOKO_PROGRESS) {
    appendFileSync(process.env.POTETOKO_PROGRESS, `${process.env.POTETOKO_TEST ?? process.argv[1]}: ${line}\n`);
  }
}

// Runs the test body with a browser and the site, and always takes both down.
export async function run(name, body, launchArgs = []) {
  const checks = new Checks(name);
  const site = process.argv[2];
  if (!site) throw new Error('usage: node <test>.mjs <site directory>');
  const server = await serve(path.resolve(site));
  const browser = await launch(launchArgs);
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
// still points to, so of three readings a task apart the lowest is taken.
export const exposeGc = '--js-flags=--expose-gc';
export async function heldAfterCollection(page) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  let lowest = null;
  for (let i = 0; i < 3; i++) {
    await page.evaluate(() => gc());
    await sleep(20);
    const {metrics} = await cdp.send('Performance.getMetrics');
    const value = Object.fromEntries(metrics.map(({name, value}) => [name, value]));
    const now = {nodes: value.Nodes, listeners: value.JSEventListeners, heap: value.JSHeapUsedSize};
    lowest = lowest ? Object.fromEntries(Object.entries(now).map(([k, v]) => [k, Math.min(v, lowest[k])])) : now;
  }
  await cdp.detach();
  return lowest;
}
