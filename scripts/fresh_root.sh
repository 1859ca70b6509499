#!/usr/bin/env bash
# Proves a README command on a machine where nothing was installed before it: makes a minimal root
# of a Debian release with mmdebstrap from Debian's mirror, clones this work tree's HEAD into a
# folder whose path has a space and a non-ASCII letter, runs the command there with no display, no
# stdin and no locale, and prints where its log and pictures are. The command runs as root, or with
# --user as a normal user who may use sudo, the clone in their home folder. Whatever the command
# started inside is ended, every mount undone and the root removed (kept with FRESH_ROOT_KEEP=1).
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
# sudo keeps none of the caller's variables but those it is asked to.
if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=FRESH_ROOT_RESULTS,FRESH_ROOT_KEEP,TMPDIR,CI -- \
    bash "$0" "${options[@]}" "$release" "$@"
fi
install_missing_packages mmdebstrap git

results=$(realpath -m "${FRESH_ROOT_RESULTS:-build/fresh-root/$release}")
rm -rf "$results"
mkdir -p "$results"
make_debian_root "$release" "$results/mmdebstrap.log" git sudo

# Where a user might have cloned the project.
home="/home/a user"
project="$home/Tessaravine é"
[ ${#options[@]} -eq 0 ] || add_debian_root_user "$home"
mkdir -p "$debian_root$project"
# The work tree may be a normal user's, which git would not read for root without being told.
if ! git -c safe.directory="$PWD" clone --quiet --no-hardlinks "$PWD" "$debian_root$project"; then
  echo "fresh_root.sh: cloning $PWD into the root failed" >&2
  exit 1
fi
[ -z "$debian_root_user" ] || chroot "$debian_root" chown -R "$debian_root_user:" "$home"

log=$results/command.log
# Pictures newer than this were saved by the command.
started=$debian_root/root/.fresh_root_started
touch "$started"
echo "Running in the $release root as ${debian_root_user:-root}, in \"$project\": $*"
status=0
run_in_debian_root "$project" "$@" >"$log" 2>&1 || status=$?

# The pictures the command saved, under their paths in the clone; the builds' copies of the
# program's own pictures are left out.
while IFS= read -r -d '' picture; do
  mkdir -p "$results/$(dirname "$picture")"
  cp "$debian_root$project/$picture" "$results/$picture"
  echo "Picture: $results/$picture"
done < <(cd "$debian_root$project" &&
  find build docs -name resources -prune -o -name '*.png' -newer "$started" -print0 2>/dev/null)
echo "Log: $log"
if [ "$status" -ne 0 ]; then
  echo "fresh_root.sh: \"$*\" ended with status $status in the $release root;" \
    "the last lines of its log:" >&2
  tail -n 30 "$log" >&2
  exit "$status"
fi
echo "\"$*\" succeeded in the $release root."
