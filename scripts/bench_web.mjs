// Measures the browser build beside the Qt program, alternating: the first contentful paint of
// the page from a local server in headless Chromium, and the CPU a race takes, in Chromium's
// renderer processes and in the Qt program, from the click on れーすすたーと！ to the all-home box,
// and the same in the floor page (bench/floor_web.html), which shows a race and does nothing else.
// Run by scripts/bench_web.sh: node scripts/bench_web.mjs <site> <qt potetoko> [races] [loads]
import {execFileSync, spawn} from 'node:child_process';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {launch, open, serve, sleep, waitForBox} from '../tests/web/harness.mjs';

const [site, qtProgram] = process.argv.slice(2, 4);
const races = Number(process.argv[4] || 3);
const loads = Number(process.argv[5] || 11);
const clockTick = Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}));
const allHome = 'はい　全馬ごーるいたしました';

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const cpuSeconds = pid => {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / clockTick;
};

// Chromium's own account of its processes' CPU, by kind.
async function chromiumCpu(browser) {
  const cdp = await browser.target().createCDPSession();
  const {processInfo} = await cdp.send('SystemInfo.getProcessInfo');
  await cdp.detach();
  const byType = {};
  for (const p of processInfo) byType[p.type] = (byType[p.type] || 0) + p.cpuTime;
  return byType;
}

async function firstPaint(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() =>
    performance.getEntriesByName('first-contentful-paint').length > 0 &&
    document.querySelector('[data-control="Label41"] .caption')?.textContent === '30');
  const paint = await page.evaluate(() =>
    performance.getEntriesByName('first-contentful-paint')[0].startTime);
  await context.close();
  return paint;
}

// The CPU of Chromium's processes over a race in an opened page, from the click on its start
// button until the page shows all runners home; the page is closed after it.
async function raceCpu(browser, page, startButton, allShownHome) {
  await sleep(1000);
  const before = await chromiumCpu(browser);
  const started = performance.now();
  await page.click(startButton);
  await allShownHome();
  const seconds = (performance.now() - started) / 1000;
  const after = await chromiumCpu(browser);
  await page.close();
  const share = type => ((after[type] || 0) - (before[type] || 0)) / seconds;
  return {seconds, renderer: share('renderer'), others: share('GPU') + share('browser')};
}

async function webRace(browser, url) {
  const {page, problems} = await open(browser, url, {width: 800, height: 700});
  const race = await raceCpu(browser, page, '[data-control="Command7"]',
    () => waitForBox(page, allHome, 60000));
  if (problems.length) throw new Error(problems.join('\n'));
  return race;
}

async function floorRace(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 700});
  await page.goto(url, {waitUntil: 'load'});
  return raceCpu(browser, page, '#start',
    () => page.waitForFunction(() => document.title === 'all home', {timeout: 60000, polling: 50}));
}

// The Qt program on a private X server, its start button clicked with xdotool.
async function qtRace() {
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
    {stdio: ['ignore', 'pipe', 'ignore']});
  const display = await new Promise(resolve => xvfb.stdout.once('data', d => resolve(`:${String(d).trim()}`)));
  const env = {...process.env, DISPLAY: display, QT_QPA_PLATFORM: 'xcb'};
  const x = (...args) => execFileSync('xdotool', args, {env, encoding: 'utf8'}).trim();
  const windows = () => {
    try {
      return x('search', '--onlyvisible', '--name', '^ぽてとこ$').split('\n').filter(Boolean);
    } catch {
      return [];
    }
  };
  const program = spawn(qtProgram, [], {env, stdio: 'ignore'});
  try {
    for (let i = 0; i < 100 && windows().length === 0; i++) await sleep(100);
    const [main] = windows();
    await sleep(1000);
    const cpu = () => cpuSeconds(program.pid);
    const server = () => cpuSeconds(xvfb.pid);
    const before = [cpu(), server()];
    const started = performance.now();
    // れーすすたーと！ lies at 248..409 x 104..137 in the client area, below the menu bar.
    x('mousemove', '--window', main, '328', '145', 'click', '1');
    while (windows().length < 2 && performance.now() - started < 60000) await sleep(50);
    const seconds = (performance.now() - started) / 1000;
    return {seconds, program: (cpu() - before[0]) / seconds, others: (server() - before[1]) / seconds};
  } finally {
    program.kill();
    xvfb.kill();
  }
}

const server = await serve(site);
const benchDirectory = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'bench');
// The floor page is one file, its script and styles inline.
const floorServer = await serve(path.resolve(benchDirectory), {strict: false});
const browser = await launch();
try {
  await (await browser.pages())[0]?.close();
  const paints = [];
  for (let i = 0; i < loads; i++) paints.push(await firstPaint(browser, server.url));
  const web = [];
  const floor = [];
  const qt = [];
  for (let i = 0; i < races; i++) {
    web.push(await webRace(browser, server.url));
    floor.push(await floorRace(browser, `${floorServer.url}floor_web.html`));
    qt.push(await qtRace());
  }
  const pct = v => `${(100 * v).toFixed(1)} %`;
  const column = (rows, key) => median(rows.map(r => r[key]));
  console.log(`first contentful paint, local server, fresh context, median of ${loads}: ` +
    `${median(paints).toFixed(0)} ms (${Math.min(...paints).toFixed(0)}..${Math.max(...paints).toFixed(0)}); aim < 300 ms`);
  console.log(`race CPU, click to all-home box, median of ${races}, alternating:`);
  console.log(`  browser renderer:        ${pct(column(web, 'renderer'))} of a core` +
    `  (+ GPU and browser processes ${pct(column(web, 'others'))}; races ${column(web, 'seconds').toFixed(1)} s)`);
  console.log(`  floor page renderer:     ${pct(column(floor, 'renderer'))} of a core` +
    `  (+ GPU and browser processes ${pct(column(floor, 'others'))}; races ${column(floor, 'seconds').toFixed(1)} s)`);
  console.log(`  Qt program:              ${pct(column(qt, 'program'))} of a core` +
    `  (+ Xvfb ${pct(column(qt, 'others'))}; races ${column(qt, 'seconds').toFixed(1)} s)`);
  console.log(`  renderer / floor page:   ${(column(web, 'renderer') / column(floor, 'renderer')).toFixed(2)}`);
  console.log(`  renderer / Qt program:   ${(column(web, 'renderer') / column(qt, 'program')).toFixed(2)}; aim <= 1`);
  const all = rows => median(rows.map(r => r.renderer ?? r.program)) + median(rows.map(r => r.others));
  console.log(`  all of Chromium / Qt with Xvfb: ${(all(web) / all(qt)).toFixed(2)}`);
} finally {
  await browser.close();
  server.close();
  floorServer.close();
}
