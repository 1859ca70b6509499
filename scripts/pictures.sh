#!/usr/bin/env bash
# Saves the README's pictures: the real program on a private X server, driven by its own keys
# through every shading mode with quads and with cubes, and in wireframe (nine 800 x 600 PNGs);
# and the web page in headless Chromium, on a phone's screen upright (web_phone.png, 390 x 844 CSS
# pixels at three device pixels each) and on its side (web_phone_landscape.png, 844 x 390), and
# whole in a desktop browser 1280 CSS pixels wide (web_desktop.png).
# Usage: pictures.sh [OUTPUT_FOLDER [BUILD_FOLDER]] or pictures.sh --web OUTPUT_FOLDER WEB_BUILD.
# The folder defaults to docs/. Without a build folder it installs what is missing, builds the
# release configuration and the page, and saves all twelve; with one, the program's nine from that
# build. --web saves the page's three from a web build that has built its browser driver's client.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
source scripts/web.sh

# The three pictures of the page in the web build named, into the folder named.
take_web_pictures() {
  local output=$1 web_build=$2
  if ! web_driver "$web_build" page_picture.js "$web_build" --phone --width=390 --height=844 \
    --picture="$output/web_phone.png" ||
    ! web_driver "$web_build" page_picture.js "$web_build" --phone --width=844 --height=390 \
      --picture="$output/web_phone_landscape.png" ||
    ! web_driver "$web_build" page_picture.js "$web_build" --width=1280 --height=720 --whole-page \
      --picture="$output/web_desktop.png"; then
    echo "pictures.sh: taking the page's pictures failed" >&2
    exit 1
  fi
}

if [ "${1:-}" = --web ]; then
  [ $# -eq 3 ] || {
    echo "Usage: pictures.sh --web OUTPUT_FOLDER WEB_BUILD" >&2
    exit 2
  }
  mkdir -p "$2"
  take_web_pictures "$(realpath "$2")" "$3"
  exit
fi

output=$(realpath -m "${1:-docs}")
build=${2:-}
mkdir -p "$output"
if [ -z "$build" ]; then
  install_missing_packages "${running_packages[@]}" "${web_packages[@]}" "${chromium_packages[@]}"
  cmake --preset release -DTESSARAVINE_BUILD_TOOLS=ON >/dev/null
  cmake --build build/release --target Tessaravine_Colors mode_pictures
  build=build/release
  configure_web_build -DTESSARAVINE_BUILD_TESTS=OFF
  cmake --build --preset web --target Tessaravine_Colors browser_driver_client
  take_web_pictures "$output" build/web
fi

start_private_display
cd "$build"
if ! run_program_with_tool ./mode_pictures "$output" -- ./Tessaravine_Colors; then
  echo "pictures.sh: taking the pictures failed" >&2
  exit 1
fi
