#!/usr/bin/env bash
# The Windows zip as a user meets it: windows_zip_test.sh ZIP FOLDER PREFIX OBJDUMP PROGRAM_TESTS
# CASES FILE... unpacks ZIP into a fresh FOLDER, checks that it holds the program, the FILEs it
# opens (paths relative to the program's folder, as the build lists them), the notices and nothing
# else, and that the program needs no DLL beyond Windows' own, makes a new Wine prefix PREFIX, and
# runs the real-window CASES of PROGRAM_TESTS against the unpacked program under Wine. It runs in a
# session with no locale, as cron, su - and containers give, where FOLDER's name has a letter
# outside ASCII.
set -euo pipefail
unset LANG LANGUAGE "${!LC_@}"
zip=$1 folder=$2 prefix=$3 objdump=$4 program_tests=$5 cases=$6
shift 6
program_files=("$@")
root=$(cd "$(dirname "$0")/../.." && pwd)
top=$(basename "$zip" .zip)

rm -rf "$folder" "$prefix"
mkdir -p "$folder"
# CMake's archive reader turns the zip's path into the locale's character set, which in a session
# with no locale holds no letter outside ASCII; C.UTF-8, which every Debian has, holds them all.
(cd "$folder" && LC_ALL=C.UTF-8 cmake -E tar xf "$zip")

expected=$(printf '%s\n' "$top" "$top/Tessaravine_Colors.exe" "${program_files[@]/#/$top/}" \
  "$top/README.txt" "$top/LICENSE.txt" "$top/THIRD_PARTY_NOTICES.txt" | sort)
if ! diff -u <(echo "$expected") <(cd "$folder" && find . -mindepth 1 | sed 's|^\./||' | sort); then
  echo "The zip does not hold exactly the program's files (- missing, + not expected)."
  exit 1
fi
cmake -DOBJDUMP="$objdump" -DPROGRAM="$folder/$top/Tessaravine_Colors.exe" \
  -P "$root/cmake/check_windows_imports.cmake"

# The new prefix's server is kept up for all the cases, as the Windows tests' own is.
export TESSARAVINE_WINE_PREFIX=$prefix
trap '"$root/scripts/wine_run.sh" --stop' EXIT
"$root/scripts/wine_run.sh" --serve
# Its windows, and so the tests' input, on the served prefix's own display.
DISPLAY=$("$root/scripts/wine_run.sh" --display)
export DISPLAY
PROGRAM_LAUNCHER="$root/scripts/wine_run.sh" "$program_tests" --gtest_filter="$cases"
