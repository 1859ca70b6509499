#!/usr/bin/env bash
# Runs a command on an X server of its own: with_private_display.sh COMMAND [ARGUMENTS...] starts
# Xvfb on a free display (private_display.sh), runs the command with DISPLAY naming it, and ends the
# server with the command, whose status it exits with. Each test that opens windows or sends input
# runs through it (the tests' launcher), so that tests run side by side without meeting, and none
# reaches the caller's display; TESSARAVINE_TEST_DISPLAY names a display to run them on instead, to
# watch them (then one at a time: ctest -j1). A test program only asked for its list of cases needs
# none. Every way on replaces this shell, so a sanitizer runtime preloaded for the test sees no exit
# of it to check.
set -euo pipefail
if [ -n "${TESSARAVINE_TEST_DISPLAY:-}" ]; then
  unset WAYLAND_DISPLAY
  export DISPLAY=$TESSARAVINE_TEST_DISPLAY
  exec "$@"
fi
for argument in "$@"; do
  [ "$argument" = --gtest_list_tests ] && exec "$@"
done
exec bash "$(dirname "$0")/private_display.sh" "$@"
