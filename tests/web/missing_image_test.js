// The first image gone from the page's file system before main: reported, and the scene drawn on.
'use strict';

const assert = require('node:assert/strict');
const { after, before, describe, it } = require('node:test');
const web = require('./page_session.js');

describe('a missing first image', () => {
  let session;
  before(async () => {
    session = await web.startSession();
  });
  after(() => session.close());

  it('is reported in the status line while drawing goes on', async () => {
    const run = await web.openPage(session, { removeFiles: ['/resources/image_icon1.jpg'] });
    const printed = [session.version, 'Failed to load texture 1'];
    assert.deepStrictEqual(await web.statusLines(run.page), printed);

    // The objects spin, so frames drawn on differ from each other, on the clear colour.
    const first = await web.settled(run);
    await web.frames(run.page, 10);
    const later = await web.settled(run);
    assert.equal(web.shareNear(first, [0, 0, 20, 20], web.clearColour), 1);
    assert.ok(web.coverage(later, web.wholeCanvas) > 0.1);
    assert.notDeepStrictEqual(later.data, first.data);
    await web.endWithEsc(run, printed);
  });
});
