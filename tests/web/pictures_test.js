// The pictures script's two pictures of the page, saved for real into a temporary folder: the
// page on a phone's screen and the whole page on a desktop, each with the scene in its canvas.
// They are checked against the page's layout and the scene's colours, never against the committed
// ones.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { it } = require('node:test');
const { PNG } = require('pngjs');
const web = require('./page_session.js');

const script = path.join(__dirname, '../../scripts/pictures.sh');

function expectSceneAt(picture, [left, top, width]) {
  const height = (width * 3) / 4;
  const corner = Math.round(width / 40);
  for (const [x, y] of [
    [left, top],
    [left + width - corner, top],
    [left, top + height - corner],
    [left + width - corner, top + height - corner],
  ]) {
    const rectangle = [x, y, x + corner, y + corner].map(Math.round);
    assert.ok(web.shareNear(picture, rectangle, web.clearColour) > 0.95, `corner at ${x}, ${y}`);
  }
  const covered = web.coverage(picture, [left, top, left + width, top + height].map(Math.round));
  assert.ok(covered > 0.05 && covered < 0.6, `objects cover ${covered} of the canvas`);
}

it('pictures.sh --web saves the page on a phone and whole on a desktop', () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaravine-web-pictures-'));
  try {
    const command = [script, '--web', folder, process.env.WEB_BUILD_DIR];
    execFileSync('bash', command, { stdio: 'inherit' });
    const phone = PNG.sync.read(fs.readFileSync(path.join(folder, 'web_phone.png')));
    const desktop = PNG.sync.read(fs.readFileSync(path.join(folder, 'web_desktop.png')));

    // A phone's screen, 390 x 844 CSS pixels of three device pixels each, the canvas across it.
    assert.deepStrictEqual([phone.width, phone.height], [1170, 2532]);
    expectSceneAt(phone, [0, 0, 1170]);
    // The whole page, 1280 CSS pixels wide and as tall as it is, under the canvas shown 1:1.
    assert.equal(desktop.width, 1280);
    assert.ok(desktop.height > 700, `the whole page is ${desktop.height} pixels tall`);
    expectSceneAt(desktop, [0, 0, 800]);
    // Beside the canvas, the page's own background.
    assert.ok(web.shareNear(desktop, [820, 0, 1280, 600], [27, 31, 31]) > 0.99);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
