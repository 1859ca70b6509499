#!/usr/bin/env bash
# shellcheck disable=SC2154,SC2034 # debian_root.sh sets debian_root and reads debian_root_binds.
# The Debian package as a user meets it, on a machine where nothing else is installed:
# debian_package_test.sh DEB FOLDER PROGRAM_TESTS CASES makes a minimal root of the machine's own
# Debian release, installs DEB there with apt-get, which brings in what it depends on and nothing
# else, runs the real-window CASES of PROGRAM_TESTS against the root's
# /usr/bin/tessaravine-colors, started from FOLDER (which holds none of the program's files) on
# the caller's X display, then purges the package and checks that none of its files is left. The
# machine that runs the test is left as it was. Exits with 77, skipped, where it cannot make a root,
# or where the root filled the disk it was made on.
set -euo pipefail
deb=$(realpath "$1")
folder=$2 program_tests=$3 cases=$4
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
source "$scripts/common.sh"
source "$scripts/debian_root.sh"

skip_without_fresh_roots
rm -rf "$folder"
mkdir -p "$folder"
release=$(host_release)
# A disk that the root filled is the place's fault, not the package's.
skip_if_disk_full() {
  [ "$1" -eq "$disk_full_status" ] || return 0
  echo "Skipped: the disk filled up under the fresh root, as said above."
  exit 77
}
status=0
make_debian_root "$release" "$folder/mmdebstrap.log" || status=$?
skip_if_disk_full "$status"
[ "$status" -eq 0 ] || exit "$status"
# The program's window opens on the caller's display, through its socket; it starts from the
# folder, at the same path inside the root.
debian_root_binds=(/tmp/.X11-unix "$folder")

# On the root's disk, not in its /tmp, which each entry mounts afresh; where apt's own user may
# read it.
as_debian_root_owner cp "$deb" "$debian_root/var/tmp/"
apt_get=(env DEBIAN_FRONTEND=noninteractive apt-get -y -q)
# A path, not a bare name, tells apt-get to install the file itself. A fresh root has no package
# lists yet.
if ! run_in_debian_root / bash -c '"${@:2}" update && "${@:2}" install "$1"' install \
  "/var/tmp/${deb##*/}" "${apt_get[@]}" >"$folder/install.log" 2>&1; then
  step_failed "Installing ${deb##*/} with apt-get in the fresh root" "$folder/install.log" || true
  said_disk_full "$folder/install.log" "${debian_root%/*}" && skip_if_disk_full "$disk_full_status"
  exit 1
fi
files=$(run_in_debian_root / dpkg -L tessaravine-colors)

# Each start of the program goes into the root, where it finds only what the package brought, with
# the test's environment. The launcher's process becomes unshare, whose death ends the program: a
# test that kills it leaves no window behind.
launcher=$folder/start_in_root.sh
set_debian_root_entry
{
  echo '#!/usr/bin/env bash'
  declare -p debian_root_entry
  # shellcheck disable=SC2016 # The launcher expands its own variables.
  echo 'exec "${debian_root_entry[@]}" sh -c '\''cd "$1" && exec "$2"'\'' start_in_root "$PWD" "$1"'
} >"$launcher"
chmod +x "$launcher"
status=0
PROGRAM_LAUNCHER=$launcher "$program_tests" --gtest_filter="$cases" || status=1

run_in_debian_root / "${apt_get[@]}" purge tessaravine-colors >"$folder/purge.log" 2>&1 ||
  step_failed "Purging tessaravine-colors in the fresh root" "$folder/purge.log" || status=1
# A folder that other packages share stays; every file and every folder of the package's own goes.
left=()
while IFS= read -r path; do
  [ "$path" = /. ] && continue
  if [ -d "$debian_root$path" ] && [ ! -L "$debian_root$path" ]; then
    run_in_debian_root / dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path")
  elif [ -e "$debian_root$path" ] || [ -L "$debian_root$path" ]; then
    left+=("$path")
  fi
done <<<"$files"
if [ ${#left[@]} -gt 0 ]; then
  printf 'Left after the purge: %s\n' "${left[@]}"
  status=1
fi
exit "$status"
