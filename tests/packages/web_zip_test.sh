#!/usr/bin/env bash
# The web zip as a site's owner meets it: web_zip_test.sh ZIP FOLDER PICTURE DOCUMENT PAGE_TESTS
# unpacks ZIP into a fresh FOLDER, checks that it holds the page's files and nothing else, serves
# them on 127.0.0.1 and opens the page in headless Chromium, as the run command does, which saves
# its picture as PICTURE and its document as DOCUMENT after a few seconds of the page's time;
# PAGE_TESTS checks both.
set -euo pipefail
zip=$1 folder=$2 picture=$3 document=$4 page_tests=$5
top=$(basename "$zip" .zip)
root=$(cd "$(dirname "$0")/../.." && pwd)

rm -rf "$folder" "$picture" "$document"
mkdir -p "$folder"
(cd "$folder" && cmake -E tar xf "$zip")
expected=$(printf '%s\n' "$top" "$top/Tessaravine_Colors.html" "$top/Tessaravine_Colors.js" \
  "$top/Tessaravine_Colors.wasm" "$top/Tessaravine_Colors.data" "$top/LICENSE.txt" \
  "$top/THIRD_PARTY_NOTICES.txt" | sort)
if ! diff -u <(echo "$expected") <(cd "$folder" && find . -mindepth 1 | sed 's|^\./||' | sort); then
  echo "The zip does not hold exactly the page's files (- missing, + not expected)."
  exit 1
fi

source "$root/scripts/web.sh"
start_web_server "$folder/$top"
trap 'kill "$web_server_pid" 2>/dev/null' EXIT
headless_page "$web_address" --screenshot="$picture" >/dev/null
headless_page "$web_address" --dump-dom >"$document"
"$page_tests"
