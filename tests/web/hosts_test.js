// The served page on hosts of the test's own that send what sites send: a strict
// Content-Security-Policy, cross-origin isolation, nosniff with the wasm of either type or none,
// the page under a sub-path, brotli, a slow host, and all at once. On each the page starts, draws
// and lays itself out as on a plain host, once, with nothing thrown and nothing that the policy
// refuses, and fetches its wasm once. Where a host refuses the page what it needs, WebAssembly or
// one of its files, the status line says so in words that the visitor and the site's owner can act
// on, and the buttons show that nothing runs.
'use strict';

const assert = require('node:assert/strict');
const { describe, it, after } = require('node:test');
const { servePage } = require('../../browser_driver/page_server.js');
const web = require('./page_session.js');

const strictPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";
const isolation = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
};
const nosniff = { 'X-Content-Type-Options': 'nosniff' };

const siteOwner = " The site's owner can put the page's files, all from one build, beside it.";

// Hosts on which the page runs; the first is the plain host that the others are held to.
const running = [
  { name: 'a plain host' },
  {
    name: 'a strict Content-Security-Policy',
    headers: { 'Content-Security-Policy': strictPolicy },
  },
  { name: 'cross-origin isolation (COOP and COEP)', headers: isolation, isolated: true },
  { name: 'nosniff, the wasm as application/wasm', headers: nosniff },
  {
    name: 'nosniff, the wasm as application/octet-stream',
    headers: nosniff,
    types: { '.wasm': 'application/octet-stream' },
  },
  { name: 'nosniff, the wasm with no type', headers: nosniff, types: { '.wasm': null } },
  { name: 'a sub-path', base: '/projects/demo/' },
  // The page's own script a second late: the page is laid out before it runs, once.
  { name: 'a slow host', delays: { 'Tessaravine_Colors_page.js': 1000 } },
  // The program's files late, its script last: they come in another order than from a fast host.
  {
    name: "a slow host for the program's files",
    delays: {
      'Tessaravine_Colors.data': 500,
      'Tessaravine_Colors.wasm': 1000,
      'Tessaravine_Colors.js': 1500,
    },
  },
  { name: 'brotli', brotli: true },
  {
    name: 'all at once',
    headers: { 'Content-Security-Policy': strictPolicy, ...isolation, ...nosniff },
    types: { '.wasm': 'application/octet-stream' },
    base: '/projects/demo/',
    brotli: true,
    isolated: true,
  },
];

// Hosts that refuse the page what it needs, and what the status line says there.
const refusing = [
  {
    name: "a Content-Security-Policy without 'wasm-unsafe-eval'",
    headers: { 'Content-Security-Policy': strictPolicy.replace(" 'wasm-unsafe-eval'", '') },
    says:
      "This site's Content-Security-Policy forbids WebAssembly, which Tessaravine_Colors runs " +
      "on, so it cannot start. The site's owner can allow it by adding 'wasm-unsafe-eval' to the " +
      "policy's script-src.",
  },
  ...[
    ['the wasm', 'Tessaravine_Colors.wasm'],
    ['the data', 'Tessaravine_Colors.data'],
    ["the program's script", 'Tessaravine_Colors.js'],
  ].map(([what, file]) => ({
    name: `${what} missing`,
    replies: { [file]: { status: 404 } },
    says:
      'Tessaravine_Colors cannot start: the server answered 404 Not Found for its file ' +
      `${file}.${siteOwner}`,
  })),
  {
    name: 'the wasm a page of HTML, as a host sends for a file it lacks',
    replies: {
      'Tessaravine_Colors.wasm': {
        type: 'text/html',
        body: '<!DOCTYPE html><html><head><title>Not here</title></head></html>',
      },
    },
    says:
      'Tessaravine_Colors cannot start: what the server sent as its file ' +
      `Tessaravine_Colors.wasm (of type text/html) is not WebAssembly.${siteOwner}`,
  },
];

// Runs in the page before its own scripts, after the page's record is made: keeps every
// violation of the host's policy among the page's errors.
function recordViolations() {
  document.addEventListener('securitypolicyviolation', (event) => {
    window.pageRecord.errors.push(`violation: ${event.effectiveDirective} ${event.blockedURI}`);
  });
}

// Runs in the page before its own scripts: adds up in window.layoutShift how far its layout has
// moved since it began, where the browser reports that, and keeps each move in window.layoutShifts
// with what moved (each element, its box before and after), for a failure to name. A move that
// the browser marks as following input is the browser's, not the page's: the test gives none, but
// a loaded machine may lay the page out before the window has its size (its canvas 1 pixel wide),
// and the whole layout then moves as it gets it, a move that the layout-shift score leaves out.
function recordLayoutShifts() {
  window.layoutShift = 0;
  window.layoutShifts = [];
  const name = (node) => {
    if (!(node instanceof Element)) return node ? node.nodeName : 'a node since removed';
    return node.localName + (node.id ? `#${node.id}` : '');
  };
  const box = (rectangle) => [rectangle.x, rectangle.y, rectangle.width, rectangle.height];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (!entry.hadRecentInput) window.layoutShift += entry.value;
      window.layoutShifts.push({
        value: entry.value,
        input: entry.hadRecentInput,
        at: Math.round(entry.startTime),
        sources: entry.sources.map((source) => ({
          node: name(source.node),
          from: box(source.previousRect),
          to: box(source.currentRect),
        })),
      });
    }
  }).observe({ type: 'layout-shift', buffered: true });
}

// Where the page's parts are laid out, and how they look, in a window of 1280 x 800.
function layout() {
  const box = (selector) => {
    const rectangle = document.querySelector(selector).getBoundingClientRect();
    return [rectangle.left, rectangle.top, rectangle.width, rectangle.height].map(Math.round);
  };
  const button = getComputedStyle(document.querySelector('#keys button'));
  return {
    boxes: ['h1', '#stage', '#canvas', '#keys', '#help', '#status'].map(box),
    button: [button.backgroundColor, button.borderTopColor, button.minWidth],
    background: getComputedStyle(document.body).backgroundColor,
  };
}

// The page's icon, loaded as the browser loads a picture: its size, or null where it is refused.
function iconSize() {
  return new Promise((resolve) => {
    const icon = new Image();
    icon.onload = () => resolve([icon.naturalWidth, icon.naturalHeight]);
    icon.onerror = () => resolve(null);
    icon.src = document.querySelector('link[rel=icon]').href;
  });
}

function hostOf(entry) {
  return servePage(process.env.WEB_BUILD_DIR, entry.headers, {
    base: entry.base,
    types: entry.types,
    brotli: entry.brotli,
    replies: entry.replies,
    delays: entry.delays,
  });
}

const viewport = { width: 1280, height: 800 };

describe('on hosts as sites host it', () => {
  const session = web.useSession();
  let plain = null;
  const servers = [];
  after(async () => {
    for (const server of servers) await server.close();
  });

  for (const host of running) {
    const outcome = 'the page starts, draws and lays itself out, fetching its wasm once';
    it(`on ${host.name} ${outcome}`, async () => {
      const server = await hostOf(host);
      servers.push(server);
      const run = await web.openPage(session, {
        server,
        viewport,
        preludes: web.lacks.layoutShifts
          ? [[recordViolations]]
          : [[recordViolations], [recordLayoutShifts]],
      });
      await web.frames(run.page, 10);
      assert.deepStrictEqual(await web.statusLines(run.page), [session.version]);
      assert.ok(web.coverage(await web.settled(run), web.wholeCanvas) > 0.05, 'nothing drawn');
      const laidOut = await run.page.evaluate(layout);
      plain ??= laidOut;
      assert.deepStrictEqual(laidOut, plain);
      const [heading, , canvas] = laidOut.boxes;
      assert.ok(heading[0] > canvas[0] + canvas[2], 'the text stands beside the canvas');
      assert.deepStrictEqual(laidOut.boxes[2].slice(2), [800, 600]);
      assert.deepStrictEqual(await run.page.evaluate(iconSize), [64, 64]);
      if (!web.lacks.layoutShifts) {
        const [moved, shifts] = await run.page.evaluate(() => [
          window.layoutShift,
          window.layoutShifts,
        ]);
        assert.equal(moved, 0, `the layout moved: ${JSON.stringify(shifts)}`);
      }
      assert.equal(await run.page.evaluate(() => window.crossOriginIsolated), !!host.isolated);
      const wasm = server.requests.filter((request) => request.path === 'Tessaravine_Colors.wasm');
      assert.equal(wasm.length, 1, 'the wasm fetched once');
      // Brotli taken where the browser asks for it; the rest of the case holds where it does not.
      if (host.brotli && !web.lacks.brotli) {
        const accepted = wasm[0].headers['accept-encoding'] ?? '';
        assert.match(accepted, /\bbr\b/, 'the browser takes brotli here');
      }
      await web.endWithEsc(run, [session.version]);
    });
  }

  for (const host of refusing) {
    it(`on a host with ${host.name} the page says why it cannot start`, async () => {
      const server = await hostOf(host);
      servers.push(server);
      const run = await web.openPage(session, { server, viewport });
      assert.deepStrictEqual(await web.statusLines(run.page), [host.says]);
      const enabled = await run.page.evaluate(
        () => document.querySelectorAll('#keys button:enabled').length,
      );
      assert.equal(enabled, 0, 'every button disabled');
      await run.page.close();
    });
  }
});
