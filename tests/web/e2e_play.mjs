// A game played in the page as a player plays it, with the mouse and the keyboard: the board
// as it opens, stakes, a race with its boxes, the next race, the version dialog, quitting and a
// new game. Usage: node e2e_play.mjs <site directory>
import {readFileSync} from 'node:fs';
import {board, boardWhen, click, marks, open, run, settle, sleep, waitForBox, waitForNoBox}
  from './harness.mjs';

const allHome = 'はい　全馬ごーるいたしました';
const win = 'おめでとーございますっ！';
const miss = 'はずれー(T_T)';

// What a runner's canvas shows now, to tell the gallop's frames apart.
const frameOf = (page, name) => page.evaluate(name =>
  document.querySelector(`[data-control="${name}"]`).toDataURL(), name);

const focused = page => page.evaluate(() => document.activeElement?.dataset?.control ?? null);

// Tab until the focus is on the control, at most n presses.
async function tabTo(page, name, n = 20) {
  for (let i = 0; i < n && await focused(page) !== name; i++) await page.keyboard.press('Tab');
  return await focused(page) === name;
}

await run('e2e_play', async ({checks, browser, url}) => {
  const {page, problems} = await open(browser, url);
  let state = await board(page);

  checks.equal(state.balance, '30', 'the balance reads 30');
  checks.equal(state.race, '1', 'race 1');
  const odds = state.odds.map(Number);
  checks.check(odds.every(o => o >= 2 && o <= 10), `six odds from 2 to 10: ${odds}`);
  checks.equal(odds.reduce((a, b) => a + b, 0), 48, 'the odds add up to 48');
  for (let t = 1; t <= 4; t++) {
    const column = await marks(page, t);
    checks.check(column.filter(m => m === '◎').length === 1 &&
      column.filter(m => m === '○').length === 1 && column.filter(m => m).length === 2,
      `tipster ${t} marks one ◎ and one ○: ${column}`);
  }
  checks.equal(state.stakes, ['0', '0', '0', '0', '0', '0'], 'six stakes of 0');
  checks.equal(state.slots, ['', '', '', '', '', ''], 'an empty finishing board');
  const firstForecast = [];
  for (let t = 1; t <= 4; t++) firstForecast.push(...await marks(page, t));
  checks.equal(await page.title(), 'ぽてとこ', 'the page is titled ぽてとこ');
  checks.equal(await focused(page), 'Picture13', 'the focus rests on the first runner');
  const icon = await page.evaluate(() => document.querySelector('link[rel=icon]').href);
  const iconBytes = Buffer.from(await (await fetch(icon)).arrayBuffer());
  checks.check(iconBytes.equals(readFileSync(new URL('../../assets/icon_32.png', import.meta.url))),
    `the page carries the horse icon, the program's own: ${icon}`);

  // A stake by click, then two by keyboard: Enter and Space press the focused button.
  await click(page, 'Command4');
  state = await boardWhen(page, s => s.balance === '29');
  checks.equal([state.balance, state.stakes[3]], ['29', '1'], 'a click on 4 stakes one point');
  checks.equal(Object.values(state.buttons), [false, false, false, true, false, false, true,
    false, true], 'the other horses are locked, redo and start enabled');
  await page.evaluate(() => document.activeElement.blur());
  await page.focus('[data-control="Picture13"]');
  checks.check(await tabTo(page, 'Command4'), 'Tab reaches 4, past the locked buttons');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Space');
  state = await boardWhen(page, s => s.balance === '27');
  checks.equal([state.balance, state.stakes[3]], ['27', '3'], 'Enter and Space stake a point each');
  // Held down, Enter presses once.
  await page.keyboard.down('Enter');
  await page.keyboard.down('Enter', {autoRepeat: true});
  await page.keyboard.down('Enter', {autoRepeat: true});
  await page.keyboard.up('Enter');
  await settle();
  state = await board(page);
  checks.equal([state.balance, state.stakes[3]], ['26', '4'], 'a held Enter stakes once');

  // Redo by keyboard, then a stake of 5 on horse 3 by clicks.
  checks.check(await tabTo(page, 'Command9'), 'Tab reaches BETやり直し');
  await page.keyboard.press('Enter');
  state = await boardWhen(page, s => s.balance === '30');
  checks.equal([state.balance, state.stakes], ['30', ['0', '0', '0', '0', '0', '0']],
    'redo gives the stake back');
  checks.equal(await focused(page), 'Picture13',
    'the disabled redo button gives the focus on to the next stop');
  for (let i = 0; i < 5; i++) await click(page, 'Command3');
  await boardWhen(page, s => s.stakes[2] === '5');
  const oddsOf3 = Number((await board(page)).odds[2]);

  // The race: the gate, the gallop, the all-home box 7 to 14 s after the start.
  const started = Date.now();
  await click(page, 'Command7');
  await sleep(300);
  state = await board(page);
  checks.equal(state.runners, [32, 32, 32, 32, 32, 32], 'the runners wait at the gate');
  await sleep(1500);
  state = await board(page);
  checks.check(state.runners.every(x => x >= 40),
    `the gate opened and every horse dashed out: ${state.runners}`);
  checks.equal(await page.evaluate(() =>
    getComputedStyle(document.querySelector('[data-control="Line1"]')).backgroundColor),
    'rgb(0, 128, 0)', 'the open gate line is turf green');
  await waitForBox(page, allHome, 20000);
  const raceSeconds = (Date.now() - started) / 1000;
  checks.check(raceSeconds >= 7 && raceSeconds <= 14, `the race lasted ${raceSeconds} s`);
  state = await board(page);
  checks.equal([...state.slots].sort(), ['1', '2', '3', '4', '5', '6'],
    `the six slots hold the six horses: ${state.slots}`);
  checks.check(await page.evaluate(() => document.activeElement.classList.contains('ok')),
    'the box has the focus on its OK');
  checks.check(await page.evaluate(() => {
    const box = document.querySelector('dialog.box');
    return box.querySelector('.title').textContent === 'ぽてとこ' &&
      box.querySelector('.title').scrollWidth <= box.querySelector('.title').clientWidth;
  }), 'the box is titled ぽてとこ, all of it shown');

  // Ticks go on behind the box: the gallop swaps the frames while it is open.
  const frames = new Set();
  for (let i = 0; i < 8; i++) {
    frames.add(await frameOf(page, 'Picture13'));
    await sleep(120);
  }
  checks.check(frames.size === 2, `the horses gallop behind the box (${frames.size} frames)`);
  const behind = await board(page);
  checks.equal(behind.runners, (await board(page)).runners, 'no running step moves a horse');

  await page.keyboard.press('Enter');
  const won = state.slots[0] === '3';
  await waitForBox(page, won ? win : miss, 5000);
  checks.check(true, `the result box reads ${won ? win : miss}`);
  await page.keyboard.press('Escape');
  await waitForNoBox(page);
  state = await boardWhen(page, s => s.buttons.Command8);
  checks.equal(state.balance, String(won ? 25 + 5 * oddsOf3 : 25), 'the balance is settled once');
  checks.equal(Object.values(state.buttons), [false, false, false, false, false, false, false,
    true, false], 'only つぎのれーすへ is enabled');

  // The next race: the board and the gate reset.
  await click(page, 'Command8');
  // Runners go to their places with the next drawn frame.
  state = await boardWhen(page, s => s.race === '2' && s.runners.every(x => x === 32));
  checks.equal(state.race, '2', 'race 2');
  checks.equal(state.stakes, ['0', '0', '0', '0', '0', '0'], 'the stakes are cleared');
  checks.equal(state.slots, ['', '', '', '', '', ''], 'the finishing board is cleared');
  checks.equal(state.runners, [32, 32, 32, 32, 32, 32], 'the runners are back at the start');
  checks.equal(await page.evaluate(() => [53, 55, 56, 57, 58, 59].map(n => getComputedStyle(
    document.querySelector(`[data-control="Label${n}"]`)).backgroundColor)),
  Array(6).fill('rgb(192, 192, 192)'), 'the slots are grey again');
  checks.equal(await page.evaluate(() => ['Line1', 'Line2'].map(n => getComputedStyle(
    document.querySelector(`[data-control="${n}"]`)).backgroundColor)),
  ['rgb(0, 0, 0)', 'rgb(0, 128, 0)'], 'the gate is closed again');
  const odds2 = state.odds.map(Number);
  checks.equal(odds2.reduce((a, b) => a + b, 0), 48, 'a new forecast whose odds add up to 48');

  // The version dialog, non-modal: the game goes on behind it; Esc, Enter, OK and its close
  // box each close it; asked for again it is the same one.
  const dialog = '[data-window="frmAbout"]';
  const about = () => page.evaluate(() => {
    const d = document.querySelector('[data-window="frmAbout"]');
    if (!d) return null;
    const text = name => d.querySelector(`[data-control="${name}"] .caption`).textContent;
    return {open: d.open, modal: d.matches(':modal'), caption: d.querySelector('.title').textContent,
      title: text('lblTitle'), version: text('lblVersion'), description: text('lblDescription'),
      focus: document.activeElement?.dataset?.control};
  });
  const aboutWhen = async predicate => {
    for (let i = 0; i < 100; i++) {
      const shown = await about();
      if (predicate(shown)) return shown;
      await sleep(20);
    }
    return about();
  };
  for (const close of ['Escape', 'Enter', 'OK', 'closebox']) {
    await page.click('[data-menu="Mnuversion"]');
    const shown = await aboutWhen(d => d && d.focus === 'cmdOK');
    checks.equal(shown && [shown.open, shown.modal, shown.caption, shown.title, shown.version,
      shown.focus], [true, false, 'ぽてとこのﾊﾞｰｼﾞｮﾝ情報', 'ぽてとこ', 'ﾊﾞｰｼﾞｮﾝ 1.0.2', 'cmdOK'],
    `the version dialog opens, non-modal, with OK focused (closed by ${close})`);
    if (close === 'Escape' || close === 'Enter') await page.keyboard.press(close);
    else if (close === 'OK') await page.click(`${dialog} [data-control="cmdOK"]`);
    else await page.click(`${dialog} .closebox`);
    checks.check(await aboutWhen(d => d === null) === null, `${close} closes the version dialog`);
    checks.check(await page.evaluate(() =>
      document.querySelector('[data-window="Form1"]').contains(document.activeElement)),
    `the focus goes back to the main window (closed by ${close})`);
  }
  await page.click('[data-menu="Mnuversion"]');
  checks.check((await aboutWhen(d => d !== null))?.description.endsWith('がんばって予想してねっ。'),
    'the description ends as designed');
  await click(page, 'Command1');
  checks.equal((await boardWhen(page, s => s.stakes[0] === '1')).balance, String(won ? 24 + 5 * oddsOf3 : 24),
    'the board takes clicks while the dialog is open');
  await page.click('[data-menu="Mnuversion"]');
  await settle();
  checks.equal(await page.$$eval(dialog, d => d.length), 1, 'asked for again, it is the one dialog');

  // Quit: the board gives way to the end notice, whose button starts a new game.
  await page.click('[data-menu="Mnuquit"]');
  await page.waitForFunction(() => !document.querySelector('.ended').hidden);
  const ended = await page.evaluate(() => ({
    notice: !document.querySelector('.ended').hidden,
    board: !!document.querySelector('[data-window="Form1"]'),
    dialog: !!document.querySelector('[data-window="frmAbout"]'),
    box: document.querySelector('dialog.box').open,
    focus: document.activeElement.className,
  }));
  checks.equal(ended, {notice: true, board: false, dialog: false, box: false, focus: 'again'},
    'quit shows the end notice alone, with its button focused');
  await page.keyboard.press('Enter');
  state = await boardWhen(page, s => s.balance === '30');
  checks.equal([state.balance, state.race, state.ended], ['30', '1', false],
    'a new game starts at 30 points, race 1');
  const newForecast = [];
  for (let t = 1; t <= 4; t++) newForecast.push(...await marks(page, t));
  // Drawn from a generator seeded afresh: the first game's forecast comes again about once
  // in 800 000 games.
  checks.check(newForecast.join() !== firstForecast.join(), 'with a forecast of its own, from a fresh seed');
  checks.equal(problems, [], 'no console error, failed request or exception');

  // Closing the tab asks nothing.
  let asked = 0;
  page.on('dialog', dialog => {
    asked++;
    dialog.accept();
  });
  await page.close({runBeforeUnload: true});
  await new Promise(resolve => setTimeout(resolve, 300));
  checks.equal(asked, 0, 'the tab closes without a question');
});
