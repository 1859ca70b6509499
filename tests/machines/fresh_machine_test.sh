#!/usr/bin/env bash
# The run command and the page's, as a newcomer meets them on a machine where nothing was installed:
#   fresh_machine_test.sh RELEASE RESULTS PICTURE_TESTS
# runs `run.sh` and then `run.sh --web` in a fresh root of RELEASE (scripts/fresh_root.sh, which
# clones this work tree's HEAD), as a normal user with sudo and with no display and no locale, so
# that each saves a screenshot; its log and the pictures go to RESULTS, and PICTURE_TESTS checks
# that both show the scene. Another package manager holds dpkg's lock for their first seconds, as a
# desktop's automatic updates may: the run command must say that it waits, then go on. Then the
# Wayland lane runs there (tests/wayland/wayland_lane.sh), on Debian 13's GLFW 3.4. Exits with 77,
# skipped, where it cannot make a root, where the browsers' sandboxes could not be made in it, or
# where the root filled the disk it was made on.
set -euo pipefail
release=$1 results=$2 picture_tests=$3
project=$(cd "$(dirname "$0")/../.." && pwd)
source "$project/scripts/common.sh"
source "$project/scripts/debian_root.sh"

skip_without_fresh_roots
skip_without_sandboxes_in_roots
# Not niced below the tests beside it: they draw for as long as they run and would take every core
# a small machine has, so that this, the longest test, would end last of all.
# shellcheck disable=SC2016 # The command's words are expanded in the root.
status=0
FRESH_ROOT_RESULTS=$results bash "$project/scripts/fresh_root.sh" --user "$release" bash -c '
  sudo perl tests/support/hold_package_lock.pl /var/lib/dpkg/lock-frontend 10 |
    { read -r _ && bash scripts/run.sh && bash scripts/run.sh --web; } &&
    bash tests/wayland/wayland_lane.sh' || status=$?
if [ "$status" -eq "$disk_full_status" ]; then
  echo "Skipped: the disk filled up under the fresh root, as said above."
  exit 77
fi
[ "$status" -eq 0 ] || exit "$status"
waited="^Waiting up to [0-9]* s for another package manager to end: /var/lib/dpkg/lock-frontend is held by process [0-9]* (perl)\$"
if [ "$(grep -c "$waited" "$results/command.log")" != 1 ]; then
  echo "The run command did not say once that it waits for dpkg's lock; the start of its log:"
  head -n 20 "$results/command.log"
  exit 1
fi
"$picture_tests"
