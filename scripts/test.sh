#!/usr/bin/env bash
# Installs what is missing, builds the debug and the sanitizer configurations with warnings as
# errors, and runs every test in both; exits non-zero if anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

install_missing_packages
jobs=$(nproc)
for preset in default asan; do
  cmake --preset "$preset" -DTESSARAVINE_WARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

if [ -z "${DISPLAY:-}" ]; then
  echo "No display is set: the tests run on a private X server."
  start_private_display
fi

status=0
ctest --preset default -j "$jobs" || status=1
# Slow unwinding reaches the GLFW frame beneath the driver's leaks that the suppressions name.
ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
  ctest --preset asan -j "$jobs" || status=1
exit "$status"
