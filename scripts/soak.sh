#!/usr/bin/env bash
# Soaks the real window under seeded random input: bash scripts/soak.sh [SECONDS [SEED]].
# The test command runs the same test for 60 s; this runs it longer by hand, from the debug build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

install_missing_packages "${running_packages[@]}" "${test_packages[@]}"
cmake --preset default >/dev/null
cmake --build --preset default

start_test_display
TESSARAVINE_SOAK_SECONDS="${1:-600}" TESSARAVINE_SOAK_SEED="${2:-8}" \
  build/debug/hostile_program_tests --gtest_filter='SoakTest.*'
