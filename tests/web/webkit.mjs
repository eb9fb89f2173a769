// WebKitGTK for the browser tests: Debian's WebKitWebDriver starting MiniBrowser, driven over
// the W3C WebDriver protocol, behind the part of puppeteer's Page that the tests use. One
// browser window serves every page a test opens, one after the other. The driver gives no
// console log: the page served for the test carries a script that collects its errors.
import {spawn} from 'node:child_process';
import {createServer} from 'node:net';

const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
export const webkitDriver = '/usr/bin/WebKitWebDriver';

// Collects what the page reports as it runs; the tests read it with every evaluation.
export const capture = `window.potetokoProblems = [];
(function() {
  var keep = function(text) { window.potetokoProblems.push(text); };
  addEventListener('error', function(e) {
    var source = e.target && e.target !== window &&
      (e.target.src || e.target.href || e.target.localName);
    keep(source ? 'request failed: ' + source : 'exception: ' + e.message);
  }, true);
  addEventListener('unhandledrejection', function(e) { keep('exception: ' + e.reason); });
  addEventListener('securitypolicyviolation', function(e) {
    keep('policy: ' + e.violatedDirective + ' ' + e.blockedURI);
  });
  var error = console.error;
  console.error = function() {
    keep('console: ' + Array.prototype.join.call(arguments, ' '));
    return error.apply(console, arguments);
  };
})();`;

const keys = {Enter: '\uE007', Escape: '\uE00C', Tab: '\uE004', Space: ' ', Shift: '\uE008'};

const freePort = () => new Promise(resolve => {
  const probe = createServer().listen(0, '127.0.0.1', () => {
    const {port} = probe.address();
    probe.close(() => resolve(port));
  });
});

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

export async function launchWebKit() {
  const port = await freePort();
  const driver = spawn(webkitDriver, [`--port=${port}`], {stdio: ['ignore', 'ignore', 'inherit']});
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const response = await fetch(base + path, {method,
      headers: {'Content-Type': 'application/json'}, body: body && JSON.stringify(body)});
    const {value} = await response.json();
    if (value && value.error) throw new Error(`WebDriver ${path}: ${value.error}: ${value.message}`);
    return value;
  };
  let session = null;
  for (let i = 0; i < 100 && !session; i++) {
    session = await call('POST', '/session', {capabilities: {alwaysMatch: {
      'webkitgtk:browserOptions': {binary: miniBrowser, args: ['--automation']}}}})
      .catch(() => sleep(100).then(() => null));
  }
  if (!session) throw new Error('WebKitWebDriver started no MiniBrowser');
  const id = session.sessionId;
  const command = (method, path, body) => call(method, `/session/${id}${path}`, body);
  return {
    version: session.capabilities.browserVersion,
    pid: driver.pid,
    newPage: async () => new WebKitPage(command),
    close: async () => {
      await command('DELETE', '').catch(() => {});
      driver.kill();
    },
  };
}

class WebKitPage {
  constructor(command) {
    this.command = command;
    this.problems = [];
    this.handlers = {};
    this.viewport = {width: 800, height: 700};
    const pointer = (type, x, y) => this.command('POST', '/actions', {actions: [{type: 'pointer',
      id: type, parameters: {pointerType: type}, actions: [
        {type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y), duration: 0},
        {type: 'pointerDown', button: 0}, {type: 'pointerUp', button: 0}]}]});
    const key = (...actions) => this.command('POST', '/actions', {actions: [{type: 'key',
      id: 'keyboard', actions}]});
    this.mouse = {click: (x, y) => pointer('mouse', x, y)};
    // WebKitGTK's driver has no touch input: a tap is the mouse's click at the same place.
    this.touchscreen = {tap: (x, y) => pointer('mouse', x, y)};
    this.keyboard = {
      press: name => key({type: 'keyDown', value: keys[name] ?? name},
        {type: 'keyUp', value: keys[name] ?? name}),
      down: name => key({type: 'keyDown', value: keys[name] ?? name}),
      up: name => key({type: 'keyUp', value: keys[name] ?? name}),
    };
  }

  on(event, handler) {
    this.handlers[event] = handler;
  }

  async goto(url) {
    await this.command('POST', '/url', {url});
  }

  async reload() {
    await this.command('POST', '/refresh', {});
  }

  // Into the frame the page is shown in, where it is shown in one.
  async enterFrame() {
    await this.command('POST', '/frame', {id: 0});
  }

  async evaluate(fn, ...args) {
    const script = `var done = arguments[arguments.length - 1];
      var args = Array.prototype.slice.call(arguments, 0, -1);
      var problems = function() { return (window.potetokoProblems || []).splice(0); };
      Promise.resolve().then(function() { return (${fn}).apply(null, args); }).then(
        function(value) {
          done({json: JSON.stringify(value === undefined ? null : value), problems: problems()});
        },
        function(error) { done({error: String(error && error.stack || error), problems: problems()}); });`;
    const result = await this.command('POST', '/execute/async', {script, args});
    this.problems.push(...result.problems);
    if ('error' in result) throw new Error(result.error);
    // As text, since the driver does not keep the order of an object's keys.
    return JSON.parse(result.json);
  }

  async waitForFunction(fn, {timeout = 30000, polling = 50} = {}, ...args) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, ...args);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting for ${fn}`);
      await sleep(typeof polling === 'number' ? polling : 50);
    }
  }

  async waitForSelector(selector, options) {
    await this.waitForFunction(s => !!document.querySelector(s), options, selector);
  }

  async $(selector) {
    const found = await this.evaluate(s => !!document.querySelector(s), selector);
    return found ? new WebKitElement(this, selector) : null;
  }

  async $$eval(selector, fn) {
    return this.evaluate(`function(s) { return (${fn})(Array.from(document.querySelectorAll(s))); }`,
      selector);
  }

  async click(selector) {
    await new WebKitElement(this, selector).click();
  }

  async focus(selector) {
    await this.evaluate(s => document.querySelector(s).focus(), selector);
  }

  async title() {
    return this.command('GET', '/title');
  }

  async screenshot() {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
  }

  // The window is made as large as it needs for the viewport asked for; MiniBrowser's is never
  // narrower than 447 px, which the phone tests leave to a frame.
  async setViewport({width, height}) {
    this.viewport = {width, height};
    let outer = {width, height};
    for (let i = 0; i < 3; i++) {
      await this.command('POST', '/window/rect', outer);
      const inner = await this.evaluate(() => [innerWidth, innerHeight]);
      if (inner[0] === width && inner[1] === height) return;
      outer = {width: outer.width + width - inner[0], height: outer.height + height - inner[1]};
    }
  }

  async close() {
    await this.command('POST', '/url', {url: 'about:blank'});
    const asked = await this.command('GET', '/alert/text').then(() => true, () => false);
    if (asked) {
      this.handlers.dialog?.({accept: () => this.command('POST', '/alert/accept', {})});
    }
  }
}

class WebKitElement {
  constructor(page, selector) {
    this.page = page;
    this.selector = selector;
  }

  evaluate(fn) {
    return this.page.evaluate(`function(s) { return (${fn})(document.querySelector(s)); }`,
      this.selector);
  }

  // As puppeteer clicks: into view, then the mouse at the middle of the element.
  async click() {
    const middle = await this.page.evaluate(s => {
      const e = document.querySelector(s);
      if (!e) return null;
      e.scrollIntoView({block: 'nearest', inline: 'nearest'});
      const r = e.getBoundingClientRect();
      return r.width && r.height ? {x: r.x + r.width / 2, y: r.y + r.height / 2} : null;
    }, this.selector);
    if (!middle) throw new Error(`no element to click: ${this.selector}`);
    await this.page.mouse.click(middle.x, middle.y);
  }
}
