#!/usr/bin/env bash
# The Windows zip's program keeps ASLR, its high-entropy addresses and DEP:
#   windows_program_headers_test.sh ZIP FOLDER OBJDUMP
# unpacks ZIP's program into a fresh FOLDER and checks its headers with
# cmake/check_windows_imports.cmake; then checks that the same check fails, naming what is missing,
# on copies of the program with one of those DLL characteristics cleared or with its relocations
# marked stripped, so that a passing check says something.
set -euo pipefail
zip=$1 folder=$2 objdump=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
top=$(basename "$zip" .zip)

rm -rf "$folder"
mkdir -p "$folder"
# CMake's archive reader turns the zip's path into the locale's character set, which in a session
# with no locale holds no letter outside ASCII; C.UTF-8, which every Debian has, holds them all.
(cd "$folder" && LC_ALL=C.UTF-8 cmake -E tar xf "$zip" "$top/Tessaravine_Colors.exe")
program=$folder/$top/Tessaravine_Colors.exe

check() {
  cmake -DOBJDUMP="$objdump" -DPROGRAM="$1" -P "$root/cmake/check_windows_imports.cmake" 2>&1
}

status=0
if ! output=$(check "$program"); then
  echo "The packaged program fails the header check:"
  echo "$output"
  status=1
fi

# Offsets in the PE headers: the COFF header follows the 4-byte signature at the offset stored at
# 0x3c, its Characteristics at 18; the optional header follows the 20-byte COFF header, its
# DllCharacteristics at 70.
pe=$(od -An -tu4 -j60 -N4 "$program" | tr -d ' ')
read_u16() { od -An -tu2 -j"$1" -N2 "$2" | tr -d ' '; }
write_u16() {
  printf "$(printf '\\x%02x\\x%02x' $(($2 & 0xff)) $(($2 >> 8)))" |
    dd of="$3" bs=1 seek="$1" conv=notrunc status=none
}
file_characteristics=$((pe + 4 + 18))
dll_characteristics=$((pe + 4 + 20 + 70))

# Each case: the header field's offset, the bits to clear, the bits to set, and the words the
# check must say.
cases=(
  "$dll_characteristics 0x40 0 lacks DYNAMIC_BASE"
  "$dll_characteristics 0x20 0 lacks HIGH_ENTROPY_VA"
  "$dll_characteristics 0x100 0 lacks NX_COMPAT"
  "$file_characteristics 0 0x1 has its relocations stripped"
)
for entry in "${cases[@]}"; do
  read -r offset clear set words <<<"$entry"
  copy=$folder/changed.exe
  cp "$program" "$copy"
  write_u16 "$offset" $((($(read_u16 "$offset" "$copy") & ~clear) | set)) "$copy"
  if output=$(check "$copy"); then
    echo "The check passes a program that $words."
    status=1
  # CMake wraps its messages: the words are looked for with the lines joined.
  elif ! tr -s '[:space:]' ' ' <<<"$output" | grep -qF "$words"; then
    echo "The check fails a program that $words without saying so:"
    echo "$output"
    status=1
  else
    echo "Rejected as it should be: a program that $words."
  fi
done
exit "$status"
