// The browser driver's picture of the page, which the run command, the pictures script and the web
// zip's test take, is refused where the page's program failed or shows no scene, saying which;
// a page that draws is pictured.
'use strict';

const assert = require('node:assert/strict');
const { execFile } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { launchBrowser } = require('../../browser_driver/browsers.js');
const { takePicture } = require('../../browser_driver/page_picture.js');

const build = process.env.WEB_BUILD_DIR;
const engine = process.env.BROWSER;
const pagePicture = path.join(__dirname, '../../browser_driver/page_picture.js');

// Each runs in the page before its own scripts.
function throwAtDraw() {
  WebGL2RenderingContext.prototype.drawElements = () => {
    throw new Error('a draw failed');
  };
}
function drawNothing() {
  WebGL2RenderingContext.prototype.clear = () => {};
  WebGL2RenderingContext.prototype.drawElements = () => {};
}
function drawNoObject() {
  WebGL2RenderingContext.prototype.drawElements = () => {};
}
function hideWebGl2() {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
  };
}

const refusals = [
  {
    name: 'an error left uncaught',
    prelude: throwAtDraw,
    // Emscripten 3.1.69 wraps it in an error of its own about the start it interrupted.
    says: /the page's program failed: an error was left uncaught: Error: (.+ )?a draw failed/,
  },
  {
    name: 'an end with status -1',
    prelude: hideWebGl2,
    says: /the status line says: Tessaravine_Colors has ended with status -1\./,
  },
  {
    name: 'a canvas the program never drew on',
    prelude: drawNothing,
    says: /the canvas shows no scene: only 0\.0 % of it is the clear colour/,
  },
  {
    name: 'a canvas of the clear colour alone',
    prelude: drawNoObject,
    says: /no scene: 100\.0 % of it is the clear colour, so the program drew no object/,
  },
];

function freshFolder() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'tessaravine-page-picture-'));
}

describe("the page's picture", () => {
  let browser;
  const folder = freshFolder();
  before(async () => {
    browser = await launchBrowser(engine);
  });
  after(async () => {
    await browser?.close();
    fs.rmSync(folder, { recursive: true, force: true });
  });

  it('is taken of a page that draws the scene', async () => {
    const picture = path.join(folder, 'drawn.png');
    await takePicture({ folder: build, width: 840, height: 800, canvas: true, picture }, browser);
    assert.ok(fs.statSync(picture).size > 0);
  });

  for (const { name, prelude, says } of refusals) {
    it(`is refused for ${name}, saying so`, async () => {
      const picture = path.join(folder, 'refused.png');
      const options = { folder: build, width: 840, height: 800, canvas: true, picture };
      await assert.rejects(takePicture(options, browser, [[prelude]]), says);
      assert.equal(fs.existsSync(picture), false);
    });
  }

  // A site that lost the page's WebAssembly: Emscripten's runtime aborts before main, and the
  // command fails with the abort's words.
  it('is refused by the command for a program that aborted', async () => {
    const site = path.join(folder, 'site');
    fs.mkdirSync(site);
    const files = ['.html', '.css', '_page.js', '.png', '.js', '.data'];
    for (const name of files.map((ending) => `Tessaravine_Colors${ending}`)) {
      fs.copyFileSync(path.join(build, name), path.join(site, name));
    }
    const picture = path.join(folder, 'aborted.png');
    const words = [pagePicture, site, `--browser=${engine}`, '--canvas', `--picture=${picture}`];
    const outcome = await new Promise((resolve) => {
      execFile(process.execPath, words, (error, stdout, stderr) =>
        resolve({ status: error ? error.code : 0, stderr }),
      );
    });
    assert.equal(outcome.status, 1, outcome.stderr);
    assert.match(outcome.stderr, /the page's program failed: the program aborted: Aborted\(/);
    assert.equal(fs.existsSync(picture), false);
  });
});
