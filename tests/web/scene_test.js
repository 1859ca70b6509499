// The page's program: its first frames, the keys, and Esc.
'use strict';

const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const checks = require('./scene_checks.js');
const web = require('./page_session.js');

async function holdKey(run, key, milliseconds) {
  await run.page.keyDown(key);
  await new Promise((resolve) => setTimeout(resolve, milliseconds));
  await run.page.keyUp(key);
}

describe('the page', () => {
  const session = web.useSession();

  it('prints the GL version and shows the scene on the clear colour', async () => {
    const run = await web.openPage(session);
    assert.equal(await run.page.evaluate(() => document.title), 'Tessaravine_Colors');
    // The page's script keeps its names to itself: the window's print is still the browser's own.
    const printSource = () => Function.prototype.toString.call(window.print);
    assert.match(await run.page.evaluate(printSource), /\[native code\]/);
    // The one line the program printed, as the page shows it and as it reached the console: the
    // version that Emscripten's GL makes of the browser's WebGL 2 version, which the browser
    // gives the test as well.
    const printed = await web.statusLines(run.page);
    assert.equal(printed.length, 1, `the page shows ${JSON.stringify(printed)}`);
    assert.match(printed[0], /^OpenGL ES 3\.0 \(WebGL 2\.0/);
    assert.deepStrictEqual(printed, [session.version]);
    assert.deepStrictEqual((await web.pageRecord(run)).console, printed);

    const shot = await web.settled(run);
    assert.deepStrictEqual([shot.width, shot.height], [800, 600]);
    checks.expectClearCorners(shot);
    const covered = web.coverage(shot, web.wholeCanvas);
    assert.ok(covered > 0.1 && covered < 0.6, `objects cover ${covered} of the canvas`);
    await web.endWithEsc(run, [session.version]);
  });

  it('shows the light cube in its shading mode only', async () => {
    const run = await web.openPage(session);
    const shares = [checks.lightCubeShare(await web.settled(run))];
    for (let press = 1; press <= web.shadingModes; ++press) {
      await web.press(run, 'r');
      shares.push(checks.lightCubeShare(await web.settled(run)));
    }
    const shown = shares.map((share) => {
      assert.ok(share < 0.01 || share > 0.95, `light cube share ${share}`);
      return share > 0.95;
    });
    assert.deepStrictEqual(shown, [web.lightCubeMode === 1, ...checks.lightCubeAfterEachPress()]);
    await web.endWithEsc(run, [session.version]);
  });

  // A cube holds the quad in its place as a cross-section, so it always covers more of the canvas.
  it('S shows cubes in place of quads', async () => {
    const run = await web.openPage(session);
    const quads = await web.averageCoverage(run, web.wholeCanvas);
    await web.press(run, 's');
    const cubes = await web.averageCoverage(run, web.wholeCanvas);
    assert.ok(cubes > 1.2 * quads, `quads ${quads}, cubes ${cubes}`);
    await web.endWithEsc(run, [session.version]);
  });

  // Where the page is taller than the window, a browser scrolls it with the arrows unless the page
  // says otherwise.
  it('the arrows fly the camera without scrolling the page', async () => {
    const run = await web.openPage(session, { viewport: { width: 840, height: 400 } });
    const page = run.page;
    const place = () => page.evaluate(() => [window.scrollX, window.scrollY]);
    const scrolls = await page.evaluate(() => document.documentElement.scrollHeight > innerHeight);
    assert.ok(scrolls, 'the page fits the window, so nothing could scroll it');
    assert.deepEqual(await place(), [0, 0]);
    for (const arrow of checks.arrows) {
      await holdKey(run, arrow.key, 300);
    }
    assert.deepEqual(await place(), [0, 0], 'the page scrolled');
    await web.endWithEsc(run, [session.version]);
  });

  for (const arrow of checks.arrows) {
    it(`holding ${arrow.key} flies the camera`, async () => {
      const run = await web.openPage(session);
      await web.press(run, 'r', 3);
      await web.press(run, 's');
      const before = await checks.flightView(run);
      await holdKey(run, arrow.key, 1000);
      arrow.check(before, await checks.flightView(run));
      await web.endWithEsc(run, [session.version]);
    });
  }
});
