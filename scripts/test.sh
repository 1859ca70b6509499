#!/usr/bin/env bash
# Installs what is missing, checks the formatting and the shell scripts, builds every
# configuration with warnings as errors and runs every test; exits non-zero if anything fails.
# The debug build's tests include the real program in real windows, the Windows program under Wine,
# the packages of scripts/package.sh from fresh places, and the run commands in a fresh Debian 13
# root; the sanitizer build's run the same sources under AddressSanitizer and
# UndefinedBehaviorSanitizer; the Windows build's run under Wine; the web build's run under Node
# and in three browsers. Every window opens on an X server of the test's own, never the caller's.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
source scripts/web.sh

install_missing_packages "${running_packages[@]}" "${windows_packages[@]}" "${test_packages[@]}" \
  "${web_packages[@]}" "${web_test_packages[@]}"

echo "Checking the formatting of the sources"
find src tests tools window_driver bench web -name '*.cpp' -o -name '*.h' | sort |
  xargs clang-format --dry-run -Werror
echo "Checking the shell scripts with shellcheck"
find scripts tests -name '*.sh' | sort | xargs shellcheck -S warning .ci/run

# The lanes, each configured, built and tested by its presets, run side by side by ctest, each as
# soon as the lanes it needs have passed (tests/lanes/CMakeLists.txt).
# Many GL programs draw at once, each through Mesa's software rasteriser, which would start a thread
# per core in each: two each keep them from crowding one another out of their deadlines.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
logs=build/test-logs
rm -rf "$logs" build/lanes
mkdir -p "$logs"
cmake -S tests/lanes -B build/lanes >/dev/null
status=0
ctest --test-dir build/lanes --parallel 16 --output-junit "$PWD/$logs/lanes.xml" || status=1
# Each lane's output, as ctest kept it.
cat build/lanes/Testing/Temporary/LastTest.log || status=1

# Names the tests that skipped themselves, each with the reason it gave: a line "Skipped: REASON"
# from a script, or the line after GoogleTest's "FILE:LINE: Skipped". Where this run is not root's,
# it also gives the command that runs those that need root, the fresh roots' tests.
report_skipped_tests() {
  local folder preset skipped names
  for folder in "$logs"/junit/*/; do
    [ -d "$folder" ] || continue
    preset=$(basename "$folder")
    skipped=$(awk '
      function text(line) {
        gsub(/&quot;/, "\"", line); gsub(/&apos;/, "\047", line); gsub(/&lt;/, "<", line)
        gsub(/&gt;/, ">", line); gsub(/&amp;/, "\\&", line)
        return line
      }
      /<testcase / {
        name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name); skip = 0
      }
      /<skipped / { skip = 1; why = ""; next_line = 0 }
      skip {
        line = $0; sub(/.*<system-out>/, "", line)
        if (next_line) { why = line; next_line = 0 }
        else if (why == "" && line ~ /^Skipped: /) { why = substr(line, 10) }
        else if (why == "" && line ~ /: Skipped$/) { next_line = 1 }
        if ($0 ~ /<\/system-out>|<\/testcase>/) { print name ": " text(why); skip = 0 }
      }' "$folder"*.xml | sort -u)
    [ -n "$skipped" ] || continue
    echo "Skipped by the $preset preset's tests, so not proven by this run:"
    sed 's/^/  /' <<<"$skipped"
    names=$(grep 'needs root' <<<"$skipped" | cut -d: -f1 | sed 's/\./\\./g' | paste -sd '|' ||
      true)
    [ "$(id -u)" -ne 0 ] && [ -n "$names" ] || continue
    echo "Those that need root run with: sudo ctest --preset $preset" \
      "-R '^($names)\$'"
  done
}

report_skipped_tests || echo "The tests that skipped themselves could not be read from $logs/junit."
echo "The test command took $SECONDS s and ends with status $status."
exit "$status"
