// The buttons under the canvas press the program's keys, held by the mouse or by a finger: each
// does what its key does on the keyboard.
'use strict';

const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const checks = require('./scene_checks.js');
const web = require('./page_session.js');

// Each key's button, by the accessible name that says what it does.
const buttonNames = {
  ArrowUp: 'Fly forward',
  ArrowDown: 'Fly backward',
  ArrowLeft: 'Fly left',
  ArrowRight: 'Fly right',
  s: 'S: switch quads and cubes',
  r: 'R: next shading mode',
  p: 'P: wireframe while held',
};

// The two ways a button is held: by the mouse, at the middle of the button, and by a finger there.
const holders = [
  {
    name: 'the mouse',
    everyArrow: true,
    async down(page, { x, y }) {
      await page.mouseMove(x, y);
      await page.mouseDown();
    },
    up: (page) => page.mouseUp(),
  },
  {
    name: 'a finger',
    lacks: web.lacks.touch,
    down: (page, point) => page.touchStart([point]),
    up: (page) => page.touchEnd(),
  },
];

function buttonMiddle(page, key) {
  return web.buttonMiddle(page, buttonNames[key]);
}

describe('the key buttons', () => {
  const session = web.useSession();
  // Room for the whole canvas and the buttons under it, on a screen that takes fingers.
  const viewport = { width: 840, height: 800, touch: true };

  for (const holder of holders) {
    const tap = async (run, key) => {
      await holder.down(run.page, await buttonMiddle(run.page, key));
      await holder.up(run.page);
      await web.frames(run.page, 2);
    };

    // A finger holds a button through the same handlers as the mouse, whichever button it is: the
    // finger's case is the forward one.
    const arrows = holder.everyArrow ? checks.arrows : checks.arrows.slice(0, 1);
    for (const arrow of arrows) {
      const name = `${buttonNames[arrow.key]} held by ${holder.name} flies the camera`;
      it(name, { skip: holder.lacks }, async () => {
        const run = await web.openPage(session, { viewport });
        await web.press(run, 'r', 3);
        await web.press(run, 's');
        const before = await checks.flightView(run);
        await holder.down(run.page, await buttonMiddle(run.page, arrow.key));
        await new Promise((resolve) => setTimeout(resolve, 1000));
        await holder.up(run.page);
        arrow.check(before, await checks.flightView(run));
        await web.endWithEsc(run, [session.version]);
      });
    }

    const name = `S, R and P pressed by ${holder.name} act as their keys`;
    it(name, { skip: holder.lacks }, async () => {
      const run = await web.openPage(session, { viewport });
      const quads = await web.averageCoverage(run, web.wholeCanvas);
      await tap(run, 's');
      const cubes = await web.averageCoverage(run, web.wholeCanvas);
      // A cube holds the quad in its place as a cross-section, so it always covers more.
      assert.ok(cubes > 1.2 * quads, `quads ${quads}, cubes ${cubes}`);

      const shares = [];
      for (let press = 1; press <= web.shadingModes; ++press) {
        await tap(run, 'r');
        shares.push(checks.lightCubeShare(await web.settled(run)));
      }
      // Every mode after the first, and the first again: the light cube in its own mode only.
      assert.deepStrictEqual(
        shares.map((share) => share > 0.95),
        checks.lightCubeAfterEachPress(),
        `light cube shares ${shares}`,
      );

      await holder.down(run.page, await buttonMiddle(run.page, 'p'));
      const wireframe = await web.averageCoverage(run, web.wholeCanvas);
      await holder.up(run.page);
      const refilled = await web.averageCoverage(run, web.wholeCanvas);
      const seen = `cubes ${cubes}, wireframe ${wireframe}`;
      assert.ok(wireframe < 0.4 * cubes && wireframe > 0.005, seen);
      assert.ok(refilled > 0.8 * cubes, `cubes ${cubes}, refilled ${refilled}`);
      await web.endWithEsc(run, [session.version]);
    });
  }
});
