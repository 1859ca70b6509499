// The page through a lost GPU context and through the program's end: it says what happened, the
// canvas keeps its place, and the program starts afresh when the context comes back or the
// visitor asks for it.
'use strict';

const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const web = require('./page_session.js');

const lost = 'The graphics context was lost; the picture waits for the browser to give it back.';
const restored = 'The graphics context came back, and Tessaravine_Colors has started again.';

// The canvas's place and size on the page, wherever the page is scrolled to.
function canvasBox() {
  const { left, top, width, height } = document.getElementById('canvas').getBoundingClientRect();
  return { left: left + window.scrollX, top: top + window.scrollY, width, height };
}

// Marks the document, so that a wait can tell the page that follows a reload from this one.
function markDocument() {
  window.beforeReload = true;
}

function reloadedWithVersion(version) {
  return (
    !window.beforeReload &&
    document.getElementById('status').textContent.split('\n').includes(version)
  );
}

async function expectScene(run) {
  const shot = await web.settled(run);
  web.expectClearColour(shot, [0, 0, 20, 20], 'the top-left corner');
  const covered = web.coverage(shot, web.wholeCanvas);
  assert.ok(covered > 0.1 && covered < 0.6, `objects cover ${covered} of the canvas`);
}

describe('a lost context and the end', () => {
  const session = web.useSession();

  it('a lost context stops the drawing and says so; its return brings the scene back', async () => {
    const run = await web.openPage(session, { preludes: [[web.countDraws]] });
    const page = run.page;
    await page.evaluate(() => {
      const gl = document.getElementById('canvas').getContext('webgl2');
      window.contextLoss = gl.getExtension('WEBGL_lose_context');
      window.contextLoss.loseContext();
    });
    await web.waitForStatusLine(page, lost);
    await web.frames(page, 2);
    const drawsWhenLost = await page.evaluate(() => window.draws);
    await web.frames(page, 20);
    assert.equal(await page.evaluate(() => window.draws), drawsWhenLost, 'drawn while lost');
    assert.deepStrictEqual(await web.statusLines(page), [session.version, lost]);
    assert.deepStrictEqual(await web.pageRecord(run), { console: [session.version], errors: [] });

    await page.evaluate(markDocument);
    await page.evaluate(() => window.contextLoss.restoreContext());
    await page.waitFor(reloadedWithVersion, web.startMilliseconds, session.version);
    await web.waitForStart(page);
    assert.deepStrictEqual(await web.statusLines(page), [restored, session.version]);
    await expectScene(run);
    // The page that came back leaves the mouse free until a click (waitForStart checks it), and
    // one Esc gives a captured mouse back without ending the program.
    await page.click(500, 300);
    await page.waitFor(() => document.pointerLockElement?.id === 'canvas', web.startMilliseconds);
    await page.press('Escape');
    await page.waitFor(() => document.pointerLockElement === null, web.startMilliseconds);
    await web.frames(page, 2);
    assert.deepStrictEqual(await web.statusLines(page), [restored, session.version]);
    assert.deepStrictEqual(await web.pageRecord(run), {
      console: [session.version, session.version],
      errors: [],
    });
    await page.close();
  });

  // Tall enough to show the Start again button under the status line, below the canvas or beside
  // it, where the button's row takes the rest of the column's height.
  const layouts = [
    { name: 'below the canvas', viewport: { width: 840, height: 1000 } },
    { name: 'beside the canvas', viewport: { width: 1280, height: 800 } },
  ];
  for (const { name, viewport } of layouts) {
    const endCase = `after Esc the canvas keeps its place and size; Start again, ${name}, starts`;
    it(`${endCase} afresh`, async () => endAndStartAgain(viewport));
  }

  async function endAndStartAgain(viewport) {
    const run = await web.openPage(session, { viewport });
    const page = run.page;
    const box = await page.evaluate(canvasBox);
    assert.equal(await page.evaluate(() => document.getElementById('start-again').hidden), true);

    await page.press('Escape');
    await web.waitForStatusLine(page, web.endedWithZero);
    await web.frames(page, 2);
    assert.deepStrictEqual(await page.evaluate(canvasBox), box);
    assert.deepStrictEqual(await web.statusLines(page), [session.version, web.endedWithZero]);
    const startAgain = await page.evaluate(() => {
      const button = document.getElementById('start-again');
      const { left, top, width, height } = button.getBoundingClientRect();
      const middle = { x: left + width / 2, y: top + height / 2 };
      return { hidden: button.hidden, text: button.textContent, width, height, ...middle };
    });
    assert.equal(startAgain.hidden, false);
    assert.equal(startAgain.text, 'Start again');
    // A button of its own size, 46 CSS pixels high as the keys are, not stretched to its row.
    assert.ok(startAgain.height < 50 && startAgain.width < 160, JSON.stringify(startAgain));

    await page.evaluate(markDocument);
    await page.click(Math.round(startAgain.x), Math.round(startAgain.y));
    await page.waitFor(reloadedWithVersion, web.startMilliseconds, session.version);
    await web.waitForStart(page);
    assert.deepStrictEqual(await web.statusLines(page), [session.version]);
    assert.deepStrictEqual(await page.evaluate(canvasBox), box);
    await expectScene(run);
    await page.press('Escape');
    await web.waitForStatusLine(page, web.endedWithZero);
    assert.deepStrictEqual(await web.pageRecord(run), {
      console: [session.version, session.version],
      errors: [],
    });
    await page.close();
  }
});
