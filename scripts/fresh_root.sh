#!/usr/bin/env bash
# Proves a README command on a machine where nothing was installed before it: makes a minimal root
# of a Debian release with mmdebstrap from Debian's mirror, clones this work tree's HEAD into a
# folder whose path has a space and a non-ASCII letter, runs the command there as root with no
# display and no stdin, and prints where its log and pictures are. The root is removed afterwards,
# unless FRESH_ROOT_KEEP=1; whatever the command started inside is ended and every mount undone.
# Usage: fresh_root.sh bookworm|trixie COMMAND...   e.g. fresh_root.sh trixie bash scripts/run.sh
# The results go to build/fresh-root/RELEASE/ (FRESH_ROOT_RESULTS names another folder).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

known_releases=(bookworm trixie)
release=${1:-}
if [ $# -lt 2 ] || [[ " ${known_releases[*]} " != *" $release "* ]]; then
  echo "Usage: fresh_root.sh RELEASE COMMAND..., where RELEASE is one of: ${known_releases[*]}" >&2
  [ -n "$release" ] && [[ " ${known_releases[*]} " != *" $release "* ]] &&
    echo "fresh_root.sh does not know the release \"$release\"" >&2
  exit 2
fi
shift
if [ "$(id -u)" -ne 0 ]; then
  exec sudo -- bash "$0" "$release" "$@"
fi
install_missing_packages mmdebstrap git

results=$(realpath -m "${FRESH_ROOT_RESULTS:-build/fresh-root/$release}")
rm -rf "$results"
mkdir -p "$results"
root=$(mktemp -d "${TMPDIR:-/var/tmp}/tessaravine-$release-root.XXXXXX")
# Inside the root, where a user might have cloned the project.
project="/home/a user/Tessaravine é"

# Prints the last lines of a step's log and fails, naming the step.
step_failed() {
  echo "fresh_root.sh: $1 failed; the last lines of $2:" >&2
  tail -n 20 "$2" >&2
  exit 1
}

mounted=()
# Ends every process whose root is the fresh root, undoes the mounts in the reverse order, then
# removes the root.
clean_up() {
  local process ended=()
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ] || continue
    kill -KILL "${process#/proc/}" 2>/dev/null && ended+=("${process#/proc/}")
  done
  [ ${#ended[@]} -eq 0 ] || echo "Ended what the command left running in the root: ${ended[*]}"
  local point
  for ((point = ${#mounted[@]} - 1; point >= 0; point--)); do
    umount --lazy "${mounted[$point]}" && echo "Unmounted ${mounted[$point]}"
  done
  if [ "${FRESH_ROOT_KEEP:-0}" = 1 ]; then
    echo "The root stays at $root"
  else
    rm -rf --one-file-system "$root" && echo "Removed the root $root"
  fi
}
on_exit clean_up

echo "Making a minimal $release root in $root"
# The host's own certificate authorities come too, for a network that re-signs HTTPS.
if ! mmdebstrap --variant=minbase --include=git,ca-certificates,sudo \
  --customize-hook='cp /etc/hosts "$1/etc/hosts"' \
  --customize-hook='if [ -d /usr/local/share/ca-certificates ]; then cp -r /usr/local/share/ca-certificates/. "$1/usr/local/share/ca-certificates/"; chroot "$1" update-ca-certificates >/dev/null; fi' \
  "$release" "$root" http://deb.debian.org/debian >"$results/mmdebstrap.log" 2>&1; then
  step_failed mmdebstrap "$results/mmdebstrap.log"
fi

mount_in_root() {
  local point=$root/$1
  shift
  mount "$@" "$point"
  mounted+=("$point")
}
mount_in_root proc -t proc proc
mount_in_root sys -t sysfs sysfs
mount_in_root dev --bind /dev
mount_in_root dev/pts --bind /dev/pts
# Chromium and Node keep shared memory there.
mount_in_root dev/shm -t tmpfs tmpfs
mount_in_root tmp -t tmpfs tmpfs

mkdir -p "$root$project"
git clone --quiet --no-hardlinks "$PWD" "$root$project" || {
  echo "fresh_root.sh: cloning $PWD into the root failed" >&2
  exit 1
}

log=$results/command.log
echo "Running in the root, in \"$project\": $*"
status=0
# The command inherits nothing from the caller's session: no display, no stdin.
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 CI="${CI:-}" bash -c 'cd "$1" && shift && exec "$@"' fresh_root "$project" "$@" \
  </dev/null >"$log" 2>&1 || status=$?

# The pictures the command saved, under their build paths.
(cd "$root$project" && find build docs -name '*.png' -newer "$root$project/README.md" -print0 2>/dev/null) |
  while IFS= read -r -d '' picture; do
    mkdir -p "$results/$(dirname "$picture")"
    cp "$root$project/$picture" "$results/$picture"
    echo "Picture: $results/$picture"
  done
echo "Log: $log"
if [ "$status" -ne 0 ]; then
  echo "fresh_root.sh: \"$*\" ended with status $status in the $release root; the last lines of its log:" >&2
  tail -n 30 "$log" >&2
  exit "$status"
fi
echo "\"$*\" succeeded in the $release root."
