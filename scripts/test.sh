#!/usr/bin/env bash
# Installs what is missing, builds the debug and the sanitizer configurations with warnings as
# errors, and runs every test in both; exits non-zero if anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

install_missing_packages

echo "Checking the formatting of the sources"
find src tests tools bench -name '*.cpp' -o -name '*.h' | sort | xargs clang-format --dry-run -Werror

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

# Mesa's driver keeps its allocations in its own globals, and glfwTerminate unloads it before the
# leak check runs at exit: the allocations would then look leaked, from frames no longer named.
# Keeping the driver loaded for the whole life of each test process keeps them reachable. The
# sanitizer runtime must come first among preloaded libraries.
sanitizer_preload=$(gcc -print-file-name=libasan.so)
mesa_driver=/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so
[ -f "$mesa_driver" ] && sanitizer_preload="$sanitizer_preload:$mesa_driver"
LD_PRELOAD="$sanitizer_preload" \
ASAN_OPTIONS=detect_leaks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset asan -j "$jobs" || status=1
exit "$status"
