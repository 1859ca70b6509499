// The page by the keyboard alone: Tab reaches every button while the program runs, Space or Enter
// on a focused button holds it as a finger does, and the Look buttons turn the view through the
// program's cursor callback, held by the keyboard, the mouse or a finger.
'use strict';

const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const checks = require('./scene_checks.js');
const web = require('./page_session.js');

// Room for the whole canvas and the buttons under it, on a screen that takes fingers.
const viewport = { width: 840, height: 800, touch: true };

// The focused element's accessible name, and whether a ring of 2 pixels or more shows around it.
function focused() {
  const element = document.activeElement;
  const style = getComputedStyle(element);
  const ring = style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
  return { name: element.getAttribute('aria-label'), ring };
}

function focus(page, name) {
  return page.evaluate((name) => {
    document.querySelector(`button[aria-label="${name}"]`).focus();
  }, name);
}

// Holds a button as long as the holder holds it: Space on the focused button, the mouse or a
// finger at its middle.
const holders = [
  {
    name: 'Space',
    async down(page, name) {
      await focus(page, name);
      await page.keyDown(' ');
    },
    up: (page) => page.keyUp(' '),
  },
  {
    name: 'the mouse',
    async down(page, name) {
      const { x, y } = await web.buttonMiddle(page, name);
      await page.mouseMove(x, y);
      await page.mouseDown();
    },
    up: (page) => page.mouseUp(),
  },
  {
    name: 'a finger',
    lacks: web.lacks.touch,
    down: async (page, name) => page.touchStart([await web.buttonMiddle(page, name)]),
    up: (page) => page.touchEnd(),
  },
];

// From the starting view in mode 4 the light cube stands up and to the right, cut by the canvas's
// top and right edges (its left side at x 579, its bottom at y 175): turning the view moves it the
// other way, across the canvas or out of it.
const looks = [
  { name: 'Look right', moved: (start, box) => box && box.x0 < start.x0 - 100 },
  { name: 'Look up', moved: (start, box) => box && box.y1 > start.y1 + 100 },
  { name: 'Look left', moved: (start, box) => box === null },
  { name: 'Look down', moved: (start, box) => box === null },
];

describe('the keyboard alone', () => {
  const session = web.useSession();

  // The names of the page's buttons in their order, and the focused one's after each press.
  async function focusTrail(page, key, presses) {
    const trail = [];
    for (let i = 0; i < presses; ++i) {
      await page.press(key);
      trail.push(await page.evaluate(focused));
    }
    return trail;
  }
  const buttonNames = (page) =>
    page.evaluate(() => {
      const buttons = [...document.querySelectorAll('#keys button')];
      return buttons.map((button) => button.getAttribute('aria-label'));
    });

  it('Tab reaches every button in turn, ringed, while the program runs', async () => {
    const run = await web.openPage(session, { viewport });
    const page = run.page;
    const names = await buttonNames(page);
    assert.equal(names.length, 11);
    const reached = await focusTrail(page, 'Tab', names.length);
    assert.deepStrictEqual(reached, names.map((name) => ({ name, ring: true })));
    // The program still hears its keys, the focus on a button: R three times shows the light cube.
    await web.press(run, 'r', 3);
    assert.ok(checks.lightCubeShare(await web.settled(run)) > 0.95);
    assert.deepStrictEqual(await web.statusLines(page), [session.version]);
    await web.endWithEsc(run, [session.version]);
  });

  it('Shift+Tab goes back through them', { skip: web.lacks.shiftTab }, async () => {
    const run = await web.openPage(session, { viewport });
    const page = run.page;
    const names = await buttonNames(page);
    await focusTrail(page, 'Tab', names.length);
    const back = await focusTrail(page, 'Shift+Tab', names.length - 1);
    const expected = names.slice(0, -1).reverse().map((name) => ({ name, ring: true }));
    assert.deepStrictEqual(back, expected);
    await web.endWithEsc(run, [session.version]);
  });

  it('Space held on Fly forward flies the camera', async () => {
    const run = await web.openPage(session, { viewport });
    await web.press(run, 'r', 3);
    await web.press(run, 's');
    const before = await checks.flightView(run);
    await holders[0].down(run.page, 'Fly forward');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await holders[0].up(run.page);
    checks.arrows[0].check(before, await checks.flightView(run));
    await web.endWithEsc(run, [session.version]);
  });

  it('Space held on P holds the wireframe; Enter on S and on R acts once', async () => {
    const run = await web.openPage(session, { viewport });
    const page = run.page;
    const quads = await web.averageCoverage(run, web.wholeCanvas);
    await focus(page, 'S: switch quads and cubes');
    await page.press('Enter');
    const cubes = await web.averageCoverage(run, web.wholeCanvas);
    // A cube holds the quad in its place as a cross-section, so it always covers more.
    assert.ok(cubes > 1.2 * quads, `quads ${quads}, cubes ${cubes}`);

    await focus(page, 'R: next shading mode');
    const shares = [];
    for (let press = 1; press <= web.shadingModes; ++press) {
      await page.press('Enter');
      shares.push(checks.lightCubeShare(await web.settled(run)));
    }
    // Every mode after the first, and the first again: the light cube in its own mode only.
    assert.deepStrictEqual(
      shares.map((share) => share > 0.95),
      checks.lightCubeAfterEachPress(),
      `light cube shares ${shares}`,
    );

    await holders[0].down(page, 'P: wireframe while held');
    const wireframe = await web.averageCoverage(run, web.wholeCanvas);
    await holders[0].up(page);
    const refilled = await web.averageCoverage(run, web.wholeCanvas);
    const seen = `cubes ${cubes}, wireframe ${wireframe}`;
    assert.ok(wireframe < 0.4 * cubes && wireframe > 0.005, seen);
    assert.ok(refilled > 0.8 * cubes, `cubes ${cubes}, refilled ${refilled}`);
    await web.endWithEsc(run, [session.version]);
  });

  // Every Look button by the keyboard; Look right by the mouse and a finger too.
  const cases = [
    ...looks.map((look) => ({ look, holder: holders[0] })),
    ...holders.slice(1).map((holder) => ({ look: looks[0], holder })),
  ];
  for (const { look, holder } of cases) {
    const name = `${look.name} held by ${holder.name} turns the view, and stops when let go`;
    it(name, { skip: holder.lacks }, async () => {
      const run = await web.openPage(session, { viewport });
      const page = run.page;
      await web.press(run, 'r', 3);
      const start = web.lightCubeBox(await web.settled(run));
      assert.ok(start, 'no light cube');
      await holder.down(page, look.name);
      const deadline = Date.now() + web.startMilliseconds;
      let box = start;
      while (!look.moved(start, box)) {
        assert.ok(Date.now() < deadline, `the view did not turn: ${JSON.stringify(box)}`);
        box = web.lightCubeBox(await web.settled(run));
      }
      await holder.up(page);
      const stopped = web.lightCubeBox(await web.settled(run));
      await web.frames(page, 10);
      assert.deepStrictEqual(web.lightCubeBox(await web.settled(run)), stopped);
      await web.endWithEsc(run, [session.version]);
    });
  }
});
