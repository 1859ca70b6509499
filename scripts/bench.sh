#!/usr/bin/env bash
# Installs what is missing, builds the benchmark (optimised, in build/bench) and runs it; extra
# arguments go to Google Benchmark. Prints, last, each case's ratio to its reference case.
# The benchmark runs on a private X server (see start_test_display in common.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

install_missing_packages "${running_packages[@]}" "${bench_packages[@]}"
cmake --preset bench >/dev/null
cmake --build --preset bench --target tessaravine_bench

start_test_display
# Nine rounds of every case, in shuffled order, so that a busy spell of a shared machine spreads
# over all cases instead of landing on one; the table takes each case's median.
build/bench/tessaravine_bench --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 "$@"
