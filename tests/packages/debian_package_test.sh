#!/usr/bin/env bash
# The Debian package as a user meets it: debian_package_test.sh DEB FOLDER PROGRAM_TESTS CASES
# installs DEB with apt-get, which brings in what it depends on, runs the real-window CASES of
# PROGRAM_TESTS against /usr/bin/tessaravine-colors started from FOLDER, which holds none of the
# program's files, then purges the package and checks that none of its files is left. Exits with
# 77, skipped, where it cannot install a package.
set -euo pipefail
deb=$1 folder=$2 program_tests=$3 cases=$4

if [ "$(id -u)" -ne 0 ]; then
  echo "Skipped: installing a Debian package needs root, and this test runs as $(id -un)."
  exit 77
fi
rm -rf "$folder"
mkdir -p "$folder"
export DEBIAN_FRONTEND=noninteractive
apt_get=(apt-get -o DPkg::Lock::Timeout=600 -y -q)
# A path, not a bare name, tells apt-get to install the file itself.
"${apt_get[@]}" install "$(realpath "$deb")" </dev/null
files=$(dpkg -L tessaravine-colors)

status=0
"$program_tests" --gtest_filter="$cases" || status=1

"${apt_get[@]}" purge tessaravine-colors </dev/null
# A folder that other packages share stays; every file and every folder of the package's own goes.
left=()
while IFS= read -r path; do
  [ "$path" = /. ] && continue
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path")
  elif [ -e "$path" ] || [ -L "$path" ]; then
    left+=("$path")
  fi
done <<<"$files"
if [ ${#left[@]} -gt 0 ]; then
  printf 'Left after the purge: %s\n' "${left[@]}"
  status=1
fi
exit "$status"
