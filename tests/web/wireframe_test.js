// P held draws the triangle outlines, with the browser's WEBGL_polygon_mode and without it.
'use strict';

const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const web = require('./page_session.js');

describe('wireframe while P is held', () => {
  const session = web.useSession();

  for (const hidePolygonMode of [false, true]) {
    const browser = hidePolygonMode ? 'a browser without WEBGL_polygon_mode' : 'WEBGL_polygon_mode';
    it(`with ${browser}: outlines while held, filled again once released`, async (t) => {
      if (!hidePolygonMode && !session.polygonMode) {
        t.skip(`${web.engine} has no WEBGL_polygon_mode: the case without it runs unhidden`);
        return;
      }
      const run = await web.openPage(session, { hidePolygonMode });
      await web.press(run, 's');
      const filled = await web.averageCoverage(run, web.wholeCanvas);
      await run.page.keyDown('p');
      const wireframe = await web.averageCoverage(run, web.wholeCanvas);
      await run.page.keyUp('p');
      const refilled = await web.averageCoverage(run, web.wholeCanvas);
      assert.ok(wireframe < 0.4 * filled, `filled ${filled}, wireframe ${wireframe}`);
      // Outlines, not an empty frame.
      assert.ok(wireframe > 0.005, `wireframe ${wireframe}`);
      assert.ok(refilled > 0.8 * filled, `filled ${filled}, refilled ${refilled}`);
      // The page asked for the extension, and was given it only where the browser offers it.
      assert.equal(await run.page.evaluate(() => window.polygonModeAsked), true);
      await web.endWithEsc(run, [session.version]);
    });
  }
});
