// Whether a picture of the page shows the program's scene in its canvas: the clear colour around
// the objects, and the objects. A page whose program never drew shows the canvas's own background
// (or black), and one that only cleared shows the clear colour alone.
'use strict';

// The clear colour (0.2, 0.3, 0.3), as the desktop window shows it; SwiftShader and Mesa's
// llvmpipe, under the three engines, round 0.3 x 255 either way.
const clearColour = [51, 76, 76];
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
      `(${clearColour}), so the program drew no frame`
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

module.exports = { clearColour, missingScene, near, shareNear, tolerance };
