// The page's program: the wheel's zoom, the mouse capture and its turn.
'use strict';

const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const web = require('./page_session.js');

// Scrolls with the pointer on the canvas, one notch (100 pixels) at a time; negative notches
// scroll up, away from the user. Each notch waits for the last: the browser would merge notches
// sent together into one event.
async function scroll(run, notches) {
  await run.page.mouseMove(400, 300);
  for (let i = 0; i < Math.abs(notches); ++i) {
    await run.page.wheel(Math.sign(notches) * 100);
  }
}

describe('the wheel and the mouse', () => {
  const session = web.useSession();

  // From 45 degrees, 44 notches reach 1 degree and 75 reach 120. Past a limit further notches do
  // nothing, so coming back by those counts shows the starting view again, light cube and all.
  it('the wheel zooms in to 1 degree and out to 120, and no further', async () => {
    const run = await web.openPage(session);
    await web.press(run, 'r', 3);
    await web.press(run, 's');
    const start = web.lightCubeBox(await web.settled(run));
    assert.ok(start, 'no light cube');

    await scroll(run, -80);
    let shot = await web.settled(run);
    assert.equal(web.lightCubeBox(shot), null);
    assert.equal(web.coverage(shot, web.wholeCanvas), 1);
    await scroll(run, 44);
    assert.deepStrictEqual(web.lightCubeBox(await web.settled(run)), start);

    await scroll(run, 150);
    shot = await web.settled(run);
    const wide = web.lightCubeBox(shot);
    assert.ok(wide && wide.pixels < start.pixels / 2, JSON.stringify(wide));
    assert.ok(web.coverage(shot, web.wholeCanvas) < 0.1);
    await scroll(run, -75);
    assert.deepStrictEqual(web.lightCubeBox(await web.settled(run)), start);
    await web.endWithEsc(run, [session.version]);
  });

  it('a click captures the mouse, and Esc first gives it back', async () => {
    const run = await web.openPage(session);
    const page = run.page;
    await page.click(500, 300);
    await page.waitFor(() => document.pointerLockElement?.id === 'canvas', web.startMilliseconds);
    await page.press('Escape');
    await page.waitFor(() => document.pointerLockElement === null, web.startMilliseconds);
    await web.frames(page, 4);
    assert.deepStrictEqual(await web.statusLines(page), [session.version]);
    await web.endWithEsc(run, [session.version]);
  });

  // Turning 10 degrees right moves the light cube's left side from x 579 to about x 410, over a
  // patch that was clear of it; the cube is nearer than anything else there.
  const turnCase = 'the mouse turns the view once a click captures it';
  it(turnCase, { skip: web.lacks.capturedMotion }, async () => {
    const run = await web.openPage(session);
    const page = run.page;
    const patch = [520, 20, 560, 60];
    await web.press(run, 'r', 3);
    const patchShare = async () => web.shareNear(await web.settled(run), patch, web.lightCube);

    // Before the capture the pointer only passes over the page.
    await page.mouseMove(300, 300);
    await page.mouseMove(500, 300, 10);
    assert.ok((await patchShare()) < 0.05);

    await page.click(500, 300);
    await page.waitFor(() => document.pointerLockElement?.id === 'canvas', web.startMilliseconds);
    // The first cursor event only records where the cursor is.
    await page.mouseMove(501, 300);
    await web.frames(page, 2);
    for (let step = 1; step <= 10; ++step) {
      await page.mouseMove(501 + 10 * step, 300);
      await web.frames(page, 1);
    }
    assert.ok((await patchShare()) > 0.95);

    // The view stays where the mouse left it once the capture is given back.
    await page.press('Escape');
    await page.waitFor(() => document.pointerLockElement === null, web.startMilliseconds);
    assert.ok((await patchShare()) > 0.95);
    await web.endWithEsc(run, [session.version]);
  });
});
