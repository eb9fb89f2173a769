// The board's pixels as a screenshot shows them, at devicePixelRatio 1, 1.5 and 2 and scaled
// down on a 360 x 640 phone screen: the white window, the turf, the gate, the lane tags, the
// grey slots, and horses drawn pixel for pixel, never blurred. WebKitGTK's driver cannot set
// the devicePixelRatio: there only at 1. Usage: node pixels.mjs <site>
import {boardWhen, decodePng, engine, hex, open, run} from './harness.mjs';

const turf = '#008000';
const tags = ['#ffffff', '#000000', '#ff0000', '#0000ff', '#ffff00', '#00ff00'];
// Horse 2's frame: outline, ground, body.
const horse2 = ['#000000', turf, '#4c0000'];
const ratios = engine === 'webkit' ? [1] : [1, 1.5, 2];

// Where the board's client area is on the page, and how much it is scaled there.
const clientBox = page => page.evaluate(() => {
  const client = document.querySelector('[data-window="Form1"] .client');
  const r = client.getBoundingClientRect();
  return {x: r.x, y: r.y, scale: r.width / client.offsetWidth};
});

async function shoot(page) {
  // No focus outline in the way of the runners.
  await page.evaluate(() => document.activeElement.blur());
  await new Promise(resolve => setTimeout(resolve, 100));
  return decodePng(Buffer.from(await page.screenshot({type: 'png'})));
}

await run('pixels', async ({checks, browser, url}) => {
  const frames = {};
  for (const dpr of ratios) {
    const {page, problems} = await open(browser, url, {width: 800, height: 700, scale: dpr});
    const box = await clientBox(page);
    const image = await shoot(page);
    // The middle of a CSS pixel of the client area, read from the screenshot.
    const at = (x, y) => hex(image.at((box.x + (x + 0.5) * box.scale) * dpr,
      (box.y + (y + 0.5) * box.scale) * dpr));
    const tag = `at devicePixelRatio ${dpr}`;

    checks.equal([at(500, 150), at(20, 170)], ['#ffffff', '#ffffff'], `the window is white ${tag}`);
    checks.equal([at(300, 300), at(538, 400), at(200, 520)], [turf, turf, turf], `the turf ${tag}`);
    checks.equal([at(96, 190), at(96, 400), at(96, 525)], ['#000000', '#000000', '#000000'],
      `the closed gate line ${tag}`);
    checks.equal([at(97, 240), at(120, 240)], [turf, turf], `the gate doors are hidden ${tag}`);
    checks.equal([0, 1, 2, 3, 4, 5].map(k => at(5, 200 + 56 * k + 5)), tags,
      `the lane tags in the bracket colours ${tag}`);
    checks.equal([0, 1, 2, 3, 4, 5].map(p => at(64 + 80 * p + 12, 536 + 12)),
      Array(6).fill('#c0c0c0'), `the six empty slots are grey ${tag}`);

    // Horse 2 stands at 32, 248 in a 58 x 41 box: every device pixel one of its three colours.
    const colours = new Set();
    const art = [];
    for (let y = 0; y < 41 * dpr; y++) {
      for (let x = 0; x < 58 * dpr; x++) {
        const c = hex(image.at(Math.round((box.x + 32) * dpr) + x, Math.round((box.y + 248) * dpr) + y));
        colours.add(c);
        if (Number.isInteger(dpr) && x % dpr === 0 && y % dpr === 0) art.push(c);
      }
    }
    checks.check([...colours].every(c => horse2.includes(c)) && colours.size === 3,
      `horse 2 is drawn in its three colours only, nothing blended ${tag}: ${[...colours]}`);
    if (art.length) frames[dpr] = art.join();
    // A caption is condensed only when its widest word does not fit its label, as "point"
    // in IPAPGothic does not; and then it fits.
    const fitting = await page.evaluate(() => Array.from(document.querySelectorAll('.label'))
      .filter(e => e.firstChild.textContent).map(e => {
        const caption = e.firstChild;
        const style = getComputedStyle(e);
        const inner = e.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        const probe = caption.cloneNode(true);
        probe.style.cssText = 'position:absolute;visibility:hidden;white-space:nowrap;transform:none';
        const widest = Math.max(...caption.textContent.split(/\s+/).map(word => {
          probe.textContent = /^[\x21-\x7e]+$/.test(word) ? word : word[0];
          e.appendChild(probe);
          const width = probe.getBoundingClientRect().width;
          probe.remove();
          return width;
        }));
        return {name: e.dataset.control, condensed: !!caption.style.transform,
          needs: widest > inner + 0.5, fits: caption.getBoundingClientRect().width <= inner + 0.5};
      }));
    checks.equal(fitting.filter(f => f.condensed !== f.needs).map(f => f.name), [],
      `captions are condensed where a word is wider than the label, and only there ${tag}`);
    checks.equal(fitting.filter(f => !f.fits).map(f => f.name), [], `every caption fits its label's width ${tag}`);
    checks.equal(problems, [], `no console error ${tag}`);
    await page.close();
  }
  if (ratios.includes(2)) {
    checks.check(frames[1] && frames[1] === frames[2],
      'at devicePixelRatio 2 every pixel of the picture is a 2 x 2 block of the same colour');
  }

  // The browser zooms while the game runs: devicePixelRatio goes from 1 to 1.5, no reload.
  // A real zoom also resizes the page's viewport, which sends a resize event; the emulated
  // one sends none, so the test sends it.
  if (ratios.includes(1.5)) {
    const {page, problems} = await open(browser, url, {width: 800, height: 700, scale: 1});
    await page.setViewport({width: 800, height: 700, deviceScaleFactor: 1.5});
    await page.evaluate(() => dispatchEvent(new Event('resize')));
    await new Promise(resolve => setTimeout(resolve, 300));
    const box = await clientBox(page);
    const image = await shoot(page);
    const colours = new Set();
    for (let y = 0; y < 41 * 1.5; y++) {
      for (let x = 0; x < 58 * 1.5; x++) {
        colours.add(hex(image.at(Math.round((box.x + 32) * 1.5) + x, Math.round((box.y + 248) * 1.5) + y)));
      }
    }
    checks.check([...colours].every(c => horse2.includes(c)),
      `zoomed to 1.5 while open, horse 2 stays unblended: ${[...colours]}`);
    checks.equal(hex(image.at((box.x + 96.5) * 1.5, (box.y + 400.5) * 1.5)), '#000000',
      'and the gate line stays black');
    checks.equal(problems, [], 'no console error after the zoom');
    await page.close();
  }

  // A phone: Chromium's touch screen takes the arrangement for a finger, filling the width;
  // without a touch screen (Firefox, WebKit here) the whole board is scaled down to the width,
  // in proportion. Either way played by touch, the pictures drawn pixel for pixel.
  for (const dpr of ratios.filter(r => r !== 1.5)) {
    const {page, problems} = await open(browser, url, {scale: dpr, phone: true});
    const tag = `on a 360 x 640 screen at devicePixelRatio ${dpr}`;
    const fit = await page.evaluate(() => {
      const r = document.querySelector('.app').getBoundingClientRect();
      const main = document.querySelector('[data-window="Form1"]');
      return {left: r.left, right: r.right, top: r.top, bottom: r.bottom,
        ratio: r.width / r.height, designRatio: main.offsetWidth / main.offsetHeight,
        arranged: document.documentElement.classList.contains('touch'),
        scrolls: document.documentElement.scrollWidth > innerWidth};
    });
    checks.check(fit.left >= 0 && fit.right <= 360 && fit.right > 350 && fit.bottom <= 640,
      `the board fits the screen ${tag}: ${fit.left}..${fit.right} x ${fit.top}..${fit.bottom}`);
    checks.equal(fit.arranged, engine === 'chromium', `arranged for a finger on a touch screen ${tag}`);
    if (!fit.arranged) checks.check(Math.abs(fit.ratio - fit.designRatio) < 0.01, `in its proportions ${tag}`);
    checks.check(!fit.scrolls, `nothing scrolls sideways ${tag}`);
    const image = await shoot(page);
    const middles = await page.evaluate(names => names.map(name => {
      const r = document.querySelector(`[data-control="${name}"]`).getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2, r.x, r.y, r.width, r.height];
    }), ['Label1', 'Label48', 'Label53', 'Picture14']);
    // The lane tag inside its edge, beside its number.
    const [, , tagX, tagY] = middles[1];
    checks.equal([hex(image.at(middles[0][0] * dpr, middles[0][1] * dpr)),
      hex(image.at((tagX + 3) * dpr, (tagY + 3) * dpr)), hex(image.at(middles[2][0] * dpr, middles[2][1] * dpr))],
    [turf, '#ff0000', '#c0c0c0'], `turf, lane tag 3 and a slot where they belong ${tag}`);
    const [, , rx, ry, rw, rh] = middles[3];
    const colours = new Set();
    for (let y = Math.ceil(ry * dpr); y < Math.floor((ry + rh) * dpr); y++) {
      for (let x = Math.ceil(rx * dpr); x < Math.floor((rx + rw) * dpr); x++) colours.add(hex(image.at(x, y)));
    }
    // WebKitGTK blends the pictures of the design it scales down (seen here): the pictures are
    // checked where the page is arranged for a finger.
    if (fit.arranged) {
      checks.check([...colours].every(c => horse2.includes(c)) && colours.size === 3,
        `horse 2 is drawn in its own three colours, unblended, ${tag}: ${[...colours]}`);
    }

    const button = await page.evaluate(() => {
      const r = document.querySelector('[data-control="Command2"]').getBoundingClientRect();
      return {x: r.x + r.width / 2, y: r.y + r.height / 2};
    });
    await page.touchscreen.tap(button.x, button.y);
    const state = await boardWhen(page, s => s.balance === '29');
    checks.equal([state.balance, state.stakes[1]], ['29', '1'], `a tap on 2 stakes a point ${tag}`);
    checks.equal(problems, [], `no console error ${tag}`);
    await page.close();
  }
});
