// Pages opened from their files, as a double click opens them, with no server: the web zip's page,
// which carries its WebAssembly and data inside its script, shows the scene; the served page,
// whose script fetches its files, is refused them by Chromium and WebKit, and its status line says
// how to serve it, while Firefox lets a page of a file fetch the files of its own folder.
'use strict';

const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const web = require('./page_session.js');

const serveAdvice =
  'This browser will not run the page from its file. Serve its folder instead: for example run ' +
  '"python3 -m http.server 8000" in it and open http://localhost:8000/';

describe('opened from the file', () => {
  const session = web.useSession();

  it("the web zip's page shows the scene and ends cleanly", async () => {
    const run = await web.openPage(session, { page: 'file_page/index.html', fromFile: true });
    assert.match(await run.page.evaluate(() => location.protocol), /^file:$/);
    assert.deepStrictEqual(await web.statusLines(run.page), [session.version]);
    const shot = await web.settled(run);
    assert.deepStrictEqual([shot.width, shot.height], [800, 600]);
    for (const corner of [
      [0, 0, 20, 20],
      [780, 580, 800, 600],
    ]) {
      web.expectClearColour(shot, corner, 'corner');
    }
    const covered = web.coverage(shot, web.wholeCanvas);
    assert.ok(covered > 0.1 && covered < 0.6, `objects cover ${covered} of the canvas`);
    await web.endWithEsc(run, [session.version]);
  });

  const refuses = web.engine !== 'firefox';
  const servedCase = refuses
    ? 'the served page says to serve its folder, and how'
    : 'the served page runs, its files fetched from its folder';
  it(servedCase, async () => {
    const run = await web.openPage(session, { fromFile: true });
    if (!refuses) {
      assert.deepStrictEqual(await web.statusLines(run.page), [session.version]);
      await web.endWithEsc(run, [session.version]);
      return;
    }
    // The advice names the page's own file, the one to open once its folder is served.
    const file = await run.page.evaluate(() => location.pathname.split('/').pop());
    assert.deepStrictEqual(await web.statusLines(run.page), [`${serveAdvice}${file}.`]);
    await run.page.close();
  });
});
