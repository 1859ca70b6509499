// What the scene must show after each key, by whatever input the key comes from: the keyboard or
// the page's buttons.
'use strict';

const assert = require('node:assert/strict');
const web = require('./page_session.js');

// The light cube stands still, up and to the right of the starting view: its front face covers
// the corner right of x 579 and above y 175, cut by the canvas's top and right edges.
const lightCubeCorner = [720, 0, 800, 90];

function lightCubeShare(shot) {
  return web.shareNear(shot, lightCubeCorner, web.lightCube);
}

// What the arrows' checks compare: how much of the centre some object covers, and where the light
// cube shows.
async function flightView(run) {
  return {
    centre: await web.averageCoverage(run, web.centre),
    box: web.lightCubeBox(await web.settled(run)),
  };
}

// Each arrow held for a second, with cubes in the fourth mode: object 0 always covers the centre
// and grows as the camera nears it, and the light cube stands still where it is drawn.
const arrows = [
  {
    key: 'ArrowUp',
    check(before, after) {
      const seen = `${before.centre} to ${after.centre}`;
      assert.ok(after.centre > before.centre + 0.2 && after.centre > 0.9, seen);
    },
  },
  {
    // Backing away brings the whole light cube into the canvas, nearer its middle.
    key: 'ArrowDown',
    check(before, after) {
      assert.ok(after.box, 'no light cube');
      const seen = JSON.stringify(after.box);
      assert.ok(after.box.x0 > 0 && after.box.y0 > 0 && after.box.x1 < 800, seen);
      assert.ok(after.box.x0 < before.box.x0 - 30 && after.box.y1 > before.box.y1 + 20, seen);
    },
  },
  {
    // The scene moves right: the light cube leaves past the right edge, object 0 the centre.
    key: 'ArrowLeft',
    check(before, after) {
      assert.equal(after.box, null);
      assert.ok(after.centre < before.centre - 0.2, `${before.centre} to ${after.centre}`);
    },
  },
  {
    key: 'ArrowRight',
    check(before, after) {
      assert.ok(after.box, 'no light cube');
      assert.ok(after.box.x0 < before.box.x0 - 200, JSON.stringify(after.box));
    },
  },
];

module.exports = { arrows, flightView, lightCubeShare };
