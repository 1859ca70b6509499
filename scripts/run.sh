#!/usr/bin/env bash
# Installs what is missing, builds the program alone in the release configuration, and runs it
# from its build directory. Without a display it runs the program on a private X server, saves a
# screenshot of its window and prints the picture's path. With --windows it does the same with
# the Windows program, cross-built with MinGW-w64 and run under Wine. With --web it builds the
# WebGL 2 page and serves it on 127.0.0.1; without a display it takes a screenshot of the page in
# headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

if [ "${1:-}" = "--web" ]; then
  source scripts/web.sh
  required_packages=("${web_packages[@]}")
  install_missing_packages
  run_web_page
  exit
fi
install_missing_packages
if [ "${1:-}" = "--windows" ]; then
  source scripts/windows.sh
  run_windows_program
  exit
fi
cmake --preset release >/dev/null
cmake --build build/release -j "$(nproc)" --target Tessaravine_Colors

cd build/release
if [ -n "${DISPLAY:-}" ]; then
  exec ./Tessaravine_Colors
fi

echo "No display is set: running on a private X server and taking a screenshot."
cmake --build . -j "$(nproc)" --target window_shot
start_private_display
./Tessaravine_Colors &
program_pid=$!
./window_shot Tessaravine_Colors 3 "$PWD/screenshot.png"
wait "$program_pid"
echo "Screenshot: $PWD/screenshot.png"
