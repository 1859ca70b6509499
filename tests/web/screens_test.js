// The page on every screen: the canvas at 4:3 as large as fits with every key button in view, on
// a phone on its side and in a short laptop window as well as on a wide desktop, centred there;
// its drawing buffer the shown size in device pixels on dense screens, the viewport over all of
// it and the same scene in it; and a finger's drag turning as far at 3 device pixels to the CSS
// pixel as at 1.
'use strict';

const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const checks = require('./scene_checks.js');
const web = require('./page_session.js');

// Where the canvas, the key buttons and the heading are, in CSS pixels of the viewport, at the
// page's scroll; the drawing buffer and the viewport that the program draws in.
function layout() {
  const box = (element) => {
    const { left, top, right, bottom, width, height } = element.getBoundingClientRect();
    return { left, top, right, bottom, width, height };
  };
  const canvas = document.getElementById('canvas');
  const gl = canvas.getContext('webgl2');
  return {
    window: { width: document.documentElement.clientWidth, height: window.innerHeight },
    scroll: [window.scrollX, window.scrollY],
    pixelRatio: window.devicePixelRatio,
    canvas: box(canvas),
    intro: box(document.getElementById('intro')),
    status: box(document.getElementById('status')),
    buttons: [...document.querySelectorAll('#keys button')].map(box),
    drawingBuffer: [canvas.width, canvas.height],
    viewport: [...gl.getParameter(gl.VIEWPORT)],
  };
}

function inView(box, window) {
  return box.left >= 0 && box.top >= 0 && box.right <= window.width && box.bottom <= window.height;
}

// The scene, whole: the clear colour in its corners, the objects in view.
function expectScene(shot) {
  checks.expectClearCorners(shot, { moreThan: 0.95 });
  const covered = web.coverage(shot, [0, 0, shot.width, shot.height]);
  assert.ok(covered > 0.1 && covered < 0.6, `objects cover ${covered} of the canvas`);
}

// The light cube's box in window pixels, whatever size the picture is.
function lightCubeInWindow(shot) {
  const box = web.lightCubeBox(shot);
  if (!box) return null;
  const scale = 800 / shot.width;
  return [box.x0, box.y0, box.x1, box.y1].map((value) => value * scale);
}

const screens = [
  { name: 'a phone on its side', viewport: { width: 844, height: 390, phone: true } },
  { name: 'a short laptop window', viewport: { width: 1280, height: 620 }, oneToOne: true },
  { name: 'a wide desktop window', viewport: { width: 1280, height: 800 }, oneToOne: true },
];

const densities = [
  {
    name: 'a phone of 3 device pixels to the CSS pixel',
    viewport: { width: 390, height: 844, phone: true },
  },
  { name: 'a desktop of 2', viewport: { width: 840, height: 800, scale: 2 } },
];

// Windows of every size from 400 x 300 up, the odd ones among them: 4:3 exactly, a pixel taller,
// wide and short, and a netbook's; and, in CSS pixels, windows of 1280 x 800 and 1920 x 1080 at a
// zoom of 200 %.
const windows = [
  [400, 300],
  [400, 301],
  [640, 400],
  [640, 480],
  [800, 450],
  [800, 600],
  [960, 540],
  [1024, 600],
];

// The page as large as it fits in a window of the size given: the canvas at least 0.6 of the
// widest 4:3 picture, 800 x 600 at most, that the window could hold, centred, and the text beside
// it with it; nothing wider than the window; the status line in view; every button within its
// width, and in view where the window is at least 480 pixels high, if a scroll down in a shorter
// one; and the scene drawn whole.
async function expectFitted(run, width, height) {
  const seen = await run.page.evaluate(layout);
  const overflow = await run.page.evaluate(() => document.documentElement.scrollWidth);
  const said = JSON.stringify({ overflow, ...seen });
  const widest = Math.min(800, width, (height * 4) / 3);
  assert.ok(seen.canvas.width >= 0.6 * widest, `canvas ${seen.canvas.width} of ${widest}: ${said}`);
  assert.ok(seen.canvas.width <= widest + 0.5, said);
  assert.ok(Math.abs(seen.canvas.height - (seen.canvas.width * 3) / 4) < 1, said);
  assert.ok(overflow <= seen.window.width, `the page is wider than the window: ${said}`);
  assert.ok(seen.canvas.left >= 0 && seen.canvas.right <= seen.window.width + 0.5, said);
  for (const button of seen.buttons) {
    assert.ok(button.left >= 0 && button.right <= seen.window.width, `a button: ${said}`);
    if (height >= 480) assert.ok(inView(button, seen.window), `a button out of view: ${said}`);
  }
  assert.ok(inView(seen.status, seen.window), `the status line out of view: ${said}`);
  const right = seen.intro.left > seen.canvas.right ? seen.intro.right : seen.canvas.right;
  assert.ok(Math.abs(seen.canvas.left - (seen.window.width - right)) <= 1, `not centred: ${said}`);
  expectScene(await web.settled(run));
}

describe('every screen', () => {
  const session = web.useSession();

  for (const screen of screens) {
    const { width, height } = screen.viewport;
    const name = `on ${screen.name} (${width} x ${height}) canvas and buttons show, centred`;
    it(name, async () => {
      const run = await web.openPage(session, { viewport: screen.viewport });
      const seen = await run.page.evaluate(layout);
      const said = JSON.stringify(seen);
      assert.deepStrictEqual(seen.scroll, [0, 0], said);
      assert.ok(inView(seen.canvas, seen.window), `the canvas is cut off: ${said}`);
      for (const button of seen.buttons) {
        assert.ok(inView(button, seen.window), `a button is cut off: ${JSON.stringify(button)}`);
      }
      assert.ok(Math.abs(seen.canvas.height - (seen.canvas.width * 3) / 4) < 1, said);
      if (screen.oneToOne) assert.equal(seen.canvas.width, 800, said);
      // The heading beside the canvas, and the two as far from either side of the window.
      assert.ok(seen.intro.left > seen.canvas.right, said);
      assert.ok(Math.abs(seen.canvas.left - (seen.window.width - seen.intro.right)) <= 1, said);
      expectScene(await web.settled(run));
      await web.endWithEsc(run, [session.version]);
    });
  }

  for (const density of densities) {
    const name = `on ${density.name} the drawing buffer is the shown canvas in device pixels`;
    it(name, { skip: web.lacks.scale }, async () => {
      const run = await web.openPage(session, { viewport: density.viewport });
      const seen = await run.page.evaluate(layout);
      const said = JSON.stringify(seen);
      assert.ok(seen.pixelRatio > 1, said);
      const bufferWidth = Math.round(seen.canvas.width * seen.pixelRatio);
      const bufferHeight = Math.round((bufferWidth * 3) / 4);
      assert.deepStrictEqual(seen.drawingBuffer, [bufferWidth, bufferHeight], said);
      assert.deepStrictEqual(seen.viewport, [0, 0, ...seen.drawingBuffer], said);
      let dense = await web.settled(run);
      assert.equal(dense.width, bufferWidth);
      expectScene(dense);
      await web.press(run, 'r', 3);
      dense = await web.settled(run);
      await web.endWithEsc(run, [session.version]);

      // The same scene as at one device pixel to the CSS pixel: the light cube, which stands
      // still, in the same place of the window.
      const plainViewport = { ...density.viewport, phone: false, scale: 1 };
      const plain = await web.openPage(session, { viewport: plainViewport });
      await web.press(plain, 'r', 3);
      const once = lightCubeInWindow(await web.settled(plain));
      const many = lightCubeInWindow(dense);
      assert.ok(once && many, 'no light cube');
      for (const [edge, value] of once.entries()) {
        assert.ok(Math.abs(many[edge] - value) <= 2, `light cube at ${once} and ${many}`);
      }
      await web.endWithEsc(plain, [session.version]);
    });
  }

  // As the phone's drag: an eighth of the shown canvas's width turns 10 degrees, wherever the
  // light cube's left side goes from x 579 of the window to about x 410.
  const dragCase = 'a finger dragged across the canvas turns as far at 3 device pixels as at 1';
  it(dragCase, { skip: web.lacks.touch || web.lacks.scale }, async () => {
    const turned = [];
    for (const scale of [1, 3]) {
      const viewport = { width: 390, height: 844, touch: true, scale };
      const run = await web.openPage(session, { viewport });
      await web.press(run, 'r', 3);
      await web.dragEighthRight(run);
      turned.push(lightCubeInWindow(await web.settled(run)));
      await web.endWithEsc(run, [session.version]);
    }
    const [once, thrice] = turned;
    assert.ok(once && once[0] < 450, `the view did not turn: ${once}`);
    assert.ok(thrice && Math.abs(thrice[0] - once[0]) <= 3, `turned to ${once} and ${thrice}`);
  });

  for (const [width, height] of windows) {
    it(`in a window of ${width} x ${height} the canvas is as large as fits`, async () => {
      const run = await web.openPage(session, { viewport: { width, height } });
      await expectFitted(run, width, height);
      await web.endWithEsc(run, [session.version]);
    });
  }
});
