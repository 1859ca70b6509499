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
source scripts/windows.sh

install_missing_packages "${running_packages[@]}" "${windows_packages[@]}" "${test_packages[@]}" \
  "${web_packages[@]}" "${web_test_packages[@]}"

echo "Checking the formatting of the sources"
find src tests tools window_driver bench web -name '*.cpp' -o -name '*.h' | sort |
  xargs clang-format --dry-run -Werror
echo "Checking the shell scripts with shellcheck"
find scripts tests -name '*.sh' | sort | xargs shellcheck -S warning .ci/run

# The jobs below run side by side, each after the jobs it needs, each with its output in a log of
# its own, printed when all have ended. Each configuration is built once: the packages are made
# from the web build that the page's tests use.
# The ctest runs go on beside the builds and one another: the debug build's on half the cores, at
# least two (many of its tests wait for a Wine seat), the sanitizer, Windows and web builds' on a
# quarter each, at least one, so that no test waits so long for a core that its deadline passes;
# the packages' and the fresh root's one test at a time. Watched windows share one display,
# where tests side by side would take the keys from each other: one at a time then.
cores=$CTEST_PARALLEL_LEVEL
debug_parallel_level=$((cores / 2 > 2 ? cores / 2 : 2))
shared_parallel_level=$((cores / 4 > 1 ? cores / 4 : 1))
if [ -n "${TESSARAVINE_TEST_DISPLAY:-}" ]; then
  debug_parallel_level=1
  shared_parallel_level=1
fi
# Many GL programs draw at once, each through Mesa's software rasteriser, which would start a thread
# per core in each: two each keep them from crowding one another out of their deadlines.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
declare -A job_pids=()
job_names=()

# Starts a job: start_job NAME COMMAND... runs the command in a subshell of its own, which ends
# what it started (its exit handlers) and leaves its status in the logs for the jobs after it.
start_job() {
  local name=$1
  shift
  (
    exit_handlers=()
    trap 'status=$?; run_exit_handlers; echo "$status" >"$logs/'"$name"'.status.new"
      mv "$logs/'"$name"'.status.new" "$logs/'"$name"'.status"' EXIT
    "$@"
  ) >"$logs/$name.log" 2>&1 &
  job_pids[$name]=$!
  job_names+=("$name")
}

# Waits until the jobs named have ended, and fails, saying which, unless each succeeded.
after() {
  local name
  for name in "$@"; do
    while [ ! -f "$logs/$name.status" ]; do
      sleep 1
    done
    if [ "$(cat "$logs/$name.status")" != 0 ]; then
      echo "Not run: $name failed (see $logs/$name.log)"
      return 1
    fi
  done
}

# Runs a preset's tests, each test's result and output also written to a JUnit file in the logs,
# from which the command's end names the tests that were skipped.
run_tests() {
  local preset=$1
  shift
  mkdir -p "$logs/junit/$preset"
  ctest --preset "$preset" --output-junit "$(mktemp -p "$PWD/$logs/junit/$preset" XXXXXX.xml)" "$@"
}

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

windows_build() {
  cmake --preset windows-cross >/dev/null
  cmake --build --preset windows-cross
}

web_build() {
  configure_web_build
  cmake --build --preset web
}

# The debug build's real-window tests also run the Windows program, and the packaged programs.
# The run commands in a fresh Debian 13 root take longest of all the tests and need nothing of the
# build but the check of their screenshots: that is built first, so that they start at once, and
# the rest of the build goes on beside them.
debug_configure() {
  cmake --preset everything >/dev/null
  cmake --build --preset everything --target fresh_machine_tests
}

debug_build() {
  after debug_configure || return 1
  cmake --build --preset everything
}

# The run commands in a fresh Debian 13 root, and the Wayland lane there.
fresh_machine_tests() {
  after debug_configure || return 1
  run_tests machines
}

# The packages a user downloads, from the builds above where they are the same: the Windows
# dependencies and the web build.
packages() {
  after windows_build web_build || return 1
  bash scripts/package.sh
}

# Every other debug test but the packages', once the Windows program that its Wine tests run is
# built too: on many cores the debug build ends first.
debug_tests() {
  after debug_build windows_build || return 1
  CTEST_PARALLEL_LEVEL=$debug_parallel_level run_tests debug
}

# The Windows build's tests, under Wine.
windows_tests() {
  after windows_build || return 1
  CTEST_PARALLEL_LEVEL=$shared_parallel_level run_tests windows-cross
}

# The packages' tests, once both the packages and the debug build are there.
package_tests() {
  after packages debug_build || return 1
  run_tests packages
}

# The sanitizer's environment for each test is the build's own (cmake/sanitizer_tests.cmake).
sanitizer_lane() {
  cmake --preset asan >/dev/null
  cmake --build --preset asan || return 1
  CTEST_PARALLEL_LEVEL=$shared_parallel_level run_tests asan
}

# Once the web build is there: packing the page rebuilds nothing, so they start beside the
# packages.
web_tests() {
  after web_build || return 1
  CTEST_PARALLEL_LEVEL=$shared_parallel_level run_tests web
}

start_job windows_build windows_build
start_job web_build web_build
start_job debug_configure debug_configure
start_job debug_build debug_build
start_job fresh_machine_tests fresh_machine_tests
start_job sanitizer sanitizer_lane
start_job packages packages
start_job debug_tests debug_tests
start_job windows_tests windows_tests
start_job package_tests package_tests
start_job web_tests web_tests

status=0
for name in "${job_names[@]}"; do
  job_status=0
  wait "${job_pids[$name]}" || job_status=$?
  echo "==== $name ($logs/$name.log), status $job_status"
  cat "$logs/$name.log"
  [ "$job_status" -eq 0 ] || status=1
done
report_skipped_tests || echo "The tests that skipped themselves could not be read from $logs/junit."
echo "The test command took $SECONDS s and ends with status $status."
exit "$status"
