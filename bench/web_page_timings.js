// Times the web page against the least-work page (bench/least_work_page.html, written by the web
// build beside the page) in one run of headless Chromium (or the engine BROWSER names): the two
// pages loaded in turn, round after round, in a desktop's window and on a phone's screen, each
// timed from navigation to its first drawn frame and over its steady frames in mode 1 with quads
// and mode 4 with cubes. Prints the medians of each and their ratio, the page's to the least-work
// page's, for each screen. It serves the pages and starts the browser through the browser driver,
// whose pinned client the web build installs into its tree:
//   NODE_PATH=build/web/browser_driver/client/node_modules node bench/web_page_timings.js \
//     build/web [ROUNDS [FRAMES]]
'use strict';

const { launchBrowser } = require('../browser_driver/browsers.js');
const { servePage } = require('../browser_driver/page_server.js');

const [folder, rounds = '5', frames = '100'] = process.argv.slice(2);

const pages = [
  { name: 'The page', file: 'Tessaravine_Colors.html' },
  { name: 'Least-work page', file: 'least_work/least_work_page.html' },
];

// The phone's screen is in device pixels three to the CSS pixel, as the page's drawing buffer is;
// the least-work page is given the page's buffer size there, so that both draw as many pixels.
const screens = [
  { name: 'desktop window 1280 × 900', viewport: { width: 1280, height: 900 } },
  { name: 'phone 390 × 844, 3 device pixels a CSS pixel',
    viewport: { width: 390, height: 844, phone: true } },
];

// The same keys bring both pages to the same scene.
const scenes = [
  { name: 'steady frame, mode 1 quads', keys: [] },
  { name: 'steady frame, mode 4 cubes', keys: ['r', 'r', 'r', 's'] },
];

// A cross-origin isolated page gets performance.now() to a microsecond instead of a tenth of a
// millisecond.
const isolation = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
};

// The timings are of SwiftShader, Chromium's own software GPU, where every figure of them was
// measured, not of Mesa's GL that the tests draw with. The browser driver composites in software,
// which the timings need too: composites on SwiftShader's GPU thread, the thread that draws the
// page's frames, would land inside timed frames at random.
const chromiumArguments = ['--use-angle=swiftshader'];

// Installed before the page's own scripts. The first frame is done when the page, having drawn,
// hands control back to the browser for the next animation frame. While timing, each animation
// frame's whole step is timed, from a context whose earlier work is done to the end of the step's
// drawing: Chromium's finish only flushes, so a one-pixel read after it waits for the drawing.
function instrument() {
  const timings = (window.pageTimings = { firstFrame: null, frames: [], timing: false });
  let context = null;
  const drawElements = WebGL2RenderingContext.prototype.drawElements;
  WebGL2RenderingContext.prototype.drawElements = function (...args) {
    context = this;
    return drawElements.apply(this, args);
  };
  const requestFrame = window.requestAnimationFrame.bind(window);
  const pixel = new Uint8Array(4);
  const finish = () => {
    context.finish();
    context.readPixels(0, 0, 1, 1, context.RGBA, context.UNSIGNED_BYTE, pixel);
  };
  window.requestAnimationFrame = function (callback) {
    if (context && timings.firstFrame === null) timings.firstFrame = performance.now();
    return requestFrame((time) => {
      if (!context || !timings.timing) {
        callback(time);
        return;
      }
      finish();
      const start = performance.now();
      callback(time);
      finish();
      timings.frames.push(performance.now() - start);
    });
  };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function range(values) {
  return `${Math.min(...values).toFixed(2)} to ${Math.max(...values).toFixed(2)}`;
}

// Opens a page on a screen and waits for its first drawn frame.
async function openDrawn(browser, address, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.goto(address);
  await page.waitFor(() => window.pageTimings.firstFrame !== null, 60000);
  return page;
}

// Loads one page and returns its first frame's time and each scene's median frame.
async function measure(browser, address, viewport) {
  const page = await openDrawn(browser, address, viewport);
  const firstFrame = await page.evaluate(() => window.pageTimings.firstFrame);
  const figures = { 'navigation to the first drawn frame': firstFrame };
  for (const scene of scenes) {
    for (const key of scene.keys) await page.press(key);
    await page.evaluate(() => Object.assign(window.pageTimings, { frames: [], timing: true }));
    const timed = (count) => window.pageTimings.frames.length >= count;
    await page.waitFor(timed, 120000, Number(frames));
    const times = await page.evaluate(() => {
      window.pageTimings.timing = false;
      return window.pageTimings.frames;
    });
    figures[scene.name] = median(times);
  }
  await page.close();
  return figures;
}

// The size of the page's drawing buffer on a screen, from one load that also fills the browser's
// cache, as a visitor's first visit does before the timed ones.
async function bufferSize(browser, address, viewport) {
  const page = await openDrawn(browser, address, viewport);
  const size = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    return { width: canvas.width, height: canvas.height };
  });
  await page.close();
  return size;
}

function printTable(screen, figures) {
  console.log(`\n${screen.name}:`);
  console.log(`| Measure | ${pages.map((page) => page.name).join(' | ')} | Ratio |`);
  console.log('|---|---|---|---|');
  for (const name of Object.keys(figures[0])) {
    const [program, leastWork] = figures.map((page) => page[name]);
    const ratio = median(program) / median(leastWork);
    console.log(`| ${name} | ${median(program).toFixed(2)} (${range(program)}) | ` +
      `${median(leastWork).toFixed(2)} (${range(leastWork)}) | ${ratio.toFixed(2)} |`);
  }
}

async function main() {
  const engine = process.env.BROWSER || 'chromium';
  const browser = await launchBrowser(engine, { chromiumArguments });
  const server = await servePage(folder, isolation);
  // Each page's address runs the instrument first; the least-work page's carries a size too.
  const addresses = pages.map((page) => server.address(page.file, [[instrument]]));
  console.log(`${engine}, ${rounds} rounds, medians in ms (each page's range of rounds):`);
  try {
    for (const screen of screens) {
      const size = await bufferSize(browser, addresses[0], screen.viewport);
      const sized = `${addresses[1]}&width=${size.width}&height=${size.height}`;
      const screenAddresses = [addresses[0], sized];
      // figures[page][measure]: one figure per round.
      const figures = pages.map(() => ({}));
      for (let round = 0; round < Number(rounds); ++round) {
        // Each round loads the pages in the other order, so that neither always comes first.
        const order = round % 2 === 0 ? [0, 1] : [1, 0];
        for (const index of order) {
          const measured = await measure(browser, screenAddresses[index], screen.viewport);
          for (const [name, value] of Object.entries(measured)) {
            (figures[index][name] ??= []).push(value);
          }
        }
      }
      printTable(screen, figures);
    }
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
