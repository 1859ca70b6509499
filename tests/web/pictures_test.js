// The pictures script's three pictures of the page, saved for real into a temporary folder: the
// page on a phone's screen upright and on its side, and the whole page on a desktop, each with the
// scene in its canvas.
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

// The smallest rectangle that holds every pixel of the clear colour: the canvas, whose corners
// show it, wherever the page placed it.
function clearColourBox(picture) {
  const box = { left: picture.width, top: picture.height, right: 0, bottom: 0 };
  for (let y = 0; y < picture.height; ++y) {
    for (let x = 0; x < picture.width; ++x) {
      if (!web.shareNear(picture, [x, y, x + 1, y + 1], web.clearColour)) continue;
      box.left = Math.min(box.left, x);
      box.top = Math.min(box.top, y);
      box.right = Math.max(box.right, x + 1);
      box.bottom = Math.max(box.bottom, y + 1);
    }
  }
  return box;
}

it('pictures.sh --web saves on a phone upright and on its side, whole on a desktop', () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaravine-web-pictures-'));
  try {
    const command = [script, '--web', folder, process.env.WEB_BUILD_DIR];
    execFileSync('bash', command, { stdio: 'inherit' });
    const phone = PNG.sync.read(fs.readFileSync(path.join(folder, 'web_phone.png')));
    const desktop = PNG.sync.read(fs.readFileSync(path.join(folder, 'web_desktop.png')));
    const landscape = PNG.sync.read(fs.readFileSync(path.join(folder, 'web_phone_landscape.png')));

    // A phone's screen, 390 x 844 CSS pixels of three device pixels each, the canvas across it.
    assert.deepStrictEqual([phone.width, phone.height], [1170, 2532]);
    expectSceneAt(phone, [0, 0, 1170]);
    // On its side, 844 x 390 CSS pixels: the whole canvas on the screen, as tall as it leaves room
    // for, 4:3.
    assert.deepStrictEqual([landscape.width, landscape.height], [2532, 1170]);
    const side = clearColourBox(landscape);
    const sideSaid = JSON.stringify(side);
    assert.ok(side.bottom - side.top > 1000 && side.bottom < 1170, sideSaid);
    expectSceneAt(landscape, [side.left, side.top, side.right - side.left]);
    // The whole page, 1280 CSS pixels wide and as tall as it is, the canvas shown 1:1 and centred
    // with the heading and the buttons beside it, on the page's own background.
    assert.equal(desktop.width, 1280);
    assert.ok(desktop.height >= 616, `the whole page is ${desktop.height} pixels tall`);
    const canvas = clearColourBox(desktop);
    const said = JSON.stringify(canvas);
    const size = [canvas.right - canvas.left, canvas.bottom - canvas.top];
    assert.deepStrictEqual(size, [800, 600], said);
    assert.ok(canvas.left > 0 && canvas.left < 40, said);
    expectSceneAt(desktop, [canvas.left, canvas.top, 800]);
    assert.ok(web.shareNear(desktop, [0, 0, canvas.left, 600], [27, 31, 31]) > 0.99);
    const beside = [canvas.right + 10, canvas.top, 1280, canvas.top + 600];
    const besideShare = web.shareNear(desktop, beside, [27, 31, 31]);
    assert.ok(besideShare > 0.6 && besideShare < 0.99, `beside the canvas: ${besideShare}`);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
