#!/usr/bin/env bash
# Runs a command on an X server of its own: with_private_display.sh COMMAND [ARGUMENTS...] starts
# Xvfb on a free display, runs the command with DISPLAY naming it, and ends the server with the
# command, whose status it exits with. Each test that opens windows or sends input runs through it
# (the tests' launcher), so that tests run side by side without meeting, and none reaches the
# caller's display; TESSARAVINE_TEST_DISPLAY names a display to run them on instead, to watch them
# (then one at a time: ctest -j1). A test program only asked for its list of cases needs none.
set -euo pipefail
# Libraries preloaded for the test, such as the sanitizer runtime, are kept from this script and
# its X server, whose own exit the leak check would report, and given back to the command alone.
# The exec leaves no exit of this first shell to check.
if [ -n "${LD_PRELOAD:-}" ]; then
  exec env -u LD_PRELOAD TESSARAVINE_TEST_PRELOAD="$LD_PRELOAD" bash "$0" "$@"
fi
run() {
  if [ -n "${TESSARAVINE_TEST_PRELOAD:-}" ]; then
    LD_PRELOAD=$TESSARAVINE_TEST_PRELOAD "$@"
  else
    "$@"
  fi
}
source "$(dirname "$0")/common.sh"

status=0
if [ -n "${TESSARAVINE_TEST_DISPLAY:-}" ]; then
  unset WAYLAND_DISPLAY
  DISPLAY=$TESSARAVINE_TEST_DISPLAY run "$@" || status=$?
  exit "$status"
fi
for argument in "$@"; do
  if [ "$argument" = --gtest_list_tests ]; then
    run "$@" || status=$?
    exit "$status"
  fi
done
start_private_display
run "$@" || status=$?
exit "$status"
