// A whole game of eight races with the keyboard alone: Tab to a horse, Enter to stake, Tab to
// the start, Enter through the boxes, on to the next race, to the final score and the end. The
// board never scrolls on the way: the focus that つぎのれーすへ hands on lands on a horse that
// still stands past the finish. Usage: node keyboard.mjs <site directory>
import {board, boardWhen, open, progress, run, waitForBox} from './harness.mjs';

const allHome = 'はい　全馬ごーるいたしました';
const win = 'おめでとーございますっ！';
const miss = 'はずれー(T_T)';

const focused = page => page.evaluate(() => document.activeElement?.dataset?.control ?? null);

async function tabTo(page, name) {
  for (let i = 0; i < 40; i++) {
    if (await focused(page) === name) return true;
    await page.keyboard.press('Tab');
  }
  return false;
}

// Every scroll of anything in the page, with where it went.
function watchScrolls() {
  window.scrolls = [];
  addEventListener('scroll', e => {
    const box = e.target === document ? document.scrollingElement : e.target;
    window.scrolls.push(`${box.className || box.tagName} to ${box.scrollLeft},${box.scrollTop}`);
  }, true);
}

// The scroll offsets of the board's client area and of the page.
const offsets = page => page.evaluate(() => {
  const client = document.querySelector('[data-window="Form1"] .client');
  const root = document.scrollingElement;
  return [client.scrollLeft, client.scrollTop, root.scrollLeft, root.scrollTop];
});

await run('keyboard', async ({checks, browser, url}) => {
  const {page, problems} = await open(browser, url, {first: watchScrolls});
  let balance = 30;
  let reachedEnd = true;
  for (let race = 1; race <= 8; race++) {
    progress(`race ${race} of 8`);
    let state = await board(page);
    // The favourite of the tipsters, staked with one to three points while any are left.
    const odds = state.odds.map(Number);
    const horse = odds.indexOf(Math.min(...odds)) + 1;
    const points = Math.min(balance, 1 + race % 3);
    if (!checks.check(await tabTo(page, `Command${horse}`), `race ${race}: Tab reaches ${horse}`)) {
      reachedEnd = false;
      break;
    }
    for (let i = 0; i < points; i++) await page.keyboard.press('Enter');
    state = await boardWhen(page, s => s.stakes[horse - 1] === String(points));
    checks.equal([state.balance, state.stakes[horse - 1]], [String(balance - points), String(points)],
      `race ${race}: ${points} points on horse ${horse}`);
    balance -= points;

    checks.check(await tabTo(page, 'Command7'), `race ${race}: Tab reaches れーすすたーと！`);
    await page.keyboard.press('Enter');
    await waitForBox(page, allHome, 30000);
    state = await board(page);
    const won = state.slots[0] === String(horse);
    await page.keyboard.press('Enter');
    if (points > 0) {
      await waitForBox(page, won ? win : miss, 5000);
      await page.keyboard.press('Enter');
    }
    if (won) balance += odds[horse - 1] * points;

    if (race < 8) {
      state = await boardWhen(page, s => s.buttons.Command8 && !s.boxOpen, 5000);
      checks.equal(state.balance, String(balance), `race ${race}: the balance is ${balance}`);
      checks.check(await tabTo(page, 'Command8'), `race ${race}: Tab reaches つぎのれーすへ`);
      await page.keyboard.press('Enter');
      state = await boardWhen(page, s => s.race === String(race + 1));
      checks.equal(state.race, String(race + 1), `race ${race + 1} begins`);
      checks.equal(await offsets(page), [0, 0, 0, 0],
        `race ${race + 1}: the board and the page are not scrolled`);
    }
  }
  if (reachedEnd) {
    for (const text of ['全レースしゅーりょーしましたっ\nおつかれさまでしたー',
      `さいしゅうけっか　${balance}ぽいんとでした。`, 'またあそんでねっ。　ばいばーい。']) {
      await waitForBox(page, text, 5000);
      checks.check(true, `the box: ${text.replace('\n', ' / ')}`);
      await page.keyboard.press('Enter');
    }
    await page.waitForFunction(() => !document.querySelector('.ended').hidden, {timeout: 5000});
    checks.check(await page.evaluate(() => !document.querySelector('[data-window="Form1"]')),
      'the game ended: the board has given way to the end notice');
  }
  checks.equal(await page.evaluate(() => window.scrolls), [], 'nothing scrolled in the whole game');
  checks.equal(problems, [], 'no console error');
});
