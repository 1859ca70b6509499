#!/usr/bin/env bash
# Installs what is missing, builds the debug and the sanitizer configurations with warnings as
# errors, and runs every test in both; exits non-zero if anything fails. The Windows program and
# its tests, cross-built with MinGW-w64, run under Wine, and the real-window tests of the debug
# build run against the Windows program as well. The WebGL 2 page is built with Emscripten, and its
# tests run under Node. The packages of scripts/package.sh are built first: the debug build's
# packages tests unpack, install and run them.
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

jobs=$(nproc)
source scripts/windows.sh
build_windows_test_dependencies
configure_windows_build -DTESSARAVINE_WARNINGS_AS_ERRORS=ON -DTESSARAVINE_BUILD_TESTS=ON
cmake --build --preset windows-cross -j "$jobs"
# The packages a user downloads, which the debug build's packages tests unpack, install and run.
bash scripts/package.sh
for preset in default asan; do
  # The debug build's real-window tests also run the Windows program, and the packaged programs.
  debug_only=()
  [ "$preset" = default ] &&
    debug_only=(-DTESSARAVINE_WINDOWS_PROGRAM="$PWD/build/windows-cross/Tessaravine_Colors.exe"
      -DTESSARAVINE_PACKAGE_DIR="$PWD/build/packages")
  cmake --preset "$preset" -DTESSARAVINE_WARNINGS_AS_ERRORS=ON "${debug_only[@]}" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
build_web_test_dependencies
configure_web_build -DTESSARAVINE_WARNINGS_AS_ERRORS=ON -DTESSARAVINE_BUILD_TESTS=ON
cmake --build --preset web -j "$jobs"

if [ -z "${DISPLAY:-}" ]; then
  echo "No display is set: the tests run on a private X server."
  start_private_display
fi

status=0
ctest --preset default -j "$jobs" || status=1
ctest --preset windows-cross -j "$jobs" || status=1
measure_frame_ratio || status=1
ctest --preset web -j "$jobs" || status=1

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
echo "The test command took $SECONDS s and ends with status $status."
exit "$status"
