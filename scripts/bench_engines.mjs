// The CPU a race takes in one engine, the game's page beside the floor page
// (bench/floor_web.html), in turn: every process the browser started, from the click on the
// start button until all runners are home, as a share of one core, from /proc, and for WebKitGTK
// its X server apart. POTETOKO_ENGINE picks the engine, as for the tests (WebKitGTK under
// scripts/xvfb_run.sh).
// Usage: node scripts/bench_engines.mjs <site> [rounds]    (3 unless given)
import {readFileSync, readdirSync} from 'node:fs';
import {execFileSync} from 'node:child_process';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {engine, launch, open, serve, sleep, waitForBox} from '../tests/web/harness.mjs';

const [site, rounds = '3'] = process.argv.slice(2);
const clockTick = Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}));

// The CPU seconds of a process and all its descendants now alive.
function treeCpu(root) {
  const stats = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const fields = readFileSync(`/proc/${name}/stat`, 'utf8').split(') ')[1].split(' ');
      stats.set(Number(name), {parent: Number(fields[1]),
        cpu: (Number(fields[11]) + Number(fields[12])) / clockTick});
    } catch {
      // ended while read
    }
  }
  const inTree = pid => {
    for (let at = pid; at > 1; at = stats.get(at)?.parent ?? 0) if (at === root) return true;
    return false;
  };
  let total = 0;
  for (const [pid, {cpu}] of stats) if (inTree(pid)) total += cpu;
  return total;
}

// The X server WebKitGTK draws on: the Xvfb that scripts/xvfb_run.sh, this script's parent,
// started beside it.
function xServer() {
  if (engine !== 'webkit') return null;
  const found = readdirSync('/proc').filter(name => /^\d+$/.test(name)).find(name => {
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      return stat.includes('(Xvfb)') && Number(stat.split(') ')[1].split(' ')[1]) === process.ppid;
    } catch {
      return false;
    }
  });
  return found ? Number(found) : null;
}

async function race(root, page, start, allHome) {
  await sleep(1000);
  const x = xServer();
  const before = [treeCpu(root), x ? treeCpu(x) : 0];
  const started = performance.now();
  await page.click(start);
  await allHome();
  const seconds = (performance.now() - started) / 1000;
  const share = (treeCpu(root) - before[0]) / seconds;
  const xShare = x ? (treeCpu(x) - before[1]) / seconds : null;
  await page.close();
  return {seconds, share, xShare};
}

const server = await serve(site);
const benchDirectory = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'bench');
// The floor page is one file, its script and styles inline.
const floorServer = await serve(path.resolve(benchDirectory), {strict: false});
const browser = await launch();
const root = browser.pid ?? browser.process().pid;
try {
  const game = [];
  const floor = [];
  for (let i = 0; i < Number(rounds); i++) {
    const {page} = await open(browser, server.url);
    game.push(await race(root, page, '[data-control="Command7"]',
      () => waitForBox(page, 'はい　全馬ごーるいたしました', 60000)));
    const floorPage = await browser.newPage();
    await floorPage.setViewport({width: 800, height: 700});
    await floorPage.goto(`${floorServer.url}floor_web.html`);
    floor.push(await race(root, floorPage, '#start',
      () => floorPage.waitForFunction(() => document.title === 'all home', {timeout: 60000, polling: 50})));
  }
  const mean = rows => rows.reduce((sum, r) => sum + r.share, 0) / rows.length;
  const range = rows => rows.map(r => (100 * r.share).toFixed(1)).join(', ');
  const compositing = engine === 'webkit' && process.env.WEBKIT_DISABLE_COMPOSITING_MODE === '1'
    ? ' (WEBKIT_DISABLE_COMPOSITING_MODE=1)' : '';
  console.log(`${engine}${compositing}, race CPU of all its processes, ${rounds} rounds in turn:`);
  console.log(`  game  ${(100 * mean(game)).toFixed(1)} % of a core (rounds ${range(game)}; ` +
    `races ${game.map(r => r.seconds.toFixed(1)).join(', ')} s)`);
  console.log(`  floor ${(100 * mean(floor)).toFixed(1)} % of a core (rounds ${range(floor)}; ` +
    `races ${floor.map(r => r.seconds.toFixed(1)).join(', ')} s)`);
  console.log(`  game / floor ${(mean(game) / mean(floor)).toFixed(2)}`);
  if (game.every(r => r.xShare !== null)) {
    const xMean = rows => rows.reduce((sum, r) => sum + r.xShare, 0) / rows.length;
    console.log(`  and its X server: game ${(100 * xMean(game)).toFixed(1)} %, floor ` +
      `${(100 * xMean(floor)).toFixed(1)} % of a core`);
  }
} finally {
  await browser.close();
  server.close();
  floorServer.close();
}
