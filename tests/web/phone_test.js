// The page on a phone's screen, 390 x 844 CSS pixels, and the canvas under fingers: a drag turns
// the view as the captured mouse does, a pinch zooms it as the wheel does, and the page itself
// never moves.
'use strict';

const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const checks = require('./scene_checks.js');
const web = require('./page_session.js');

const phone = { width: 390, height: 844, phone: true };
// Where the whole canvas is shown 1:1 on a screen that takes fingers, a CSS pixel is a window
// pixel.
const touchScreen = { width: 840, height: 800, touch: true };

// The layout as the visitor sees it: sizes in CSS pixels at the page's scale, the visual
// viewport's scale being 1 where the page fits the screen.
function layout() {
  const viewport = window.visualViewport;
  const element = document.getElementById('canvas');
  const canvas = element.getBoundingClientRect();
  const isText = (node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim() !== '';
  const holdsText = (element) => [...element.childNodes].some(isText);
  const texts = [...document.body.querySelectorAll('*')].filter(
    (element) => element.getClientRects().length > 0 && holdsText(element),
  );
  const fontSize = (element) => parseFloat(getComputedStyle(element).fontSize);
  return {
    screenWidth: Math.round(viewport.width * viewport.scale),
    layoutWidth: document.documentElement.clientWidth,
    pageWidth: document.documentElement.scrollWidth,
    viewportHeight: window.innerHeight,
    scale: viewport.scale,
    canvas: { left: canvas.left, top: canvas.top, width: canvas.width, height: canvas.height },
    drawingBuffer: [element.width, element.height],
    pixelRatio: window.devicePixelRatio,
    smallestText: Math.min(...texts.map(fontSize)),
    buttons: [...document.querySelectorAll('#keys button')].map((button) => {
      const box = button.getBoundingClientRect();
      const name = button.getAttribute('aria-label');
      return { label: button.textContent, name, width: box.width, height: box.height };
    }),
  };
}

// Where the page is now, scrolled or zoomed.
function pagePlace() {
  return { x: window.scrollX, y: window.scrollY, scale: window.visualViewport.scale };
}

// Two fingers level with each other around the canvas's middle, distance apart.
function fingersApart(middle, distance) {
  return [
    { x: middle.x - distance / 2, y: middle.y },
    { x: middle.x + distance / 2, y: middle.y },
  ];
}

// A pinch from one distance between the fingers to another, in steps of 10 pixels.
async function pinch(page, middle, from, to) {
  await page.touchStart(fingersApart(middle, from));
  const steps = Math.abs(to - from) / 10;
  for (let step = 1; step <= steps; ++step) {
    await page.touchMove(fingersApart(middle, from + ((to - from) * step) / steps));
  }
  await page.touchEnd();
}

describe('on a phone', () => {
  const session = web.useSession();

  it(`the page fits the screen${web.lacks.phone ? ` (${web.lacks.phone})` : ''}`, async () => {
    const run = await web.openPage(session, { viewport: phone });
    const seen = await run.page.evaluate(layout);
    const said = JSON.stringify(seen);
    // Laid out as wide as the screen, at the scale of the screen: no 980 pixels shrunk.
    assert.equal(seen.layoutWidth, seen.screenWidth, said);
    assert.equal(seen.scale, 1, said);
    if (!web.lacks.phone) assert.equal(seen.screenWidth, phone.width, said);
    assert.ok(seen.pageWidth <= seen.layoutWidth, `the page scrolls sideways: ${said}`);
    // The whole canvas in view, across the screen, 4:3.
    assert.deepStrictEqual(
      [seen.canvas.left, seen.canvas.top, seen.canvas.width],
      [0, 0, seen.layoutWidth],
      said,
    );
    assert.ok(Math.abs(seen.canvas.height - (seen.canvas.width * 3) / 4) < 1, said);
    assert.ok(seen.canvas.height <= seen.viewportHeight, said);
    // The canvas's size in the screen's device pixels, at the window's 4:3.
    const bufferWidth = Math.round(seen.canvas.width * seen.pixelRatio);
    const bufferHeight = Math.round((bufferWidth * 3) / 4);
    assert.deepStrictEqual(seen.drawingBuffer, [bufferWidth, bufferHeight], said);
    assert.ok(seen.smallestText >= 12, `text of ${seen.smallestText} px: ${said}`);
    assert.deepStrictEqual(
      seen.buttons.map(({ label, name }) => [label, name]),
      [
        ['↑', 'Fly forward'],
        ['↓', 'Fly backward'],
        ['←', 'Fly left'],
        ['→', 'Fly right'],
        ['S', 'S: switch quads and cubes'],
        ['R', 'R: next shading mode'],
        ['P', 'P: wireframe while held'],
        ['◄', 'Look left'],
        ['►', 'Look right'],
        ['▲', 'Look up'],
        ['▼', 'Look down'],
      ],
    );
    for (const button of seen.buttons) {
      assert.ok(button.width >= 44 && button.height >= 44, JSON.stringify(button));
    }

    // The scene, scaled down whole: the clear colour in its corners, the objects in view.
    const shot = await web.settled(run);
    checks.expectClearCorners(shot, { moreThan: 0.95 });
    const covered = web.coverage(shot, checks.shown(web.wholeCanvas, shot));
    assert.ok(covered > 0.1 && covered < 0.6, `objects cover ${covered} of the canvas`);
    await web.endWithEsc(run, [session.version]);
  });

  // As the mouse test's turn of 10 degrees to the right: the light cube's left side moves from
  // x 579 of the window to about x 410, over a patch that was clear of it.
  it('a finger dragged to the right turns the view right', { skip: web.lacks.touch }, async () => {
    const run = await web.openPage(session, { viewport: phone });
    const page = run.page;
    await web.press(run, 'r', 3);
    const patchShare = async () => {
      const shot = await web.settled(run);
      return web.shareNear(shot, checks.shown([520, 20, 560, 60], shot), web.lightCube);
    };
    assert.ok((await patchShare()) < 0.05);

    const width = await web.dragEighthRight(run);
    assert.ok((await patchShare()) > 0.95);

    // Two fingers on the canvas zoom the view, never the page.
    await pinch(page, { x: width / 2, y: 150 }, 60, 200);
    assert.deepStrictEqual(await page.evaluate(pagePlace), { x: 0, y: 0, scale: 1 });
    assert.equal(await page.evaluate(() => document.pointerLockElement), null);
    await web.endWithEsc(run, [session.version]);
  });

  // From 45 degrees, 44 notches reach 1 degree and 75 reach 120, as the wheel's test finds; a
  // notch is 10 window pixels of the fingers' distance, here 10 CSS pixels. Past a limit further
  // notches do nothing, so coming back by those counts shows the starting view again.
  const pinchCase = 'a pinch zooms in to 1 degree and out to 120, and no further';
  it(pinchCase, { skip: web.lacks.touch }, async () => {
    const run = await web.openPage(session, { viewport: touchScreen });
    const page = run.page;
    const middle = { x: 400, y: 300 };
    await web.press(run, 'r', 3);
    await web.press(run, 's');
    const start = web.lightCubeBox(await web.settled(run));
    assert.ok(start, 'no light cube');

    // Spread by 120 notches, then pinched by 44.
    await pinch(page, middle, 100, 700);
    await pinch(page, middle, 100, 700);
    let shot = await web.settled(run);
    assert.equal(web.lightCubeBox(shot), null);
    assert.equal(web.coverage(shot, web.wholeCanvas), 1);
    await pinch(page, middle, 540, 100);
    assert.deepStrictEqual(web.lightCubeBox(await web.settled(run)), start);

    // Pinched by 180 notches, then spread by 75.
    for (let i = 0; i < 3; ++i) await pinch(page, middle, 700, 100);
    shot = await web.settled(run);
    const wide = web.lightCubeBox(shot);
    assert.ok(wide && wide.pixels < start.pixels / 2, JSON.stringify(wide));
    assert.ok(web.coverage(shot, web.wholeCanvas) < 0.1);
    await pinch(page, middle, 100, 700);
    await pinch(page, middle, 100, 250);
    assert.deepStrictEqual(web.lightCubeBox(await web.settled(run)), start);
    assert.deepStrictEqual(await page.evaluate(pagePlace), { x: 0, y: 0, scale: 1 });
    await web.endWithEsc(run, [session.version]);
  });
});
