#!/usr/bin/env bash
# The web zip as a site's owner meets it: web_zip_test.sh ZIP FOLDER PICTURE DOCUMENT PAGE_TESTS
# unpacks ZIP into a fresh FOLDER, checks that it holds the page's files and nothing else, serves
# them on 127.0.0.1 and opens the page in headless Chromium, which saves its picture as PICTURE and
# its document as DOCUMENT after a few seconds of the page's time; PAGE_TESTS checks both.
set -euo pipefail
zip=$1 folder=$2 picture=$3 document=$4 page_tests=$5
top=$(basename "$zip" .zip)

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

# A static server on a port the system picks, which it names on its first line.
scratch=$(mktemp -d)
server_log=$scratch/server.log
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$folder/$top" >"$server_log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; rm -rf "$scratch"' EXIT
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9]*\).*/\1/p' "$server_log")
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "The web server did not start:"
  cat "$server_log"
  exit 1
fi
url=http://127.0.0.1:$port/Tessaravine_Colors.html

# Chromium's background services would reach for hosts that a closed network refuses; WebGL runs
# on SwiftShader, the software renderer. Its sandbox will not start as root, so only root goes
# without.
browser=(chromium --headless --disable-quic --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --use-angle=swiftshader --enable-unsafe-swiftshader
  --virtual-time-budget=5000)
[ "$(id -u)" -eq 0 ] && browser+=(--no-sandbox)
"${browser[@]}" --user-data-dir="$scratch/picture" --window-size=1000,800 \
  --screenshot="$picture" "$url" >/dev/null 2>&1
"${browser[@]}" --user-data-dir="$scratch/document" --dump-dom "$url" >"$document" 2>/dev/null
"$page_tests"
