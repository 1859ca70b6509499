#!/usr/bin/env bash
# Proves a README command on a machine where nothing was installed before it: makes a minimal root
# of a Debian release with mmdebstrap from Debian's mirror, clones this work tree's HEAD into a
# folder whose path has a space and a non-ASCII letter, runs the command there with no display, no
# stdin and no locale, and prints where its log and pictures are. The command runs as root, or with
# --user as a normal user who may use sudo, the clone in their home folder. A normal user makes the
# root in user namespaces of their subordinate ids where this machine allows it, and asks sudo to
# make it as root where not. Whatever the command started inside ends with it, its mounts with its
# namespaces, and the root is removed (kept with FRESH_ROOT_KEEP=1).
# Usage: fresh_root.sh [--user] bookworm|trixie COMMAND...
#   e.g. fresh_root.sh --user trixie bash scripts/run.sh
# The log and pictures go to build/fresh-root/RELEASE/, or to the folder FRESH_ROOT_RESULTS names.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
source scripts/debian_root.sh

options=()
if [ "${1:-}" = --user ]; then
  options=(--user)
  shift
fi
if [ $# -lt 2 ]; then
  echo "Usage: fresh_root.sh [--user] RELEASE COMMAND..., where RELEASE is one of:" \
    "${known_releases[*]}" >&2
  exit 2
fi
release=$1
shift
check_release "$release" || exit 2
packages=(mmdebstrap git)
# A normal user's subordinate ids are mapped into the root's user namespaces by uidmap's tools.
[ "$(id -u)" -eq 0 ] || packages+=(uidmap)
install_missing_packages "${packages[@]}"
if ! check_fresh_roots; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "fresh_root.sh: $fresh_roots_missing." >&2
    exit 1
  fi
  echo "fresh_root.sh: $fresh_roots_missing; making it as root, through sudo."
  # sudo keeps none of the caller's variables but those it is asked to.
  exec sudo --preserve-env=FRESH_ROOT_RESULTS,FRESH_ROOT_KEEP,TMPDIR,CI -- \
    bash "$0" "${options[@]}" "$release" "$@"
fi

results=$(realpath -m "${FRESH_ROOT_RESULTS:-build/fresh-root/$release}")
rm -rf "$results"
mkdir -p "$results"
make_debian_root "$release" "$results/mmdebstrap.log" git sudo

# Where a user might have cloned the project.
home="/home/a user"
project="$home/Tessaravine é"
[ ${#options[@]} -eq 0 ] || add_debian_root_user "$home"
# The work tree is another user's, seen from a user namespace, and may be one for root: git would
# not read it without being told, both in the clone and on its reading side, which the clone's
# options do not reach.
if ! as_debian_root_owner git -c safe.directory='*' clone --quiet --no-hardlinks \
  --upload-pack="git -c safe.directory='*' upload-pack" "$PWD" "$debian_root$project"; then
  echo "fresh_root.sh: cloning $PWD into the root failed" >&2
  exit 1
fi
[ -z "$debian_root_user" ] ||
  as_debian_root_owner chroot "$debian_root" chown -R "$debian_root_user:" "$home"

log=$results/command.log
# Pictures newer than this were saved by the command.
started=$debian_root/root/.fresh_root_started
as_debian_root_owner touch "$started"
echo "Running in the $release root as ${debian_root_user:-root}, in \"$project\": $*"
status=0
run_in_debian_root "$project" "$@" >"$log" 2>&1 || status=$?

# The pictures the command saved, under their paths in the clone; the builds' copies of the
# program's own pictures are left out. They are read as the root's root, since the home folder may
# be closed to others, and written as the caller.
while IFS= read -r -d '' picture; do
  mkdir -p "$results/$(dirname "$picture")"
  as_debian_root_owner cat "$debian_root$project/$picture" >"$results/$picture"
  echo "Picture: $results/$picture"
done < <(as_debian_root_owner sh -c 'cd "$1" && exec find build docs -name resources \
  -prune -o -name "*.png" -newer "$2" -print0 2>/dev/null' find_pictures "$debian_root$project" \
  "$started")
echo "Log: $log"
if [ "$status" -ne 0 ]; then
  echo "fresh_root.sh: \"$*\" ended with status $status in the $release root;" \
    "the last lines of its log:" >&2
  tail -n 30 "$log" >&2
  said_disk_full "$log" "${debian_root%/*}" && exit "$disk_full_status"
  exit "$status"
fi
echo "\"$*\" succeeded in the $release root."
