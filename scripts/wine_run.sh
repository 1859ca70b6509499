#!/usr/bin/env bash
# Runs a Windows program under Wine: wine_run.sh PROGRAM [ARGUMENTS...], exit status the program's;
# with no arguments it only makes the Wine prefix ready.
# The Wine prefix lives in the build tree, so nothing outside it is touched (TESSARAVINE_WINE_PREFIX
# names another, such as the fresh one of a test that starts as a new user would), and is created on
# first use; concurrent first uses (parallel tests) wait for one another.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/wine.sh"
export WINEPREFIX="${TESSARAVINE_WINE_PREFIX:-$wine_prefix}"
# Wine's own diagnostics would mix with the program's output; Mono and Gecko are never needed;
# a crash must end the program with a failure, not wait for a debugger that nobody attends.
# GLFW loads XInput as it starts and frees it as it ends, while Wine's XInput may still be running
# a thread of its own: that thread then faults in the freed code ("Unhandled page fault on execute
# access" inside xinput1_4.dll) and kills a program that had finished its work. The program reads
# no game controller, so XInput stays unloaded and GLFW starts without it.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;xinput1_1,xinput1_2,xinput1_3,xinput1_4,xinput9_1_0=d"
# Wine links the prefix's user folders to HOME; CI may give a HOME that is unset or not ours.
if [ -z "${HOME:-}" ] || [ ! -d "$HOME" ] || [ ! -w "$HOME" ]; then
  export HOME="$root/build/wine-home"
  mkdir -p "$HOME"
fi

boot_prefix() {
  rm -rf "$WINEPREFIX"
  # No display during the boot: it would only show a progress window.
  DISPLAY= "$wine" wineboot --init >/dev/null 2>&1 || true
  "$wineserver" -w
  [ -f "$WINEPREFIX/system.reg" ]
}

mkdir -p "$root/build"
if [ ! -f "$WINEPREFIX/.booted" ]; then
  exec 9>"$root/build/wine.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.booted" ]; then
    # A first boot can fail on a loaded machine (a wineserver of an earlier, killed run still
    # ending); one retry from a clean prefix covers it.
    if ! boot_prefix && ! boot_prefix; then
      echo "wine_run.sh: could not create the Wine prefix $WINEPREFIX" >&2
      exit 1
    fi
    touch "$WINEPREFIX/.booted"
  fi
  exec 9>&-
fi
[ $# -eq 0 ] && exit 0
exec "$wine" "$@"
