// Times the web page in headless Chromium: navigation to the first frame, and the frame's cost
// against a clear-only frame on the same page's WebGL 2 context, each timed with performance.now()
// around a finish. puppeteer-core is the browser tests' pinned one (npm ci in tests/web):
//   NODE_PATH=tests/web/node_modules node bench/web_page_timings.js build/web [LOADS [FRAMES]]
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const [folder, loads = '5', frames = '200'] = process.argv.slice(2);

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// Serves the build folder on 127.0.0.1. The page is cross-origin isolated, which gives
// performance.now() a resolution of microseconds instead of a tenth of a millisecond.
function serve() {
    const server = http.createServer((request, response) => {
        const file = path.join(folder, path.normalize(new URL(request.url, 'http://x').pathname));
        fs.readFile(file, (error, content) => {
            if (error) {
                response.writeHead(404).end();
                return;
            }
            response.writeHead(200, {
                'Content-Type': types[path.extname(file)] ?? 'application/octet-stream',
                'Cross-Origin-Opener-Policy': 'same-origin',
                'Cross-Origin-Embedder-Policy': 'require-corp',
            }).end(content);
        });
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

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
    const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--no-first-run', '--disable-quic'];
    // Chromium refuses to start as root unless its sandbox is off; users are never root.
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    // The chromium on PATH, or the one CHROMIUM names.
    const executablePath = process.env.CHROMIUM ?? process.env.PATH.split(path.delimiter)
        .map((folder) => path.join(folder, 'chromium')).find((file) => fs.existsSync(file));
    const browser = await puppeteer.launch({ executablePath, headless: true, args });
    const server = await serve();
    const address = `http://127.0.0.1:${server.address().port}/Tessaravine_Colors.html`;
    const firstFrames = [];
    const costs = {};
    for (let load = 0; load < Number(loads); ++load) {
        // A fresh context each time, so no load finds the files in a cache.
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await page.setViewport({ width: 900, height: 800 });
        await page.evaluateOnNewDocument(instrument);
        await page.goto(address);
        await page.waitForFunction(() => window.pageTimings.firstFrame !== null, { timeout: 60000 });
        firstFrames.push(await page.evaluate(() => window.pageTimings.firstFrame));
        if (load === 0) {
            for (const [name, keys] of [['mode 1 quads', []], ['mode 4 cubes', ['r', 'r', 'r', 's']]]) {
                for (const key of keys) await page.keyboard.press(key);
                await page.evaluate(() => {
                    Object.assign(window.pageTimings, { frames: [], clears: [], timing: true });
                });
                await page.waitForFunction((count) => window.pageTimings.clears.length >= count,
                    { timeout: 120000 }, Number(frames));
                costs[name] = await page.evaluate(() => {
                    window.pageTimings.timing = false;
                    return { frames: window.pageTimings.frames, clears: window.pageTimings.clears };
                });
            }
        }
        await context.close();
    }
    await browser.close();
    server.close();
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
