#!/usr/bin/env bash
# Runs a test of the Windows program on a Wine seat of its own: wine_seat.sh COMMAND [ARGUMENTS...]
# takes one of a few Wine prefixes in the build tree, each held by one test at a time, serves it on
# an X server of its own (wine_run.sh --serve) unless an earlier test has, and runs the command with
# DISPLAY and the prefix set for it, exiting with the command's status. Wine keeps one keyboard
# focus per server: two programs under one server would take the keys from each other, so each
# test that sends input needs a server to itself while it runs, and a few seats let such tests run
# side by side. wine_seat.sh --start [PROGRAM SCREENSHOT_TOOL] serves every seat at once, before
# the first test, and runs the Windows program there once, so that no test's deadline covers a
# prefix's first boot nor its first program; wine_seat.sh --stop ends them after the last.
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
seats=${TESSARAVINE_WINE_SEATS:-1}
[ "$seats" -ge 1 ] || seats=1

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
  pids=()
  for ((seat = 1; seat <= seats; seat++)); do
    serve_seat "$seat" "${2:-}" "${3:-}" &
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

mkdir -p "$root/build"
# The first free seat; when all are taken, one chosen by this process's id, waited for.
seat=0
for ((candidate = 1; candidate <= seats; candidate++)); do
  exec 8>"$root/build/wine-seat-$candidate.lock"
  if flock -n 8; then
    seat=$candidate
    break
  fi
  exec 8>&-
done
if [ "$seat" -eq 0 ]; then
  seat=$(($$ % seats + 1))
  exec 8>"$root/build/wine-seat-$seat.lock"
  flock 8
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
