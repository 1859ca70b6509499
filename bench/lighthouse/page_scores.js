// Scores the web page with Lighthouse, on a phone (Lighthouse's default: a mid-range phone's
// screen, its CPU slowed four times and a slow 4G network, simulated) and on a desktop (its
// desktop preset), RUNS times each, the page served as the run command serves it. Prints each
// form factor's median scores and metrics, and what kept a score under 100 in any run. Each run's
// report is kept as JSON and HTML in REPORTS. It measures and asserts nothing:
//   CHROME_PATH=/usr/bin/chromium node bench/lighthouse/page_scores.js PAGE_FOLDER \
//     LIGHTHOUSE_FOLDER REPORTS [RUNS]
// LIGHTHOUSE_FOLDER holds the node_modules that npm ci installed from this folder's lock file;
// scripts/bench.sh --lighthouse builds the page, installs Lighthouse and runs this.
'use strict';

const { execFile } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { promisify } = require('node:util');
const { servePage } = require('../../browser_driver/page_server.js');

const [folder, lighthouseFolder, reports, runs = '5'] = process.argv.slice(2);

const categories = ['performance', 'accessibility', 'best-practices', 'seo'];
const metrics = [
  ['first-contentful-paint', 'First contentful paint'],
  ['largest-contentful-paint', 'Largest contentful paint'],
  ['total-blocking-time', 'Total blocking time'],
  ['speed-index', 'Speed index'],
  ['cumulative-layout-shift', 'Cumulative layout shift'],
  ['interactive', 'Time to interactive'],
];
const formFactors = [
  { name: 'mobile', options: [] },
  { name: 'desktop', options: ['--preset=desktop'] },
];

// Headless Chromium without a GPU gives WebGL 2 only through SwiftShader, and that only when told
// to; without WebGL 2 the page would be scored ending at once. Chromium refuses to start as root
// with its sandbox on.
const chromeFlags = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid?.() === 0) chromeFlags.push('--no-sandbox');

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function spread(values, digits) {
  const low = Math.min(...values).toFixed(digits);
  const high = Math.max(...values).toFixed(digits);
  return `${median(values).toFixed(digits)} (${low === high ? low : `${low} to ${high}`})`;
}

// One Lighthouse run of the page at address; resolves to its report.
async function score(address, formFactor, run) {
  const cli = path.join(lighthouseFolder, 'node_modules', 'lighthouse', 'cli', 'index.js');
  const base = path.join(reports, `${formFactor.name}-${run}`);
  await promisify(execFile)(
    process.execPath,
    [
      cli,
      address,
      ...formFactor.options,
      `--only-categories=${categories.join(',')}`,
      `--chrome-flags=${chromeFlags.join(' ')}`,
      '--output=json',
      '--output=html',
      `--output-path=${base}`,
      '--quiet',
    ],
    { maxBuffer: 64 * 1024 * 1024 },
  );
  return JSON.parse(fs.readFileSync(`${base}.report.json`, 'utf8'));
}

// The audits that cost a category points, each with what the report says of it.
function shortfalls(report) {
  const found = [];
  for (const name of categories) {
    for (const { id, weight } of report.categories[name].auditRefs) {
      const audit = report.audits[id];
      if (weight > 0 && audit.score !== null && audit.score < 1) {
        const value = audit.displayValue ? `: ${audit.displayValue}` : '';
        found.push(`${name}: ${id} (score ${audit.score}${value})`);
      }
    }
  }
  return found;
}

function print(formFactor, results) {
  const [first] = results;
  console.log(`\n${formFactor.name}, ${results.length} runs, median (range):`);
  console.log('| Measure | Figure |');
  console.log('|---|---|');
  for (const name of categories) {
    const scores = results.map((report) => Math.round(report.categories[name].score * 100));
    console.log(`| ${first.categories[name].title} | ${spread(scores, 0)} |`);
  }
  for (const [id, title] of metrics) {
    const values = results.map((report) => report.audits[id].numericValue);
    const unit = id === 'cumulative-layout-shift' ? '' : ' ms';
    console.log(`| ${title}${unit} | ${spread(values, id === 'cumulative-layout-shift' ? 3 : 0)} |`);
  }
  const counts = new Map();
  for (const report of results) {
    for (const line of shortfalls(report)) counts.set(line, (counts.get(line) || 0) + 1);
  }
  for (const [line, count] of counts) console.log(`short of 100 in ${count} run(s): ${line}`);
  const longTasks = results.map((report) =>
    Math.max(0, ...report.audits['long-tasks'].details.items.map((item) => item.duration)),
  );
  console.log(`longest main-thread task (ms, as Lighthouse counts it): ${spread(longTasks, 0)}`);
  console.log(`Chromium ${first.environment.hostUserAgent.match(/Chrome\/([\d.]+)/)[1]}, ` +
    `Lighthouse ${first.lighthouseVersion}, ` +
    `CPU benchmark index ${spread(results.map((report) => report.environment.benchmarkIndex), 0)}`);
}

async function main() {
  fs.mkdirSync(reports, { recursive: true });
  const server = await servePage(folder);
  try {
    const address = server.address('Tessaravine_Colors.html');
    for (const formFactor of formFactors) {
      const results = [];
      for (let run = 1; run <= Number(runs); ++run) results.push(await score(address, formFactor, run));
      print(formFactor, results);
    }
  } finally {
    await server.close();
  }
  console.log(`\nReports: ${path.resolve(reports)}`);
}

main().catch((error) => {
  console.error(`page_scores: ${error.message}`);
  process.exit(1);
});
