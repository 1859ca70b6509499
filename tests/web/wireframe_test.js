// P held draws the triangle outlines through the path the engine takes: WEBGL_polygon_mode where
// the engine offers it, else the page's own lists of each triangle's edges; and, in an engine that
// offers the extension, with the extension hidden too, as a browser without it has the page.
'use strict';

const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const web = require('./page_session.js');

describe('wireframe while P is held', () => {
  const session = web.useSession();

  for (const hidePolygonMode of [false, true]) {
    const browser = hidePolygonMode ? 'WEBGL_polygon_mode hidden' : 'the engine as it is';
    it(`with ${browser}: outlines while held, filled again once released`, async (t) => {
      if (hidePolygonMode && !session.polygonMode) {
        t.skip(`${web.engine} has no WEBGL_polygon_mode: the case above took the path without it`);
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
      // Hidden, the page asked for the extension and was refused it; as it is, the page was given
      // it where, and only where, the engine offers it.
      const asked = await run.page.evaluate(() => window.polygonModeAsked);
      assert.equal(asked, hidePolygonMode || session.polygonMode);
      await web.endWithEsc(run, [session.version]);
    });
  }
});
