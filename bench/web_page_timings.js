// Times the web page in headless Chromium (or the engine BROWSER names): navigation to the first
// frame, and the frame's cost against a clear-only frame on the same page's WebGL 2 context, each
// timed with performance.now() around a finish. It serves the page and starts the browser through
// the browser driver, whose pinned client the web build installs into its tree:
//   NODE_PATH=build/web/browser_driver/client/node_modules node bench/web_page_timings.js \
//     build/web [LOADS [FRAMES]]
'use strict';

const { launchBrowser } = require('../browser_driver/browsers.js');
const { servePage } = require('../browser_driver/page_server.js');

const [folder, loads = '5', frames = '200'] = process.argv.slice(2);

// A cross-origin isolated page gets performance.now() to a microsecond instead of a tenth of a
// millisecond.
const isolation = {
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
};

// Installed before the page's own scripts. The first frame is done when the program, having drawn,
// hands control back to the browser for the next animation frame. Later animation frames
// alternate: one times the program's whole frame step, the next a clear of the same context
// (and then runs the program's step untimed), so both see the same conditions. Chromium's finish
// only flushes, so a one-pixel read after it waits for the drawing to be done.
function instrument() {
    const timings = (window.pageTimings = { firstFrame: null, frames: [], clears: [], timing: false });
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
    let clearNext = false;
    window.requestAnimationFrame = function (callback) {
        if (context && timings.firstFrame === null) timings.firstFrame = performance.now();
        return requestFrame((time) => {
            if (!context || !timings.timing) {
                callback(time);
                return;
            }
            clearNext = !clearNext;
            if (clearNext) {
                finish();
                const start = performance.now();
                context.clear(context.COLOR_BUFFER_BIT | context.DEPTH_BUFFER_BIT);
                finish();
                timings.clears.push(performance.now() - start);
                callback(time);
            } else {
                const start = performance.now();
                callback(time);
                finish();
                timings.frames.push(performance.now() - start);
            }
        });
    };
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
    const browser = await launchBrowser(process.env.BROWSER || 'chromium');
    const server = await servePage(folder, isolation);
    const address = server.address('Tessaravine_Colors.html', [[instrument]]);
    const firstFrames = [];
    const costs = {};
    for (let load = 0; load < Number(loads); ++load) {
        // A new page each time; the server forbids caching, so no load finds the files in a cache.
        const page = await browser.newPage();
        await page.setViewport({ width: 900, height: 800 });
        await page.goto(address);
        await page.waitFor(() => window.pageTimings.firstFrame !== null, 60000);
        firstFrames.push(await page.evaluate(() => window.pageTimings.firstFrame));
        if (load === 0) {
            for (const [name, keys] of [['mode 1 quads', []], ['mode 4 cubes', ['r', 'r', 'r', 's']]]) {
                for (const key of keys) await page.press(key);
                await page.evaluate(() => {
                    Object.assign(window.pageTimings, { frames: [], clears: [], timing: true });
                });
                await page.waitFor((count) => window.pageTimings.clears.length >= count, 120000,
                    Number(frames));
                costs[name] = await page.evaluate(() => {
                    window.pageTimings.timing = false;
                    return { frames: window.pageTimings.frames, clears: window.pageTimings.clears };
                });
            }
        }
        await page.close();
    }
    await browser.close();
    await server.close();
    console.log(`navigation to first frame: median ${median(firstFrames).toFixed(0)} ms over ` +
        `${firstFrames.length} loads (${firstFrames.map((t) => t.toFixed(0)).join(', ')})`);
    for (const [name, { frames: frameTimes, clears }] of Object.entries(costs)) {
        const frame = median(frameTimes);
        const clear = median(clears);
        console.log(`${name}: frame ${frame.toFixed(3)} ms, clear-only frame ${clear.toFixed(3)} ms, ` +
            `ratio ${(frame / clear).toFixed(2)} (medians of ${frameTimes.length})`);
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
