#!/usr/bin/env bash
# Installs what is missing, builds the benchmark (optimised, in build/bench) and runs it; extra
# arguments go to Google Benchmark. Prints, last, each case's ratio to its reference case.
# With --windows it measures instead the frame cost of the Windows program under Wine against the
# Linux program's, both optimised (build/windows-release and build/bench), and prints both and
# their ratio.
# Both run on a private X server (see start_test_display in common.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

# Runs one build of the program from its build directory with Mesa's frame-time record on, for 3 s
# after its first frame, then ends it with Esc (through window_shot); prints the mean frame time in
# milliseconds and the number of frames. The first frame, which includes the start-up, is left out.
# The record is kept without its graph on screen, which would cover the corner that window_shot
# watches for the first frame.
frame_cost() {
  local record=$1 shot_tool=$2
  shift 2
  rm -rf "$record"
  mkdir -p "$record"
  run_program_with_tool "$shot_tool" 3 "$record/screenshot.png" -- \
    env GALLIUM_HUD=frametime GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_DUMP_DIR="$record" "$@" ||
    return 1
  awk 'NR > 1 { sum += $1; frames++ } END { if (frames) printf "%.3f %d\n", sum / frames, frames }' \
    "$record"/frametime*
}

# The frame cost of the Windows program under Wine against the Linux program's, measured on the
# same display one after the other: measure_frame_ratio LINUX_BUILD WINDOWS_BUILD, the folders of
# the two builds of the program, the Linux one with the screenshot tool.
measure_frame_ratio() {
  local linux_build=$1 windows_build=$2
  local linux windows status=0
  linux=$(cd "$linux_build" &&
    frame_cost "$linux_build/frame-cost" ./window_shot ./Tessaravine_Colors) || return 1
  "$wine_run"
  windows=$(cd "$windows_build" && frame_cost "$windows_build/frame-cost" "$linux_build/window_shot" \
    "$wine_run" Tessaravine_Colors.exe) || status=1
  stop_wine
  [ "$status" -eq 0 ] || return 1
  echo "Frame cost: Linux ${linux% *} ms over ${linux#* } frames," \
    "Windows under Wine ${windows% *} ms over ${windows#* } frames," \
    "ratio $(awk -v w="${windows% *}" -v l="${linux% *}" 'BEGIN { printf "%.2f", w / l }')"
}

if [ "${1:-}" = --windows ]; then
  source scripts/windows.sh
  install_missing_packages "${running_packages[@]}" "${bench_packages[@]}" "${windows_packages[@]}"
  cmake --preset windows-release >/dev/null
  cmake --build --preset windows-release --target Tessaravine_Colors
  cmake --preset bench -DTESSARAVINE_BUILD_TOOLS=ON >/dev/null
  cmake --build --preset bench --target Tessaravine_Colors window_shot
  start_test_display
  measure_frame_ratio "$PWD/build/bench" "$PWD/build/windows-release"
  exit
fi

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
