#!/usr/bin/env bash
# Runs a test of the Windows program on a Wine seat of its own: wine_seat.sh COMMAND [ARGUMENTS...]
# runs it on the seat that ctest gave the test (its resource wine_seats, one of the seats listed in
# the build's wine_seats.json), a Wine prefix in the build tree, served on an X server of its own
# (wine_run.sh --serve) unless an earlier test has, with DISPLAY and the prefix set for it, and
# exits with the command's status. Wine keeps one keyboard focus per server: two programs under one
# server would take the keys from each other, so each test that sends input needs a server to
# itself while it runs, and a few seats let such tests run side by side. Run where ctest gives no
# seat (a ctest run without the resource file), it waits for seat 1 to be free.
# wine_seat.sh --start SEATS [PROGRAM SCREENSHOT_TOOL] serves every seat at once, before the first
# test, and runs the Windows program there once, so that no test's deadline covers a prefix's first
# boot nor its first program; wine_seat.sh --stop ends them after the last. The build's
# TESSARAVINE_WINE_SEATS sets how many, 1 by default: with several, the first test on each seat
# but one was seen to wait in vain for its window while the tests after it passed, at a time when
# the test command could start these tests before the Windows program was built; more seats are
# not yet measured since. A test program only asked for its list of cases needs no seat.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
wine_run=$root/scripts/wine_run.sh
# run_program_with_tool, for the first run of the program on each seat.
source "$root/scripts/common.sh"

for argument in "$@"; do
  [ "$argument" = --gtest_list_tests ] && exec "$@"
done

# Serves one seat's prefix and runs the program there once, to its first frame and Esc, through
# the screenshot tool named: the first start in a new prefix has been seen to show no window where
# every later one did, and whatever it was, it is then spent before the first test.
serve_seat() {
  export TESSARAVINE_WINE_PREFIX=$root/build/wine-seat-$1/prefix
  mkdir -p "$(dirname "$TESSARAVINE_WINE_PREFIX")"
  "$wine_run" --serve || return 1
  [ -n "$2" ] || return 0
  local picture
  picture=$(mktemp --suffix=.png)
  (cd "$(dirname "$2")" && DISPLAY=$("$wine_run" --display) &&
    export DISPLAY && run_program_with_tool "$3" 0 "$picture" -- "$wine_run" "$(basename "$2")") \
    >/dev/null 2>&1 || echo "wine_seat.sh: seat $1's first run of the program showed no frame" >&2
  rm -f "$picture"
}

if [ "${1:-}" = --start ]; then
  seats=$2
  pids=()
  for ((seat = 1; seat <= seats; seat++)); do
    serve_seat "$seat" "${3:-}" "${4:-}" &
    pids+=($!)
  done
  status=0
  for pid in "${pids[@]}"; do
    wait "$pid" || status=1
  done
  exit "$status"
fi
if [ "${1:-}" = --stop ]; then
  for prefix in "$root"/build/wine-seat-*/prefix; do
    [ -d "$prefix" ] && TESSARAVINE_WINE_PREFIX=$prefix "$wine_run" --stop
  done
  exit 0
fi

# ctest's CTEST_RESOURCE_GROUP_0_WINE_SEATS reads "id:N,slots:1".
seat=${CTEST_RESOURCE_GROUP_0_WINE_SEATS:-}
if [ -n "$seat" ]; then
  seat=${seat#id:}
  seat=${seat%%,*}
else
  mkdir -p "$root/build"
  exec 8>"$root/build/wine-seat-1.lock"
  flock 8
  seat=1
fi

export TESSARAVINE_WINE_PREFIX=$root/build/wine-seat-$seat/prefix
mkdir -p "$(dirname "$TESSARAVINE_WINE_PREFIX")"
DISPLAY=$("$wine_run" --display 8>&-)
if [ -z "$DISPLAY" ]; then
  if ! "$wine_run" --serve 8>&-; then
    echo "wine_seat.sh: seat $seat's Wine server did not start" >&2
    exit 1
  fi
  DISPLAY=$("$wine_run" --display 8>&-)
fi
export DISPLAY
status=0
"$@" 8>&- || status=$?
exit "$status"
