// The page side of the browser front end (js_page.cpp calls these): one element per control,
// the clocks of the timers, the message box, and the one way every click, key, tick and closed
// box reaches the program: potetoko_event, one event at a time. Nothing here calls into the
// program while it runs: an event that comes up meanwhile goes in a task of its own.

var PotetokoPage = {
  $Page: {
    // As page.h numbers them.
    CLICK: 1, MENU: 2, TICK: 3, BOX_CLOSED: 4, CLOSE_WINDOW: 5, SCHEME: 6, NEW_GAME: 7,
    ALIGN: ['left', 'right', 'center'],

    // The page's own texts come from the program's catalogue, in the language it chose.
    init: function(texts) {
      Page.texts = texts;
      document.documentElement.lang = texts.lang;
      Page.running = false;
      Page.elements = new Map();
      Page.windows = new Map();
      Page.pictures = new Map();
      Page.timers = new Map();
      Page.unfitted = new Set();
      Page.moved = new Set();
      Page.moveTimer = 0;
      Page.movedAt = 0;
      Page.boxId = 0;
      Page.top = 1;
      var channel = new MessageChannel();
      channel.port1.onmessage = function(e) { Page.deliver(e.data); };
      Page.later = channel.port2;

      var make = function(tag, className, parent) {
        var e = document.createElement(tag);
        if (className) e.className = className;
        if (parent) parent.appendChild(e);
        return e;
      };
      Page.make = make;
      Page.stage = make('div', 'stage', document.body);
      Page.app = make('div', 'app', Page.stage);
      // The page's main region while the board is gone, as the board's client area is before.
      Page.notice = make('main', 'ended', Page.app);
      Page.notice.hidden = true;
      var ended = make('p', '', Page.notice);
      ended.textContent = texts.ended;
      ended.id = 'ended';
      Page.again = make('button', 'again', Page.notice);
      // The focus goes to the button; a reader says what has happened along with it.
      Page.again.setAttribute('aria-describedby', 'ended');
      Page.again.type = 'button';
      Page.again.textContent = texts.again;
      Page.again.addEventListener('click', function() { Page.push(Page.NEW_GAME, 0); });

      // A dialog, as the element is, not an alert dialog: Orca reads an alert each time Chromium
      // adds it to the page (twice a showing) and again as OK takes the focus. A dialog is read
      // once, as the focus comes in: its title, its text (the description) and OK.
      var box = Page.box = make('dialog', 'box', document.body);
      var bar = make('div', 'titlebar', box);
      Page.boxTitle = make('span', 'title', bar);
      Page.boxTitle.id = 'box-title';
      box.setAttribute('aria-labelledby', 'box-title');
      // For the mouse: Enter and Esc close the box, and a reader reads it without the cross.
      var x = make('button', 'closebox', bar);
      x.type = 'button';
      x.tabIndex = -1;
      x.textContent = '×';
      x.setAttribute('aria-hidden', 'true');
      Page.boxText = make('p', 'text', box);
      // While the box is open the page outside it is inert, its live region too: news the
      // player must not miss is said from inside the box. The news of the event that opens the
      // box is part of what the box reads as it opens; a live region changing in an open alert
      // makes a reader read the whole alert again.
      Page.boxNews = make('p', 'sr', box);
      Page.boxNews.id = 'box-news';
      Page.boxAnnouncer = make('div', 'sr', box);
      Page.boxAnnouncer.setAttribute('aria-live', 'polite');
      Page.boxText.id = 'box-text';
      box.setAttribute('aria-describedby', 'box-text box-news');
      var buttons = make('div', 'buttons', box);
      Page.boxOk = make('button', 'ok', buttons);
      Page.boxOk.type = 'button';
      Page.boxOk.textContent = 'OK';
      Page.boxOk.addEventListener('click', Page.closeBox);
      x.addEventListener('click', Page.closeBox);
      // Esc closes a modal dialog by itself; it is the box's OK, as Enter is. A click on the
      // backdrop moves the focus to the dialog, so the keys are taken there too.
      box.addEventListener('cancel', function(e) { e.preventDefault(); Page.closeBox(); });
      // Closed by the browser itself; a close event of an earlier box arrives after the next
      // box has opened, and is not for it.
      box.addEventListener('close', function() { if (!box.open) Page.closeBox(); });
      box.addEventListener('keydown', function(e) {
        // OK is the box's one stop of Tab, as on the desktop.
        if (e.key === 'Tab') {
          e.preventDefault();
          Page.boxOk.focus();
          return;
        }
        if (e.key !== 'Enter' && e.key !== 'Escape') return;
        e.preventDefault();
        if (!e.repeat) Page.closeBox();
      });

      Page.announcer = make('div', 'sr', document.body);
      Page.announcer.setAttribute('aria-live', 'polite');
      // A reader busy with a page that has just loaded drops what its live regions say: news
      // from the first moments waits until a second after the load.
      Page.held = [];
      var settle = function() {
        setTimeout(function() {
          var held = Page.held;
          Page.held = null;
          if (held.length) Page.say(held.join(texts.separator));
        }, 1000);
      };
      if (document.readyState === 'complete') settle();
      else addEventListener('load', settle, {once: true});
      Page.probe = make('span', 'probe', document.body);
      Page.probe.setAttribute('aria-hidden', 'true');

      ['(prefers-color-scheme: dark)', '(forced-colors: active)', '(prefers-contrast: more)']
        .forEach(function(query) {
          matchMedia(query).addEventListener('change', function() { Page.push(Page.SCHEME, 0); });
        });
      addEventListener('resize', Page.layOut);
      matchMedia('(pointer: coarse)').addEventListener('change', Page.layOut);
      Page.watchResolution();
      // The served page, which has a manifest, is kept for a start without a network.
      if (navigator.serviceWorker && document.querySelector('link[rel=manifest]'))
        navigator.serviceWorker.register('sw.js');
    },

    // The program goes on in a task of its own, once the browser has done with the event,
    // default action and all, as a desktop loop takes one message at a time. A clock's tick is
    // a task of its own already.
    push: function(kind, target) {
      var packed = kind << 24 | target;
      if (kind === Page.TICK) Page.deliver(packed);
      else Page.later.postMessage(packed);
    },
    deliver: function(packed) {
      if (Page.running) {
        Page.later.postMessage(packed);
        return;
      }
      Page.running = true;
      try {
        _potetoko_event(packed);
      } finally {
        Page.running = false;
      }
    },
    say: function(message) {
      if (Page.boxOpening) {
        Page.boxNews.textContent += (Page.boxNews.textContent ? Page.texts.separator : '') + message;
        return;
      }
      var region = Page.box.open ? Page.boxAnnouncer : Page.announcer;
      Page.lastSaid = performance.now();
      var said = Page.make('div', '', region);
      said.textContent = message;
      while (region.childNodes.length > 3) region.firstChild.remove();
    },
    closeBox: function() {
      if (!Page.boxId) return;
      var id = Page.boxId;
      Page.boxId = 0;
      if (Page.box.open) Page.box.close();
      Page.push(Page.BOX_CLOSED, id);
    },

    // The page shows the main window whole: scaled down, keeping its proportions, where the
    // viewport is smaller, and never up. A phone widens its layout viewport to a page too wide
    // for it, so the screen's size is read from the root element, which keeps the device's.
    // The board starts on a whole device pixel, so its one-pixel lines and its pictures stay
    // sharp at any devicePixelRatio.
    layOut: function() {
      var app = Page.app, root = document.documentElement;
      Page.arrangeAll();
      app.style.transform = '';
      var width = app.offsetWidth, height = app.offsetHeight;
      if (!width || !height) return;
      // An arrangement for a finger fills the screen; the design is never scaled up.
      var scale = Math.min(Page.shape === null ? 1 : Infinity, root.clientWidth / width,
                           root.clientHeight / height);
      Page.scale = scale;
      if (scale !== 1) app.style.transform = 'scale(' + scale + ')';
      var stage = Page.stage.style;
      stage.width = width * scale + 'px';
      stage.height = height * scale + 'px';
      // A whole number of CSS pixels that is also a whole number of device pixels.
      var whole = function(css) {
        for (var m = Math.floor(Math.max(0, css)); m > 0; m--) {
          var device = m * devicePixelRatio;
          if (Math.abs(device - Math.round(device)) < 1e-6) return m;
        }
        return 0;
      };
      stage.marginLeft = whole((root.clientWidth - width * scale) / 2) + 'px';
      stage.marginTop = scale !== 1 ? '0' : whole(Math.min(16, (root.clientHeight - height) / 2)) + 'px';
      Page.elements.forEach(Page.snap);
      Page.windows.forEach(function(shown) {
        if (shown.dialog && Page.shape !== null) Page.keepBoardInView(shown.root, true);
      });
      if (Page.box.open) Page.keepBoardInView(Page.box, false);
    },

    // On a touch screen too small for the design at scale 1, the windows take the arrangement
    // for a finger that the program gave them, upright or on its side as the screen stands.
    pickShape: function() {
      var main = Page.main, root = document.documentElement;
      var w = root.clientWidth, h = root.clientHeight;
      if (!main || !matchMedia('(pointer: coarse)').matches) return null;
      if (w >= main.designSize[0] && h >= main.designSize[1]) return null;
      var shape = w > h ? Page.LANDSCAPE : Page.PORTRAIT;
      return main.arrangements[shape] ? shape : null;
    },
    PORTRAIT: 0, LANDSCAPE: 1,
    arrangeAll: function() {
      var shape = Page.pickShape();
      Page.shape = shape;
      document.documentElement.classList.toggle('touch', shape !== null);
      Page.windows.forEach(function(shown) {
        if (shown.shape !== shape) Page.arrangeWindow(shown, shape);
      });
      // The notice of the game's end takes the main window's place at its size.
      var main = Page.main;
      if (!main) return;
      var size = shape === null ? main.designSize
          : [main.arrangements[shape].width, main.arrangements[shape].height];
      Page.notice.style.width = size[0] + 'px';
      Page.notice.style.height = size[1] + 'px';
    },
    // Every element of the window where the arrangement puts it, or back where the design has it.
    arrangeWindow: function(shown, shape) {
      var arrangement = shape === null ? null : shown.arrangements[shape];
      // A window whose arrangements have not come yet is arranged once they have.
      shown.shape = arrangement ? shape : null;
      shown.root.classList.toggle('arranged', !!arrangement);
      shown.client.style.width = (arrangement ? arrangement.width : shown.width) + 'px';
      shown.client.style.height = (arrangement ? arrangement.height : shown.height) + 'px';
      shown.ids.forEach(function(id) {
        var entry = Page.elements.get(id);
        if (!entry.design) return;
        var at = arrangement && entry.places[shape] || entry.design;
        entry.at = at;
        var e = entry.element;
        if (entry.line) {
          entry.line = [at.x, at.y, at.width, at.height];
          Page.snap(entry);
          return;
        }
        if (entry.menu) {
          var s = e.style;
          s.left = at === entry.design ? '' : at.x + 'px';
          s.top = at === entry.design ? '' : at.y + 'px';
          s.width = at === entry.design ? '' : at.width + 'px';
          s.height = at === entry.design ? '' : at.height + 'px';
          return;
        }
        Page.place(e, entry.canvas ? 0 : at.x, at.y, at.width, at.height);
        if (entry.canvas) {
          Page.snap(entry);
          return;
        }
        e.style.fontSize = at.font + 'px';
        if (entry.fittedLines)
          e.style.lineHeight = (at.height - (entry.bordered ? 4 : 0)) / entry.fittedLines + 'px';
        if (e.classList.contains('label')) Page.fitSoon(e);
      });
    },
    // Where a runner stands: its step in the design, as far as the arrangement scales it.
    shownLeft: function(entry) {
      var at = entry.at;
      return at && at !== entry.design ? at.x + (entry.left - entry.design.x) * at.scale : entry.left;
    },
    // A box or a dialog opened on a phone leaves the finishing board in view. The version
    // dialog, beside which the game goes on, also stands 8 px clear of the window's buttons and
    // menu where there is room, so that no tap next to its own buttons reaches one of them; or
    // else clear of the menu at least. The first place that will do, top left first, in steps.
    keepBoardInView: function(e, inApp) {
      var main = Page.main;
      var arrangement = main && Page.shape !== null && main.arrangements[Page.shape];
      if (!arrangement || !main.client.isConnected) {
        if (!inApp) e.style.margin = e.style.inset = '';
        return;
      }
      var gap = 8, u = arrangement.uncovered, s = Page.scale, c = main.client.getBoundingClientRect();
      var board = [c.left + u[0] * s, c.top + u[1] * s, c.left + (u[0] + u[2]) * s,
                   c.top + (u[1] + u[3]) * s];
      var rectOf = function(element) {
        var r = element.getBoundingClientRect();
        return [r.left - gap, r.top - gap, r.right + gap, r.bottom + gap];
      };
      var menu = Array.from(main.menubar.children).map(rectOf);
      var buttons = Array.from(main.client.querySelectorAll('button')).map(rectOf);
      var root = document.documentElement, vw = root.clientWidth, vh = root.clientHeight;
      var zoom = inApp ? s : 1, w = e.offsetWidth * zoom, h = e.offsetHeight * zoom;
      var clear = function(x, y, rects) {
        return rects.every(function(r) {
          return x >= r[2] || x + w <= r[0] || y >= r[3] || y + h <= r[1];
        });
      };
      // The first row with room, and the middle of the room in that row.
      var find = function(rects) {
        for (var top = 0; top + h <= vh; top += 4) {
          var lefts = [];
          for (var left = 0; left + w <= vw; left += 4) {
            if (clear(left, top, rects)) lefts.push(left);
            else if (lefts.length) break;
          }
          if (lefts.length) return [(lefts[0] + lefts[lefts.length - 1]) / 2, top];
        }
        return null;
      };
      // A box: in the middle of the room above the board, where it fits.
      var x = Math.max(0, (vw - w) / 2), y = Math.max(0, (board[1] - gap - h) / 2);
      var found = inApp ? find([board].concat(menu, buttons)) || find([board].concat(menu))
          : y + h > board[1] - gap && find([board]);
      if (found) {
        x = found[0];
        y = found[1];
      }
      x = Math.round(x);
      y = Math.round(y);
      if (inApp) {
        var app = Page.app.getBoundingClientRect();
        e.style.left = (x - app.left) / s + 'px';
        e.style.top = (y - app.top) / s + 'px';
      } else {
        e.style.margin = '0';
        e.style.inset = y + 'px auto auto ' + x + 'px';
      }
    },
    layOutSoon: function() {
      if (Page.layingOut) return;
      Page.layingOut = true;
      // Where the design stays, the page stays as it was laid out.
      Promise.resolve().then(function() {
        Page.layingOut = false;
        if (Page.pickShape() !== null || Page.shape !== null) Page.layOut();
      });
    },
    // Browser zoom and a move to another screen change devicePixelRatio.
    watchResolution: function() {
      matchMedia('(resolution: ' + devicePixelRatio + 'dppx)').addEventListener('change',
        function() { Page.layOut(); Page.watchResolution(); }, {once: true});
    },
    // A position in CSS pixels on the nearest device pixel.
    device: function(css) {
      return Math.round(css * devicePixelRatio) / devicePixelRatio;
    },
    // Lines are a whole number of device pixels thick, and pictures stand on whole device
    // pixels, so neither is blended into its neighbours where a CSS pixel is not a whole
    // number of device pixels.
    snap: function(entry) {
      if (entry.line) {
        var thick = Math.max(1, Math.round(devicePixelRatio)) / devicePixelRatio;
        var r = entry.line, style = entry.element.style;
        style.left = Page.device(r[0]) + 'px';
        style.top = Page.device(r[1]) + 'px';
        style.width = (r[2] > 1 ? Page.device(r[2]) : thick) + 'px';
        style.height = (r[3] > 1 ? Page.device(r[3]) : thick) + 'px';
      } else if (entry.canvas) {
        entry.element.style.transform = 'translateX(' + Page.device(Page.shownLeft(entry)) + 'px)';
      }
    },

    place: function(e, x, y, width, height) {
      e.style.left = x + 'px';
      e.style.top = y + 'px';
      e.style.width = width + 'px';
      e.style.height = height + 'px';
    },
    adopt: function(window, id, name, e) {
      e.dataset.control = name;
      Page.elements.set(id, {element: e, window: window, places: []});
      var shown = Page.windows.get(window);
      shown.ids.push(id);
      shown.client.appendChild(e);
    },
    element: function(id) {
      var entry = Page.elements.get(id);
      return entry ? entry.element : null;
    },

    // Tab goes where the program says, from each control of the window's focus order; where it
    // names none, the browser goes on to the page around the window.
    onKey: function(shown, e) {
      if (e.key === 'Tab') {
        var step = shown.steps.get(document.activeElement);
        var to = step && Page.element(step[e.shiftKey ? 1 : 0]);
        if (!to) return;
        e.preventDefault();
        to.focus();
        return;
      }
      var button = e.target.tagName === 'BUTTON' && +e.target.dataset.id || 0;
      if (e.key === 'Enter' && (shown.defaultButton || button)) {
        // Held down, Enter presses once, as on the desktop.
        e.preventDefault();
        if (!e.repeat) Page.push(Page.CLICK, shown.defaultButton || button);
      } else if (e.key === 'Escape' && shown.cancelButton) {
        e.preventDefault();
        if (!e.repeat) Page.push(Page.CLICK, shown.cancelButton);
      }
    },

    // Runners go to their new places at most 30 times a second. Each horse moves on one tick
    // in six, about 17 times a second at the 10 ms tick, so no step of a horse is lost to the
    // eye, and the browser draws half the frames it would for every tick.
    moveSoon: function(entry) {
      Page.moved.add(entry);
      if (Page.moveTimer) return;
      var wait = Math.max(0, Page.MOVE_PERIOD - (performance.now() - Page.movedAt));
      Page.moveTimer = setTimeout(Page.moveAll, wait);
    },
    moveAll: function() {
      Page.moveTimer = 0;
      Page.movedAt = performance.now();
      Page.moved.forEach(Page.snap);
      Page.moved.clear();
    },
    MOVE_PERIOD: 33,

    fitSoon: function(e) {
      if (!Page.unfitted.size) requestAnimationFrame(Page.fitAll);
      Page.unfitted.add(e);
    },
    // A word wider than its label, which a stand-in font can make of the design's captions, is
    // condensed to fit rather than cut. All labels are measured in one layout.
    fitAll: function() {
      var labels = Array.from(Page.unfitted).filter(function(e) { return e.isConnected; });
      Page.unfitted.clear();
      labels.forEach(function(e) { e.firstChild && (e.firstChild.style.transform = ''); });
      var factors = labels.map(function(e) {
        return e.scrollWidth > e.clientWidth ? e.clientWidth / e.scrollWidth : 1;
      });
      labels.forEach(function(e, i) {
        if (factors[i] < 1) e.firstChild.style.transform = 'scaleX(' + factors[i] + ')';
      });
    },
  },

  potetoko_page_init: function(lang, ended, again, close, menu, separator) {
    Page.init({lang: UTF8ToString(lang), ended: UTF16ToString(ended), again: UTF16ToString(again),
               close: UTF16ToString(close), menu: UTF16ToString(menu),
               separator: UTF16ToString(separator)});
  },

  // The player's languages, most wanted first, joined by ':' into the buffer: the address's
  // ?lang= where it has one, then the browser's.
  potetoko_player_languages: function(buffer, size) {
    var wanted = [];
    var asked = new URLSearchParams(location.search).get('lang');
    if (asked) wanted.push(asked);
    wanted = wanted.concat(navigator.languages && navigator.languages.length
                           ? Array.from(navigator.languages) : [navigator.language || '']);
    stringToUTF8(wanted.join(':'), buffer, size);
  },

  potetoko_system_color: function(keyword, rgb) {
    Page.probe.style.color = UTF8ToString(keyword);
    var parts = getComputedStyle(Page.probe).color.match(/[\d.]+/g) || [];
    for (var i = 0; i < 3; i++) HEAPU8[rgb + i] = +parts[i] || 0;
  },

  // A short tone in place of the system beep. The beep answers a click, so the browser lets the
  // page make sound; between beeps the audio is suspended and costs nothing.
  potetoko_beep: function() {
    if (!Page.audio && window.AudioContext) Page.audio = new AudioContext();
    var audio = Page.audio;
    if (!audio) return;
    audio.resume();
    clearTimeout(Page.quiet);
    Page.quiet = setTimeout(function() { audio.suspend(); }, 500);
    var now = audio.currentTime;
    var tone = audio.createOscillator();
    var gain = audio.createGain();
    tone.frequency.value = 880;
    gain.gain.setValueAtTime(0.2, now);
    gain.gain.exponentialRampToValueAtTime(0.001, now + 0.15);
    tone.connect(gain).connect(audio.destination);
    tone.start(now);
    tone.stop(now + 0.15);
  },

  potetoko_open_window: function(id, name, dialog, width, height) {
    var make = Page.make;
    var shown = {dialog: !!dialog, ids: [], steps: new Map(), defaultButton: 0, cancelButton: 0,
                 width: width, height: height, arrangements: [], shape: null};
    var root, client;
    if (dialog) {
      root = make('dialog', 'window dialog', Page.app);
      var bar = make('div', 'titlebar', root);
      shown.title = make('span', 'title', bar);
      shown.title.id = 'title-' + id;
      root.setAttribute('aria-labelledby', shown.title.id);
      var x = make('button', 'closebox', bar);
      x.type = 'button';
      x.tabIndex = -1;
      x.textContent = '×';
      x.setAttribute('aria-label', Page.texts.close);
      x.addEventListener('click', function() { Page.push(Page.CLOSE_WINDOW, id); });
      client = make('div', 'client', root);
    } else {
      root = make('div', 'window main', null);
      Page.app.insertBefore(root, Page.app.firstChild);
      // The menu bar is the page's navigation, so that everything stands in a landmark.
      var navigation = make('nav', '', root);
      navigation.setAttribute('aria-label', Page.texts.menu);
      shown.menubar = make('div', 'menubar', navigation);
      shown.menubar.setAttribute('role', 'menubar');
      client = make('main', 'client', root);
    }
    root.dataset.window = UTF8ToString(name);
    client.style.width = width + 'px';
    client.style.height = height + 'px';
    root.addEventListener('keydown', function(e) { Page.onKey(shown, e); });
    shown.root = root;
    shown.client = client;
    Page.windows.set(id, shown);
    if (dialog) {
      // Shown without an owner and modeless, over the middle of the main window.
      root.show();
      root.style.zIndex = ++Page.top;
      root.style.left = Math.max(0, (Page.app.offsetWidth - root.offsetWidth) >> 1) + 'px';
      root.style.top = Math.max(0, (Page.app.offsetHeight - root.offsetHeight) >> 1) + 'px';
    } else {
      // The main window stays the page's after it closes, for the notice that takes its place.
      Page.main = shown;
      shown.designSize = [root.offsetWidth, root.offsetHeight];
      Page.layOut();
    }
  },

  potetoko_set_window_caption: function(id, caption) {
    var shown = Page.windows.get(id);
    var text = UTF16ToString(caption);
    if (shown.dialog) {
      shown.title.textContent = text;
    } else {
      document.title = text;
      shown.client.setAttribute('aria-label', text);
    }
  },

  // Said by a reader after the name: of a control, or of a dialog, its text.
  potetoko_describe: function(id, description) {
    var shown = Page.windows.get(id);
    var e = shown ? shown.root : Page.element(id);
    if (e) e.setAttribute('aria-description', UTF16ToString(description));
  },

  potetoko_set_window_background: function(id, css) {
    Page.windows.get(id).client.style.background = UTF8ToString(css);
  },

  // The main window's icon is the page's, drawn pixel for pixel, unless the page has it as a
  // file already, which a strict Content-Security-Policy asks for.
  potetoko_set_window_icon: function(id, picture) {
    var link = document.querySelector('link[rel=icon]') || Page.make('link', '', document.head);
    if (link.getAttribute('href').indexOf('data:') !== 0) return;
    link.rel = 'icon';
    link.href = Page.pictures.get(picture).toDataURL();
  },

  // Two commands on the bar itself. The bar is one stop of Tab; the arrow keys go along it.
  potetoko_add_menu_entry: function(window, id, name, caption) {
    var bar = Page.windows.get(window).menubar;
    var item = Page.make('button', 'menuitem', bar);
    item.type = 'button';
    item.setAttribute('role', 'menuitem');
    item.dataset.menu = UTF8ToString(name);
    item.textContent = UTF16ToString(caption);
    item.tabIndex = bar.children.length === 1 ? 0 : -1;
    item.addEventListener('click', function() { Page.push(Page.MENU, id); });
    Page.elements.set(id, {element: item, window: window, places: [], menu: true, design: {}});
    Page.windows.get(window).ids.push(id);
    item.addEventListener('keydown', function(e) {
      var items = Array.from(bar.children);
      var at = items.indexOf(item);
      var to = e.key === 'ArrowRight' ? (at + 1) % items.length
          : e.key === 'ArrowLeft' ? (at + items.length - 1) % items.length
          : e.key === 'Home' ? 0 : e.key === 'End' ? items.length - 1 : -1;
      if (to < 0) return;
      e.preventDefault();
      items.forEach(function(other, i) { other.tabIndex = i === to ? 0 : -1; });
      items[to].focus();
    });
  },

  potetoko_set_tab_steps: function(window, steps, count) {
    var shown = Page.windows.get(window), at = steps >> 2;
    shown.steps.clear();
    for (var i = 0; i < count; i++, at += 3)
      shown.steps.set(Page.element(HEAP32[at]), [HEAP32[at + 1], HEAP32[at + 2]]);
  },

  potetoko_set_window_buttons: function(window, defaultButton, cancelButton) {
    var shown = Page.windows.get(window);
    shown.defaultButton = defaultButton;
    shown.cancelButton = cancelButton;
  },

  potetoko_raise_window: function(id, first) {
    var shown = Page.windows.get(id);
    if (!shown.dialog) return;
    shown.root.style.zIndex = ++Page.top;
    if (shown.root.contains(document.activeElement)) return;
    var target = Page.element(first);
    if (target) target.focus();
  },

  potetoko_add_arrangement: function(window, landscape, width, height, clearX, clearY,
                                     clearWidth, clearHeight) {
    Page.windows.get(window).arrangements[landscape] = {width: width, height: height,
        uncovered: [clearX, clearY, clearWidth, clearHeight]};
    Page.layOutSoon();
  },

  potetoko_arrange: function(id, landscape, x, y, width, height, fontPixels, scale) {
    var entry = Page.elements.get(id);
    if (entry) entry.places[landscape] = {x: x, y: y, width: width, height: height,
                                          font: fontPixels, scale: scale};
  },

  // A dialog is closed before it goes, so the browser gives the focus back to where it was
  // before the dialog opened, as a desktop activates the window below.
  potetoko_close_window: function(id) {
    var shown = Page.windows.get(id);
    if (!shown) return;
    shown.ids.forEach(function(control) { Page.elements.delete(control); });
    if (shown.dialog && shown.root.open) shown.root.close();
    shown.root.remove();
    Page.windows.delete(id);
  },

  potetoko_add_label: function(window, id, name, x, y, width, height, fontPixels, align, bordered,
                               opaque, fittedLines, decoration) {
    var e = Page.make('div', bordered ? 'label sunken' : 'label');
    Page.place(e, x, y, width, height);
    e.style.fontSize = fontPixels + 'px';
    e.style.textAlign = Page.ALIGN[align];
    // Spread over as many equal lines as the design asks, in the area inside the edge.
    if (fittedLines) e.style.lineHeight = (height - (bordered ? 4 : 0)) / fittedLines + 'px';
    if (!opaque) e.style.background = 'transparent';
    if (decoration) e.setAttribute('aria-hidden', 'true');
    Page.make('span', 'caption', e);
    Page.adopt(window, id, UTF8ToString(name), e);
    var entry = Page.elements.get(id);
    entry.design = {x: x, y: y, width: width, height: height, font: fontPixels};
    entry.fittedLines = fittedLines;
    entry.bordered = bordered;
  },

  // The caption is what the label shows; where a reader should say more, as for a blank cell,
  // the caption is hidden from it and the spoken text given as visually hidden text.
  potetoko_set_label: function(id, caption, spoken, back, text) {
    var e = Page.element(id);
    if (!e) return;
    var shows = UTF16ToString(caption), says = UTF16ToString(spoken);
    var shown = e.firstChild;
    shown.textContent = shows;
    if (says === shows) {
      shown.removeAttribute('aria-hidden');
      if (shown.nextSibling) shown.nextSibling.remove();
    } else {
      shown.setAttribute('aria-hidden', 'true');
      var heard = shown.nextSibling || Page.make('span', 'sr', e);
      heard.textContent = says;
    }
    e.style.background = UTF8ToString(back);
    e.style.color = UTF8ToString(text);
    Page.fitSoon(e);
  },

  potetoko_add_button: function(window, id, name, x, y, width, height, fontPixels, caption) {
    var b = Page.make('button', 'button');
    b.type = 'button';
    b.dataset.id = id;
    Page.place(b, x, y, width, height);
    b.style.fontSize = fontPixels + 'px';
    b.textContent = UTF16ToString(caption);
    b.addEventListener('click', function() { Page.push(Page.CLICK, id); });
    Page.adopt(window, id, UTF8ToString(name), b);
    Page.elements.get(id).design = {x: x, y: y, width: width, height: height, font: fontPixels};
  },

  potetoko_set_button_enabled: function(id, enabled) {
    var b = Page.element(id);
    if (b) b.disabled = !enabled;
  },

  // A canvas the size of the picture, scaled by the browser pixel for pixel at any
  // devicePixelRatio; a sunken edge goes on a box around it.
  potetoko_add_picture: function(window, id, name, x, y, width, height, bordered, spoken) {
    var canvas = Page.make('canvas', 'picture');
    var e = canvas;
    if (bordered) {
      e = Page.make('div', 'sunken framed');
      e.appendChild(canvas);
    }
    Page.place(e, 0, y, width, height);
    e.tabIndex = 0;
    e.setAttribute('role', 'img');
    e.setAttribute('aria-label', UTF16ToString(spoken));
    e.hidden = true;
    Page.adopt(window, id, UTF8ToString(name), e);
    var entry = Page.elements.get(id);
    entry.canvas = canvas;
    entry.left = x;
    entry.design = {x: x, y: y, width: width, height: height};
    Page.snap(entry);
  },

  potetoko_show_picture: function(id, picture, left, visible) {
    var entry = Page.elements.get(id);
    if (!entry) return;
    entry.element.hidden = !visible;
    if (entry.left !== left) {
      entry.left = left;
      Page.moveSoon(entry);
    }
    if (entry.picture === picture) return;
    entry.picture = picture;
    var canvas = entry.canvas, source = Page.pictures.get(picture);
    if (!source) return;
    if (canvas.width !== source.width) canvas.width = source.width;
    if (canvas.height !== source.height) canvas.height = source.height;
    var context = canvas.getContext('2d');
    context.clearRect(0, 0, canvas.width, canvas.height);
    context.drawImage(source, 0, 0);
  },

  // The program's pixels are 0xAARRGGBB.
  potetoko_define_picture: function(id, width, height, argb) {
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    var context = canvas.getContext('2d');
    var image = context.createImageData(width, height);
    var data = image.data, at = argb >> 2;
    for (var i = 0; i < width * height; i++) {
      var pixel = HEAPU32[at + i];
      data[4 * i] = pixel >>> 16 & 255;
      data[4 * i + 1] = pixel >>> 8 & 255;
      data[4 * i + 2] = pixel & 255;
      data[4 * i + 3] = pixel >>> 24;
    }
    context.putImageData(image, 0, 0);
    Page.pictures.set(id, canvas);
  },

  potetoko_forget_picture: function(id) {
    Page.pictures.delete(id);
  },

  potetoko_add_line: function(window, id, name, x, y, width, height) {
    var e = Page.make('div', 'line');
    e.setAttribute('aria-hidden', 'true');
    Page.adopt(window, id, UTF8ToString(name), e);
    var entry = Page.elements.get(id);
    entry.line = [x, y, width, height];
    entry.design = {x: x, y: y, width: width, height: height};
    Page.snap(entry);
  },

  potetoko_set_line_color: function(id, css) {
    var e = Page.element(id);
    if (e) e.style.background = UTF8ToString(css);
  },

  potetoko_has_focus: function(id) {
    var target = Page.element(id);
    return target !== null && document.activeElement === target;
  },

  // Nothing the program focuses may scroll the page or the board.
  potetoko_focus: function(id) {
    var target = Page.element(id);
    if (target) target.focus({preventScroll: true});
  },

  potetoko_start_timer: function(id, period) {
    clearInterval(Page.timers.get(id));
    Page.timers.set(id, setInterval(function() { Page.push(Page.TICK, id); }, period));
  },

  potetoko_stop_timer: function(id) {
    clearInterval(Page.timers.get(id));
    Page.timers.delete(id);
  },

  potetoko_show_box: function(id, title, text) {
    Page.boxTitle.textContent = UTF16ToString(title);
    // A carriage return is a line break in the box, as on the desktop.
    Page.boxText.textContent = UTF16ToString(text).replace(/\r\n?/g, '\n');
    Page.boxId = id;
    // The box's own news from its last showing goes.
    Page.boxAnnouncer.replaceChildren();
    Page.boxNews.textContent = '';
    // The box shows once the program has said what came with it, so a reader meets the alert
    // whole and reads it once; and once Orca has said what the page said just before (it
    // speaks a polite message within a few tenths of a second, and drops what is still
    // waiting when an alert comes).
    Page.boxOpening = true;
    var wait = Page.lastSaid === undefined ? 0 : Page.lastSaid + 400 - performance.now();
    setTimeout(function() {
      Page.boxOpening = false;
      if (Page.boxId !== id || Page.box.open) return;
      // News already said outside would be said again once the page is no longer inert.
      Page.announcer.replaceChildren();
      // Orca says nothing of a focus that comes into the box from a board gone inert when the
      // page's selection lies before OK, or when there is none, as after a load: it goes after.
      getSelection().collapse(document.body, document.body.childNodes.length);
      Page.box.showModal();
      Page.keepBoardInView(Page.box, false);
      Page.boxOk.focus();
    }, Math.max(0, wait));
  },

  potetoko_hide_box: function(id) {
    if (Page.boxId !== id) return;
    Page.boxId = 0;
    if (Page.box.open) Page.box.close();
  },

  potetoko_announce: function(text) {
    var message = UTF16ToString(text);
    if (Page.held) Page.held.push(message);
    else Page.say(message);
  },

  potetoko_show_end_notice: function(shown) {
    Page.notice.hidden = !shown;
    Page.layOut();
    if (shown) Page.again.focus();
  },
};

Object.keys(PotetokoPage).forEach(function(name) {
  if (name.indexOf('potetoko_') === 0 && name.indexOf('__') < 0)
    PotetokoPage[name + '__deps'] = ['$Page'];
});
PotetokoPage.$Page__deps = ['potetoko_event'];
mergeInto(LibraryManager.library, PotetokoPage);
