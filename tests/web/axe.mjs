// axe-core's rules (WCAG 2.2 A and AA, and its best practices) on the board, a message box, the
// version dialog and the end notice, in Chromium: no violation at any impact, but the design's
// own lane tag 4, black on blue. Usage: node axe.mjs <site directory>
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {board, boardWhen, click, open, run, waitForBox} from './harness.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const laneTag4 = /\[data-control="Label49"\]/;
const tags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa', 'best-practice'];

// The violations axe finds in the page as it is now, with the elements each is about.
async function violations(page) {
  const found = await page.evaluate(async tags => {
    const result = await window.axe.run(document, {runOnly: {type: 'tag', values: tags}});
    return result.violations.map(v => ({rule: v.id, impact: v.impact,
      targets: v.nodes.map(n => n.target.join(' '))}));
  }, tags);
  // Kept as designed: lane tag 4's black on the bracket colour blue, 2.4 : 1.
  return found.map(v => v.rule === 'color-contrast'
    ? {...v, targets: v.targets.filter(t => !laneTag4.test(t))} : v)
    .filter(v => v.targets.length);
}

await run('axe', async ({checks, browser, url}) => {
  const {page, problems} = await open(browser, url);
  // Through the DevTools protocol, which the page's policy does not govern.
  await page.evaluate(axeSource);
  // axe leaves a one-character caption undecided, and finds lane tag 4 among the rest.
  const undecided = await page.evaluate(async () => {
    const result = await window.axe.run(document, {runOnly: ['color-contrast']});
    return [...result.violations, ...result.incomplete].flatMap(v => v.nodes.map(n => n.target.join(' ')));
  });
  checks.check(undecided.some(t => laneTag4.test(t)),
    'axe reads the board\'s colours and comes to lane tag 4, the design\'s one kept pair');
  checks.equal(await violations(page), [], 'the board: no violation');

  await click(page, 'Command3');
  await boardWhen(page, s => s.balance === '29');
  await click(page, 'Command7');
  await waitForBox(page, 'はい　全馬ごーるいたしました', 30000);
  checks.equal(await violations(page), [], 'a message box: no violation');
  await page.keyboard.press('Enter');
  const won = (await board(page)).slots[0] === '3';
  await waitForBox(page, won ? 'おめでとーございますっ！' : 'はずれー(T_T)', 5000);
  await page.keyboard.press('Enter');
  await boardWhen(page, s => s.buttons.Command8 && !s.boxOpen);

  await page.click('[data-menu="Mnuversion"]');
  await page.waitForSelector('[data-window="frmAbout"]');
  checks.equal(await violations(page), [], 'the version dialog: no violation');

  await page.click('[data-menu="Mnuquit"]');
  await page.waitForFunction(() => !document.querySelector('.ended').hidden);
  checks.equal(await violations(page), [], 'the end notice: no violation');
  checks.equal(problems, [], 'no console error');
});
