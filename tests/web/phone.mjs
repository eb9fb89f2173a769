// A player on a phone, in Chromium's device emulation over the DevTools protocol: a touch
// screen of each size given, taps through Input.dispatchTouchEvent with a finger's 40 x 40 px
// contact. At each size, one page load: the layout the page picks, every target's size and the
// space between targets, the smallest text, nothing outside the screen and nothing scrolled by
// a swipe, a tap on the middle of every label and picture (which must reach no control), taps
// 10 px off each button's middle (which must reach it), a race by taps with its boxes beside
// the finishing board, the version dialog, then the screen turned and the same again; axe and
// Lighthouse's target-size audit on the board. A size given as WxH+game plays a whole game of
// eight races, turning the phone every race; WxH+once is not turned (a landscape screen whose
// upright shape is no phone's). Where POTETOKO_PHONE_SHOTS names a folder, the screen goes
// there as a PNG at each step (docs/phone.png is one of them).
// Usage: node phone.mjs <site> <WxH[+game|+once]>...
import {readFileSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {snapshot} from 'lighthouse';
import {boardWhen, progress, run, settle, sleep, until} from './harness.mjs';
import {apart, checkLooks, inside, looks, meets} from './phone_screen.mjs';

const allHome = 'はい　全馬ごーるいたしました';
const win = 'おめでとーございますっ！';
const miss = 'はずれー(T_T)';
const finalBoxes = ['全レースしゅーりょーしましたっ\nおつかれさまでしたー', /^さいしゅうけっか/,
  'またあそんでねっ。　ばいばーい。'];
const slotsAndCaptions = ['Label52', 'Label53', 'Label54', 'Label55', 'Label60', 'Label56',
  'Label61', 'Label57', 'Label62', 'Label58', 'Label63', 'Label59'];
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
// The design's lane tag 4, black on the bracket colour blue, is kept as designed (axe.mjs).
const laneTag4 = /\[data-control="Label49"\]/;

// Every click the page gets, by the control it reached, and when the last touch ended.
function watchTaps() {
  window.clicks = [];
  addEventListener('click', e => {
    const hit = e.target.closest?.('button');
    window.clicks.push(hit ? hit.dataset.control || hit.dataset.menu || hit.className : '-');
    if (window.touchEnded !== undefined) window.tapDelays.push(e.timeStamp - window.touchEnded);
  }, true);
  window.tapDelays = [];
  addEventListener('touchend', e => { window.touchEnded = e.timeStamp; }, true);
}

class Phone {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.shots = 0;
  }
  async shot(what) {
    const folder = process.env.POTETOKO_PHONE_SHOTS;
    if (!folder) return;
    const name = `${String(++this.shots).padStart(2, '0')}_${this.width}x${this.height}_${what}.png`;
    // The screen as emulated, at two device pixels to the CSS pixel.
    const {data} = await this.cdp.send('Page.captureScreenshot', {format: 'png',
      clip: {x: 0, y: 0, width: this.width, height: this.height, scale: 2 / 3}});
    writeFileSync(path.join(folder, name), Buffer.from(data, 'base64'));
  }
  // The page's own size follows once it has loaded: a blank page has no viewport of its own.
  async screen(width, height, loaded = true) {
    this.width = width;
    this.height = height;
    const landscape = width > height;
    await this.cdp.send('Emulation.setDeviceMetricsOverride', {width, height,
      deviceScaleFactor: 3, mobile: true,
      screenOrientation: landscape ? {type: 'landscapePrimary', angle: 90}
        : {type: 'portraitPrimary', angle: 0}});
    await this.cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
    if (!loaded) return;
    await until(this.page, ([w, h]) => document.documentElement.clientWidth === w &&
      document.documentElement.clientHeight === h, [width, height]);
    await sleep(100);
  }
  // A finger's tap: a 40 x 40 px contact at the point.
  async tap(x, y) {
    const point = {x, y, radiusX: 20, radiusY: 20, force: 1, id: 1};
    await this.cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [point]});
    await this.cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  }
  // The controls the tap's clicks reached, once the page has had its click: every tap makes
  // one, on whatever it reached.
  async tapReaches(x, y) {
    await this.page.evaluate(() => { window.clicks = []; });
    await this.tap(x, y);
    await this.page.waitForFunction(() => window.clicks.length, {timeout: 3000, polling: 10})
      .catch(() => {});
    await sleep(20);
    return this.page.evaluate(() => window.clicks.filter(c => c !== '-'));
  }
  async tapOn(selector, dx = 0, dy = 0) {
    const [x, y] = await this.middle(selector);
    return this.tapReaches(x + dx, y + dy);
  }
  async middle(selector) {
    return this.page.evaluate(selector => {
      const r = document.querySelector(selector).getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2];
    }, selector);
  }
}

// What a screen reader gets from the page: each node it can reach, with its role, name and
// description, in reading order.
async function readerTree(cdp) {
  await cdp.send('Accessibility.enable');
  const {nodes} = await cdp.send('Accessibility.getFullAXTree');
  await cdp.send('Accessibility.disable');
  const byId = new Map(nodes.map(n => [n.nodeId, n]));
  const read = [];
  const walk = node => {
    if (!node) return;
    if (!node.ignored && node.role?.value !== 'InlineTextBox')
      read.push([node.role?.value, node.name?.value ?? '', node.description?.value ?? '']);
    for (const child of node.childIds || []) walk(byId.get(child));
  };
  walk(nodes.find(n => !n.parentId));
  return read;
}

// A tap on the middle of every label, cell, picture and the turf reaches no control.
async function tapLabels(checks, phone, where) {
  const points = await phone.page.evaluate(() => {
    const vw = document.documentElement.clientWidth, vh = document.documentElement.clientHeight;
    return [...document.querySelectorAll('[data-window="Form1"] .label, [data-window="Form1"] [role=img]')]
      .filter(e => e.getClientRects().length).map(e => {
        const r = e.getBoundingClientRect();
        return [e.dataset.control, Math.min(vw - 1, Math.max(0, r.x + r.width / 2)),
          Math.min(vh - 1, Math.max(0, r.y + r.height / 2))];
      });
  });
  const reached = [];
  for (const [name, x, y] of points) {
    const hit = await phone.tapReaches(x, y);
    if (hit.length) reached.push(`${name} -> ${hit.join(',')}`);
  }
  checks.equal(reached, [], `${where}: taps on ${points.length} labels and pictures reach no control`);
}

// Taps 10 px off a button's middle, each way, reach that button.
async function tapsOff(checks, phone, selector, name, offsets) {
  const [x, y] = await phone.middle(selector);
  const reached = [];
  for (const [dx, dy] of offsets) reached.push((await phone.tapReaches(x + dx, y + dy)).join(','));
  checks.equal(reached, offsets.map(() => name), `taps 10 px off ${name}'s middle reach it`);
}
const fourWays = [[10, 0], [-10, 0], [0, 10], [0, -10]];

async function axeClean(checks, page, where) {
  const found = await page.evaluate(async () => {
    const tags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa', 'best-practice'];
    const result = await window.axe.run(document, {runOnly: {type: 'tag', values: tags}});
    return result.violations.map(v => ({rule: v.id,
      targets: v.nodes.map(n => n.target.join(' '))}));
  });
  const kept = found.map(v => v.rule === 'color-contrast'
    ? {...v, targets: v.targets.filter(t => !laneTag4.test(t))} : v).filter(v => v.targets.length);
  checks.equal(kept, [], `${where}: axe finds no violation`);
}

// Lighthouse's audit of touch target sizes on the page as it stands, without loading it again
// and without its full-page screenshot, which would resize the screen under the page.
async function lighthouseClean(checks, phone, where) {
  const result = await snapshot(phone.page, {config: {extends: 'lighthouse:default',
    settings: {onlyAudits: ['target-size'], formFactor: 'mobile', disableFullPageScreenshot: true,
      screenEmulation: {disabled: true}}}});
  const audit = result?.lhr.audits['target-size'];
  const failing = audit?.details?.items?.map(i => i.node?.snippet) ?? [];
  const size = await phone.page.evaluate(() => [innerWidth, innerHeight]);
  checks.check(audit?.score === 1 && size[0] === phone.width && size[1] === phone.height,
    `${where}: Lighthouse's target-size audit passes, on the screen as it was (${size.join(' x ')};` +
    ` ${audit?.scoreDisplayMode}, score ${audit?.score}${failing.length ? `: ${failing.join(' ')}` : ''})`);
}

// The box now open is beside the finishing board, on the screen, sized for a finger; turned
// to `turn` first, where given, while the box is open.
async function checkBox(checks, phone, text, turn) {
  await phone.page.waitForFunction(([text, pattern]) => {
    const box = document.querySelector('dialog.box');
    const shown = box.querySelector('.text').textContent;
    return box.open && (pattern ? new RegExp(pattern).test(shown) : shown === text);
  }, {timeout: 30000, polling: 20}, typeof text === 'string' ? [text, null] : [null, text.source]);
  await sleep(50);
  if (turn) await phone.screen(...turn);
  await phone.shot('box');
  const seen = await phone.page.evaluate(looks);
  const slots = seen.board.filter(e => slotsAndCaptions.includes(e.name));
  checks.check(slots.length === 12 && slots.every(s => !meets(s, seen.box)) &&
      inside(seen.box, seen.vw, seen.vh),
    `the box "${String(text).slice(0, 12)}" is on the screen and hides no finishing slot`);
  checkLooks(checks, seen, 'with the box open', true);
  const [x, y] = await phone.middle('dialog.box .ok');
  await phone.tap(x + 10, y - 10);
  await phone.page.waitForFunction(() => !document.querySelector('dialog.box').open ||
    document.querySelector('dialog.box .text').textContent === '', {timeout: 5000, polling: 20})
    .catch(() => {});
}

// One race by taps: a point on the favourite, the start 10 px off its middle, the boxes closed
// by taps. Gives the balance after it.
async function race(checks, phone, balance, number, turn) {
  const state = await boardWhen(phone.page, s => s.buttons.Command7);
  const odds = state.odds.map(Number);
  const horse = odds.indexOf(Math.min(...odds)) + 1;
  const points = balance > 0 ? 1 : 0;
  if (points) await phone.tapOn(`[data-control="Command${horse}"]`, -10, 10);
  await boardWhen(phone.page, s => s.stakes[horse - 1] === String(points));
  await phone.tapOn('[data-control="Command7"]', 10, -10);
  await checkBox(checks, phone, allHome, turn);
  const slots = (await boardWhen(phone.page, () => true)).slots;
  if (points) await checkBox(checks, phone, slots[0] === String(horse) ? win : miss);
  const after = balance - points + (slots[0] === String(horse) ? odds[horse - 1] * points : 0);
  if (number < 8) {
    const settled = await boardWhen(phone.page, s => s.buttons.Command8 && !s.boxOpen, 5000);
    await phone.shot('settled');
    checks.equal(settled.balance, String(after), `race ${number}: the balance is ${after}`);
  }
  return after;
}

async function versionDialog(checks, phone) {
  await tapsOff(checks, phone, '[data-menu="Mnuversion"]', 'Mnuversion', [[10, 0]]);
  await phone.page.waitForSelector('[data-window="frmAbout"]');
  await sleep(100);
  await phone.shot('version');
  const seen = await phone.page.evaluate(looks);
  const slots = seen.board.filter(e => slotsAndCaptions.includes(e.name));
  const menu = seen.board.filter(e => e.name.startsWith('Mnu'));
  checks.check(inside(seen.about, seen.vw, seen.vh) && slots.every(s => !meets(s, seen.about)) &&
      menu.every(m => apart(m, seen.about) >= 8),
    'the version dialog is on the screen and hides no finishing slot nor the menu');
  checkLooks(checks, seen, 'with the version dialog open', true);
  await tapsOff(checks, phone, '[data-control="cmdOK"]', 'cmdOK', [[-10, 10]]);
  await phone.page.waitForFunction(() => !document.querySelector('[data-window="frmAbout"]'),
    {timeout: 5000});
}

// Everything that needs no race, at the screen as it stands.
async function stillChecks(checks, phone, where) {
  await phone.shot('board');
  const seen = await phone.page.evaluate(looks);
  checks.check(seen.touch, `${where}: the page takes the arrangement for a finger`);
  const turf = seen.board.find(e => e.name === 'Label1');
  const stake6 = seen.board.find(e => e.name === 'Command6');
  const landscape = phone.width > phone.height;
  checks.check(landscape ? turf.x > stake6.right : turf.y > stake6.bottom,
    `${where}: the ${landscape ? 'landscape' : 'portrait'} arrangement (turf ${Math.round(turf.width)} px wide)`);
  checkLooks(checks, seen, where, true);
  await tapLabels(checks, phone, where);
  // A swipe across the turf and a double tap on it move and zoom nothing.
  const [x, y] = await phone.middle('[data-control="Label1"]');
  await phone.cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
  for (let i = 1; i <= 5; i++) {
    await phone.cdp.send('Input.dispatchTouchEvent', {type: 'touchMove',
      touchPoints: [{x: x - 20 * i, y: y - 30 * i}]});
  }
  await phone.cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await phone.tap(x, y);
  await sleep(40);
  await phone.tap(x, y);
  await settle();
  const after = await phone.page.evaluate(looks);
  checks.equal([after.scrolled, after.zoom], [[0, 0, 0, 0, 0, 0], 1],
    `${where}: a swipe and a double tap on the turf neither scroll nor zoom`);
  // Pinching still zooms: nothing forbids it (headless Chromium synthesizes no pinch to try).
  const zoomable = await phone.page.evaluate(() => [getComputedStyle(document.body).touchAction,
    getComputedStyle(document.querySelector('dialog.box')).touchAction,
    /user-scalable\s*=\s*(no|0)|maximum-scale/.test(document.querySelector('meta[name=viewport]').content)]);
  checks.equal(zoomable, ['manipulation', 'manipulation', false],
    `${where}: taps wait for no double tap, and pinching is allowed`);
  await axeClean(checks, phone.page, where);
  await lighthouseClean(checks, phone, where);
}

// The first stake of a race locks its horse in: BETやり直し frees it for the next horse.
async function stakeTaps(checks, phone) {
  const stakes = [];
  for (let k = 1; k <= 6; k++) {
    await tapsOff(checks, phone, `[data-control="Command${k}"]`, `Command${k}`, fourWays);
    stakes.push((await boardWhen(phone.page, s => s.stakes[k - 1] === '4')).stakes[k - 1]);
    const [dx, dy] = fourWays[k % 4];
    await tapsOff(checks, phone, '[data-control="Command9"]', 'Command9', [[dx, dy]]);
    await boardWhen(phone.page, s => s.balance === '30');
  }
  checks.equal(stakes, ['4', '4', '4', '4', '4', '4'], 'each of those taps staked one point on its horse');
  const delays = await phone.page.evaluate(() => window.tapDelays);
  // The delay a browser puts in to wait for a double tap is 300 ms.
  checks.check(delays.length >= 24 && Math.max(...delays) < 250,
    `a tap is a click at once (at most ${Math.round(Math.max(...delays))} ms after the touch ends)`);
}

await run('phone', async ({checks, browser, url}) => {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', m => { if (m.type() === 'error') problems.push(m.text()); });
  page.on('pageerror', e => problems.push(e.message));
  const cdp = await page.createCDPSession();
  const phone = new Phone(page, cdp);
  await page.evaluateOnNewDocument(watchTaps);
  for (const size of process.argv.slice(3)) {
    const [, w, h, flag] = size.match(/^(\d+)x(\d+)(\+game|\+once)?$/);
    const game = flag === '+game';
    const [width, height] = [+w, +h];
    const isPhone = Math.min(width, height) < 600;
    progress(`${width} x ${height}`);
    await phone.screen(width, height, false);
    const address = new URL(url);
    address.searchParams.set('lang', process.env.POTETOKO_PAGE_LANG || 'ja');
    await page.goto(address.href, {waitUntil: 'load'});
    await until(page, () => document.querySelector('[data-control="Label41"] .caption')?.textContent);
    await page.evaluate(axeSource);
    const where = `${width} x ${height}`;
    if (!isPhone) {
      // A tablet has room for the design: as on the desktop, at scale 1, no tap on a label
      // reaches a control.
      const seen = await page.evaluate(looks);
      checks.check(!seen.touch && seen.appScale === 1, `${where}: the design as it is, at scale 1`);
      checkLooks(checks, seen, where, false);
      await tapLabels(checks, phone, where);
      // Made a phone and back in the same page: a screen reader reads the arranged board as
      // it reads the design, and the design comes back where it was.
      const read = await readerTree(phone.cdp);
      await phone.screen(320, 568);
      const arranged = await page.evaluate(looks);
      checks.check(arranged.touch, `${where} made a 320 x 568 phone: the arrangement is picked`);
      checks.equal(await readerTree(phone.cdp), read,
        'a screen reader gets the same tree from the arranged board as from the design');
      await phone.screen(width, height);
      checks.equal((await page.evaluate(looks)).board, seen.board,
        `back at ${where}: every control where the design has it`);
      continue;
    }
    await stillChecks(checks, phone, where);
    await stakeTaps(checks, phone);
    let balance = await race(checks, phone, 30, 1);
    await versionDialog(checks, phone);
    if (flag === '+once') {
      await tapsOff(checks, phone, '[data-menu="Mnuquit"]', 'Mnuquit', [[10, -10]]);
      await page.waitForFunction(() => !document.querySelector('.ended').hidden, {timeout: 5000});
      continue;
    }
    // Turned on its side, or upright again: the page picks the other arrangement.
    const turned = `${height} x ${width}`;
    await phone.screen(height, width);
    await stillChecks(checks, phone, `turned to ${turned}`);
    await tapsOff(checks, phone, '[data-control="Command8"]', 'Command8', [[0, 10]]);
    await boardWhen(page, s => s.race === '2');
    for (let number = 2; number <= (game ? 8 : 2); number++) {
      if (number > 2) {
        await phone.screen(number % 2 ? width : height, number % 2 ? height : width);
        await phone.tapOn('[data-control="Command8"]', -10, 0);
        await boardWhen(page, s => s.race === String(number));
      }
      progress(`${where}: race ${number}`);
      // In a whole game the phone is also turned while the first box of a race is open.
      const turn = game && number > 2 ? (number % 2 ? [height, width] : [width, height]) : null;
      balance = await race(checks, phone, balance, number, turn);
    }
    if (game) {
      for (const text of finalBoxes) await checkBox(checks, phone, text);
      await page.waitForFunction(() => !document.querySelector('.ended').hidden, {timeout: 5000});
      const seen = await page.evaluate(looks);
      checkLooks(checks, seen, 'the end notice', true);
      checks.check(true, `a whole game of eight races by taps, ending with ${balance} points`);
      // A new game by a tap comes arranged for a finger as the first did.
      const [x, y] = await phone.page.evaluate(() => {
        const r = document.querySelector('.ended .again').getBoundingClientRect();
        return [r.x + r.width / 2, r.y + r.height / 2];
      });
      await phone.tap(x, y);
      await until(page, () => document.querySelector('[data-control="Label41"] .caption')?.textContent === '30');
      await sleep(100);
      const again = await page.evaluate(looks);
      checks.check(again.touch && again.board.find(e => e.name === 'Command1').width >= 44,
        'a new game by a tap on the notice is arranged for a finger too');
      checkLooks(checks, again, 'the new game', true);
    } else {
      // しゅーりょー still ends the game, for a finger that means it.
      await tapsOff(checks, phone, '[data-menu="Mnuquit"]', 'Mnuquit', [[-10, 10]]);
      await page.waitForFunction(() => !document.querySelector('.ended').hidden, {timeout: 5000});
    }
  }
  checks.equal(problems, [], 'no console error');
});
