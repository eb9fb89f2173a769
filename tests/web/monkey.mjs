// 500 random events in the page, from a seed: clicks on any control or anywhere on the board,
// keys, pauses long enough for races to run. After every event the game's rules must hold, no
// race may be paid twice, and the console must stay free of errors.
// Usage: node monkey.mjs <site directory> [seed]
import {board, engine, exposeGc, heldAfterCollection, open, progress, run, sleep, until} from './harness.mjs';

const events = 500;
const seed = Number(process.argv[3] || process.env.POTETOKO_SEED || 1);

// mulberry32: small, and the same sequence for a seed everywhere.
function random(state) {
  return () => {
    state = (state + 0x6D2B79F5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// What a click aims at, with how often: quitting is rare, or few races would run to the end.
const targets = [
  ...[1, 2, 3, 4, 5, 6].map(n => [`[data-control="Command${n}"]`, 2]),
  ['[data-control="Command7"]', 4], ['[data-control="Command8"]', 4],
  ['[data-control="Command9"]', 1], ['[data-menu="Mnuversion"]', 1], ['[data-menu="Mnuquit"]', 0.3],
  ['dialog.box .ok', 3], ['dialog.box .closebox', 1],
  ['[data-window="frmAbout"] [data-control="cmdOK"]', 1], ['[data-window="frmAbout"] .closebox', 1],
  ['.ended .again', 2],
];
const totalWeight = targets.reduce((sum, [, weight]) => sum + weight, 0);
function pick(roll) {
  let left = roll * totalWeight;
  for (const [selector, weight] of targets) {
    if ((left -= weight) < 0) return selector;
  }
  return targets[0][0];
}
const keys = ['Enter', 'Escape', 'Space', 'Tab', 'Tab', 'Enter'];

// In the page: every box as it opens, with the board beside it, and the games by number.
function record() {
  window.monkey = {game: 1, boxes: []};
  const text = name => document.querySelector(`[data-control="${name}"] .caption`)?.textContent;
  new MutationObserver(changes => changes.forEach(change => change.addedNodes.forEach(node => {
    if (node.dataset?.window === 'Form1') window.monkey.game++;
  }))).observe(document.querySelector('.app'), {childList: true});
  const box = document.querySelector('dialog.box');
  new MutationObserver(() => {
    if (!box.open) return;
    window.monkey.boxes.push({
      game: window.monkey.game, race: text('Label44'), text: box.querySelector('.text').textContent,
      balance: Number(text('Label41')), winner: text('Label53'),
      stakes: [34, 35, 36, 37, 38, 39].map(n => Number(text(`Label${n}`))),
      odds: [28, 29, 30, 31, 32, 33].map(n => Number(text(`Label${n}`))),
    });
  }).observe(box, {attributes: true, attributeFilter: ['open']});
}

// The game's rules that hold after any event, read off the page.
function broken(state, marks) {
  if (!state || state.ended || state.balance === undefined) return null;
  if (!/^\d+$/.test(state.balance)) return `balance ${state.balance}`;
  if (state.stakes.filter(s => s !== '0').length > 1) return `stakes on two horses: ${state.stakes}`;
  const odds = state.odds.map(Number);
  if (odds.reduce((a, b) => a + b, 0) !== 48) return `odds add up to ${odds}`;
  for (const column of marks) {
    if (column.filter(m => m === '◎').length !== 1 || column.filter(m => m === '○').length !== 1) {
      return `a tipster's marks: ${column}`;
    }
  }
  return null;
}

await run(`monkey (seed ${seed})`, async ({checks, browser, url}) => {
  const {page, problems} = await open(browser, url);
  // Only Chromium's DevTools count what a page holds after a collection.
  const fresh = engine === 'chromium' ? await heldAfterCollection(page) : null;
  await page.evaluate(record);
  const next = random(seed);
  const log = [];
  const settled = new Map();
  let failures = 0;
  for (let i = 0; i < events && failures === 0; i++) {
    if (i % 100 === 0) progress(`event ${i + 1} of ${events}`);
    const roll = next();
    let event;
    if (roll < 0.45) {
      const selector = pick(next());
      event = `click ${selector}`;
      const element = await page.$(selector);
      const visible = element && await element.evaluate(e => {
        const r = e.getBoundingClientRect();
        return r.width > 0 && r.height > 0;
      });
      if (visible) await element.click().catch(() => {});
      await element?.dispose?.();
    } else if (roll < 0.6) {
      const x = 1 + next() * 540, y = 1 + next() * 584;
      event = `click at ${x.toFixed(0)},${y.toFixed(0)}`;
      const app = await page.evaluate(() => {
        const r = document.querySelector('.app').getBoundingClientRect();
        return {x: r.x, y: r.y};
      });
      await page.mouse.click(app.x + x, app.y + y);
    } else if (roll < 0.75) {
      const key = keys[Math.floor(next() * keys.length)];
      event = `key ${key}`;
      await page.keyboard.press(key);
    } else {
      const ms = Math.floor(next() * next() * 3000);
      event = `wait ${ms} ms`;
      await sleep(ms);
    }
    log.push(event);

    const state = await board(page).catch(() => null);
    const marks = state && !state.ended ? await page.evaluate(() => [0, 1, 2, 3].map(t =>
      [0, 1, 2, 3, 4, 5].map(k =>
        document.querySelector(`[data-control="Label${3 + 6 * t + k}"] .caption`).textContent)))
      .catch(() => []) : [];
    const fault = broken(state, marks);
    if (fault) {
      failures++;
      checks.check(false, `after event ${i + 1} (${event}): ${fault}`);
    }
    // Once a race is settled, its balance is the one before the race's boxes plus one payout,
    // and it stays so until the next race.
    if (state && !state.ended && state.buttons.Command8 && !state.boxOpen) {
      const {game, boxes} = await page.evaluate(() => window.monkey);
      const key = `${game}/${state.race}`;
      const home = boxes.find(b => b.game === game && b.race === state.race &&
        b.text.startsWith('はい'));
      if (home && !settled.has(key)) {
        const winner = Number(home.winner);
        settled.set(key, home.balance + home.odds[winner - 1] * home.stakes[winner - 1]);
      }
      if (settled.has(key) && Number(state.balance) !== settled.get(key)) {
        failures++;
        checks.check(false, `after event ${i + 1} (${event}): race ${key} settled at ` +
          `${state.balance}, not ${settled.get(key)}`);
      }
    }
    if (problems.length) failures++;
  }

  const {boxes} = await page.evaluate(() => window.monkey);
  const perRace = new Map();
  for (const box of boxes) {
    const key = `${box.game}/${box.race}/${box.text}`;
    perRace.set(key, (perRace.get(key) || 0) + 1);
  }
  const twice = [...perRace].filter(([, n]) => n > 1).map(([key]) => key);
  checks.equal(twice, [], 'no race showed a box of its settlement twice');
  const races = new Set(boxes.filter(b => b.text.startsWith('はい')).map(b => `${b.game}/${b.race}`));
  checks.check(races.size >= 1, `races were run and settled: ${races.size}, in ${new Set(boxes.map(b => b.game)).size} game(s)`);
  checks.check(settled.size >= 1, `settlements checked against their payout: ${settled.size}`);
  // Whatever the events left behind, a new game from the menu brings the page back to what a
  // fresh board holds: old boards, dialogs and boxes are let go. A race may still be running:
  // its boxes are closed as they come.
  for (let tries = 0; tries < 200; tries++) {
    const now = await page.evaluate(() => document.querySelector('.ended').hidden &&
      (document.querySelector('dialog.box').open ? 'dialog.box .ok' : '[data-menu="Mnuquit"]'));
    if (!now) break;
    await page.click(now).catch(() => {});
    await sleep(50);
  }
  await until(page, () => !document.querySelector('.ended').hidden);
  await page.click('.ended .again');
  await until(page, () => document.querySelector('.ended').hidden &&
    document.querySelector('[data-control="Label41"] .caption')?.textContent === '30');
  if (fresh) {
    const after = await heldAfterCollection(page, now =>
      now.nodes <= fresh.nodes * 1.05 && now.listeners <= fresh.listeners * 1.05);
    for (const what of ['nodes', 'listeners']) {
      checks.check(after[what] <= fresh[what] * 1.05,
        `${what} after the events and a new game: ${after[what]}, on a fresh board ${fresh[what]}`);
    }
  }
  checks.equal(problems, [], 'no console error');
  checks.check(failures === 0, `the rules held after every event (${log.length} events)`);
  if (failures) console.log(`seed ${seed}, events:\n  ${log.join('\n  ')}`);
}, [exposeGc]);
