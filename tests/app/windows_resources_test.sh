#!/usr/bin/env bash
# The Windows program's resources as Windows reads them, listed and read back with icoutils'
# wrestool: windows_resources_test.sh PROGRAM VERSION LICENSE FOLDER checks that PROGRAM (the .exe,
# or a zip whose top folder holds it, unpacked into FOLDER) has its icon group GLFW_ICON first, with
# 32-bit images of 16, 24, 32, 48 and 256 pixels; version details in US English naming the product,
# VERSION (the project's), the copyright line of LICENSE and the file's own name; and a manifest
# that is well-formed XML declaring Windows 7 to 11, per-monitor DPI awareness (version 2, with the
# older forms) and UTF-8 as its code page. FOLDER, made afresh, holds what is read back.
set -euo pipefail
program=$1 version=$2 license=$3 folder=$4

for tool in wrestool icotool xmllint; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (Debian's icoutils, libxml2-utils)"; exit 1; }
done

rm -rf "$folder"
mkdir -p "$folder"
if [[ $program == *.zip ]]; then
  top=$(basename "$program" .zip)
  (cd "$folder" && LC_ALL=C.UTF-8 cmake -E tar xf "$program" "$top/Tessaravine_Colors.exe")
  program=$folder/$top/Tessaravine_Colors.exe
fi

status=0
fail() {
  echo "$*"
  status=1
}

# Every resource, in the order of the file's resource directory, which is the order Windows and
# Explorer find them in: the first icon group is the one Explorer shows.
listing=$(wrestool -l "$program")
echo "$listing"
first_group=$(grep -m1 -- '--type=14 ' <<<"$listing" || true)
[[ $first_group == *"--name='GLFW_ICON' --language=1033 "* ]] ||
  fail "The first icon group is not GLFW_ICON in US English: ${first_group:-none}"

wrestool -x --type=14 --name=GLFW_ICON -o "$folder/GLFW_ICON.ico" "$program"
images=$(icotool -l "$folder/GLFW_ICON.ico" | sed -E 's/^--icon --index=[0-9]+ //')
expected_images=$(for size in 16 24 32 48 256; do
  echo "--width=$size --height=$size --bit-depth=32 --palette-size=0"
done)
if [ "$images" != "$expected_images" ]; then
  fail "GLFW_ICON's images are not 16, 24, 32, 48 and 256 pixels in 32 bits (- wanted, + found):"
  diff <(echo "$expected_images") <(echo "$images") || true
fi
# Each image decodes, at the size its directory entry gives it: icotool writes it out as a PNG,
# whose header gives its width and height, its bit depth and its colour type (6, with alpha).
icotool -x -o "$folder" "$folder/GLFW_ICON.ico"
for size in 16 24 32 48 256; do
  picture=$(echo "$folder"/GLFW_ICON_*_"${size}x${size}x32.png")
  read -r -a header < <(od -An -v -j16 -N10 -tu1 "$picture" 2>/dev/null || true)
  header_says=$(((${header[2]:-0} << 8) + ${header[3]:-0})):$(((${header[6]:-0} << 8) + ${header[7]:-0}))
  header_says+=:${header[8]:-}:${header[9]:-}
  [ "$header_says" = "$size:$size:8:6" ] ||
    fail "GLFW_ICON's $size-pixel image does not decode to a $size-pixel picture: $picture"
done

# The version details: the fixed part's signature, then the file's and the product's version as
# two pairs of 32-bit words each (major and minor, patch and build), and the strings, each key
# followed by its value.
wrestool -x --raw --type=16 -o "$folder/version.bin" "$program"
IFS=. read -r major minor patch <<<"$version"
words=$(od -An -v -tx4 -w4 "$folder/version.bin" | tr -d ' ')
expected_words=$(printf '%04x%04x\n%04x%04x\n' "$major" "$minor" "$patch" 0)
fixed=$(grep -A5 -x feef04bd <<<"$words" | sed -n '3,6p')
[ "$fixed" = "$(printf '%s\n%s\n' "$expected_words" "$expected_words")" ] ||
  fail "The fixed version details are not $version.0 for the file and the product:" $fixed
strings=$(strings -el -n1 "$folder/version.bin")
value_of() {
  grep -A1 -x -- "$1" <<<"$strings" | sed -n 2p
}
copyright=$(grep -m1 '^Copyright ' "$license")
expected_strings=(
  "ProductName=Tessaravine_Colors"
  "ProductVersion=$version"
  "FileVersion=$version"
  "FileDescription=Interactive OpenGL 3.3 demonstration: ten spinning objects and a fly camera"
  "LegalCopyright=$copyright"
  "OriginalFilename=Tessaravine_Colors.exe"
)
for entry in "${expected_strings[@]}"; do
  key=${entry%%=*}
  found=$(value_of "$key")
  [ "$found" = "${entry#*=}" ] || fail "$key is \"$found\", not \"${entry#*=}\""
done
# US English (0x0409) in Unicode (1200): the string block's name, and the translation beside it.
grep -qx 040904B0 <<<"$strings" || fail "The version strings are not in a US English block"
translation=$(od -An -v -tx2 "$folder/version.bin" | tr -s ' \n' ' ')
[[ $translation == *" 0409 04b0 "* ]] || fail "The version details name no US English translation"

# The manifest, the program's own (resource 1, which Windows reads as the program starts).
wrestool -x --raw --type=24 --name=1 -o "$folder/manifest.xml" "$program"
if ! xmllint --noout "$folder/manifest.xml"; then
  fail "The manifest is not well-formed XML, and Windows would refuse to start the program"
else
  query() {
    xmllint --xpath "$1" "$folder/manifest.xml" 2>/dev/null || true
  }
  # Each element by its name and its namespace, from the root down, as Windows looks for it.
  step() {
    echo "/*[local-name()='$1' and namespace-uri()='$2']"
  }
  compatibility=urn:schemas-microsoft-com:compatibility.v1
  assembly=$(step assembly urn:schemas-microsoft-com:asm.v1)
  supported=$assembly$(step compatibility $compatibility)$(step application $compatibility)
  supported+=$(step supportedOS $compatibility)
  settings_path=$assembly$(step application urn:schemas-microsoft-com:asm.v3)
  settings_path+=$(step windowsSettings urn:schemas-microsoft-com:asm.v3)
  for os in "Windows 7:35138b9a-5d96-4fbd-8e2d-a2440225f93a" \
    "Windows 8:4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38" \
    "Windows 8.1:1f676c76-80e1-4239-95bb-83d0f6d0da78" \
    "Windows 10 and 11:8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"; do
    id=${os#*:}
    [ "$(query "count(${supported}[@Id='{$id}'])")" = 1 ] ||
      fail "The manifest does not declare ${os%%:*} ({$id})"
  done
  settings=(
    "dpiAware:http://schemas.microsoft.com/SMI/2005/WindowsSettings:true/pm"
    "dpiAwareness:http://schemas.microsoft.com/SMI/2016/WindowsSettings:PerMonitorV2, PerMonitor"
    "activeCodePage:http://schemas.microsoft.com/SMI/2019/WindowsSettings:UTF-8"
  )
  for setting in "${settings[@]}"; do
    name=${setting%%:*} rest=${setting#*:}
    value=${rest##*:} namespace=${rest%:*}
    found=$(query "string($settings_path$(step "$name" "$namespace"))")
    [ "$found" = "$value" ] || fail "The manifest's $name is \"$found\", not \"$value\""
  done
fi
exit "$status"
