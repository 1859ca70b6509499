// What goes wrong at start-up, as a user's browser can make it: a missing image, no WebGL 2.
'use strict';

const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const { servePage } = require('../../browser_driver/page_server.js');
const web = require('./page_session.js');

// A browser that refuses the page its history entry, as one does a page that rewrites it too
// often: every use of it throws.
function refuseHistory() {
  const refuse = () => {
    throw new DOMException('The page may not use its history', 'SecurityError');
  };
  Object.defineProperty(History.prototype, 'state', { get: refuse });
  History.prototype.replaceState = refuse;
}


describe('faults at start-up', () => {
  const session = web.useSession();

  it('a missing first image is reported in the status line while drawing goes on', async () => {
    const run = await web.openPage(session, { removeFiles: ['/resources/image_icon1.jpg'] });
    const printed = [session.version, 'Failed to load texture 1'];
    assert.deepStrictEqual(await web.statusLines(run.page), printed);

    // The objects spin, so frames drawn on differ from each other, on the clear colour.
    const first = await web.settled(run);
    await web.frames(run.page, 10);
    const later = await web.settled(run);
    web.expectClearColour(first, [0, 0, 20, 20], 'the top-left corner');
    assert.ok(web.coverage(later, web.wholeCanvas) > 0.1);
    assert.notDeepStrictEqual(later.data, first.data);
    await web.endWithEsc(run, printed);
  });

  it('where the browser refuses the page its history, the program starts and draws', async () => {
    const run = await web.openPage(session, { preludes: [[refuseHistory]] });
    assert.deepStrictEqual(await web.statusLines(run.page), [session.version]);
    assert.ok(web.coverage(await web.settled(run), web.wholeCanvas) > 0.05);
    await web.endWithEsc(run, [session.version]);
  });

  // A server that gives the WebAssembly a type other than application/wasm, which the browser
  // refuses to compile as it streams in.
  it('where the WebAssembly comes with another type, it is compiled from its bytes', async () => {
    const types = { '.wasm': 'application/octet-stream' };
    const server = await servePage(process.env.WEB_BUILD_DIR, {}, { types });
    try {
      const run = await web.openPage(session, { server });
      assert.deepStrictEqual(await web.statusLines(run.page), [session.version]);
      assert.ok(web.coverage(await web.settled(run), web.wholeCanvas) > 0.05);
      await web.endWithEsc(run, [session.version]);
    } finally {
      await server.close();
    }
  });

  // As on the desktop when no 3.3 context can be made: nothing printed, status -1.
  it('without WebGL 2 the page says so and the program ends with status -1', async () => {
    const run = await web.openPage(session, { hideWebGl2: true });
    await web.waitForStatusLine(run.page, web.endedWithMinusOne);
    assert.deepStrictEqual(await web.statusLines(run.page), [
      'This browser has no WebGL 2, which Tessaravine_Colors needs.',
      web.endedWithMinusOne,
    ]);
    assert.deepStrictEqual(await web.pageRecord(run), { console: [], errors: [] });
    await run.page.close();
  });
});
