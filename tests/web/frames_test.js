// The page embedded in a frame of a host on another origin, as hosts embed demos: it runs, or, in
// a frame sandboxed to scripts alone, says on its status line why not and what helps; the web
// zip's page, which carries its files inside it, runs there too. In a small frame the canvas is as
// large as the frame allows; in a tiny one the page throws nothing; a frame removed and added
// again starts afresh, and one made 0 pixels high and then as high again draws on.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { PNG } = require('pngjs');
const { describe, it, before, after } = require('node:test');
const { servePage } = require('../../browser_driver/page_server.js');
const web = require('./page_session.js');

// Runs in the framed page before its own scripts: tells the host, every tenth of a second, what
// the status line says, how wide the canvas is shown, how many draws the program has made and
// which errors were left uncaught. A frame
// of another origin, sandboxed or not, may always post to its host.
function reportToHost() {
  const errors = [];
  window.addEventListener('error', (event) => errors.push(String(event.message)));
  window.addEventListener('unhandledrejection', (event) => errors.push(String(event.reason)));
  // The program's draws, each object one.
  let draws = 0;
  const drawElements = WebGL2RenderingContext.prototype.drawElements;
  WebGL2RenderingContext.prototype.drawElements = function (...args) {
    ++draws;
    return drawElements.apply(this, args);
  };
  // Which of the page's parts the frame shows whole at its scroll.
  const shown = (id) => {
    const box = document.getElementById(id)?.getBoundingClientRect();
    const { clientWidth, clientHeight } = document.documentElement;
    return !!box && box.left >= 0 && box.top >= 0 && box.right <= clientWidth &&
      box.bottom <= clientHeight;
  };
  setInterval(() => {
    const status = document.getElementById('status');
    const canvas = document.getElementById('canvas');
    window.parent.postMessage(
      {
        status: status ? status.textContent : '',
        canvasWidth: canvas ? canvas.getBoundingClientRect().width : 0,
        shown: ['canvas', 'status', 'keys'].filter(shown),
        statusMiddle: status && [
          status.getBoundingClientRect().left + 20,
          (status.getBoundingClientRect().top + status.getBoundingClientRect().bottom) / 2,
        ],
        scrolled: window.scrollY,
        draws,
        errors,
      },
      '*',
    );
  }, 100);
}

// Whether the frame's page has reported a status line holding WANTED; run in the host page.
const statusSays = (wanted) => window.frameReport?.status.includes(wanted);

// The host's page: one frame, and the last report from it.
function hostPage(source, sandbox, width, height) {
  const sandboxed = sandbox === null ? '' : ` sandbox="${sandbox}"`;
  return `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>A host</title></head>
<body style="margin:0">
<script>addEventListener('message', (event) => { window.frameReport = event.data; });</script>
<iframe src="${source}"${sandboxed} width="${width}" height="${height}" style="border:0"></iframe>
</body></html>
`;
}

const advice = 'This page is in a frame sandboxed without "allow-same-origin"';
const refusedCapture =
  'The browser will not let this page capture the mouse in this frame (a frame sandboxed ' +
  'without "allow-pointer-lock" does not): drag on the picture with the mouse to look around ' +
  "instead. The host can add allow-pointer-lock to the frame's sandbox.";

const everything = ['canvas', 'status', 'keys'];

const frames = [
  { name: 'no sandbox', sandbox: null, runs: true },
  {
    name: 'sandboxed with allow-scripts allow-same-origin',
    sandbox: 'allow-scripts allow-same-origin',
    runs: true,
  },
  { name: 'sandboxed to allow-scripts alone', sandbox: 'allow-scripts', runs: false },
  {
    name: 'sandboxed to allow-scripts alone, its files served with CORS headers',
    sandbox: 'allow-scripts',
    cors: true,
    runs: true,
  },
  {
    name: "sandboxed to allow-scripts alone, the web zip's page",
    sandbox: 'allow-scripts',
    page: 'file_page/index.html',
    runs: true,
  },
  // An article's column: the canvas, the status line and the buttons in view without a scroll.
  { name: 'of 700 x 600', sandbox: null, size: [700, 600], runs: true, shows: everything },
  { name: 'of 700 x 400', sandbox: null, size: [700, 400], runs: true, shows: everything },
  {
    name: 'of 400 x 300',
    sandbox: null,
    size: [400, 300],
    runs: true,
    shows: ['canvas', 'status'],
  },
  { name: 'of 200 x 150', sandbox: null, size: [200, 150], runs: true },
];

// What a host does to a running frame, in the host's page, and what the page must do after it.
const hostActions = [
  {
    name: 'removed and added again: the page starts afresh',
    act: () => {
      const frame = document.querySelector('iframe');
      const again = frame.cloneNode();
      frame.remove();
      window.frameReport = undefined;
      document.body.append(again);
    },
  },
  {
    name: 'made 0 pixels high and then as high again: the page draws on',
    act: async () => {
      const frame = document.querySelector('iframe');
      const height = frame.height;
      frame.height = 0;
      await new Promise((resolve) => setTimeout(resolve, 500));
      frame.height = height;
      const drawn = window.frameReport.draws;
      window.frameReport = undefined;
      window.drawsBefore = drawn;
    },
  },
];

describe('in a frame on another origin', () => {
  const session = web.useSession();
  const hostFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaravine-host-'));
  let host;
  let withCors;
  before(async () => {
    host = await servePage(hostFolder);
    withCors = await servePage(process.env.WEB_BUILD_DIR, { 'Access-Control-Allow-Origin': '*' });
  });
  after(async () => {
    await host?.close();
    await withCors?.close();
    fs.rmSync(hostFolder, { recursive: true, force: true });
  });

  // Serves the host page NAME, whose frame of SIZE ([width, height]) holds SOURCE, sandboxed as
  // SANDBOX says (null: not at all), opens it in a window 40 pixels larger each way and waits until
  // the frame's status line says WANTED; the browser's page.
  async function openHostPage(name, source, sandbox, [width, height], wanted) {
    fs.writeFileSync(path.join(hostFolder, name), hostPage(source, sandbox, width, height));
    const page = await session.browser.newPage();
    await page.setViewport({ width: width + 40, height: height + 40 });
    await page.goto(host.address(name));
    await page.waitFor(statusSays, web.startMilliseconds, wanted);
    return page;
  }

  for (const [index, frame] of frames.entries()) {
    const [width, height] = frame.size ?? [840, 800];
    const outcome = frame.runs ? 'the page runs' : 'the page says what helps';
    it(`a frame ${frame.name}: ${outcome}`, async () => {
      assert.notEqual(host.origin, new URL(session.server.address('x')).origin);
      const server = frame.cors ? withCors : session.server;
      const source = server.address(frame.page ?? 'Tessaravine_Colors.html', [[reportToHost]]);
      const expected = frame.runs ? session.version : advice;
      const page = await openHostPage(`host_${index}.html`, source, frame.sandbox, [width, height],
                                      expected);
      await web.frames(page, 10);
      const report = await page.evaluate(() => window.frameReport);
      assert.ok(report.status.includes(expected), JSON.stringify(report));
      if (frame.runs) {
        assert.deepStrictEqual(report.errors, [], JSON.stringify(report));
        assert.ok(!report.status.includes('ended'), JSON.stringify(report));
        const widest = Math.min(800, width, (height * 4) / 3);
        assert.ok(report.canvasWidth >= 0.6 * widest, JSON.stringify(report));
        for (const part of frame.shows ?? []) {
          assert.ok(report.shown.includes(part), `${part} out of view: ${JSON.stringify(report)}`);
        }
      }
      await page.close();
    });
  }

  // A click on the canvas asks to capture the mouse, which such a frame refuses: the page says why
  // and what helps, and the mouse dragged on the canvas turns the view to the right, as a finger
  // dragged does, moving the light cube, which stands still, to the left.
  const uncapturedCase =
    'a frame sandboxed without allow-pointer-lock: the page says so, and a drag turns the view';
  it(uncapturedCase, async () => {
    const source = session.server.address('Tessaravine_Colors.html', [[reportToHost]]);
    const sandbox = 'allow-scripts allow-same-origin';
    const page = await openHostPage('host_drag.html', source, sandbox, [840, 800], session.version);
    await page.click(220, 200);
    await page.waitFor(statusSays, web.startMilliseconds, refusedCapture);
    for (let press = 0; press < 3; ++press) {
      await page.press('r');
      await web.frames(page, 2);
    }
    const lightCube = async () => {
      await web.frames(page, 4);
      return web.lightCubeBox(PNG.sync.read(await page.screenshot('iframe')));
    };
    const before = await lightCube();
    await page.mouseMove(220, 300);
    await page.mouseDown();
    await page.mouseMove(320, 300, 10);
    await page.mouseUp();
    const after = await lightCube();
    assert.ok(before && after, 'no light cube');
    assert.ok(after.x0 < before.x0 - 50, `the light cube from x ${before.x0} to ${after.x0}`);
    const report = await page.evaluate(() => window.frameReport);
    assert.deepStrictEqual(report.errors, [], JSON.stringify(report));
    await page.close();
  });

  // An article's frame below the fold, lazy: it starts only once scrolled to; the wheel over the
  // canvas zooms and scrolls not the article; Tab goes through the buttons and out of the frame,
  // to the article's next link.
  const articleCase =
    'a lazy frame in an article starts when scrolled to; the wheel and Tab stay its own';
  it(articleCase, async () => {
    const source = session.server.address('Tessaravine_Colors.html', [[reportToHost]]);
    const article = `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>An article</title></head>
<body style="margin:0">
<script>addEventListener('message', (event) => { window.frameReport = event.data; });</script>
<p style="height:6000px">The article's text.</p>
<iframe src="${source}" loading="lazy" width="700" height="600" style="border:0;display:block">
</iframe>
<a id="after" href="#after">The article's next link</a>
<p style="height:1000px"></p>
</body></html>
`;
    fs.writeFileSync(path.join(hostFolder, 'host_article.html'), article);
    const page = await session.browser.newPage();
    await page.setViewport({ width: 740, height: 640 });
    await page.goto(host.address('host_article.html'));
    await new Promise((resolve) => setTimeout(resolve, 1000));
    // Far below the fold, past the distance at which Chromium loads a lazy frame ahead.
    assert.equal(await page.evaluate(() => window.frameReport ?? null), null, 'the frame started');
    await page.evaluate(() => window.scrollTo(0, 6000));
    await page.waitFor(statusSays, web.startMilliseconds, session.version);
    const [x, y] = (await page.evaluate(() => window.frameReport)).statusMiddle;
    await page.mouseMove(300, 200);
    for (let notch = 0; notch < 3; ++notch) await page.wheel(100);
    await web.frames(page, 5);
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await page.evaluate(() => window.scrollY), 6000, 'the wheel scrolled the host');
    assert.equal((await page.evaluate(() => window.frameReport)).scrolled, 0, 'and the frame');
    await page.click(Math.round(x), Math.round(y));
    for (let button = 0; button < 12; ++button) await page.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'after');
    const report = await page.evaluate(() => window.frameReport);
    assert.deepStrictEqual(report.errors, [], JSON.stringify(report));
    await page.close();
  });

  // The frame's page is taller than an article's frame: the keys that a visitor presses in it,
  // once a click has given it the focus, scroll neither the frame nor the host.
  it('in a frame of 700 x 600, Space and the arrows scroll nothing', async () => {
    const source = session.server.address('Tessaravine_Colors.html', [[reportToHost]]);
    const page = await openHostPage('host_keys.html', source, null, [700, 600], session.version);
    const [x, y] = (await page.evaluate(() => window.frameReport)).statusMiddle;
    await page.click(Math.round(x), Math.round(y));
    for (const key of [' ', 'ArrowDown', ' ', 'ArrowRight']) {
      await page.press(key);
      await web.frames(page, 3);
    }
    await new Promise((resolve) => setTimeout(resolve, 300));
    const report = await page.evaluate(() => window.frameReport);
    assert.equal(report.scrolled, 0, JSON.stringify(report));
    assert.equal(await page.evaluate(() => window.scrollY), 0);
    assert.deepStrictEqual(report.errors, [], JSON.stringify(report));
    await page.close();
  });

  for (const [index, action] of hostActions.entries()) {
    it(`a frame ${action.name}`, async () => {
      const source = session.server.address('Tessaravine_Colors.html', [[reportToHost]]);
      const page = await openHostPage(`host_action_${index}.html`, source, null, [840, 800],
                                      session.version);
      await page.evaluate(action.act);
      // The program has drawn since, some frames' worth, on a canvas laid out again at the frame's
      // size: a report sent while the frame was still 0 pixels high may arrive after the act.
      const drawnSince = (version) => {
        const report = window.frameReport;
        return (
          report?.status.includes(version) &&
          report.draws > (window.drawsBefore ?? 0) + 50 &&
          report.canvasWidth >= 0.6 * 800
        );
      };
      try {
        await page.waitFor(drawnSince, web.startMilliseconds, session.version);
      } catch (error) {
        const report = await page.evaluate(() => window.frameReport);
        throw new Error(`${error.message}; the last report: ${JSON.stringify(report)}`);
      }
      const report = await page.evaluate(() => window.frameReport);
      assert.deepStrictEqual(report.errors, [], JSON.stringify(report));
      assert.ok(!report.status.includes('ended'), JSON.stringify(report));
      assert.ok(report.canvasWidth >= 0.6 * 800, JSON.stringify(report));
      await page.close();
    });
  }
});
