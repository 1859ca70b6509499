#!/usr/bin/env bash
# Soaks the real window under seeded random input: bash scripts/soak.sh [SECONDS [SEED]].
# The test command runs the same test for 60 s; this runs it longer by hand, from the debug build.
# With --web [MINUTES] it keeps the page open that long (30 minutes by default) in Chromium, Firefox
# and WebKit side by side, with input now and then, samples each browser's memory, and fails on
# steady growth (browser_driver/page_soak.js); each engine's samples go to build/web/soak/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

if [ "${1:-}" = --web ]; then
  source scripts/web.sh
  minutes=${2:-30}
  install_missing_packages "${web_packages[@]}" "${chromium_packages[@]}" firefox-esr \
    webkit2gtk-driver xvfb
  # A web build configured already, such as the test command's, is built as it is.
  if [ -f build/web/CMakeCache.txt ]; then
    configure_web_build
  else
    configure_web_build -DTESSARAVINE_BUILD_TESTS=OFF
  fi
  cmake --build --preset web --target Tessaravine_Colors browser_driver_client
  results=build/web/soak
  rm -rf "$results"
  mkdir -p "$results"
  # WebKit draws on an X display, of its own here; the other two are headless.
  declare -A soaks=()
  for engine in chromium firefox webkit; do
    launcher=()
    [ "$engine" = webkit ] && launcher=(bash scripts/with_private_display.sh)
    "${launcher[@]}" env NODE_PATH="$PWD/build/web/browser_driver/client/node_modules" \
      node browser_driver/page_soak.js build/web "$engine" "$minutes" "$results/$engine.json" \
      >"$results/$engine.log" 2>&1 &
    soaks[$engine]=$!
  done
  status=0
  for engine in chromium firefox webkit; do
    wait "${soaks[$engine]}" || status=1
    tail -n 2 "$results/$engine.log"
  done
  exit "$status"
fi

install_missing_packages "${running_packages[@]}" "${test_packages[@]}"
cmake --preset default >/dev/null
cmake --build --preset default

start_test_display
TESSARAVINE_SOAK_SECONDS="${1:-600}" TESSARAVINE_SOAK_SEED="${2:-8}" \
  build/debug/hostile_program_tests --gtest_filter='SoakTest.*'
