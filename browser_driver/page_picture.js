// Serves a folder holding the web page on 127.0.0.1, opens the page in a browser, waits for the
// program's first frames and saves what was asked for; checks that each file was written, and on
// any failure says why, with what the browser itself printed. A page whose program failed is
// refused, not pictured: one that left an error uncaught, whose program aborted or ended with a
// status other than 0, or whose canvas shows no scene.
//   node page_picture.js FOLDER [--browser=chromium|firefox|webkit] [--width=800] [--height=600]
//     [--phone] [--whole-page | --canvas] [--picture=PNG] [--document=HTML] [--webgl-version=TXT]
//     [--page=Tessaravine_Colors.html] [--from-file]
// --picture saves the viewport (the whole page's height with --whole-page, the canvas alone with
// --canvas), --document the page's document, --webgl-version the VERSION that the browser reports
// for a WebGL 2 context of its own, beside the program's; --phone lays the page out on a phone's
// screen where the engine can (browsers.js). --page names the folder's page, --from-file opens it
// from its file instead of serving the folder.
'use strict';

const fs = require('node:fs');
const { PNG } = require('pngjs');
const { launchBrowser } = require('./browsers.js');
const { filePage, servePage } = require('./page_server.js');
const { missingScene } = require('./scene_picture.js');

const servedPage = 'Tessaravine_Colors.html';

// Long enough for the page's start on a busy two-core machine.
const startMilliseconds = 60000;
// The spinning objects have turned a little by then, as a visitor sees them.
const framesBeforePicture = 30;

function parseArguments(words) {
  const options = { browser: 'chromium', width: 800, height: 600 };
  const valued = ['browser', 'width', 'height', 'picture', 'document', 'webgl-version', 'page'];
  const flags = ['phone', 'whole-page', 'canvas', 'from-file'];
  const positional = [];
  for (const word of words) {
    const option = /^--([a-z-]+)(?:=(.*))?$/.exec(word);
    if (!option) {
      positional.push(word);
    } else if (flags.includes(option[1]) && option[2] === undefined) {
      options[option[1]] = true;
    } else if (valued.includes(option[1]) && option[2]) {
      options[option[1]] = option[2];
    } else {
      throw new Error(`unknown option ${word}`);
    }
  }
  if (positional.length !== 1) throw new Error('name one folder holding the page');
  if (!options.picture && !options.document && !options['webgl-version']) {
    throw new Error('ask for a --picture, a --document or a --webgl-version');
  }
  return { folder: positional[0], ...options };
}

function frames(count) {
  return new Promise((resolve) => {
    let left = count;
    const step = () => (--left <= 0 ? resolve() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  });
}

// Runs in the page before its own scripts: keeps in window.pageFaults what tells of a failed
// program, every error left uncaught and each line of standard error that Emscripten's abort
// writes ("Aborted(...)"), which it also throws where no page hears it.
function recordFaults() {
  const faults = (window.pageFaults = []);
  const error = console.error;
  console.error = function (...args) {
    const line = args.map(String).join(' ');
    if (line.startsWith('Aborted(')) faults.push(`the program aborted: ${line}`);
    return error.apply(this, args);
  };
  window.addEventListener('error', (event) => {
    faults.push(`an error was left uncaught: ${event.error ?? event.message}`);
  });
  window.addEventListener('unhandledrejection', (event) => {
    faults.push(`an error was left uncaught: ${event.reason}`);
  });
}

// What tells of a failed program so far: the faults recorded and an end with a status other than
// 0 in the status line.
function pageFaults() {
  const ended = / has ended with status (-?\d+)\.$/;
  const lines = document.getElementById('status').textContent.split('\n');
  const failedEnd = lines.map((line) => ended.exec(line)).find((end) => end && end[1] !== '0');
  return [...window.pageFaults, ...(failedEnd ? [`the status line says: ${failedEnd.input}`] : [])];
}

async function refuseFailedPage(page) {
  const faults = await page.evaluate(pageFaults);
  if (faults.length > 0) throw new Error(`the page's program failed: ${faults.join('; ')}`);
}

function written(file) {
  try {
    if (fs.statSync(file).size > 0) return;
  } catch {
    // Reported below, as a file that is not there.
  }
  throw new Error(`${file} was not written`);
}

// The canvas's place in a picture of the viewport, in the picture's pixels.
function canvasInViewport() {
  const box = document.getElementById('canvas').getBoundingClientRect();
  const scale = window.devicePixelRatio;
  return [box.left, box.top, box.right, box.bottom].map((value) => value * scale);
}

// Takes what options ask for (as main's arguments give them) in the browser, of the page served
// (or opened from its file) with preludes run before its own scripts ([function, ...arguments]
// each, as the server takes them); rejects, saying why, where the page's program failed or its
// picture shows no scene.
async function takePicture(options, browser, preludes = []) {
  const pagePreludes = [[recordFaults], ...preludes];
  const pageName = options.page ?? servedPage;
  let address;
  let close;
  if (options['from-file']) {
    const file = filePage(options.folder, pageName, pagePreludes);
    address = file.address;
    close = async () => file.remove();
  } else {
    const server = await servePage(options.folder);
    address = server.address(pageName, pagePreludes);
    close = () => server.close();
  }
  try {
    const page = await browser.newPage();
    const viewport = { width: Number(options.width), height: Number(options.height) };
    await page.setViewport({ ...viewport, phone: options.phone });
    await page.goto(address);
    try {
      const startedOrFailed = () =>
        document.getElementById('status').textContent !== '' || window.pageFaults.length > 0;
      await page.waitFor(startedOrFailed, startMilliseconds);
    } catch (error) {
      throw new Error(`the page showed no status line: ${error.message}`);
    }
    await refuseFailedPage(page);
    await page.evaluate(frames, framesBeforePicture);
    await refuseFailedPage(page);
    if (options.picture) {
      if (options['whole-page']) {
        const height = await page.evaluate(() => document.documentElement.scrollHeight);
        await page.setViewport({ ...viewport, height, phone: options.phone });
        await page.evaluate(frames, 2);
      }
      const picture = await page.screenshot(options.canvas ? '#canvas' : undefined);
      const png = PNG.sync.read(picture);
      const canvas = options.canvas
        ? [0, 0, png.width, png.height]
        : await page.evaluate(canvasInViewport);
      const missing = missingScene(png, canvas);
      if (missing) throw new Error(`no picture of the scene: ${missing}`);
      await refuseFailedPage(page);
      fs.writeFileSync(options.picture, picture);
      written(options.picture);
    }
    if (options.document) {
      const html = await page.evaluate(() => document.documentElement.outerHTML);
      fs.writeFileSync(options.document, `<!DOCTYPE html>\n${html}\n`);
      written(options.document);
    }
    if (options['webgl-version']) {
      const version = await page.evaluate(() => {
        const gl = document.createElement('canvas').getContext('webgl2');
        return gl ? gl.getParameter(gl.VERSION) : '';
      });
      fs.writeFileSync(options['webgl-version'], version);
      written(options['webgl-version']);
    }
    await page.close();
  } finally {
    await close();
  }
}

async function main() {
  let options;
  try {
    options = parseArguments(process.argv.slice(2));
  } catch (error) {
    console.error(`page_picture: ${error.message}`);
    process.exit(2);
  }
  let browser;
  try {
    browser = await launchBrowser(options.browser);
    await takePicture(options, browser);
    await browser.close();
  } catch (error) {
    console.error(`page_picture: ${options.browser}: ${error.message}`);
    if (browser) {
      console.error(`What ${options.browser} printed:\n${browser.output.text()}`);
      await browser.close().catch(() => {});
    }
    process.exit(1);
  }
}

if (require.main === module) main();

module.exports = { takePicture };
