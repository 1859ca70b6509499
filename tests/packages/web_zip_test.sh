#!/usr/bin/env bash
# The web zip as a visitor and a site's owner meet it:
#   web_zip_test.sh ZIP FOLDER PICTURE DOCUMENT WEBGL_VERSION PAGE_TESTS
# unpacks ZIP into a fresh FOLDER, checks that it holds the page's files and nothing else, and has
# the browser driver open its index.html in headless Chromium straight from the file, as a double
# click does, with no server; the driver saves the canvas's picture as PICTURE and the document as
# DOCUMENT once the program has drawn its first frames, and the WebGL 2 version Chromium reports as
# WEBGL_VERSION; PAGE_TESTS checks them. NODE_PATH names the driver's client.
set -euo pipefail
zip=$1 folder=$2 picture=$3 document=$4 webgl_version=$5 page_tests=$6
top=$(basename "$zip" .zip)
root=$(cd "$(dirname "$0")/../.." && pwd)

rm -rf "$folder" "$picture" "$document" "$webgl_version"
mkdir -p "$folder"
# CMake's archive reader turns the zip's path into the locale's character set, which in a session
# with no locale holds no letter outside ASCII; C.UTF-8, which every Debian has, holds them all.
(cd "$folder" && LC_ALL=C.UTF-8 cmake -E tar xf "$zip")
expected=$(printf '%s\n' "$top" "$top/index.html" "$top/Tessaravine_Colors.css" \
  "$top/Tessaravine_Colors_page.js" "$top/Tessaravine_Colors.png" "$top/Tessaravine_Colors.js" \
  "$top/LICENSE.txt" "$top/THIRD_PARTY_NOTICES.txt" | sort)
if ! diff -u <(echo "$expected") <(cd "$folder" && find . -mindepth 1 | sed 's|^\./||' | sort); then
  echo "The zip does not hold exactly the page's files (- missing, + not expected)."
  exit 1
fi

# Room for the whole canvas, shown 1:1.
if ! node "$root/browser_driver/page_picture.js" "$folder/$top" --page=index.html --from-file \
  --width=840 --height=800 --canvas --picture="$picture" --document="$document" \
  --webgl-version="$webgl_version"; then
  echo "The browser driver took no picture of the unpacked page opened from its file" \
    "(its words and Chromium's are above)."
  exit 1
fi
"$page_tests"
