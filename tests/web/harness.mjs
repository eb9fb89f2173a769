// What every browser test shares: the site served from a local port, Debian's Chromium started
// headless through puppeteer-core, the page's console watched for errors, and ways to read the
// board the way a player sees it.
import {execFileSync} from 'node:child_process';
import {createReadStream, existsSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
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
  await page.waitForSelector('[data-control="Label41"] .caption');
  await page.waitForFunction(() =>
    document.querySelector('[data-control="Label41"] .caption').textContent !== '');
  return {page, problems};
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

// Runs the test body with a browser and the site, and always takes both down.
export async function run(name, body) {
  const checks = new Checks(name);
  const site = process.argv[2];
  if (!site) throw new Error('usage: node <test>.mjs <site directory>');
  const server = await serve(path.resolve(site));
  const browser = await launch();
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
