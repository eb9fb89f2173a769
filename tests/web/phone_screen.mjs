// What a phone's screen shows, for the phone tests: the buttons, the texts and the board's
// elements where they stand, and the checks a finger and an eye ask of them.

// What the player sees on the screen now: the buttons, the texts and the board's elements.
export function looks() {
  const vw = document.documentElement.clientWidth, vh = document.documentElement.clientHeight;
  const app = document.querySelector('.app');
  const appScale = app.getBoundingClientRect().width / app.offsetWidth;
  const rectOf = e => {
    const r = e.getBoundingClientRect();
    return {x: r.x, y: r.y, width: r.width, height: r.height, right: r.right, bottom: r.bottom};
  };
  const shown = e => e.getClientRects().length > 0 && !e.closest('.sr, [hidden], .probe');
  const nameOf = e => e.dataset.control || e.dataset.menu ||
    (e.closest('dialog.box') ? `box ${e.className}` : e.closest('[data-window]')
      ? `${e.closest('[data-window]').dataset.window} ${e.className}` : e.className);
  // While a message box is open the page behind it is inert: its buttons are no targets.
  const modal = document.querySelector('dialog.box').open;
  const targets = [...document.querySelectorAll('button')].filter(shown)
    .filter(b => !b.closest('dialog:not([open])') && (!modal || b.closest('dialog.box')))
    .map(b => ({name: nameOf(b), ...rectOf(b)}));
  const texts = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const e = node.parentElement;
    if (!node.textContent.trim() || !shown(e) || e.closest('dialog:not([open])')) continue;
    const scale = e.closest('.app') ? appScale : 1;
    texts.push({name: nameOf(e.closest('[data-control]') || e), text: node.textContent.trim(),
      px: parseFloat(getComputedStyle(e).fontSize) * scale});
  }
  const board = [...document.querySelectorAll('[data-window="Form1"] [data-control], [data-menu]')]
    .filter(shown).map(e => ({name: nameOf(e), ...rectOf(e)}));
  const box = document.querySelector('dialog.box');
  const about = document.querySelector('[data-window="frmAbout"]');
  return {
    vw, vh, appScale,
    touch: document.documentElement.classList.contains('touch'),
    targets, texts, board,
    box: box.open ? rectOf(box) : null,
    about: about ? rectOf(about) : null,
    scrolled: [scrollX, scrollY, visualViewport.offsetLeft, visualViewport.offsetTop,
      document.scrollingElement.scrollLeft, document.scrollingElement.scrollTop],
    zoom: visualViewport.scale,
  };
}

export const apart = (a, b) => Math.max(a.x - b.right, b.x - a.right, a.y - b.bottom, b.y - a.bottom);
export const meets = (a, b) => apart(a, b) < 0;
export const inside = (r, vw, vh) => r.x >= -0.5 && r.y >= -0.5 && r.right <= vw + 0.5 && r.bottom <= vh + 0.5;

// Sizes, spacing and texts of what is on the screen now, for a finger on a phone; on a tablet
// the design as it is.
export function checkLooks(checks, seen, where, phone) {
  if (phone) {
    const small = seen.targets.filter(t => t.width < 44 - 0.01 || t.height < 44 - 0.01);
    checks.equal(small.map(t => `${t.name} ${Math.round(t.width)}x${Math.round(t.height)}`), [],
      `${where}: every target is 44 x 44 px or more (${seen.targets.length} targets)`);
    const close = [];
    seen.targets.forEach((a, i) => seen.targets.slice(i + 1).forEach(b => {
      if (apart(a, b) < 8 - 0.01) close.push(`${a.name}/${b.name} ${apart(a, b).toFixed(1)}`);
    }));
    checks.equal(close, [], `${where}: neighbouring targets are 8 px apart or more`);
  }
  const smallest = seen.texts.reduce((m, t) => (t.px < m.px ? t : m), {px: Infinity});
  checks.check(smallest.px >= 12 - 0.01,
    `${where}: the smallest text is ${smallest.px.toFixed(1)} px (${smallest.name} "${smallest.text}")`);
  const outside = seen.board.filter(e => !inside(e, seen.vw, seen.vh) &&
    !/^Picture1[3-8]$/.test(e.name));
  checks.equal(outside.map(e => e.name), [], `${where}: the whole game is on the screen`);
  checks.equal(seen.scrolled, [0, 0, 0, 0, 0, 0], `${where}: nothing is scrolled`);
}

