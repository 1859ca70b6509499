#!/usr/bin/env bash
# Starts an X server of its own, Xvfb on a free display with one 1280x1024 screen of 24 bits,
# optionally managed by openbox, as a desktop is:
#   private_display.sh [--window-manager] COMMAND [ARGUMENTS...]
#       runs the command with DISPLAY naming that display, ends the server and openbox with the
#       command, and exits with its status;
#   private_display.sh [--window-manager] --detach
#       starts them in a session of their own, so that they outlive the caller, and prints one line:
#       the display (":N"), then the process ids of Xvfb and, with --window-manager, of openbox,
#       which the caller ends them by.
# Returns once the server accepts connections and openbox has taken the screen; fails, saying which
# of them did not start and with what it said, when either ends first or takes over 30 s. The one
# way the tests, Wine, the tools and the scripts start a display: with_private_display.sh (the
# tests' launcher), wine_run.sh --serve, start_private_display in common.sh and PrivateDisplay in
# window_driver.
set -euo pipefail
# Libraries preloaded for the command, such as the sanitizer runtime, are kept from this script,
# its X server and openbox, whose own exits the leak check would report, and given back to the
# command alone. The exec leaves no exit of this first shell to check.
if [ -n "${LD_PRELOAD:-}" ]; then
  exec env -u LD_PRELOAD TESSARAVINE_TEST_PRELOAD="$LD_PRELOAD" bash "$0" "$@"
fi

window_manager=
detach=
while [ $# -gt 0 ]; do
  case $1 in
    --window-manager) window_manager=1 ;;
    --detach) detach=1 ;;
    *) break ;;
  esac
  shift
done
if [ -z "$detach" ] && [ $# -eq 0 ]; then
  echo "usage: private_display.sh [--window-manager] COMMAND [ARGUMENTS...]" \
    "| private_display.sh [--window-manager] --detach" >&2
  exit 2
fi
# What starts the server and openbox: in a session of their own when they are to outlive this
# script, where no signal of the caller's terminal reaches them.
launch=()
[ -n "$detach" ] && launch=(setsid)

work=$(mktemp -d)
server=
manager=
# Whatever fails to start, or ends with the command, takes the rest with it.
end_display() {
  local process
  for process in $manager $server; do
    kill "$process" 2>/dev/null || true
  done
  if [ -z "$detach" ]; then
    wait 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap end_display EXIT

# Waits up to 30 s, while the process named first runs, until the command after it succeeds;
# fails if it never does.
wait_while_running() {
  local process=$1
  shift
  for _ in $(seq 300); do
    "$@" && return 0
    kill -0 "$process" 2>/dev/null || break
    sleep 0.1
  done
  "$@"
}

# Why the process named, which has not done what it was waited for, failed, in a few words.
why_not() {
  local status=0
  if kill -0 "$1" 2>/dev/null; then
    echo "$2"
    return
  fi
  wait "$1" 2>/dev/null || status=$?
  if [ "$status" -eq 127 ]; then
    echo "it could not be started (is it installed?)"
  else
    echo "it ended"
  fi
}

# The server must not reset when its last client leaves: a test connecting during the reset would
# be refused. Xvfb writes the display's number once it accepts connections; a busy machine may take
# seconds. Its output, and openbox's, go to files that stay open, deleted, for as long as they run.
"${launch[@]}" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
  3>"$work/number" </dev/null >"$work/server-log" 2>&1 &
server=$!
if ! wait_while_running "$server" test -s "$work/number"; then
  echo "Xvfb did not start a private display:" \
    "$(why_not "$server" "it named no display within 30 s"). What it said:" >&2
  cat "$work/server-log" >&2
  exit 1
fi
display=":$(tr -d '[:space:]' <"$work/number")"

# Openbox runs its startup command once it has taken the screen.
if [ -n "$window_manager" ]; then
  DISPLAY=$display "${launch[@]}" openbox --startup "touch '$work/managed'" \
    </dev/null >"$work/manager-log" 2>&1 &
  manager=$!
  if ! wait_while_running "$manager" test -f "$work/managed"; then
    echo "openbox did not take the private display $display:" \
      "$(why_not "$manager" "it was still at it after 30 s"). What it said:" >&2
    cat "$work/manager-log" >&2
    exit 1
  fi
fi

if [ -n "$detach" ]; then
  echo "$display $server${manager:+ $manager}"
  server=
  manager=
  exit 0
fi
export DISPLAY=$display
# A GLFW that speaks Wayland takes the caller's Wayland session before any X server: what runs
# here must open on this server alone.
unset WAYLAND_DISPLAY
status=0
if [ -n "${TESSARAVINE_TEST_PRELOAD:-}" ]; then
  LD_PRELOAD=$TESSARAVINE_TEST_PRELOAD "$@" || status=$?
else
  "$@" || status=$?
fi
exit "$status"
