// Serves a folder holding the web page on 127.0.0.1, opens the page in a browser, waits for the
// program's first frames and saves what was asked for; checks that each file was written, and on
// any failure says why, with what the browser itself printed.
//   node page_picture.js FOLDER [--browser=chromium|firefox|webkit] [--width=800] [--height=600]
//     [--phone] [--whole-page | --canvas] [--picture=PNG] [--document=HTML] [--webgl-version=TXT]
// --picture saves the viewport (the whole page's height with --whole-page, the canvas alone with
// --canvas), --document the page's document, --webgl-version the VERSION that the browser reports
// for a WebGL 2 context of its own, beside the program's; --phone lays the page out on a phone's
// screen where the engine can (browsers.js).
'use strict';

const fs = require('node:fs');
const { launchBrowser } = require('./browsers.js');
const { servePage } = require('./page_server.js');

const pageName = 'Tessaravine_Colors.html';
// Long enough for the page's start on a busy two-core machine.
const startMilliseconds = 60000;
// The spinning objects have turned a little by then, as a visitor sees them.
const framesBeforePicture = 30;

function parseArguments(words) {
  const options = { browser: 'chromium', width: 800, height: 600 };
  const valued = ['browser', 'width', 'height', 'picture', 'document', 'webgl-version'];
  const positional = [];
  for (const word of words) {
    const option = /^--([a-z-]+)(?:=(.*))?$/.exec(word);
    if (!option) {
      positional.push(word);
    } else if (['phone', 'whole-page', 'canvas'].includes(option[1]) && option[2] === undefined) {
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

function written(file) {
  try {
    if (fs.statSync(file).size > 0) return;
  } catch {
    // Reported below, as a file that is not there.
  }
  throw new Error(`${file} was not written`);
}

async function takePicture(options, browser) {
  const server = await servePage(options.folder);
  try {
    const page = await browser.newPage();
    const viewport = { width: Number(options.width), height: Number(options.height) };
    await page.setViewport({ ...viewport, phone: options.phone });
    await page.goto(server.address(pageName));
    try {
      const started = () => document.getElementById('status').textContent !== '';
      await page.waitFor(started, startMilliseconds);
    } catch (error) {
      throw new Error(`the page showed no status line: ${error.message}`);
    }
    await page.evaluate(frames, framesBeforePicture);
    if (options.picture) {
      if (options['whole-page']) {
        const height = await page.evaluate(() => document.documentElement.scrollHeight);
        await page.setViewport({ ...viewport, height, phone: options.phone });
        await page.evaluate(frames, 2);
      }
      const picture = await page.screenshot(options.canvas ? '#canvas' : undefined);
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
    await server.close();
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

main();
