// Clicks that must change nothing: on disabled buttons, and anywhere behind an open box, the
// menu included; keys while a box is open stay in it. Usage: node clicks.mjs <site directory>
import {board, boardWhen, click, engine, open, run, settle, waitForBox, waitForNoBox}
  from './harness.mjs';

const allHome = 'はい　全馬ごーるいたしました';

// The middle of a control on the screen, where a mouse click would land, kept inside what clips
// it: a horse past the finish may stand beyond the board's edge, and beyond the window, where
// WebKit's driver refuses to move the pointer.
const middleOf = (page, selector) => page.evaluate(selector => {
  const element = document.querySelector(selector);
  const r = element.getBoundingClientRect();
  let [left, top, right, bottom] = [0, 0, innerWidth, innerHeight];
  for (let e = element.parentElement; e; e = e.parentElement) {
    if (getComputedStyle(e).overflowX === 'visible') continue;
    const c = e.getBoundingClientRect();
    [left, top, right, bottom] = [Math.max(left, c.left), Math.max(top, c.top),
      Math.min(right, c.right), Math.min(bottom, c.bottom)];
  }
  const inside = (v, low, high) => Math.min(Math.max(v, low + 1), high - 1);
  return {x: inside(r.x + r.width / 2, left, right), y: inside(r.y + r.height / 2, top, bottom)};
}, selector);

async function clickAt(page, selector) {
  const {x, y} = await middleOf(page, selector);
  await page.mouse.click(x, y);
}

await run('clicks', async ({checks, browser, url}) => {
  const {page, problems} = await open(browser, url, {
    // Counts the tones the page makes: the beep.
    first: () => {
      window.tones = 0;
      const make = AudioContext.prototype.createOscillator;
      AudioContext.prototype.createOscillator = function() {
        window.tones++;
        window.toneContext = this;
        return make.call(this);
      };
    },
  });

  // With every point staked, one more click is refused with the beep and changes nothing.
  for (let i = 0; i < 30; i++) await click(page, 'Command6');
  let before = await boardWhen(page, s => s.balance === '0');
  checks.equal([before.balance, before.stakes[5]], ['0', '30'], 'thirty clicks stake all thirty points');
  checks.equal(await page.evaluate(() => window.tones), 0, 'no beep while points are left');
  await click(page, 'Command6');
  await page.waitForFunction(() => window.tones > 0, {timeout: 3000}).catch(() => {});
  // The browser lets the page sound: the click was the player's. Headless Firefox has no audio
  // device here, and keeps every AudioContext suspended, clicked or not.
  if (engine === 'firefox') console.log('note: headless Firefox plays no sound on this machine');
  else checks.equal(await page.evaluate(() => window.toneContext?.state), 'running', 'the tone sounds');
  await settle();
  checks.equal(await page.evaluate(() => window.tones), 1, 'the click with no points left beeps once');
  checks.equal(await board(page), before, 'and changes nothing');
  await click(page, 'Command9');
  await boardWhen(page, s => s.balance === '30');

  before = await board(page);
  for (const name of ['Command8']) await clickAt(page, `[data-control="${name}"]`);
  await settle();
  checks.equal(await board(page), before, 'a click on the disabled つぎのれーすへ changes nothing');

  await click(page, 'Command2');
  before = await boardWhen(page, s => s.balance === '29');
  for (const name of ['Command1', 'Command3', 'Command6', 'Command8']) {
    await clickAt(page, `[data-control="${name}"]`);
  }
  await settle();
  checks.equal(await board(page), before, 'clicks on the locked horses change nothing');

  await click(page, 'Command7');
  await boardWhen(page, s => !s.buttons.Command7);
  for (let n = 1; n <= 9; n++) await clickAt(page, `[data-control="Command${n}"]`);
  await settle();
  const racing = await board(page);
  checks.equal([racing.stakes, racing.balance, racing.race], [before.stakes, '29', '1'],
    'clicks on the buttons during the race change nothing');

  await waitForBox(page, allHome, 30000);
  before = await board(page);
  for (const selector of ['[data-control="Command8"]', '[data-control="Command2"]',
    '[data-control="Picture13"]', '[data-menu="Mnuversion"]', '[data-menu="Mnuquit"]']) {
    await clickAt(page, selector);
  }
  await settle();
  const behind = await board(page);
  checks.equal([behind.boxOpen, behind.boxText, behind.slots, behind.balance, behind.ended],
    [true, allHome, before.slots, before.balance, false],
    'clicks behind the box, on the board and on the menu, change nothing');
  checks.check(!(await page.$('[data-window="frmAbout"]')), 'the version dialog did not open behind the box');

  for (let i = 0; i < 4; i++) await page.keyboard.press('Tab');
  checks.check(await page.evaluate(() => document.querySelector('dialog.box').contains(document.activeElement)),
    'Tab keeps the focus in the box');

  // A click beside the box puts the focus on the dialog itself; Enter still closes it.
  await page.mouse.click(5, 5);
  await page.keyboard.press('Enter');
  await waitForBox(page, before.slots[0] === '2' ? 'おめでとーございますっ！' : 'はずれー(T_T)', 5000);
  checks.check(true, 'after a click beside the box, Enter closes it and the result box comes');
  await clickAt(page, '[data-menu="Mnuquit"]');
  await page.click('dialog.box .ok');
  await waitForNoBox(page);
  const finished = await boardWhen(page, s => s.buttons.Command8);
  checks.equal([finished.ended, finished.buttons.Command8], [false, true],
    'the quit clicked behind the result box did not end the game');
  checks.equal(problems, [], 'no console error');
});
