#!/usr/bin/env bash
# The Wayland lane: installs what is missing, builds the program with its Wayland tests (the
# wayland presets) and runs them, each case on a headless sway of its own, whatever display the
# caller has. It needs a GLFW that speaks Wayland, as Debian 13's 3.4 does: the test command runs it
# in its fresh Debian 13 root, and on Debian 13 it runs by hand as it is.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/common.sh

install_missing_packages "${running_packages[@]}" "${wayland_test_packages[@]}"
cmake --preset wayland -DTESSARAVINE_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build --preset wayland
ctest --preset wayland
