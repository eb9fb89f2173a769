// The page on a 360 x 640 phone in Firefox and WebKitGTK: the arrangement for a finger, its
// targets and texts, nothing off the screen, a tap that stakes, a tap on a label that does
// nothing, a race with its boxes beside the finishing board. Firefox runs as a touch screen
// (a coarse pointer and touch events, tapped through WebDriver BiDi's touch input); WebKitGTK's
// driver has neither, so the page is told it has a coarse pointer and tapped with the mouse.
// Usage: node touch.mjs <site directory>
import {board, boardWhen, engine, open, run, settle, waitForBox} from './harness.mjs';
import {checkLooks, inside, looks, meets} from './phone_screen.mjs';

const allHome = 'はい　全馬ごーるいたしました';
const slots = ['Label53', 'Label55', 'Label56', 'Label57', 'Label58', 'Label59'];

// Where the engine cannot be a touch screen, the one question the page asks of it says so.
function coarsePointer() {
  const ask = window.matchMedia.bind(window);
  window.matchMedia = query => (query === '(pointer: coarse)'
    ? {matches: true, media: query, addEventListener() {}, removeEventListener() {}} : ask(query));
}

const middle = (page, name) => page.evaluate(name => {
  const r = document.querySelector(`[data-control="${name}"]`).getBoundingClientRect();
  return [r.x + r.width / 2, r.y + r.height / 2];
}, name);

await run('touch', async ({checks, browser, url}) => {
  {
    const {page, problems} = await open(browser, url,
      {phone: true, first: engine === 'webkit' ? coarsePointer : undefined});
    const tap = async name => {
      const [x, y] = await middle(page, name);
      await page.touchscreen.tap(x, y);
    };
    await settle();
    const seen = await page.evaluate(looks);
    checks.check(seen.touch, `${engine}: the page takes the arrangement for a finger`);
    checkLooks(checks, seen, `${engine} at ${seen.vw} x ${seen.vh}`, true);

    await tap('Label28');
    await settle();
    checks.equal((await board(page)).balance, '30', 'a tap on an odds cell stakes nothing');
    await tap('Command2');
    let state = await boardWhen(page, s => s.balance === '29');
    checks.equal([state.balance, state.stakes[1]], ['29', '1'], 'a tap on 2 stakes a point on it');
    await tap('Command7');
    await waitForBox(page, allHome, 30000);
    const open_ = await page.evaluate(looks);
    const board_ = open_.board.filter(e => slots.includes(e.name));
    checks.check(board_.length === 6 && board_.every(s => !meets(s, open_.box)) &&
      inside(open_.box, open_.vw, open_.vh), 'the box stands on the screen beside the finishing board');
    checkLooks(checks, open_, `${engine} with the box open`, true);
    const [x, y] = await page.evaluate(() => {
      const r = document.querySelector('dialog.box .ok').getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2];
    });
    await page.touchscreen.tap(x, y);
    state = await boardWhen(page, s => !s.boxOpen || s.boxText !== allHome);
    checks.check(state.boxText !== allHome || !state.boxOpen, 'a tap on OK closes the box');
    checks.equal(problems, [], 'no console error');
  }
// Firefox as a touch screen: a coarse primary pointer and touch events.
}, [], {'ui.primaryPointerCapabilities': 1, 'dom.w3c_touch_events.enabled': 1});
