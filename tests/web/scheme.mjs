// The page follows the browser's colour scheme while it runs: light, dark, forced colours. The
// scheme's colours come from the browser; where one meets a fixed colour of the design, the
// text stays readable. Usage: node scheme.mjs <site directory>
import {boardWhen, click, open, run, settle} from './harness.mjs';

// Every captioned label's text and ground as drawn, and their contrast (WCAG 2).
const captions = page => page.evaluate(() => {
  const rgb = css => (css.match(/[\d.]+/g) || []).map(Number);
  const linear = c => (c /= 255) <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  const luminance = ([r, g, b]) => 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  const contrast = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  const client = document.querySelector('[data-window="Form1"] .client');
  const shown = {};
  document.querySelectorAll('[data-window="Form1"] .label').forEach(e => {
    if (!e.querySelector('.caption').textContent) return;
    const style = getComputedStyle(e);
    const ground = rgb(style.backgroundColor).length === 4 && rgb(style.backgroundColor)[3] === 0
      ? getComputedStyle(client).backgroundColor : style.backgroundColor;
    shown[e.dataset.control] = {text: style.color, ground,
      contrast: contrast(rgb(style.color), rgb(ground))};
  });
  return shown;
});

await run('scheme', async ({checks, browser, url}) => {
  const {page, problems} = await open(browser, url);
  await click(page, 'Command1');
  await boardWhen(page, s => s.balance === '29');
  const cdp = await page.createCDPSession();
  const light = await captions(page);
  checks.equal([light.Label41.ground, light.Label41.text, light.Label52.text],
    ['rgb(239, 239, 239)', 'rgb(0, 0, 0)', 'rgb(0, 0, 0)'], 'light: the browser\'s button colours');

  for (const [name, features] of [
    ['dark', [{name: 'prefers-color-scheme', value: 'dark'}]],
    ['forced colours', [{name: 'forced-colors', value: 'active'}]],
    ['dark and forced colours', [{name: 'prefers-color-scheme', value: 'dark'},
      {name: 'forced-colors', value: 'active'}]],
  ]) {
    await cdp.send('Emulation.setEmulatedMedia', {features});
    await settle();
    const shown = await captions(page);
    // Lane tag 4 is black on blue as designed, 2.4 : 1; nothing may read worse.
    const poor = Object.entries(shown).filter(([, s]) => s.contrast < 2.4)
      .map(([label, s]) => `${label} ${s.text} on ${s.ground}`);
    checks.equal(poor, [], `${name}: every caption stands out from its ground`);
    checks.equal(shown.Label47.text, 'rgb(255, 255, 255)', `${name}: lane tag 2 stays white on black`);
    if (name === 'dark') {
      checks.equal([shown.Label41.ground, shown.Label41.text], ['rgb(107, 107, 107)', 'rgb(255, 255, 255)'],
        'dark: the labels take the dark button colours at once, without a reload');
      checks.equal(shown.Label52.text, 'rgb(0, 0, 0)',
        'dark: the place captions keep to black on the white window');
    }
  }
  await cdp.send('Emulation.setEmulatedMedia', {features: []});
  await settle();
  checks.equal(await captions(page), light, 'back to light, as before');
  checks.equal(problems, [], 'no console error');
});
