#!/usr/bin/env bash
# Saves the README's pictures: the real program on a private X server, driven by its own keys
# through every shading mode with quads and with cubes, and in wireframe; nine 800 x 600 PNGs.
# Usage: pictures.sh [OUTPUT_FOLDER [BUILD_FOLDER]]. The folder defaults to docs/; without a
# build folder it installs what is missing and builds the release configuration first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

output=$(realpath -m "${1:-docs}")
build=${2:-}
if [ -z "$build" ]; then
  install_missing_packages "${running_packages[@]}"
  cmake --preset release >/dev/null
  cmake --build build/release -j "$(nproc)" --target Tessaravine_Colors mode_pictures
  build=build/release
fi
mkdir -p "$output"

start_private_display
cd "$build"
if ! run_program_with_tool ./mode_pictures "$output" -- ./Tessaravine_Colors; then
  echo "pictures.sh: taking the pictures failed" >&2
  exit 1
fi
