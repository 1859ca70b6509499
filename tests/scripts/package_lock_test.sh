#!/usr/bin/env bash
# The install step of the scripts beside another package manager that holds a lock:
#   package_lock_test.sh HOLDER
# where HOLDER is the script that holds a lock as apt does. apt works here in a folder of its own
# (APT_CONFIG), with no sources, so that nothing of the machine's is locked or installed, and needs
# no root there: where the test runs as a normal user, the scripts' sudo only runs its command.
# Each case holds one lock, for a while or for good, and installs a package that no source has, so
# that apt-get install, once it runs, says it cannot find it.
set -euo pipefail
holder=$(realpath "$1")
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
work=$(mktemp -d)
trap 'kill "${holder_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

apt_dir=$work/apt
mkdir -p "$apt_dir"/{dpkg,lists/partial,cache/archives/partial,sources.list.d,log} "$work/bin"
: >"$apt_dir/dpkg/status"
: >"$apt_dir/sources.list"
cat >"$apt_dir/apt.conf" <<CONFIG
Dir::State::status "$apt_dir/dpkg/status";
Dir::State::lists "$apt_dir/lists/";
Dir::Cache "$apt_dir/cache/";
Dir::Etc::sourcelist "$apt_dir/sources.list";
Dir::Etc::sourceparts "$apt_dir/sources.list.d/";
Dir::Log "$apt_dir/log/";
CONFIG
export APT_CONFIG=$apt_dir/apt.conf
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/sudo"
export PATH=$work/bin:$PATH

failures=0
fail() {
  echo "FAIL ($name): $1"
  echo "What the install step said:"
  sed 's/^/  /' "$work/output"
  failures=$((failures + 1))
}

# Every case ends with status 1, as the package is nowhere to be found or the lock never freed.
# name | lock file under the folder | seconds it is held | seconds the step waits | said
no_lock="Could not get lock $apt_dir"
held_by="It is held by process"
cases=(
  "dpkg's lock let go within the wait|dpkg/lock-frontend|3|60|Unable to locate package"
  "dpkg's lock never let go|dpkg/lock-frontend|600|3|$no_lock/dpkg/lock-frontend. $held_by"
  "the package lists' lock never let go|lists/lock|600|3|$no_lock/lists/lock. $held_by"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name lock held wait said <<<"$row"
  failures_before=$failures
  exec 3< <(exec perl "$holder" "$apt_dir/$lock" "$held")
  holder_pid=$!
  read -r _ <&3
  started=$SECONDS
  status=0
  TESSARAVINE_PACKAGE_LOCK_WAIT=$wait bash -c 'source "$1/common.sh" &&
    install_missing_packages tessaravine-no-such-package' install "$scripts" \
    >"$work/output" 2>&1 || status=$?
  took=$((SECONDS - started))
  kill "$holder_pid" 2>/dev/null || true
  exec 3<&-

  [ "$status" = 1 ] || fail "status $status, not 1"
  said_once="^Waiting up to $wait s for another package manager to end: $apt_dir/$lock is held by"
  waiting=$(grep -c "$said_once process $holder_pid (perl)$" "$work/output" || true)
  [ "$waiting" = 1 ] || fail "said $waiting times that it waits for process $holder_pid"
  grep -qF "$said" "$work/output" || fail "did not say \"$said\""
  if [ "$held" -lt "$wait" ]; then
    [ "$took" -ge "$held" ] || fail "went on after $took s, while the lock was held for $held"
  else
    [ "$took" -le $((wait + 10)) ] || fail "took $took s, for a wait of $wait"
    grep -q "Let it finish, or end it, then run this command again" "$work/output" ||
      fail "did not say what to do"
  fi
  [ ! -s "$apt_dir/dpkg/status" ] || fail "the package database changed"
  [ "$failures" -eq "$failures_before" ] && echo "Passed: $name ($took s)"
done

# Nothing held: nothing said of waiting.
TESSARAVINE_PACKAGE_LOCK_WAIT=3 bash -c 'source "$1/common.sh" &&
  install_missing_packages tessaravine-no-such-package' install "$scripts" \
  >"$work/output" 2>&1 || true
name="no lock held"
if grep -q '^Waiting' "$work/output"; then fail "said it waits"; else echo "Passed: $name"; fi
[ "$failures" -eq 0 ]
