# Shared by the scripts that run the Windows program: its build's configuration and its run under
# Wine. The build makes its own dependencies as it is configured (cmake/windows_dependencies.cmake).
# The scripts that source this file use its variables and pass its functions their arguments.
# shellcheck disable=SC2034,SC2120

source scripts/wine.sh
wine_run=$PWD/scripts/wine_run.sh

# Configures the Windows build of the program alone, quietly; the arguments go to CMake after that.
configure_windows_build() {
  cmake --preset windows-cross -DTESSARAVINE_BUILD_TESTS=OFF "$@" >/dev/null
}

# Ends the Wine prefix's background processes (its wineserver, desktop and services).
stop_wine() {
  "$wine_run" --stop
}

# The Windows program under Wine from its build directory; with no display, on a private X server
# with a screenshot of its window, as the Linux run does.
run_windows_program() {
  configure_windows_build
  cmake --build build/windows-cross --target Tessaravine_Colors
  if [ -n "${DISPLAY:-}" ]; then
    cd build/windows-cross || return
    exec "$wine_run" Tessaravine_Colors.exe
  fi
  cmake --preset release -DTESSARAVINE_BUILD_TOOLS=ON >/dev/null
  cmake --build build/release --target window_shot
  echo "No display is set: running on a private X server and taking a screenshot."
  start_private_display
  # The prefix, its server and its desktop made on that display before the screenshot tool starts
  # waiting for the window.
  "$wine_run"
  local screenshot=$PWD/build/windows-cross/screenshot.png
  rm -f "$screenshot"
  (cd build/windows-cross &&
    run_program_with_tool ../release/window_shot 0 "$screenshot" -- \
      "$wine_run" Tessaravine_Colors.exe)
  stop_wine
  report_screenshot "$screenshot"
}
