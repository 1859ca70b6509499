#!/usr/bin/env bash
# Runs a command on an X server of its own: with_private_display.sh COMMAND [ARGUMENTS...] starts
# Xvfb on a free display, runs the command with DISPLAY naming it, and ends the server with the
# command, whose status it exits with. Each test that opens windows or sends input runs through it
# (the tests' launcher), so that tests run side by side without meeting, and none reaches the
# caller's display; TESSARAVINE_TEST_DISPLAY names a display to run them on instead, to watch them
# (then one at a time: ctest -j1). A test program only asked for its list of cases needs none.
set -euo pipefail
source "$(dirname "$0")/common.sh"

if [ -n "${TESSARAVINE_TEST_DISPLAY:-}" ]; then
  DISPLAY=$TESSARAVINE_TEST_DISPLAY exec "$@"
fi
for argument in "$@"; do
  [ "$argument" = --gtest_list_tests ] && exec "$@"
done
start_private_display
status=0
"$@" || status=$?
exit "$status"
