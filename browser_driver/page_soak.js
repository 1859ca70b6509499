// Keeps the page open in one engine for a long while, with a visitor's input now and then, and
// samples the memory of the browser's processes:
//   node page_soak.js WEB_BUILD_DIR ENGINE MINUTES [REPORT]
// Every 30 s it presses a key of the program (R, S, P held, an arrow held, the wheel) and reads the
// proportional set size (PSS, shared pages split among their sharers) of every process this one
// has started, which are the browser's. After a warm-up of a sixth of the run it splits the
// samples into thirds and takes the floor (the least) of each: steady growth is a floor that rises
// from each third to the next, by more than 8 MB and 3 % each time, and fails the run. A sawtooth
// of collections leaves the floors where they were, and so does a step, such as a process that
// the browser starts once and keeps. The page must still be drawing at the end, the program never
// having ended. REPORT, where named, gets the samples and the floors as JSON.
'use strict';

const fs = require('node:fs');
const { launchBrowser } = require('./browsers.js');
const { servePage } = require('./page_server.js');

const [folder, engine, minutesText, reportFile] = process.argv.slice(2);
const minutes = Number(minutesText);
const sampleMilliseconds = 30000;

// The processes started from this one, at any depth.
function descendants() {
  const parents = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      // The command's name, in parentheses, may hold spaces: the fields after it are plain.
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      parents.set(Number(name), parent);
    } catch {
      // The process ended while the list was read.
    }
  }
  const found = [];
  const wanted = new Set([process.pid]);
  let grown = true;
  while (grown) {
    grown = false;
    for (const [pid, parent] of parents) {
      if (wanted.has(parent) && !wanted.has(pid)) {
        wanted.add(pid);
        found.push(pid);
        grown = true;
      }
    }
  }
  return found;
}

// Their memory in MB, each shared page counted once among them all.
function browserMegabytes() {
  let kilobytes = 0;
  for (const pid of descendants()) {
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      kilobytes += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // The process ended, or is not ours to read.
    }
  }
  return kilobytes / 1024;
}

// The least of each third of the samples after the first sixth, the warm-up.
function thirdFloors(values) {
  const measured = values.slice(Math.floor(values.length / 6));
  const third = Math.max(1, Math.floor(measured.length / 3));
  return [0, 1, 2].map((part) =>
    Math.min(...measured.slice(part * third, part === 2 ? undefined : (part + 1) * third)),
  );
}

function risesSteadily(floors) {
  const rises = (from, to) => to - from > Math.max(8, 0.03 * from);
  return rises(floors[0], floors[1]) && rises(floors[1], floors[2]);
}

const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// A visitor's input, one kind at each sample in turn.
const inputs = [
  (page) => page.press('r'),
  (page) => page.press('s'),
  async (page) => {
    await page.keyDown('p');
    await sleep(500);
    await page.keyUp('p');
  },
  async (page) => {
    await page.keyDown('ArrowUp');
    await sleep(300);
    await page.keyUp('ArrowUp');
  },
  async (page) => {
    await page.mouseMove(400, 300, 1);
    await page.wheel(-100);
  },
  async (page) => {
    await page.keyDown('ArrowDown');
    await sleep(300);
    await page.keyUp('ArrowDown');
  },
];

async function soak() {
  const server = await servePage(folder);
  const browser = await launchBrowser(engine);
  const samples = [];
  let failure = '';
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 840, height: 800 });
    await page.goto(server.address('Tessaravine_Colors.html'));
    await page.waitFor(() => document.getElementById('status').textContent !== '', 120000);
    const count = Math.max(6, Math.round((minutes * 60000) / sampleMilliseconds));
    for (let sample = 0; sample < count; ++sample) {
      await inputs[sample % inputs.length](page);
      await sleep(sampleMilliseconds);
      samples.push({ seconds: ((sample + 1) * sampleMilliseconds) / 1000, mb: browserMegabytes() });
      console.log(`${engine} ${samples.at(-1).seconds} s: ${samples.at(-1).mb.toFixed(1)} MB`);
    }
    const status = await page.evaluate(() => document.getElementById('status').textContent);
    // Two more animation frames: the page still runs.
    await page.evaluate(
      () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
    );
    if (status.includes('ended') || status.includes('lost')) {
      failure = `the page stopped: its status line says ${JSON.stringify(status)}`;
    }
    await page.close();
  } finally {
    await browser.close();
    await server.close();
  }
  const floors = thirdFloors(samples.map((sample) => sample.mb));
  const report = { engine, minutes, floors, samples };
  if (reportFile) fs.writeFileSync(reportFile, JSON.stringify(report, null, 1));
  const said = floors.map((floor) => `${floor.toFixed(1)} MB`).join(', ');
  console.log(`${engine}: the floor of each third after the warm-up: ${said}`);
  if (!failure && risesSteadily(floors)) failure = `its memory grew steadily: ${said}`;
  if (failure) {
    console.error(`${engine}: ${failure}`);
    process.exitCode = 1;
  }
}

soak().catch((error) => {
  console.error(`${engine}: ${error.stack ?? error}`);
  process.exitCode = 1;
});
