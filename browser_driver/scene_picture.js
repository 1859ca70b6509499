// Whether a picture of the page shows the program's scene in its canvas: the clear colour around
// the objects, and the objects. A page whose program never drew shows the canvas's own background
// (or black), and one that only cleared shows the clear colour alone.
'use strict';

// The scene's facts as the tests expect them, the C++ tests' too.
const expectations = require('../tests/scene_expectations.json');

// A channel of a colour as GL takes it, as a 24-bit screen shows it.
function onScreen(channel) {
  return Math.floor(channel * 255 + 0.5);
}

// The clear colour, as the desktop window shows it; SwiftShader and Mesa's llvmpipe, under the
// three engines, round 0.3 x 255 either way.
const clearColour = expectations.clearColor.slice(0, 3).map(onScreen);
const tolerance = 3;

// From the starting view the quads cover some 8 to 30 % of the canvas, turning; the clear colour
// shows around them.
const leastClearShare = 0.4;
const leastObjectShare = 0.02;

function near(png, x, y, colour, within = tolerance) {
  const at = (y * png.width + x) * 4;
  return colour.every((value, channel) => Math.abs(png.data[at + channel] - value) <= within);
}

// Share of the rectangle [x0, x1) x [y0, y1) whose pixels are within tolerance of colour.
function shareNear(png, [x0, y0, x1, y1], colour) {
  let count = 0;
  for (let y = y0; y < y1; ++y) {
    for (let x = x0; x < x1; ++x) {
      if (near(png, x, y, colour)) ++count;
    }
  }
  return count / ((x1 - x0) * (y1 - y0));
}

// The colours of the rectangle, the commonest first, each with its share, as
// "(51, 76, 76) 97 %, (255, 0, 0) 3 %": at most three, then how many more there are.
function commonColours(png, [x0, y0, x1, y1]) {
  const counts = new Map();
  for (let y = y0; y < y1; ++y) {
    for (let x = x0; x < x1; ++x) {
      const at = (y * png.width + x) * 4;
      const key = `(${png.data[at]}, ${png.data[at + 1]}, ${png.data[at + 2]})`;
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
  }
  const all = (x1 - x0) * (y1 - y0);
  if (all <= 0) return 'no pixels';
  const shown = 3;
  const byCount = [...counts].sort((a, b) => b[1] - a[1]);
  const text = byCount
    .slice(0, shown)
    .map(([colour, count]) => `${colour} ${Math.round((100 * count) / all)} %`)
    .join(', ');
  return byCount.length > shown ? `${text} and ${byCount.length - shown} more` : text;
}

// Why the rectangle of the picture (a decoded PNG) shows no scene, or null where it does.
function missingScene(png, rectangle) {
  const [x0, y0, x1, y1] = rectangle.map(Math.round);
  if (x1 > png.width || y1 > png.height || x1 <= x0 || y1 <= y0) {
    return `the canvas (${rectangle}) is not inside the ${png.width} x ${png.height} picture`;
  }
  const clear = shareNear(png, [x0, y0, x1, y1], clearColour);
  const percent = (share) => `${(share * 100).toFixed(1)} %`;
  if (clear < leastClearShare) {
    return (
      `the canvas shows no scene: only ${percent(clear)} of it is the clear colour ` +
      `(${clearColour}), so the program drew no frame; it shows ` +
      commonColours(png, [x0, y0, x1, y1])
    );
  }
  if (1 - clear < leastObjectShare) {
    return (
      `the canvas shows no scene: ${percent(clear)} of it is the clear colour, ` +
      'so the program drew no object'
    );
  }
  return null;
}

module.exports = {
  clearColour,
  commonColours,
  expectations,
  missingScene,
  near,
  onScreen,
  shareNear,
  tolerance,
};
