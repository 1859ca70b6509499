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

source scripts/windows.sh
build_windows_test_dependencies
configure_windows_build -DTESSARAVINE_WARNINGS_AS_ERRORS=ON -DTESSARAVINE_BUILD_TESTS=ON
cmake --build --preset windows-cross
# The packages a user downloads, which the debug build's packages tests unpack, install and run.
bash scripts/package.sh
# The debug build's real-window tests also run the Windows program, and the packaged programs.
cmake --preset default -DTESSARAVINE_WARNINGS_AS_ERRORS=ON -DTESSARAVINE_FRESH_MACHINE_TESTS=ON \
  -DTESSARAVINE_WINDOWS_PROGRAM="$PWD/build/windows-cross/Tessaravine_Colors.exe" \
  -DTESSARAVINE_PACKAGE_DIR="$PWD/build/packages" >/dev/null
cmake --build --preset default

# Three lanes run side by side, each on an X server of its own, so that no lane's windows take the
# keyboard from another's: the debug build's tests, the Windows build's and the frame cost, which
# mostly wait for windows and frames; the sanitizer build and its tests; the web build and the page
# in three browsers. Each lane's output is kept in a log, printed when every lane has ended.
# The debug lane's windows show on TESSARAVINE_TEST_DISPLAY where it is set, the other lanes' never.
start_test_display
desktop_display=$DISPLAY
start_private_display
sanitizer_display=$DISPLAY
start_private_display
web_display=$DISPLAY

debug_lane() {
  local status=0
  ctest --preset default || status=1
  ctest --preset windows-cross || status=1
  measure_frame_ratio || status=1
  return "$status"
}

sanitizer_lane() {
  cmake --preset asan -DTESSARAVINE_WARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build --preset asan || return 1
  # Mesa's driver keeps its allocations in its own globals, and glfwTerminate unloads it, with
  # Mesa's GLX library, before the leak check runs at exit: the allocations would then look
  # leaked, from frames no longer named. Keeping both loaded for the whole life of each test
  # process keeps them reachable. The driver is the machine's Mesa's own: libgallium-VERSION.so
  # where Mesa has one (which the GLX library links), else dri/swrast_dri.so (in a Mesa with
  # libgallium, that is only a stub for X servers). The sanitizer runtime must come first among
  # preloaded libraries.
  local sanitizer_preload libraries mesa_glx gallium mesa_driver library suppressions
  sanitizer_preload=$(gcc -print-file-name=libasan.so)
  libraries=/usr/lib/$(gcc -print-multiarch)
  mesa_glx=$libraries/libGLX_mesa.so.0
  gallium=("$libraries"/libgallium-*.so)
  mesa_driver=${gallium[0]}
  [ -f "$mesa_driver" ] || mesa_driver=$libraries/dri/swrast_dri.so
  for library in "$mesa_glx" "$mesa_driver"; do
    if [ -f "$library" ]; then
      sanitizer_preload="$sanitizer_preload:$library"
    fi
  done
  # Mesa's GLX library of Mesa 25 builds lists of frame-buffer configurations for each display
  # that nothing points to even while the display is open; what it allocates is Mesa's, never the
  # program's, and named only while it stays loaded.
  suppressions=$PWD/build/asan/leak-suppressions.txt
  echo "leak:${mesa_glx##*/}" >"$suppressions"
  LD_PRELOAD="$sanitizer_preload" \
  ASAN_OPTIONS=detect_leaks=1 \
  LSAN_OPTIONS="suppressions='$suppressions':print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --preset asan
}

web_lane() {
  build_web_test_dependencies
  configure_web_build -DTESSARAVINE_WARNINGS_AS_ERRORS=ON -DTESSARAVINE_BUILD_TESTS=ON
  cmake --build --preset web || return 1
  ctest --preset web
}

logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
lanes=(debug sanitizer web)
displays=("$desktop_display" "$sanitizer_display" "$web_display")
pids=()
for lane in 0 1 2; do
  (DISPLAY=${displays[$lane]} "${lanes[$lane]}_lane") >"$logs/${lanes[$lane]}.log" 2>&1 &
  pids+=($!)
done
status=0
for lane in 0 1 2; do
  lane_status=0
  wait "${pids[$lane]}" || lane_status=$?
  echo "==== The ${lanes[$lane]} lane ($logs/${lanes[$lane]}.log), status $lane_status"
  cat "$logs/${lanes[$lane]}.log"
  [ "$lane_status" -eq 0 ] || status=1
done
echo "The test command took $SECONDS s and ends with status $status."
exit "$status"
