// The web timings' reference, the least-work page, draws the program's picture: with the clock
// held still, both pages' canvases agree pixel for pixel, within a tolerance, in the two scenes
// the timings measure.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { PNG } = require('pngjs');
const { describe, it } = require('node:test');
const web = require('./page_session.js');

const leastWorkPage = 'least_work/least_work_page.html';

// Runs in the page before its own scripts: the clock stands still, so each frame draws the
// objects at the same angles in both pages, wherever their clocks started.
function holdTheClock() {
  const now = performance.now();
  performance.now = () => now;
}

// Both pages make the same float steps with the same draws, and here agree exactly; a matrix
// differing in its last bit would move a pixel at an edge to the other side, which one pixel in a
// thousand may do.
const perChannel = 3;
const strayShare = 0.001;

function strayPixels(one, other) {
  let stray = 0;
  for (let at = 0; at < one.data.length; at += 4) {
    for (let channel = 0; channel < 3; ++channel) {
      if (Math.abs(one.data[at + channel] - other.data[at + channel]) > perChannel) {
        ++stray;
        break;
      }
    }
  }
  return stray / (one.width * one.height);
}

const defaultViewport = { width: 840, height: 800 };

async function leastWorkPicture(session, keys, viewport = defaultViewport, size = null) {
  const page = await session.browser.newPage();
  await page.setViewport(viewport);
  const address = session.server.address(leastWorkPage, [[holdTheClock], [web.countDraws]]);
  await page.goto(size ? `${address}&width=${size[0]}&height=${size[1]}` : address);
  const run = { page };
  await page.waitFor(() => window.draws > 0, web.startMilliseconds);
  for (const key of keys) await web.press(run, key);
  const shot = await web.settled(run);
  await page.close();
  return shot;
}

// The timings give the least-work page the page's own drawing buffer where that is not 800 x 600,
// as in this smaller window.
const scenes = [
  { name: 'mode 1 quads', keys: [] },
  { name: 'mode 4 cubes with the light cube', keys: ['r', 'r', 'r', 's'] },
  {
    name: 'mode 1 quads in a window 600 x 700, at the page\'s buffer size',
    keys: [],
    viewport: { width: 600, height: 700 },
  },
];

describe('the least-work page', () => {
  const session = web.useSession();

  for (const scene of scenes) {
    it(`draws the program's picture: ${scene.name}`, async () => {
      const viewport = scene.viewport;
      const run = await web.openPage(session, { preludes: [[holdTheClock]], viewport });
      for (const key of scene.keys) await web.press(run, key);
      const program = await web.settled(run);
      const buffer = await run.page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        return [canvas.width, canvas.height];
      });
      await web.endWithEsc(run, [session.version]);
      const size = viewport ? buffer : null;
      const leastWork = await leastWorkPicture(session, scene.keys, viewport, size);

      if (viewport) assert.notDeepStrictEqual(buffer, [800, 600]);
      assert.deepStrictEqual([leastWork.width, leastWork.height], [program.width, program.height]);
      // Two empty canvases would agree as well.
      const covered = web.coverage(program, web.wholeCanvas);
      assert.ok(covered > 0.1, `the program's objects cover ${covered} of its canvas`);
      const stray = strayPixels(program, leastWork);
      if (stray > strayShare) {
        const saved = `${process.env.WEB_BUILD_DIR}/least_work_${scene.keys.length}.png`;
        fs.writeFileSync(saved, PNG.sync.write(leastWork));
        assert.fail(`${stray} of the pixels differ by more than ${perChannel}; see ${saved}`);
      }
    });
  }
});
