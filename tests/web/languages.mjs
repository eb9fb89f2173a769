// The page in each language: ?lang=en and ?lang=ja choose, without one the browser's languages
// do; in English nothing Japanese is left on the page or in what it gives readers (the name
// ぽてとこ aside), through a race, its boxes, quitting and the end notice; in Japanese the
// design's texts. Every caption fits its box no worse than the design's Japanese one does.
// Usage: node languages.mjs <site directory>
import {board, boardWhen, click, open, run, waitForBox, waitForNoBox} from './harness.mjs';

// Kana, kanji, full-width forms and Japanese punctuation, the product's name taken out first.
const japanese = /[\u3000-\u30ff\u3400-\u9fff\uff00-\uffef]/;
const readable = text => !japanese.test(text.replaceAll('ぽてとこ', ''));

// Everything the page shows or names: its text, every aria-label and title, and the page's
// language.
const words = page => page.evaluate(() => {
  const named = [];
  document.querySelectorAll('[aria-label], [title], [alt]').forEach(e => {
    for (const attribute of ['aria-label', 'title', 'alt'])
      if (e.hasAttribute(attribute)) named.push(e.getAttribute(attribute));
  });
  return {text: document.body.innerText, hidden: document.body.textContent, named,
          lang: document.documentElement.lang, title: document.title};
});

// How much each caption asks of its box, by control name: overflow across and down.
const demands = page => page.evaluate(() => {
  const out = {};
  document.querySelectorAll('.label[data-control], button[data-control]').forEach(e => {
    if (!e.textContent) return;
    out[e.dataset.control] = [e.scrollWidth / e.clientWidth, e.scrollHeight / e.clientHeight];
  });
  return out;
});

await run('languages', async ({checks, browser, url}) => {
  const {page: ja, problems: jaProblems} = await open(browser, url, {lang: 'ja'});
  let seen = await words(ja);
  checks.equal([seen.lang, seen.title], ['ja', 'ぽてとこ'], '?lang=ja: the page in Japanese');
  checks.equal((await board(ja)).labels.Label45, 'れーす', 'the design\'s caption after the race number');
  const design = await demands(ja);
  await ja.close();
  checks.equal(jaProblems, [], 'no errors in Japanese');

  const {page, problems} = await open(browser, url, {lang: 'en'});
  const translated = await demands(page);
  checks.equal(Object.keys(translated).sort(), Object.keys(design).sort(),
    'the same captioned controls in both languages');
  const squeezed = Object.entries(translated).filter(([name, [across, down]]) =>
    across > Math.max(1, design[name][0]) || down > Math.max(1, design[name][1]));
  checks.equal(squeezed, [], 'every English caption fits its box as the design\'s does');

  seen = await words(page);
  checks.equal([seen.lang, seen.title], ['en', 'ぽてとこ'], '?lang=en: the page in English');
  const check = (when) => {
    for (const text of [seen.text, seen.hidden, ...seen.named])
      checks.check(readable(text), `${when}: nothing Japanese in "${text.slice(0, 200)}"`);
  };
  check('the board');
  let state = await board(page);
  checks.equal([state.labels.Label40, state.labels.Label42], ['Left', 'pts'], 'the balance line');

  await click(page, 'Command3');
  await click(page, 'Command7');
  await waitForBox(page, 'Aaand... every horse is home!');
  seen = await words(page);
  check('the all-home box');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => {
    const box = document.querySelector('dialog.box');
    return box.open && box.querySelector('.text').textContent !== 'Aaand... every horse is home!';
  }, {timeout: 5000, polling: 20}).catch(() => {});
  state = await board(page);
  checks.check(['Congratulaaations!', 'No luuuck (T_T)'].includes(state.boxText),
    `the result box in English: ${state.boxText}`);
  await page.keyboard.press('Enter');
  await waitForNoBox(page);
  await click(page, 'Command8');
  await boardWhen(page, s => s.race === '2');
  seen = await words(page);
  check('the next race');

  await page.click('[data-menu="Mnuquit"]');
  const ended = await page.waitForFunction(() => !document.querySelector('.ended').hidden,
    {timeout: 5000, polling: 20}).then(() => true, () => false);
  checks.check(ended, 'quit shows the end notice');
  seen = await words(page);
  check('the end notice');
  checks.check(seen.text.includes("That's the game!") && seen.text.includes('Start a new game'),
    `the end notice in English: ${seen.text.slice(0, 200)}`);
  checks.equal(problems, [], 'no errors in English');
  await page.close();

  // Without ?lang=, the browser's languages, most wanted first.
  for (const [languages, expected] of [[['en-GB', 'ja'], 'en'], [['ja-JP', 'en'], 'ja'],
    [['de-DE', 'fr'], 'ja']]) {
    const {page: own} = await open(browser, url, {lang: null,
      first: new Function(`Object.defineProperty(navigator, 'languages',
        {get: () => ${JSON.stringify(languages)}});`)});
    checks.equal((await words(own)).lang, expected, `navigator.languages ${languages}`);
    await own.close();
  }
});
