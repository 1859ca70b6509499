// The page's steady frames leave the browser little garbage to collect: a page open for an hour
// draws some 200 000 frames, and WebKit let what they left pile up for minutes between its
// collections. Measured in Chromium, whose heap profiler samples every allocation that JavaScript
// makes, kept or collected. What is left, about 1.0 KB a frame, is the engine's and Emscripten's
// own: Chromium boxes each number with a fraction that passes between the program and JavaScript
// (the clock, the colours; WebKit and Firefox box none), and Asyncify makes closures for every
// frame's wait. The program's uniform lookups by name, seven a frame, each made a new string of
// the name, and brought it to 2.1 KB a frame.
'use strict';

const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const web = require('./page_session.js');

const frameCount = 600;
const mostBytesPerFrame = 1536;

// Runs in the page before its own scripts: counts the program's draws in window.draws, making
// nothing as it counts.
function countDrawsQuietly() {
  window.draws = 0;
  const drawElements = WebGL2RenderingContext.prototype.drawElements;
  WebGL2RenderingContext.prototype.drawElements = function (mode, count, type, offset) {
    ++window.draws;
    return drawElements.call(this, mode, count, type, offset);
  };
}

// The bytes sampled in a profile's tree of allocation sites.
function sampledBytes(node) {
  return node.children.reduce((sum, child) => sum + sampledBytes(child), node.selfSize);
}

describe('steady frames', () => {
  const session = web.useSession();

  it(`leave at most ${mostBytesPerFrame} bytes of garbage a frame`, async () => {
    const run = await web.openPage(session, { preludes: [[countDrawsQuietly]] });
    const cdp = await run.page.page.target().createCDPSession();
    await cdp.send('HeapProfiler.enable');
    await cdp.send('HeapProfiler.startSampling', {
      samplingInterval: 64,
      includeObjectsCollectedByMajorGC: true,
      includeObjectsCollectedByMinorGC: true,
    });
    const drawsBefore = await run.page.evaluate(() => window.draws);
    await web.frames(run.page, frameCount);
    const { profile } = await cdp.send('HeapProfiler.stopSampling');
    const drawn = (await run.page.evaluate(() => window.draws)) - drawsBefore;
    const perFrame = sampledBytes(profile.head) / frameCount;
    console.log(`${perFrame.toFixed(0)} bytes a frame over ${frameCount} frames`);
    // Ten objects a frame in the first mode: the program drew every frame it was given.
    assert.ok(drawn >= 10 * (frameCount - 1), `the program made ${drawn} draws`);
    assert.ok(perFrame <= mostBytesPerFrame, `${perFrame.toFixed(0)} bytes a frame`);
    await run.page.close();
  });
});
