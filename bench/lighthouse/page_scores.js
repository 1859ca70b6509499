// Scores the web page with Lighthouse, on a phone (Lighthouse's default: a mid-range phone's
// screen, its CPU four times slower and a slow 4G network, simulated from an unthrottled load) and
// on a desktop (its desktop preset), RUNS times each, the page served as the run command serves
// it. Prints each form factor's median scores and metrics with their ranges, and every audit that
// cost a score points in any run. Each run's report is kept, as JSON and HTML, in REPORTS. It
// measures and asserts nothing:
//   CHROME_PATH=/usr/bin/chromium node bench/lighthouse/page_scores.js PAGE_FOLDER \
//     LIGHTHOUSE_FOLDER REPORTS [RUNS]
// LIGHTHOUSE_FOLDER holds the node_modules that npm ci installed from this folder's lock file;
// bash scripts/bench.sh --lighthouse builds the page, installs Lighthouse and runs this.
'use strict';

const { execFile } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { promisify } = require('node:util');
const { servePage } = require('../../browser_driver/page_server.js');

const [folder, lighthouseFolder, reports, runs = '5'] = process.argv.slice(2);

const categories = ['performance', 'accessibility', 'best-practices', 'seo'];
// Each metric, and the digits it is printed with.
const metrics = [
  ['first-contentful-paint', 0],
  ['largest-contentful-paint', 0],
  ['total-blocking-time', 0],
  ['speed-index', 0],
  ['cumulative-layout-shift', 3],
  ['interactive', 0],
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

// "median (lowest to highest)".
function spread(values, digits) {
  const [low, high] = [Math.min(...values), Math.max(...values)].map((v) => v.toFixed(digits));
  return `${median(values).toFixed(digits)} (${low === high ? low : `${low} to ${high}`})`;
}

// One Lighthouse run of the page at address; resolves to its report.
async function score(address, formFactor, run) {
  const cli = path.join(lighthouseFolder, 'node_modules', 'lighthouse', 'cli', 'index.js');
  const base = path.join(reports, `${formFactor.name}-${run}`);
  await promisify(execFile)(process.execPath, [
    cli,
    address,
    ...formFactor.options,
    `--only-categories=${categories.join(',')}`,
    `--chrome-flags=${chromeFlags.join(' ')}`,
    '--output=json',
    '--output=html',
    `--output-path=${base}`,
    '--quiet',
  ]);
  return JSON.parse(fs.readFileSync(`${base}.report.json`, 'utf8'));
}

// The audits that cost a category points: "category: audit" and what the report says of it.
function shortfalls(report) {
  const found = [];
  for (const name of categories) {
    for (const { id, weight } of report.categories[name].auditRefs) {
      const audit = report.audits[id];
      if (weight > 0 && audit.score !== null && audit.score < 1) {
        const shown = audit.displayValue ? `, ${audit.displayValue}` : '';
        found.push([`${name}: ${id}`, `${audit.score}${shown}`]);
      }
    }
  }
  return found;
}

function print(formFactor, results) {
  const [first] = results;
  const each = (figure) => results.map(figure);
  console.log(`\n${formFactor.name}, ${results.length} runs, median (range):`);
  console.log('| Measure | Figure |');
  console.log('|---|---|');
  for (const name of categories) {
    const scores = each((report) => Math.round(report.categories[name].score * 100));
    console.log(`| ${first.categories[name].title} | ${spread(scores, 0)} |`);
  }
  for (const [id, digits] of metrics) {
    const unit = first.audits[id].numericUnit === 'millisecond' ? ', ms' : '';
    const values = each((report) => report.audits[id].numericValue);
    console.log(`| ${first.audits[id].title}${unit} | ${spread(values, digits)} |`);
  }
  const longest = each((report) =>
    Math.max(0, ...report.audits['long-tasks'].details.items.map((task) => task.duration)),
  );
  console.log(`| Longest main-thread task, ms, as simulated | ${spread(longest, 0)} |`);
  const short = new Map();
  for (const report of results) {
    for (const [audit, figure] of shortfalls(report)) {
      short.set(audit, [...(short.get(audit) || []), figure]);
    }
  }
  for (const [audit, figures] of short) {
    console.log(`short of 100 in ${figures.length} run(s): ${audit} (${figures.join('; ')})`);
  }
  const benchmark = each((report) => report.environment.benchmarkIndex);
  console.log(
    `${first.environment.hostUserAgent.match(/Chrome\/[\d.]+/)[0]}, ` +
      `Lighthouse ${first.lighthouseVersion}, CPU benchmark index ${spread(benchmark, 0)}`,
  );
}

async function main() {
  fs.mkdirSync(reports, { recursive: true });
  const server = await servePage(folder);
  try {
    const address = server.address('Tessaravine_Colors.html');
    for (const formFactor of formFactors) {
      const results = [];
      for (let run = 1; run <= Number(runs); ++run) {
        results.push(await score(address, formFactor, run));
      }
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
