// Starts one of the three engines the page is proven in and gives the same page object for each,
// hiding how the engine is spoken to: Chromium over CDP and Firefox over WebDriver BiDi, both
// through the pinned puppeteer-core, and WebKit's MiniBrowser over W3C WebDriver.
//
// A page object: goto(url), setViewport({ width, height, phone, touch, scale }),
// evaluate(fn, ...args) (awaits a promise fn returns), waitFor(fn, milliseconds, ...args) (polls
// until fn answers truly), screenshot(selector) (a PNG of that element, or of the viewport without
// one), keyDown(key), keyUp(key), press(key) (keys by their DOM names: 'ArrowUp', 'Escape', 'r',
// ' '; a chord as 'Shift+Tab'), mouseMove(x, y, steps), mouseDown(), mouseUp(), click(x, y),
// wheel(deltaY) (at the mouse), touchStart(points), touchMove(points), touchEnd() (points:
// [{ x, y }] of every finger on the screen), close(). A phone viewport is a phone's screen where
// the engine can lay one out, a touch viewport one that takes fingers, and scale its device pixels
// to the CSS pixel (3 on a phone). Chromium's page has forcedColours() besides, which emulates
// forced colours (lacks.forcedColours elsewhere).
// Positions are CSS pixels of the viewport.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const engines = ['chromium', 'firefox', 'webkit'];

// What an engine cannot do here, and why; a test that needs it says so and skips.
const lacks = {
  chromium: {},
  firefox: {
    layoutShifts: 'Firefox reports no layout shifts to the page (no "layout-shift" entries)',
    forcedColours:
      "Firefox's remote protocol emulates no forced colours; its own, a preference read at its " +
      'start, would take a browser of its own',
    phone:
      "Firefox's remote protocol has no mobile emulation: the page is laid out in a window 390 " +
      'CSS pixels wide, where a desktop browser reads no viewport meta',
  },
  webkit: {
    phone:
      'WebKitGTK has no mobile emulation: the page is laid out in the narrowest window the ' +
      'MiniBrowser opens, where a desktop browser reads no viewport meta',
    touch:
      "WebKitGTK's WebDriver delivers touch actions as mouse events, so no finger reaches the " +
      'page',
    capturedMotion:
      "WebKitGTK's WebDriver follows each motion of a captured mouse with one back to where the " +
      'capture began, so its motion adds up to nothing',
    scale:
      "WebKitGTK's WebDriver sets no device pixel ratio: the page shows at the X display's one",
    shiftTab:
      "WebKitGTK's WebDriver delivers Tab with Shift held as a key it cannot name " +
      '("Unidentified"), which moves no focus',
    forcedColours: 'WebKit has no forced colours mode',
    layoutShifts: 'WebKit reports no layout shifts to the page (no "layout-shift" entries)',
    brotli:
      'WebKitGTK asks for gzip and deflate alone ("Accept-Encoding: gzip, deflate"), so a host ' +
      'that has brotli sends it gzip',
  },
};

// The first of the named programs found on PATH, or the one the setting names.
function findProgram(setting, names) {
  if (process.env[setting]) return process.env[setting];
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // Not in this folder; the next one may have it.
      }
    }
  }
  throw new Error(`no ${names.join(' or ')} on PATH; set ${setting} to the browser to use`);
}

// The browser's own output, kept so that a failure can show what the browser said.
class BrowserOutput {
  constructor() {
    this.lines = [];
  }

  keep(stream) {
    if (!stream) return;
    let partial = '';
    stream.setEncoding('utf8');
    stream.on('data', (text) => {
      const lines = (partial + text).split('\n');
      partial = lines.pop();
      this.lines.push(...lines);
      // The most recent lines are the ones that tell why it failed.
      if (this.lines.length > 2000) this.lines.splice(0, this.lines.length - 2000);
    });
  }

  text() {
    return this.lines.join('\n');
  }
}

// Starts engine headless (WebKit on the X display), with a fresh profile of its own. Resolves to
// { engine, lacks, output, newPage(), close() }. Options: chromiumArguments, more command-line
// arguments for Chromium (other engines take none).
async function launchBrowser(engine, options = {}) {
  if (!engines.includes(engine)) {
    throw new Error(`unknown browser "${engine}": one of ${engines.join(', ')}`);
  }
  const output = new BrowserOutput();
  const browser =
    engine === 'webkit'
      ? await require('./webkit_browser.js').launch(findProgram, output)
      : await require('./puppeteer_browser.js').launch(engine, findProgram, output, options);
  return { engine, lacks: lacks[engine], output, ...browser };
}

module.exports = { engines, launchBrowser, lacks };
