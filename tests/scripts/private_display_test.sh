#!/usr/bin/env bash
# The launcher of private X servers, scripts/private_display.sh, as its callers use it: a command
# run on a display that ends with it, a display detached to outlive the launcher, and the failures
# of the X server and of the window manager, which stand-ins on the PATH play.
set -euo pipefail
launcher=$(cd "$(dirname "$0")/../../scripts" && pwd)/private_display.sh
work=$(mktemp -d)
# A detached display that a failed case leaves.
detached=
trap 'kill $detached 2>/dev/null || true; rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL ($name): $1"
  [ -f "$work/said" ] && sed 's/^/  /' "$work/said"
  failures=$((failures + 1))
}

# Whether the X server of the display named (":N") listens on its socket.
listening() {
  [ -S "/tmp/.X11-unix/X${1#:}" ]
}

# Waits up to 10 s for the X server of the process id given to end (an X server that has ended
# but is not yet reaped is a zombie, state Z); fails if it runs on. A display freed is no sign: a
# test beside this one may take its number at once.
gone_within_10_s() {
  local state
  for _ in $(seq 100); do
    state=$(ps -o stat=,comm= -p "$1" || true)
    [[ $state == *Xvfb && $state != Z* ]] || return 0
    sleep 0.1
  done
  return 1
}

# One line on the process: its name, its id and session, its DISPLAY and whether it has LD_PRELOAD.
describe() {
  local environment
  environment=$(tr '\0' '\n' <"/proc/$1/environ")
  echo "$(cat "/proc/$1/comm") pid=$1 session=$(ps -o sid= -p "$1" | tr -d ' ')" \
    "display=$(sed -n 's/^DISPLAY=//p' <<<"$environment")" \
    "preload=$(grep -c '^LD_PRELOAD=' <<<"$environment" || true)"
}

# A command run on the display, with and without a window manager: it sees the display and no
# Wayland session, gets back the preload that the launcher and its servers are kept from, and
# its status is the launcher's; the servers end with it.
# The command writes what it saw, then the processes beside it, children of the launcher.
export -f listening describe
see='echo "display=$DISPLAY wayland=${WAYLAND_DISPLAY-unset} preload=${LD_PRELOAD-}"
listening "$DISPLAY" && echo listening
for pid in $(pgrep -P "$PPID"); do [ "$pid" != $$ ] && describe "$pid"; done
exit 3'
# name | launcher's options | the processes expected beside the command
cases=(
  "a bare display||Xvfb"
  "a display with a window manager|--window-manager|Xvfb openbox"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name options expected <<<"$row"
  status=0
  # shellcheck disable=SC2086
  WAYLAND_DISPLAY=wayland-1 LD_PRELOAD=libm.so.6 bash "$launcher" $options bash -c "$see" \
    >"$work/seen" 2>"$work/said" || status=$?
  display=$(sed -n '1s/^display=\([^ ]*\).*/\1/p' "$work/seen")
  [ "$status" -eq 3 ] || fail "the launcher ended with $status, not the command's 3"
  [[ $display =~ ^:[0-9]+$ ]] || fail "the command's DISPLAY was '$display'"
  grep -qx "display=$display wayland=unset preload=libm.so.6" "$work/seen" ||
    fail "the command saw: $(head -1 "$work/seen")"
  grep -qx listening "$work/seen" || fail "no X server listened on $display"
  seen=$(tail -n +3 "$work/seen" | cut -d' ' -f1 | sort | xargs)
  [ "$seen" = "$(xargs -n1 <<<"$expected" | sort | xargs)" ] ||
    fail "beside the command ran: $seen, where $expected should"
  if tail -n +3 "$work/seen" | grep -v "^Xvfb" | grep -qv " display=$display "; then
    fail "the window manager was not on $display: $(tail -n +3 "$work/seen")"
  fi
  if tail -n +3 "$work/seen" | grep -qv " preload=0$"; then
    fail "the preload reached the servers: $(tail -n +3 "$work/seen")"
  fi
  server=$(sed -n 's/^Xvfb pid=\([0-9]*\) .*/\1/p' "$work/seen")
  if [ -n "$server" ] && ! gone_within_10_s "$server"; then
    fail "the X server of $display outlived the command"
  fi
done

# Detached, the server and the window manager outlive the launcher, each in a session of its own,
# and the process ids it names end them.
name="a detached display"
if started=$(bash "$launcher" --window-manager --detach 2>"$work/said"); then
  read -r display server manager extra <<<"$started"
  detached="$manager $server"
  if [[ ! $display =~ ^:[0-9]+$ ]] || [ -z "$manager" ] || [ -n "$extra" ]; then
    fail "it printed '$started', not a display and two process ids"
  elif ! listening "$display"; then
    fail "no X server listened on $display after the launcher ended"
  else
    [[ $(describe "$server") == "Xvfb pid=$server session=$server display="*" preload=0" ]] ||
      fail "the server is: $(describe "$server")"
    own="openbox pid=$manager session=$manager display=$display preload=0"
    [ "$(describe "$manager")" = "$own" ] || fail "the window manager is: $(describe "$manager")"
    kill $detached
    detached=
    gone_within_10_s "$server" || fail "the X server of $display outlived its process id's end"
  fi
else
  fail "it failed"
fi

# Stand-ins for a server and a window manager that fail: each, before it fails, says so, and the
# window manager names its display and the server beside it, for the check that the launcher
# leaves nothing behind.
mkdir -p "$work/bin"
no_server="Xvfb did not start a private display:"
no_manager="openbox did not take the private display :N:"
# name | program | its status | what the launcher says
cases=(
  "an X server that ends|Xvfb|1|$no_server it ended. What it said:"
  "an X server that cannot start|Xvfb|127|$no_server it could not be started (is it installed?)."
  "a window manager that ends|openbox|1|$no_manager it ended. What it said:"
)
for row in "${cases[@]}"; do
  IFS='|' read -r case program gives_up said <<<"$row"
  rm -f "$work/bin/"*
  printf '#!/bin/sh\necho "%s gives up (DISPLAY=$DISPLAY, server %s)"\nexit %s\n' \
    "$program" '$(pgrep -x -P $PPID Xvfb)' "$gives_up" >"$work/bin/$program"
  chmod +x "$work/bin/$program"
  for mode in run detach; do
    name="$case, $mode"
    rm -f "$work/ran"
    arguments=(--window-manager touch "$work/ran")
    [ "$mode" = detach ] && arguments=(--window-manager --detach)
    status=0
    PATH=$work/bin:$PATH bash "$launcher" "${arguments[@]}" >"$work/printed" 2>"$work/said" ||
      status=$?
    [ "$status" -ne 0 ] || fail "the launcher ended with status 0"
    [ ! -e "$work/ran" ] || fail "the command ran"
    [ ! -s "$work/printed" ] || fail "it printed: $(cat "$work/printed")"
    display=
    server=
    read -r display server < <(sed -n \
      's/^openbox gives up (DISPLAY=\(:[0-9]*\), server \([0-9]*\))$/\1 \2/p' "$work/said") ||
      true
    expected=${said/:N/$display}
    [[ $(head -1 "$work/said") == "$expected"* ]] || fail "it did not say: $expected"
    grep -q "^$program gives up" "$work/said" || fail "it did not pass on what $program said"
    if [ "$program" = openbox ] && { [ -z "$server" ] || ! gone_within_10_s "$server"; }; then
      fail "the X server of ${display:-the display} outlived the failure"
    fi
  done
done

[ "$failures" -eq 0 ] || exit 1
echo "All launcher cases passed."
