#!/usr/bin/env bash
# Runs a Windows program under Wine: wine_run.sh PROGRAM [ARGUMENTS...], exit status the program's.
#   wine_run.sh          makes the Wine prefix and its server ready, and nothing else;
#   wine_run.sh --serve  (re)starts the server so that it stays up until --stop, for a test run,
#                        on an X server of its own, managed by openbox (TESSARAVINE_TEST_DISPLAY
#                        names a display to watch instead);
#   wine_run.sh --stop   ends the server, the prefix's service processes, that X server and openbox;
#   wine_run.sh --restart  ends the served prefix's server and its processes and serves it again on
#                        the same display, as a new session after a change of a setting that Wine
#                        reads as its session starts (the DPI);
#   wine_run.sh --display prints the display that the prefix's programs open their windows on.
# With TESSARAVINE_WINE_SERVED_DISPLAY=1, a program runs on the served prefix's X server, whatever
# DISPLAY says: the cross-built tests, which ctest starts with the caller's environment, do.
# The Wine prefix lives in the build tree, so nothing outside it is touched (TESSARAVINE_WINE_PREFIX
# names another, such as the fresh one of a test that starts as a new user would), and is created on
# first use; concurrent first uses (parallel tests) wait for one another.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/wine.sh"
export WINEPREFIX="${TESSARAVINE_WINE_PREFIX:-$wine_prefix}"
# Wine's fixme lines and Mono and Gecko are never needed; its error lines go to standard error,
# where a failed test shows them; a crash must end the program with a failure, not wait for a
# debugger that nobody attends.
# GLFW loads XInput as it starts and frees it as it ends, while Wine's XInput may still be running
# a thread of its own: that thread then faults in the freed code ("Unhandled page fault on execute
# access" inside xinput1_4.dll) and kills a program that had finished its work. The program reads
# no game controller, so XInput stays unloaded and GLFW starts without it.
export WINEDEBUG=fixme-all
# Wine turns Windows paths into the Unix ones through the Unix locale's character set, in which a
# session with no locale cannot write a letter outside ASCII: the program could then neither start
# in nor open anything under a folder such as "Tessaravine é". C.UTF-8, which every Debian's C
# library has, can; a UTF-8 locale of the user's own is kept.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
  export LC_ALL=C.UTF-8
fi
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;xinput1_1,xinput1_2,xinput1_3,xinput1_4,xinput9_1_0=d"
# A Wine process closes its connection to Wine's server before its Unix side runs its exit
# handlers, and the server kills it half a second later if it has not ended by then. Mesa's exit
# handler waits for its shader cache's writer thread, which on a busy machine, with many test
# programs writing into one cache, took up to 0.4 s: a program that had passed then ended as
# killed. Without the cache, the same exit takes a few milliseconds.
export MESA_SHADER_CACHE_DISABLE=true
# Wine links the prefix's user folders to HOME; CI may give a HOME that is unset or not ours.
if [ -z "${HOME:-}" ] || [ ! -d "$HOME" ] || [ ! -w "$HOME" ]; then
  export HOME="$root/build/wine-home"
  mkdir -p "$HOME"
fi

boot_prefix() {
  rm -rf "$WINEPREFIX"
  # No display during the boot: it would only show a progress window.
  DISPLAY='' "$wine" wineboot --init >/dev/null 2>&1 9>&- || true
  "$wineserver" -w
  [ -f "$WINEPREFIX/system.reg" ]
}

stop_server() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
}

# The served prefix's X server and its window manager, as private_display.sh --detach names them:
# the display, then the process ids of the server and of openbox, one line.
display_file=$WINEPREFIX.display

# Starts Xvfb for the served prefix, managed by openbox, detached from this script so that they
# outlive it, and records them; fails, with what went wrong, when either does not start. A desktop
# has a window manager, and Wine 10 counts on one: the GL surface of a window that none manages
# keeps its first size when the window is resized.
start_display() {
  local launcher=$root/scripts/private_display.sh log=$WINEPREFIX.display-log started
  if ! started=$(bash "$launcher" --window-manager --detach 2>"$log" 9>&-); then
    echo "wine_run.sh: no display of its own for the Wine server; what went wrong:" >&2
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
  echo "$started" >"$display_file"
}

stop_display() {
  [ -f "$display_file" ] || return 0
  local server manager
  read -r _ server manager <"$display_file"
  kill "$manager" "$server" 2>/dev/null || true
  rm -f "$display_file"
}

# Starts a persistent server unless one is running; lingering (seconds) is how long it stays after
# its last program has ended, empty for until --stop. Left to itself, a server ends three seconds
# after its last program, and a run that starts at that moment connects to a server on its way out
# ("wine client error: recvmsg: Connection reset by peer"). The prefix's service processes start
# with the first program, and its desktop process with the first window: a warm-up run that opens
# a hidden window, its output going to /dev/null, starts them all before any test does, so that
# they hold no test's output open (ctest would wait for it as long as they live) and no test opens
# its first window while the desktop is still starting. Without a display no server is started
# here: a desktop started then, by a warm-up or by the first program, would refuse every later
# window ("no driver could be loaded").
start_server() {
  local lingering=$1 status=0
  [ -n "${DISPLAY:-}" ] || return 0
  # Nor does the server itself keep anyone's output open, nor the lock that this script holds.
  "$wineserver" "-p$lingering" </dev/null >/dev/null 2>&1 9>&- || status=$?
  # Status 2: a server already holds the prefix's lock.
  [ "$status" -eq 2 ] && return 0
  [ "$status" -eq 0 ] || return "$status"
  "$wine" rundll32.exe "user32.dll,GetDesktopWindow" </dev/null >/dev/null 2>&1 9>&-
}

# Wine's preloader reserves the addresses that Windows fixes (such as the page that every process
# shares with the system, at 0x7ffe0000) before anything else is loaded. Without it Linux places the
# loader's heap anywhere in the gigabyte above the loader, and about one start in 5,000 found its
# heap on that page and ended at once ("failed to map the shared user data").
preloader="$(dirname "$wine")/wine64-preloader"
if [ ! -x "$preloader" ]; then
  echo "wine_run.sh: Wine's preloader $preloader is missing (Debian: wine64-preloader);" \
    "without it a Windows program fails to start at random" >&2
  exit 1
fi
mkdir -p "$(dirname "$WINEPREFIX")"
# Every start takes the lock, so that none meets a prefix or a server half made. Whatever outlives
# this script (the server, the services) is started without it.
exec 9>"$WINEPREFIX.lock"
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
case "${1:-}" in
  --stop)
    stop_server
    stop_display
    exit 0
    ;;
  --serve)
    # A server left by an interrupted earlier run, or one that would end on its own.
    stop_server
    stop_display
    if [ -n "${TESSARAVINE_TEST_DISPLAY:-}" ]; then
      export DISPLAY=$TESSARAVINE_TEST_DISPLAY
    else
      start_display
      read -r DISPLAY _ <"$display_file"
      export DISPLAY
    fi
    start_server ''
    exit
    ;;
esac
# The served prefix's display; an X server recorded by a run that was killed before its --stop has
# gone with it.
served_display=${TESSARAVINE_TEST_DISPLAY:-}
if [ -f "$display_file" ]; then
  read -r recorded_display recorded_server _ <"$display_file"
  if kill -0 "$recorded_server" 2>/dev/null; then
    served_display=$recorded_display
  else
    rm -f "$display_file"
  fi
fi
if [ "${1:-}" = --display ]; then
  echo "$served_display"
  exit 0
fi
if [ "${1:-}" = --restart ]; then
  stop_server
  export DISPLAY=$served_display
  start_server ''
  exit
fi
if [ "${TESSARAVINE_WINE_SERVED_DISPLAY:-}" = 1 ] && [ -n "$served_display" ]; then
  export DISPLAY=$served_display
fi
# A run with no display at all, such as the listing of a test program's cases before any server
# is served, starts Wine's desktop and services without one, which say so in lines that a console
# program never needs: Wine's desktop that it has no window driver, Wine 10's Bluetooth service
# that it has no Bluetooth, and its Wayland driver, through libwayland, that there is no Wayland
# session. Those are left out; the channels of a program's own errors stay open.
if [ -z "${DISPLAY:-}" ]; then
  WINEDEBUG+=,err-winediag,err-systray,err-ntoskrnl
  WINEDLLOVERRIDES+=";winewayland.drv=d"
fi
# A run by itself, such as a test's discovery before its run's --serve, needs the server for
# moments only.
start_server 30
exec 9>&-
[ $# -eq 0 ] && exit 0
exec "$wine" "$@"
