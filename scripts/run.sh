#!/usr/bin/env bash
# Installs what is missing, builds the program alone in the release configuration, and runs it
# from its build directory, on the caller's Wayland session or X display. Without either it runs
# the program on a private X server, saves a screenshot of its window and prints the picture's
# path. With --windows it does the same with the Windows program, cross-built with MinGW-w64 and
# run under Wine. With --web it builds the WebGL 2 page and serves it on 127.0.0.1; without a
# display it takes a screenshot of the page in headless Chromium, or in the browser BROWSER names
# (chromium, firefox or webkit).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

if [ "${1:-}" = "--web" ]; then
  source scripts/web.sh
  browser=${BROWSER:-chromium}
  browser_package_list=$(web_browser_packages "$browser")
  read -ra browser_packages <<<"$browser_package_list"
  install_missing_packages "${web_packages[@]}" "${browser_packages[@]}"
  run_web_page "$browser"
  exit
fi
if [ "${1:-}" = "--windows" ]; then
  install_missing_packages "${running_packages[@]}" "${windows_packages[@]}"
  source scripts/windows.sh
  run_windows_program
  exit
fi
install_missing_packages "${running_packages[@]}"
# A Wayland session is a display as an X server is: the program opens on the Wayland one where a
# compositor listens on the socket that WAYLAND_DISPLAY names (relative to XDG_RUNTIME_DIR unless
# it is a path), and on X11 otherwise.
wayland_socket=
if [ -n "${WAYLAND_DISPLAY:-}" ]; then
  wayland_socket=$WAYLAND_DISPLAY
  if [[ $wayland_socket != /* ]]; then
    wayland_socket=${XDG_RUNTIME_DIR:-"(no XDG_RUNTIME_DIR)"}/$wayland_socket
  fi
fi
if [ -S "$wayland_socket" ] || [ -n "${DISPLAY:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build build/release --target Tessaravine_Colors
  cd build/release
  exec ./Tessaravine_Colors
fi

# The screenshot tool builds beside the program, in the same build, with the tools.
cmake --preset release -DTESSARAVINE_BUILD_TOOLS=ON >/dev/null
cmake --build build/release --target Tessaravine_Colors window_shot
if [ -n "$wayland_socket" ]; then
  echo "No compositor listens on $wayland_socket, which WAYLAND_DISPLAY names, and DISPLAY is" \
    "not set: running on a private X server and taking a screenshot."
else
  echo "No display is set: running on a private X server and taking a screenshot."
fi
start_private_display
cd build/release
rm -f screenshot.png
run_program_with_tool ./window_shot 0 "$PWD/screenshot.png" -- ./Tessaravine_Colors
report_screenshot "$PWD/screenshot.png"
