// What the scene must show after each key, by whatever input the key comes from: the keyboard or
// the page's buttons.
'use strict';

const assert = require('node:assert/strict');
const web = require('./page_session.js');

// A rectangle of window pixels in a picture of the canvas as shown, at whatever size.
function shown(rectangle, shot) {
  return rectangle.map((value) => Math.round((value * shot.width) / 800));
}

// The clear colour in the canvas's four corners, which no object reaches from the starting view:
// all of each corner, or more than the share moreThan where the canvas is shown scaled.
function expectClearCorners(shot, { moreThan } = {}) {
  for (const corner of [
    [0, 0, 20, 20],
    [780, 0, 800, 20],
    [0, 580, 20, 600],
    [780, 580, 800, 600],
  ]) {
    web.expectClearColour(shot, shown(corner, shot), `corner ${corner}, shown at`, { moreThan });
  }
}

// The light cube stands still, up and to the right of the starting view: its front face covers
// the corner right of x 579 and above y 175, cut by the canvas's top and right edges.
const lightCubeCorner = [720, 0, 800, 90];

function lightCubeShare(shot) {
  return web.shareNear(shot, lightCubeCorner, web.lightCube);
}

// Whether the light cube shows after each press of R, from mode 1 once round to mode 1 again: in
// its own mode only.
function lightCubeAfterEachPress() {
  const shown = [];
  for (let press = 1; press <= web.shadingModes; ++press) {
    shown.push((press % web.shadingModes) + 1 === web.lightCubeMode);
  }
  return shown;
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

module.exports = {
  arrows,
  expectClearCorners,
  flightView,
  lightCubeAfterEachPress,
  lightCubeShare,
  shown,
};
