// Chromium over CDP and Firefox over WebDriver BiDi, through the pinned puppeteer-core, which
// brings no browser of its own: the engine is the one installed on the machine.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

// WebGL through ANGLE on Mesa's GL, which Chromium refuses for a software renderer unless told
// otherwise, with the page composited in software, as Chromium does where it has no GPU to trust:
// the page then takes about a third of the CPU time that SwiftShader, Chromium's own software GPU,
// takes for both. SwiftShader is still there for WebGL where Mesa's EGL is missing.
// The machine has no network beyond the package registries: Chromium's own connections would
// only be refused.
const chromiumArguments = [
  '--use-angle=gl-egl',
  '--ignore-gpu-blocklist',
  '--disable-gpu-compositing',
  '--enable-unsafe-swiftshader',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

function launchOptions(engine, findProgram, profile, moreChromiumArguments = []) {
  if (engine === 'chromium') {
    const args = [...chromiumArguments, ...moreChromiumArguments];
    // Chromium refuses to start as root with its sandbox on; users are not root.
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    return {
      executablePath: findProgram('CHROMIUM', ['chromium', 'chromium-browser']),
      userDataDir: profile,
      // Over a pipe, the browser ends with this process even when it is killed.
      pipe: true,
      args,
    };
  }
  // Headless Firefox gives WebGL 2 through Mesa's EGL only when told to, and blocks WebGL on a
  // software renderer unless forced. It writes to its home as well as to its profile.
  return {
    browser: 'firefox',
    executablePath: findProgram('FIREFOX', ['firefox-esr', 'firefox']),
    userDataDir: profile,
    env: { ...process.env, MOZ_WEBGL_FORCE_EGL: '1', HOME: profile },
    extraPrefsFirefox: { 'webgl.force-enabled': true },
  };
}

async function launch(engine, findProgram, output, { chromiumArguments: more } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `tessaravine-${engine}-`));
  let browser;
  try {
    const options = launchOptions(engine, findProgram, profile, more);
    browser = await puppeteer.launch({ headless: true, ...options });
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  output.keep(browser.process()?.stderr);
  output.keep(browser.process()?.stdout);
  return {
    newPage: async () => new PuppeteerPage(engine, await browser.newPage()),
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

class PuppeteerPage {
  constructor(engine, page) {
    this.engine = engine;
    this.page = page;
    this.fingers = [];
    this.mouse = { x: 0, y: 0 };
  }

  goto(url) {
    return this.page.goto(url);
  }

  // A phone: in Chromium its mobile emulation, a screen of three device pixels to the CSS pixel
  // that reads the viewport meta and takes touch; in Firefox the same size and pixel ratio only.
  // A touch screen: Chromium takes touch only where it emulates one; Firefox takes it anywhere.
  // A dense screen: scale device pixels to the CSS pixel.
  setViewport({ width, height, phone = false, touch = false, scale = phone ? 3 : 1 }) {
    const viewport = { width, height, deviceScaleFactor: scale };
    if (this.engine === 'chromium') {
      Object.assign(viewport, { isMobile: phone, hasTouch: phone || touch });
    }
    return this.page.setViewport(viewport);
  }

  evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  // Waits through the page's own reloads too, which end the document a wait was made in.
  async waitFor(fn, milliseconds, ...args) {
    const deadline = Date.now() + milliseconds;
    for (;;) {
      try {
        const timeout = Math.max(deadline - Date.now(), 1);
        return await this.page.waitForFunction(fn, { timeout }, ...args);
      } catch (error) {
        if (error.name === 'TimeoutError' || Date.now() > deadline) throw error;
      }
    }
  }

  // The page in forced colours, as in Windows' high contrast: Chromium's emulation of the media
  // feature applies the forced colours themselves. Through CDP itself, since puppeteer-core's own
  // call knows no such feature.
  async forcedColours() {
    const cdp = await this.page.createCDPSession();
    const features = [{ name: 'forced-colors', value: 'active' }];
    await cdp.send('Emulation.setEmulatedMedia', { features });
  }

  async screenshot(selector) {
    const target = selector ? await this.page.$(selector) : this.page;
    if (!target) throw new Error(`no ${selector} on the page`);
    return Buffer.from(await target.screenshot({ type: 'png' }));
  }

  keyDown(key) {
    return this.page.keyboard.down(key);
  }

  keyUp(key) {
    return this.page.keyboard.up(key);
  }

  // A key, or a chord such as 'Shift+Tab'.
  async press(chord) {
    const [key, ...modifiers] = chord.split('+').reverse();
    for (const modifier of modifiers) await this.page.keyboard.down(modifier);
    await this.page.keyboard.press(key);
    for (const modifier of modifiers) await this.page.keyboard.up(modifier);
  }

  async mouseMove(x, y, steps = 1) {
    const from = this.mouse;
    this.mouse = { x, y };
    const captured =
      this.engine === 'firefox' &&
      (await this.page.evaluate(() => document.pointerLockElement !== null));
    if (!captured) return this.page.mouse.move(x, y, { steps });
    // Firefox measures a captured mouse's motion from the middle of the viewport, where it puts
    // the real cursor back after each motion. A WebDriver pointer is not put back, so the driver
    // puts it there before each step.
    const [middleX, middleY] = await this.page.evaluate(() => [
      Math.floor(window.innerWidth / 2),
      Math.floor(window.innerHeight / 2),
    ]);
    for (let step = 1; step <= steps; ++step) {
      await this.page.mouse.move(middleX, middleY);
      await this.page.mouse.move(middleX + (x - from.x) / steps, middleY + (y - from.y) / steps);
    }
  }

  mouseDown() {
    return this.page.mouse.down();
  }

  mouseUp() {
    return this.page.mouse.up();
  }

  click(x, y) {
    this.mouse = { x, y };
    return this.page.mouse.click(x, y);
  }

  wheel(deltaY) {
    return this.page.mouse.wheel({ deltaY });
  }

  // Chromium: CDP's Input.dispatchTouchEvent, every finger in each event, so two move together.
  // Firefox: WebDriver BiDi's touch actions, one finger after the other.
  async touchStart(points) {
    if (this.engine === 'chromium') return this.dispatchTouch('touchStart', points);
    for (const { x, y } of points) {
      this.fingers.push(await this.page.touchscreen.touchStart(x, y));
    }
  }

  async touchMove(points) {
    if (this.engine === 'chromium') return this.dispatchTouch('touchMove', points);
    for (const [finger, { x, y }] of points.entries()) await this.fingers[finger].move(x, y);
  }

  async touchEnd() {
    if (this.engine === 'chromium') return this.dispatchTouch('touchEnd', []);
    for (const finger of this.fingers) await finger.end();
    this.fingers = [];
  }

  async dispatchTouch(type, points) {
    this.cdp ??= await this.page.createCDPSession();
    await this.cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: points.map(({ x, y }, id) => ({ x, y, id })),
    });
  }

  close() {
    return this.page.close();
  }
}

module.exports = { launch };
