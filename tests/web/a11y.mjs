// The page as a screen reader gets it: the accessibility tree over the DevTools protocol
// (Accessibility.getFullAXTree), before and after a stake and after a race, and what the live
// region announces. Usage: node a11y.mjs <site directory>
import {boardWhen, click, open, run, waitForBox, waitForNoBox} from './harness.mjs';

// The nodes a reader can reach, in reading order: role, name, properties, depth.
async function readTree(page) {
  const cdp = await page.createCDPSession();
  await cdp.send('Accessibility.enable');
  const {nodes} = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  const byId = new Map(nodes.map(n => [n.nodeId, n]));
  const read = [];
  const walk = (node, inside) => {
    if (!node) return;
    const role = node.role?.value;
    const properties = Object.fromEntries((node.properties || []).map(p => [p.name, p.value.value]));
    const here = [...inside];
    if (!node.ignored && role !== 'InlineTextBox') {
      read.push({role, name: node.name?.value ?? '', description: node.description?.value ?? '',
        properties, inside});
      here.push(role);
    }
    for (const child of node.childIds || []) walk(byId.get(child), here);
  };
  walk(nodes.find(n => !n.parentId), []);
  return read;
}

// The texts read inside a region, other than buttons' captions.
const texts = (tree, within) => tree.filter(n => n.role === 'StaticText' &&
  n.inside.includes(within) && !n.inside.includes('button')).map(n => n.name);

// The text after a label's own name, as "1番のオッズ 8" gives "8"; null if no such text.
const after = (list, prefix) => {
  const found = list.find(t => t === prefix || t.startsWith(prefix + ' '));
  return found === undefined ? null : found.slice(prefix.length).trim();
};

await run('a11y', async ({checks, browser, url}) => {
  const {page, problems} = await open(browser, url);
  let tree = await readTree(page);
  const board = texts(tree, 'main');

  const unnamed = tree.filter(n => !n.name && !['generic', 'menubar', 'none'].includes(n.role))
    .map(n => n.role);
  checks.equal(unnamed, [], 'every object a reader stops at has a name');
  checks.equal(tree.filter(n => n.role === 'main').map(n => n.name), ['ぽてとこ'],
    'the board is the page\'s main region, named ぽてとこ');
  checks.equal(board.length, 58,
    'the 58 labels are read; the turf and the words around the balance and the race are not');
  checks.check(board.includes('のこり 30 point'), 'the balance reads のこり 30 point');
  checks.check(board.includes('第 1 れーす'), 'the race number reads 第 1 れーす');
  checks.check(!['のこり', 'point', '第', 'れーす'].some(word => board.includes(word)),
    'the words around them are not read again on their own');
  const odds = [1, 2, 3, 4, 5, 6].map(k => after(board, `${k}番のオッズ`));
  checks.check(odds.every(o => /^\d+$/.test(o)) && odds.reduce((a, o) => a + Number(o), 0) === 48,
    `six odds that add up to 48: ${odds}`);
  const marks = [];
  for (let t = 1; t <= 4; t++) for (let k = 1; k <= 6; k++) marks.push(after(board, `予想${t}の${k}番`));
  checks.check(marks.every(m => m !== null), 'all 24 mark cells say tipster and horse, marked or not');
  for (let t = 0; t < 4; t++) {
    const column = marks.slice(6 * t, 6 * t + 6);
    checks.check(column.filter(m => m === '◎').length === 1 && column.filter(m => m === '○').length === 1,
      `tipster ${t + 1} reads one ◎ and one ○`);
  }
  checks.check([1, 2, 3, 4, 5, 6].every(p => board.includes(`${p}着`)), 'the six empty slots say their place');
  checks.check(['１着', '２着', '３着', '４着', '５着', '６着'].every(c => board.includes(c)),
    'the place captions');
  checks.equal([1, 2, 3, 4, 5, 6].map(k => after(board, `${k}番の賭け`)), Array(6).fill('0'),
    'six stakes read 0');
  checks.equal(tree.filter(n => n.role === 'image' && n.inside.includes('main')).map(n => n.name),
    [1, 2, 3, 4, 5, 6].map(k => `${k}番の馬`), 'the six runners are images named by their horse');
  const buttons = tree.filter(n => n.role === 'button' && n.inside.includes('main'));
  checks.equal(buttons.map(n => n.name),
    ['1', '2', '3', '4', '5', '6', 'れーすすたーと！', 'つぎのれーすへ', 'BETやり直し'],
    'the nine buttons by their captions, in the focus order');
  checks.equal(buttons.slice(0, 6).map(n => n.description),
    [1, 2, 3, 4, 5, 6].map(k => `${k}番の馬に1point賭ける`), 'the stake buttons say which horse they back');
  checks.equal(buttons.map(n => !!n.properties.disabled),
    [false, false, false, false, false, false, false, true, true], 'disabled buttons say so');
  checks.equal(tree.filter(n => n.role === 'menuitem').map(n => n.name), ['ばあじょん情報', 'しゅーりょー'],
    'a menu bar of two commands');
  checks.equal(tree.filter(n => n.properties.live === 'polite').length, 1, 'one polite live region');
  // Where the game stands, once the page has settled after its load.
  const opening = await page.waitForFunction(() =>
    document.querySelector('body > [aria-live]').textContent, {timeout: 5000});
  checks.equal(await opening.jsonValue(), 'のこり 30 point、第 1 れーす',
    'the live region says the balance and the race at the start');

  await click(page, 'Command1');
  await boardWhen(page, s => s.balance === '29');
  await page.waitForFunction(() =>
    document.querySelector('body > [aria-live]').textContent.includes('1番の賭け'));
  tree = await readTree(page);
  const afterStake = texts(tree, 'main');
  checks.check(afterStake.includes('のこり 29 point'), 'the balance reads 29 after a stake');
  checks.equal(after(afterStake, '1番の賭け'), '1', 'horse 1\'s stake reads 1');
  const live = tree.filter(n => n.role === 'StaticText' && n.inside.includes('generic') &&
    !n.inside.includes('main') && !n.inside.includes('menubar')).map(n => n.name);
  checks.check(live.includes('1番の賭け 1、のこり 29 point'),
    `the live region announces the stake and the balance: ${live}`);

  // Everything the live regions say from here on: the page's, and the box's own, which speak
  // while the box makes the rest of the page inert, with the news the box reads as it opens.
  await page.evaluate(() => {
    window.heard = [];
    const observer = new MutationObserver(changes => changes.forEach(change =>
      change.addedNodes.forEach(node => window.heard.push(node.textContent))));
    document.querySelectorAll('[aria-live], dialog.box > .sr').forEach(region =>
      observer.observe(region, {childList: true}));
  });
  await click(page, 'Command7');
  await waitForBox(page, 'はい　全馬ごーるいたしました', 30000);
  tree = await readTree(page);
  const box = tree.find(n => n.role === 'dialog');
  checks.check(box && box.name === 'ぽてとこ' && box.properties.modal === true,
    'the box is a modal dialog named ぽてとこ');
  checks.check(box && box.description.startsWith('はい　全馬ごーるいたしました'),
    `described by its text, which a reader says as OK takes the focus: ${box?.description}`);
  checks.check(texts(tree, 'dialog').includes('はい　全馬ごーるいたしました'), 'the box reads its text');
  checks.check(tree.some(n => n.role === 'button' && n.name === 'OK' && n.inside.includes('dialog')),
    'with its OK button');
  checks.check(await page.evaluate(() => {
    const selection = getSelection(), box = document.querySelector('dialog.box');
    return selection.rangeCount === 1 && selection.isCollapsed &&
      selection.getRangeAt(0).comparePoint(box, box.childNodes.length) === -1;
  }), 'the page\'s selection lies after the box, where Orca reads the focus coming into it');
  const announced = await page.evaluate(() => window.heard);
  const slotNews = announced.flatMap(a => a.split('、')).filter(a => /^[1-6]着 [1-6]$/.test(a));
  for (let i = 0; i < 10; i++) {
    await page.keyboard.press('Enter');
    await new Promise(resolve => setTimeout(resolve, 150));
    if (!(await page.evaluate(() => document.querySelector('dialog.box').open))) break;
  }
  await waitForNoBox(page);
  const state = await boardWhen(page, s => s.buttons.Command8);
  tree = await readTree(page);
  const slots = [1, 2, 3, 4, 5, 6].map(p => after(texts(tree, 'main'), `${p}着`));
  checks.equal(slots, state.slots, 'the six slots read the finishing order');
  const order = texts(tree, 'main').filter(t => /^[1-6]着 [1-6]$/.test(t));
  checks.equal(order, state.slots.map((d, p) => `${p + 1}着 ${d}`), 'and read in the order of the places');
  checks.equal(slotNews, state.slots.map((d, p) => `${p + 1}着 ${d}`),
    'each slot was announced once, in order, as it filled');

  await page.click('[data-menu="Mnuversion"]');
  await page.waitForSelector('[data-window="frmAbout"]');
  tree = await readTree(page);
  const dialog = tree.find(n => n.role === 'dialog');
  checks.check(dialog && dialog.name === 'ぽてとこのﾊﾞｰｼﾞｮﾝ情報', 'the version dialog is a dialog named by its caption');
  const about = texts(tree, 'dialog');
  checks.check(['ぽてとこ', 'ﾊﾞｰｼﾞｮﾝ 1.0.2'].every(t => about.includes(t)) &&
    about.some(t => t.endsWith('がんばって予想してねっ。')), 'it reads its title, version and description');
  checks.check(dialog && dialog.description.includes('ﾊﾞｰｼﾞｮﾝ 1.0.2') &&
    dialog.description.endsWith('がんばって予想してねっ。'),
    `and describes itself with its whole text: ${dialog?.description}`);
  checks.check(tree.some(n => n.role === 'image' && n.name === 'ぽてとこのアイコン' && n.inside.includes('dialog')),
    'its icon is a named image');
  checks.equal(problems, [], 'no console error');
});
