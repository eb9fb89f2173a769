// A long evening in one tab: 200 new games, mostly ended at once from the menu with a stake, the
// version dialog or a box on the way, and one played through its eight races. After a forced
// collection the page holds as many nodes, listeners and bytes of JS heap at the end as after
// the first game, within 5 %: each old board, dialog and box is let go.
// Usage: node soak.mjs <site directory>
import {exposeGc, heldAfterCollection, open, progress, run, sleep, until} from './harness.mjs';

const games = 200;
const racingGame = 100;
const readAt = new Set([1, 50, games]);

// Compiled code grows for a while as the engine warms up, which is no memory the page keeps;
// with the interpreter alone the heap shows only what the page's objects take.
const interpreterOnly = `${exposeGc} --no-opt --no-maglev --no-sparkplug`;

const state = page => page.evaluate(() => ({
  box: document.querySelector('dialog.box').open,
  ended: !document.querySelector('.ended').hidden,
  next: document.querySelector('[data-control="Command8"]')?.disabled === false,
}));

async function newGameStarted(page) {
  await until(page, () => document.querySelector('.ended').hidden &&
    document.querySelector('[data-control="Label41"] .caption')?.textContent === '30');
}

async function untilEnded(page) {
  await until(page, () => !document.querySelector('.ended').hidden);
}

// The version dialog opened, in one game in four closed by its close box, by Esc or by OK, and
// in the fourth left open when the game ends.
async function versionDialog(page, game) {
  await page.click('[data-menu="Mnuversion"]');
  await until(page, () => document.querySelector('[data-window="frmAbout"]') !== null);
  const close = ['[data-window="frmAbout"] .closebox', 'Escape',
    '[data-window="frmAbout"] [data-control="cmdOK"]', null][game % 4];
  if (close === 'Escape') await page.keyboard.press('Escape');
  else if (close) await page.click(close);
  if (close) {
    await until(page, () => !document.querySelector('[data-window="frmAbout"]'));
  }
}

// Ended from the menu; every other game with a stake first, every third with the version
// dialog; the new game by a click or, every fifth, by Enter on the focused button.
async function quickGame(page, game) {
  if (game % 2) await page.click(`[data-control="Command${1 + game % 6}"]`);
  if (game % 3 === 0) await versionDialog(page, game / 3);
  await page.click('[data-menu="Mnuquit"]');
  await untilEnded(page);
  if (game % 5 === 0) await page.keyboard.press('Enter');
  else await page.click('.ended .again');
  await newGameStarted(page);
}

// Eight races to the end of the game, the boxes closed by OK and by their close box in turn.
async function wholeGame(page) {
  let closed = 0;
  for (;;) {
    await page.click('[data-control="Command1"]');
    await page.click('[data-control="Command7"]');
    for (;;) {
      const now = await state(page);
      if (now.ended || (now.next && !now.box)) break;
      if (now.box) {
        await page.click(closed++ % 2 ? 'dialog.box .closebox' : 'dialog.box .ok');
      }
      await sleep(50);
    }
    if ((await state(page)).ended) break;
    await page.click('[data-control="Command8"]');
  }
  await page.click('.ended .again');
  await newGameStarted(page);
  return closed;
}

await run('soak', async ({checks, browser, url}) => {
  const {page, problems} = await open(browser, url);
  const held = {};
  let boxes = 0;
  for (let game = 1; game <= games; game++) {
    if (game % 25 === 1) progress(`game ${game} of ${games}`);
    if (game === racingGame) boxes = await wholeGame(page);
    else await quickGame(page, game);
    if (readAt.has(game)) {
      // Each reading after the first waits, within limits, for the page to come back to it.
      const first = held[1];
      held[game] = await heldAfterCollection(page, now => !first ||
        ['nodes', 'listeners', 'heap'].every(what => now[what] <= first[what] * 1.05));
      console.log(`after ${game} new game(s): ${held[game].nodes} nodes, ` +
        `${held[game].listeners} listeners, ${(held[game].heap / 1e6).toFixed(3)} MB of JS heap`);
    }
  }
  checks.check(boxes >= 16, `the eight races' boxes were closed: ${boxes}`);
  checks.equal(await page.evaluate(() => document.querySelectorAll('[data-window]').length), 1,
    'one window on the page');
  for (const what of ['nodes', 'listeners', 'heap']) {
    const ratio = held[games][what] / held[1][what];
    checks.check(ratio <= 1.05,
      `${what} after ${games} new games within 5 % of after the first: ${ratio.toFixed(3)}`);
  }
  checks.equal(problems, [], 'no console error');
}, [interpreterOnly]);
