// Serves the web build on 127.0.0.1, drives its page in headless Chromium and reads its canvas.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { PNG } = require('pngjs');
const puppeteer = require('puppeteer-core');
const { after, before } = require('node:test');

const pageName = 'Tessaravine_Colors.html';
const endedWithZero = 'Tessaravine_Colors has ended with status 0.';
const endedWithMinusOne = 'Tessaravine_Colors has ended with status -1.';

// The clear colour (0.2, 0.3, 0.3) and the light cube's colour, as the desktop window shows them;
// SwiftShader rounds 0.3 x 255 either way, as llvmpipe does.
const clearColour = [51, 76, 76];
const lightCube = [253, 244, 242];
const tolerance = 3;

// Long enough for the page's start on a busy two-core machine.
const startMilliseconds = 60000;

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// The web build's folder, served as it is: only its own files, nothing above it. headers go with
// every file.
function serve(folder, headers = {}) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    const file = path.resolve(root, '.' + name);
    const inside = path.relative(root, file);
    if (inside.startsWith('..') || path.isAbsolute(inside)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      const type = contentTypes[path.extname(file)] || 'application/octet-stream';
      response
        .writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store', ...headers })
        .end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// The browser named by the CHROMIUM setting, or else the first chromium on PATH.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // Not in this folder; the next one may have it.
      }
    }
  }
  throw new Error('no chromium on PATH; set CHROMIUM to the browser to test with');
}

// Headless Chromium with SwiftShader's WebGL 2 and a profile of its own in userDataDir.
function launchBrowser(userDataDir) {
  const args = [
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    // The machine has no network beyond the package registries: Chromium's own connections
    // would only be refused.
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ];
  // Chromium refuses to start as root with its sandbox on; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    // Over a pipe, the browser ends with this process even when it is killed.
    pipe: true,
    userDataDir,
    args,
  });
}

// One browser and the server of the page, shared by the tests of one file.
async function startSession() {
  const server = await serve(process.env.WEB_BUILD_DIR);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaravine-web-'));
  const stop = async (browser) => {
    if (browser) await browser.close();
    await new Promise((resolve) => server.close(resolve));
    fs.rmSync(profile, { recursive: true, force: true });
  };
  let browser;
  try {
    browser = await launchBrowser(profile);
    const version = await expectedVersionLine(browser);
    return { browser, origin, version, close: () => stop(browser) };
  } catch (error) {
    await stop(browser);
    throw error;
  }
}

// One session for the tests of a file: started before the first, closed after the last.
function useSession() {
  const session = {};
  before(async () => Object.assign(session, await startSession()));
  after(() => session.close?.());
  return session;
}

// Runs in the page before its own scripts: hides WEBGL_polygon_mode from every WebGL 2 context,
// and records whether the page asked for it.
function hidePolygonMode() {
  const proto = WebGL2RenderingContext.prototype;
  const getExtension = proto.getExtension;
  const getSupportedExtensions = proto.getSupportedExtensions;
  window.polygonModeAsked = false;
  proto.getExtension = function (name) {
    if (name !== 'WEBGL_polygon_mode') return getExtension.call(this, name);
    window.polygonModeAsked = true;
    return null;
  };
  proto.getSupportedExtensions = function () {
    return getSupportedExtensions.call(this).filter((name) => name !== 'WEBGL_polygon_mode');
  };
}

// Runs in the page before its own scripts: records whether the page asked for WEBGL_polygon_mode
// and was given it.
function watchPolygonMode() {
  const proto = WebGL2RenderingContext.prototype;
  const getExtension = proto.getExtension;
  window.polygonModeAsked = false;
  proto.getExtension = function (name) {
    const extension = getExtension.call(this, name);
    if (name === 'WEBGL_polygon_mode' && extension) window.polygonModeAsked = true;
    return extension;
  };
}

// Runs in the page before its own scripts: a browser with WebGL 1 but no WebGL 2.
function hideWebGl2() {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
  };
}

// Runs in the page before its own scripts: keeps the outcome of every request to capture the
// mouse, so that a test can wait for the answer to the program's request at start-up.
function watchPointerLock() {
  const requestPointerLock = Element.prototype.requestPointerLock;
  window.pointerLockAnswers = [];
  Element.prototype.requestPointerLock = function (...args) {
    const answer = requestPointerLock.apply(this, args);
    if (answer) window.pointerLockAnswers.push(answer.catch(() => {}));
    return answer;
  };
}

// Headless Chromium refuses the program's capture at start-up as a user's browser does, but now
// and then (about one page in fifteen) grants it without a click. Every test starts from the page
// a user sees, the mouse free until the first click, so such a capture is given back.
function freeTheMouse() {
  return (async () => {
    await Promise.all(window.pointerLockAnswers);
    if (!document.pointerLockElement) return;
    const released = new Promise((resolve) => {
      document.addEventListener('pointerlockchange', resolve, { once: true });
    });
    document.exitPointerLock();
    await released;
  })();
}

// Runs in the page before its own scripts: once the page defines its module, the files named are
// taken from its file system after the data file has filled it, just before main runs. A preRun
// entry would race the data file: the package's own entry fills the file system only once the
// data has arrived, which may be after every entry has run.
function removeBeforeMain(files) {
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get() {
      return module;
    },
    // Emscripten's script assigns the page's module to itself again: it is wrapped once.
    set(value) {
      if (value !== module) {
        const pageOwn = value.onRuntimeInitialized;
        value.onRuntimeInitialized = function () {
          for (const file of files) FS.unlink(file);
          if (pageOwn) pageOwn.call(this);
        };
      }
      module = value;
    },
  });
}

// Opens the page in a new tab and waits for its program's first frames. Options: hide the
// polygon mode extension (hidePolygonMode: true) or WebGL 2 itself (hideWebGl2: true), remove
// files before main (removeFiles: [...]).
async function openPage(session, options = {}) {
  const page = await session.browser.newPage();
  await page.setViewport({ width: 840, height: 800 });
  const run = { page, console: [], errors: [] };
  page.on('console', (message) => {
    if (message.type() === 'log') run.console.push(message.text());
  });
  page.on('pageerror', (error) => run.errors.push(String(error)));
  await page.evaluateOnNewDocument(options.hidePolygonMode ? hidePolygonMode : watchPolygonMode);
  await page.evaluateOnNewDocument(watchPointerLock);
  if (options.hideWebGl2) await page.evaluateOnNewDocument(hideWebGl2);
  if (options.removeFiles) await page.evaluateOnNewDocument(removeBeforeMain, options.removeFiles);
  await page.goto(`${session.origin}/${pageName}`);
  await page.waitForFunction(() => document.getElementById('status').textContent !== '', {
    timeout: startMilliseconds,
  });
  run.canvas = await page.$('#canvas');
  await frames(page, 5);
  await page.evaluate(freeTheMouse);
  return run;
}

// Waits for count animation frames of the page; the program draws one on each.
function frames(page, count) {
  return page.evaluate(
    (count) =>
      new Promise((resolve) => {
        let left = count;
        const step = () => (--left <= 0 ? resolve() : requestAnimationFrame(step));
        requestAnimationFrame(step);
      }),
    count,
  );
}

async function statusLines(page) {
  const text = await page.$eval('#status', (status) => status.textContent);
  return text.split('\n').filter((line) => line !== '');
}

function waitForStatusLine(page, line) {
  return page.waitForFunction(
    (line) => document.getElementById('status').textContent.split('\n').includes(line),
    { timeout: startMilliseconds },
    line,
  );
}

// The version line the program must print: what Emscripten's glGetString(GL_VERSION) makes of the
// same browser's WebGL 2 version, asked here directly.
async function expectedVersionLine(browser) {
  const page = await browser.newPage();
  const version = await page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    return `OpenGL ES 3.0 (${gl.getParameter(gl.VERSION)})`;
  });
  await page.close();
  return version;
}

// The canvas as the page shows it, a few frames after the last input.
async function settled(run) {
  await frames(run.page, 4);
  return PNG.sync.read(await run.canvas.screenshot({ type: 'png' }));
}

function near(shot, x, y, colour, within) {
  const at = (y * shot.width + x) * 4;
  return colour.every((value, channel) => Math.abs(shot.data[at + channel] - value) <= within);
}

// Share of the rectangle [x0, x1) x [y0, y1) whose pixels are within tolerance of colour.
function shareNear(shot, [x0, y0, x1, y1], colour) {
  let count = 0;
  for (let y = y0; y < y1; ++y) {
    for (let x = x0; x < x1; ++x) {
      if (near(shot, x, y, colour, tolerance)) ++count;
    }
  }
  return count / ((x1 - x0) * (y1 - y0));
}

// Share of the rectangle that some object covers.
function coverage(shot, rectangle) {
  return 1 - shareNear(shot, rectangle, clearColour);
}

// Objects spin, so coverage is averaged over a few frames.
async function averageCoverage(run, rectangle) {
  let sum = 0;
  for (let i = 0; i < 4; ++i) sum += coverage(await settled(run), rectangle);
  return sum / 4;
}

// The smallest rectangle [x0, x1) x [y0, y1) that holds every pixel of the light cube's colour,
// with their count; null when none shows.
function lightCubeBox(shot) {
  const box = { x0: shot.width, y0: shot.height, x1: 0, y1: 0, pixels: 0 };
  for (let y = 0; y < shot.height; ++y) {
    for (let x = 0; x < shot.width; ++x) {
      if (!near(shot, x, y, lightCube, tolerance)) continue;
      box.x0 = Math.min(box.x0, x);
      box.y0 = Math.min(box.y0, y);
      box.x1 = Math.max(box.x1, x + 1);
      box.y1 = Math.max(box.y1, y + 1);
      ++box.pixels;
    }
  }
  return box.pixels > 0 ? box : null;
}

async function press(run, key, times = 1) {
  for (let i = 0; i < times; ++i) {
    await run.page.keyboard.press(key);
    await frames(run.page, 2);
  }
}

// Ends the program with Esc on the uncaptured page, as a user would, and checks that it ended
// cleanly: status 0, nothing printed but the lines expected, no error on the page.
async function endWithEsc(run, printed) {
  await run.page.keyboard.press('Escape');
  await waitForStatusLine(run.page, endedWithZero);
  assert.deepStrictEqual(await statusLines(run.page), [...printed, endedWithZero]);
  assert.deepStrictEqual(run.console, printed);
  assert.deepStrictEqual(run.errors, []);
  await run.page.close();
}

const wholeCanvas = [0, 0, 800, 600];
const centre = [200, 100, 600, 500];

module.exports = {
  averageCoverage,
  centre,
  clearColour,
  coverage,
  endWithEsc,
  endedWithMinusOne,
  endedWithZero,
  frames,
  launchBrowser,
  lightCube,
  lightCubeBox,
  openPage,
  press,
  serve,
  settled,
  shareNear,
  useSession,
  statusLines,
  waitForStatusLine,
  wholeCanvas,
};
