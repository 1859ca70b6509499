// WebKit, Safari's engine: WebKitGTK's MiniBrowser, driven by WebKitWebDriver over W3C WebDriver
// on 127.0.0.1. It draws into a window of the X display that DISPLAY names. The one window is the
// page: a new page is a new document in it.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const { PNG } = require('pngjs');
const { WebDriverSession, waitForServer } = require('./webdriver_client.js');

// Key values of WebDriver's actions for the keys that are not characters.
const webDriverKeys = {
  ArrowLeft: '\uE012',
  ArrowUp: '\uE013',
  ArrowRight: '\uE014',
  ArrowDown: '\uE015',
  Escape: '\uE00C',
  Tab: '\uE004',
  Shift: '\uE008',
  Enter: '\uE007',
};

// libwebkit2gtk-4.1-0 keeps its MiniBrowser in its own library folder, under the machine's
// multiarch name.
function findMiniBrowser() {
  if (process.env.MINIBROWSER) return process.env.MINIBROWSER;
  for (const lib of fs.readdirSync('/usr/lib')) {
    const candidate = `/usr/lib/${lib}/webkit2gtk-4.1/MiniBrowser`;
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('no MiniBrowser (libwebkit2gtk-4.1-0); set MINIBROWSER to the one to use');
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// WebKitWebDriver takes its port on the command line, so a port found free may be taken again by
// the time it binds; it then ends at once, and another port is tried.
async function startDriver(findProgram, output) {
  const program = findProgram('WEBKIT_WEBDRIVER', ['WebKitWebDriver']);
  for (let attempt = 1; ; ++attempt) {
    const port = await freePort();
    const driver = spawn(program, [`--port=${port}`, '--host=127.0.0.1'], {
      stdio: ['ignore', 'pipe', 'pipe'],
      // The MiniBrowser, which the driver starts with its own environment, shows the page without
      // WebKitGTK's DMA-BUF renderer, its frames reaching the window as they did before that
      // renderer came: with no GPU, it hands each frame over in shared memory and takes more than
      // twice the CPU time for the same frames.
      env: { ...process.env, WEBKIT_DISABLE_DMABUF_RENDERER: '1' },
    });
    output.keep(driver.stdout);
    output.keep(driver.stderr);
    let running = true;
    driver.once('exit', () => (running = false));
    const base = `http://127.0.0.1:${port}`;
    try {
      await waitForServer(base, 30000, () => running);
      return { driver, base };
    } catch (error) {
      driver.kill();
      if (attempt === 3) throw new Error(`WebKitWebDriver did not start: ${error.message}`);
    }
  }
}

async function launch(findProgram, output) {
  if (!process.env.DISPLAY) {
    throw new Error('WebKit draws into an X display: set DISPLAY (the test command starts Xvfb)');
  }
  const miniBrowser = findMiniBrowser();
  const { driver, base } = await startDriver(findProgram, output);
  let session;
  try {
    session = await WebDriverSession.start(base, {
      alwaysMatch: {
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
      },
    });
    // The page's start may take a minute on a busy machine; scripts wait on it.
    await session.command('POST', '/timeouts', { script: 120000, pageLoad: 120000 });
  } catch (error) {
    driver.kill();
    throw error;
  }
  return {
    newPage: async () => new WebKitPage(session),
    async close() {
      try {
        await session.end();
      } finally {
        driver.kill();
      }
    },
  };
}

class WebKitPage {
  constructor(session) {
    this.session = session;
    this.mouse = { x: 0, y: 0 };
    this.wheels = 0;
  }

  goto(url) {
    return this.session.command('POST', '/url', { url });
  }

  // The window is the MiniBrowser's with its toolbar: it is sized so that the page's viewport
  // has the size asked for, or the nearest the window allows.
  async setViewport({ width, height }) {
    const inner = () => this.evaluate(() => [window.innerWidth, window.innerHeight]);
    let rect = await this.session.command('POST', '/window/rect', { width, height });
    const [innerWidth, innerHeight] = await inner();
    rect = { width: rect.width + width - innerWidth, height: rect.height + height - innerHeight };
    await this.session.command('POST', '/window/rect', rect);
  }

  evaluate(fn, ...args) {
    return this.session.command('POST', '/execute/sync', {
      script: `return (${fn}).apply(null, arguments);`,
      args,
    });
  }

  // Polls; a script that fails while the page reloads itself is asked again.
  async waitFor(fn, milliseconds, ...args) {
    const deadline = Date.now() + milliseconds;
    let failure = null;
    for (;;) {
      try {
        const answer = await this.evaluate(fn, ...args);
        if (answer) return answer;
      } catch (error) {
        failure = error;
      }
      if (Date.now() > deadline) {
        const last = failure ? `: ${failure.message}` : '';
        throw new Error(`waited ${milliseconds} ms for ${fn}${last}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  // WebKitGTK's own picture of an element misses what WebGL drew in part of it, while its picture
  // of the viewport holds it all: an element's is cut from the viewport's.
  async screenshot(selector) {
    const viewport = Buffer.from(await this.session.command('GET', '/screenshot'), 'base64');
    if (!selector) return viewport;
    const box = await this.evaluate((selector) => {
      const element = document.querySelector(selector);
      if (!element) return null;
      const { left, top, width, height } = element.getBoundingClientRect();
      return [left, top, width, height].map((value) => Math.round(value * devicePixelRatio));
    }, selector);
    if (!box) throw new Error(`no ${selector} on the page`);
    const [left, top, width, height] = box;
    const whole = PNG.sync.read(viewport);
    if (left < 0 || top < 0 || left + width > whole.width || top + height > whole.height) {
      const seen = `${width} x ${height} at ${left}, ${top}`;
      const window = `${whole.width} x ${whole.height}`;
      throw new Error(`${selector} (${seen}) is not wholly in the ${window} window`);
    }
    const part = new PNG({ width, height });
    PNG.bitblt(whole, part, left, top, width, height, 0, 0);
    return PNG.sync.write(part);
  }

  // Actions keep their state from one call to the next, as a held key does; they are never
  // released all at once, since WebKitGTK answers a release with the wheels turned back.
  actions(source) {
    return this.session.command('POST', '/actions', { actions: [source] });
  }

  key(type, key) {
    const value = webDriverKeys[key] || key;
    return this.actions({ type: 'key', id: 'keyboard', actions: [{ type, value }] });
  }

  keyDown(key) {
    return this.key('keyDown', key);
  }

  keyUp(key) {
    return this.key('keyUp', key);
  }

  // A chord ('Shift+Tab') in one sequence of actions: WebKitGTK applies no modifier held by an
  // earlier one.
  press(chord) {
    const keys = chord.split('+').map((key) => webDriverKeys[key] || key);
    const actions = [
      ...keys.map((value) => ({ type: 'keyDown', value })),
      ...keys.reverse().map((value) => ({ type: 'keyUp', value })),
    ];
    return this.actions({ type: 'key', id: 'keyboard', actions });
  }

  pointer(actions) {
    return this.actions({
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions,
    });
  }

  mouseMove(x, y, steps = 1) {
    const from = this.mouse;
    this.mouse = { x, y };
    const moves = [];
    for (let step = 1; step <= steps; ++step) {
      moves.push({
        type: 'pointerMove',
        origin: 'viewport',
        x: Math.round(from.x + ((x - from.x) * step) / steps),
        y: Math.round(from.y + ((y - from.y) * step) / steps),
      });
    }
    return this.pointer(moves);
  }

  mouseDown() {
    return this.pointer([{ type: 'pointerDown', button: 0 }]);
  }

  mouseUp() {
    return this.pointer([{ type: 'pointerUp', button: 0 }]);
  }

  async click(x, y) {
    await this.mouseMove(x, y);
    await this.pointer([
      { type: 'pointerDown', button: 0 },
      { type: 'pointerUp', button: 0 },
    ]);
  }

  // WebKitGTK scrolls a wheel source once and drops its later scrolls, so each turn of the wheel
  // is a source of its own.
  wheel(deltaY) {
    return this.actions({
      type: 'wheel',
      id: `wheel ${++this.wheels}`,
      actions: [{ type: 'scroll', origin: 'viewport', ...this.mouse, deltaX: 0, deltaY }],
    });
  }

  // WebKitGTK's WebDriver turns touch actions into the mouse's (browsers.js says so to the tests).
  touchStart() {
    throw new Error('no touch in WebKitGTK here');
  }

  touchMove() {
    throw new Error('no touch in WebKitGTK here');
  }

  touchEnd() {
    throw new Error('no touch in WebKitGTK here');
  }

  async close() {
    await this.goto('about:blank');
  }
}

module.exports = { launch };
