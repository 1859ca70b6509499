// Drives the web build's page in the engine BROWSER names, through the browser driver, and reads
// its canvas.
'use strict';

const assert = require('node:assert/strict');
const { PNG } = require('pngjs');
const { after, before } = require('node:test');
const { launchBrowser, lacks } = require('../../browser_driver/browsers.js');
const { filePage, servePage } = require('../../browser_driver/page_server.js');
const {
  clearColour,
  commonColours,
  expectations,
  near,
  onScreen,
  shareNear,
} = require('../../browser_driver/scene_picture.js');

const engine = process.env.BROWSER;
const pageName = 'Tessaravine_Colors.html';
const endedWithZero = 'Tessaravine_Colors has ended with status 0.';
const endedWithMinusOne = 'Tessaravine_Colors has ended with status -1.';

// The light cube's colour, as the desktop window shows it.
const lightCube = expectations.lightColor.map(onScreen);
// R steps through this many shading modes, from 1; the light cube shows in the one named.
const { shadingModes, lightCubeMode } = expectations;

// Long enough for the page's start on a busy machine, every core taken by the test command's jobs.
const startMilliseconds = 120000;

// One browser and the server of the page, shared by the tests of one file.
async function startSession() {
  const server = await servePage(process.env.WEB_BUILD_DIR);
  let browser;
  try {
    browser = await launchBrowser(engine);
    const { version, polygonMode } = await browserWebGl(browser);
    return { browser, server, version, polygonMode };
  } catch (error) {
    if (browser) {
      console.error(`What ${engine} printed:\n${browser.output.text()}`);
      await browser.close();
    }
    await server.close();
    throw error;
  }
}

// One session for the tests of a file: started before the first, closed after the last.
function useSession() {
  const session = { files: [] };
  before(async () => Object.assign(session, await startSession()));
  after(async () => {
    await session.browser?.close();
    await session.server?.close();
    for (const file of session.files) file.remove();
  });
  return session;
}

// Runs in the page before its own scripts: keeps every line the page logs and every error it
// leaves uncaught, across the reloads of the same opening (key names it), in window.pageRecord.
function recordPage(key) {
  // Held from the start: a later prelude may refuse the page its storage.
  const storage = sessionStorage;
  const stored = storage.getItem(key);
  const record = (window.pageRecord = stored ? JSON.parse(stored) : { console: [], errors: [] });
  const keep = () => storage.setItem(key, JSON.stringify(record));
  const log = console.log;
  console.log = function (...args) {
    record.console.push(args.map(String).join(' '));
    keep();
    return log.apply(this, args);
  };
  window.addEventListener('error', (event) => {
    record.errors.push(String(event.error ?? event.message));
    keep();
  });
  window.addEventListener('unhandledrejection', (event) => {
    record.errors.push(String(event.reason));
    keep();
  });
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

// Runs in the page before its own scripts: counts the page's draws in window.draws.
function countDraws() {
  window.draws = 0;
  const drawElements = WebGL2RenderingContext.prototype.drawElements;
  WebGL2RenderingContext.prototype.drawElements = function (...args) {
    ++window.draws;
    return drawElements.apply(this, args);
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

// Whether the mouse is captured once every request to capture it so far has had its answer. The
// page sends the browser only a click's request, so none is granted before the first click.
function mouseCaptured() {
  return (async () => {
    await Promise.all(window.pointerLockAnswers);
    return document.pointerLockElement !== null;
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
          for (const file of files) value.FS_unlink(file);
          if (pageOwn) pageOwn.call(this);
        };
      }
      module = value;
    },
  });
}

let openings = 0;

// Opens the page and waits for its program's first frames. Options: hide the polygon mode
// extension (hidePolygonMode: true) or WebGL 2 itself (hideWebGl2: true), remove files before main
// (removeFiles: [...]), more scripts to run before the page's own (preludes: [[fn, ...args]]), the
// viewport ({ width, height, phone, touch, scale }; 840 x 800 by default, room for the whole
// 800 x 600 canvas), another page of the web build (page: 'file_page/index.html'), opened from its
// file instead of served (fromFile: true), served by a host of the test's own instead (server),
// in forced colours (forcedColours: true).
async function openPage(session, options = {}) {
  const page = await session.browser.newPage();
  await page.setViewport(options.viewport ?? { width: 840, height: 800 });
  if (options.forcedColours) await page.forcedColours();
  const preludes = [
    [recordPage, `tessaravine-test-${++openings}`],
    [options.hidePolygonMode ? hidePolygonMode : watchPolygonMode],
    [watchPointerLock],
  ];
  if (options.hideWebGl2) preludes.push([hideWebGl2]);
  if (options.removeFiles) preludes.push([removeBeforeMain, options.removeFiles]);
  preludes.push(...(options.preludes ?? []));
  const name = options.page ?? pageName;
  if (options.fromFile) {
    const file = filePage(process.env.WEB_BUILD_DIR, name, preludes);
    session.files.push(file);
    await page.goto(file.address);
  } else {
    await page.goto((options.server ?? session.server).address(name, preludes));
  }
  await waitForStart(page);
  return { page };
}

// Waits for the program's first status line and its first frames; the mouse must be free.
async function waitForStart(page) {
  try {
    await page.waitFor(() => document.getElementById('status').textContent !== '', startMilliseconds);
  } catch (error) {
    // What the page had done by then, for the failure's message.
    const state = await page
      .evaluate(() => ({
        readyState: document.readyState,
        visibility: document.visibilityState,
        record: window.pageRecord,
        resources: performance.getEntriesByType('resource').map((entry) => entry.name),
      }))
      .catch((reason) => String(reason));
    throw new Error(
      `the program printed nothing (${error.message}); the page: ${JSON.stringify(state)}`,
    );
  }
  await frames(page, 5);
  assert.equal(await page.evaluate(mouseCaptured), false, 'the mouse was captured without a click');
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

// What the page has logged and left uncaught since it was opened: { console, errors }.
function pageRecord(run) {
  return run.page.evaluate(() => window.pageRecord);
}

async function statusLines(page) {
  const text = await page.evaluate(() => document.getElementById('status').textContent);
  return text.split('\n').filter((line) => line !== '');
}

function waitForStatusLine(page, line) {
  return page.waitFor(
    (line) => document.getElementById('status').textContent.split('\n').includes(line),
    startMilliseconds,
    line,
  );
}

// What the program must print as its version line: what Emscripten's glGetString(GL_VERSION)
// makes of the same browser's WebGL 2 version, asked here directly; and whether the browser offers
// WEBGL_polygon_mode.
async function browserWebGl(browser) {
  const page = await browser.newPage();
  const answer = await page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    return {
      version: `OpenGL ES 3.0 (${gl.getParameter(gl.VERSION)})`,
      polygonMode: gl.getSupportedExtensions().includes('WEBGL_polygon_mode'),
    };
  });
  await page.close();
  return answer;
}

// The canvas as the page shows it, a few frames after the last input.
async function settled(run) {
  await frames(run.page, 4);
  return PNG.sync.read(await run.page.screenshot('#canvas'));
}

// Share of the rectangle that some object covers.
function coverage(shot, rectangle) {
  return 1 - shareNear(shot, rectangle, clearColour);
}

// Fails unless the rectangle shows the clear colour: all of it, or more than the share moreThan
// where scaling blends its pixels; the failure says what it shows instead.
function expectClearColour(shot, rectangle, label, { moreThan } = {}) {
  const share = shareNear(shot, rectangle, clearColour);
  const enough = moreThan === undefined ? share === 1 : share > moreThan;
  const wanted = moreThan === undefined ? 'all' : `more than ${moreThan * 100} %`;
  assert.ok(
    enough,
    `${label} (${rectangle}): ${(share * 100).toFixed(1)} % of it is the clear colour ` +
      `(${clearColour}), not ${wanted}; it shows ${commonColours(shot, rectangle)}`,
  );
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
      if (!near(shot, x, y, lightCube)) continue;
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
    await run.page.press(key);
    await frames(run.page, 2);
  }
}

// Drags one finger to the right across an eighth of the canvas's shown width, from a quarter of
// the way across and 200 CSS pixels down, in ten moves a frame apart. A drag across the whole
// shown canvas turns the view as the mouse does across the whole window, 80 degrees, so this turns
// it 10, at any size the canvas shows. Resolves to that shown width, in CSS pixels.
async function dragEighthRight(run) {
  const width = await run.page.evaluate(
    () => document.getElementById('canvas').getBoundingClientRect().width,
  );
  const start = { x: Math.round(width / 4), y: 200 };
  await run.page.touchStart([start]);
  // The first motion only records where the cursor is, as the mouse's first does.
  await run.page.touchMove([{ x: start.x + 1, y: start.y }]);
  for (let step = 1; step <= 10; ++step) {
    await run.page.touchMove([{ x: start.x + 1 + Math.round((step * width) / 80), y: start.y }]);
    await frames(run.page, 1);
  }
  await run.page.touchEnd();
  return width;
}

// Ends the program with Esc on the uncaptured page, as a user would, checks that it ended cleanly
// (status 0, nothing printed but the lines expected, no error on the page) and leaves the page.
async function endWithEsc(run, printed) {
  await run.page.press('Escape');
  await waitForStatusLine(run.page, endedWithZero);
  assert.deepStrictEqual(await statusLines(run.page), [...printed, endedWithZero]);
  assert.deepStrictEqual(await pageRecord(run), { console: printed, errors: [] });
  await run.page.close();
}

// The middle of the button of that accessible name, where a finger or the mouse holds it.
function buttonMiddle(page, name) {
  return page.evaluate((name) => {
    const box = document.querySelector(`button[aria-label="${name}"]`).getBoundingClientRect();
    return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
  }, name);
}

const wholeCanvas = [0, 0, 800, 600];
const centre = [200, 100, 600, 500];

module.exports = {
  averageCoverage,
  buttonMiddle,
  centre,
  clearColour,
  countDraws,
  coverage,
  dragEighthRight,
  endWithEsc,
  endedWithMinusOne,
  endedWithZero,
  engine,
  expectClearColour,
  frames,
  lacks: lacks[engine] ?? {},
  lightCube,
  lightCubeBox,
  lightCubeMode,
  openPage,
  pageRecord,
  press,
  settled,
  shadingModes,
  shareNear,
  startMilliseconds,
  statusLines,
  useSession,
  waitForStart,
  waitForStatusLine,
  wholeCanvas,
};
