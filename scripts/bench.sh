#!/usr/bin/env bash
# Installs what is missing, builds the benchmark (optimised, in build/bench) and runs it; extra
# arguments go to Google Benchmark. Prints, last, each case's ratio to its reference case.
# The benchmark runs on a private X server (see start_test_display in common.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

# bash scripts/bench.sh --lighthouse [RUNS]: instead, the web page's Lighthouse scores, phone and
# desktop, RUNS runs each (5 by default), in Debian's Chromium; bench/lighthouse/page_scores.js
# says what it prints. Lighthouse is pinned in bench/lighthouse/ and installed with npm ci into
# build/lighthouse.
if [ "${1:-}" = --lighthouse ]; then
  source scripts/web.sh
  install_missing_packages "${web_packages[@]}" chromium
  configure_web_build -DTESSARAVINE_BUILD_TESTS=OFF
  cmake --build --preset web --target Tessaravine_Colors
  mkdir -p build/lighthouse
  pinned=bench/lighthouse/package-lock.json
  if [ ! build/lighthouse/node_modules/.package-lock.json -nt "$pinned" ]; then
    cp bench/lighthouse/package.json "$pinned" build/lighthouse/
    (cd build/lighthouse && npm ci --ignore-scripts --no-audit --no-fund)
  fi
  CHROME_PATH=${CHROME_PATH:-$(command -v chromium)} node bench/lighthouse/page_scores.js \
    build/web build/lighthouse build/lighthouse/reports "${@:2}"
  exit
fi

install_missing_packages "${running_packages[@]}" "${bench_packages[@]}"
cmake --preset bench >/dev/null
cmake --build --preset bench --target tessaravine_bench

start_test_display
# Nine rounds of every case, in shuffled order, so that a busy spell of a shared machine spreads
# over all cases instead of landing on one; the table takes each case's median.
build/bench/tessaravine_bench --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 "$@"
