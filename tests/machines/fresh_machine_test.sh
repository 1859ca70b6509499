#!/usr/bin/env bash
# The run command and the page's, as a newcomer meets them on a machine where nothing was installed:
#   fresh_machine_test.sh RELEASE RESULTS PICTURE_TESTS
# runs `run.sh` and then `run.sh --web` in a fresh root of RELEASE (scripts/fresh_root.sh, which
# clones this work tree's HEAD), each with no display, so that each saves a screenshot; its log and
# the pictures go to RESULTS, and PICTURE_TESTS checks that both show the scene. Exits with 77,
# skipped, where it cannot make a root.
set -euo pipefail
release=$1 results=$2 picture_tests=$3
project=$(cd "$(dirname "$0")/../.." && pwd)
source "$project/scripts/debian_root.sh"

skip_without_fresh_roots
# Not niced below the tests beside it: they draw for as long as they run and would take every core
# a small machine has, so that this, the longest test, would end last of all.
FRESH_ROOT_RESULTS=$results bash "$project/scripts/fresh_root.sh" "$release" \
  bash -c 'bash scripts/run.sh && bash scripts/run.sh --web'
"$picture_tests"
