#!/usr/bin/env bash
# Compiles and links one pair of the program's shader files with Khronos' reference compiler, after
# checking that both begin with the expected version line. Given the desktop's folder as well, it
# also checks that each web copy differs from its desktop file only where GLSL ES forces it: the
# version line, and a default float precision as the fragment stage's second line.
# Usage: shader_dialect_test.sh VALIDATOR FOLDER VERSION_LINE [DESKTOP_FOLDER]
set -euo pipefail
validator=$1 folder=$2 version_line=$3 desktop=${4:-}
vertex=$folder/Tessaravine_Colors_shader.vs
fragment=$folder/Tessaravine_Colors_shader.fs

status=0
for file in "$vertex" "$fragment"; do
  first=$(head -n 1 "$file")
  if [ "$first" != "$version_line" ]; then
    echo "$file begins with '$first', not '$version_line'"
    status=1
  fi
done

if [ -n "$desktop" ]; then
  diff <(tail -n +2 "$desktop/Tessaravine_Colors_shader.vs") <(tail -n +2 "$vertex") || status=1
  precision=$(sed -n 2p "$fragment")
  if [ "$precision" != "precision highp float;" ]; then
    echo "$fragment has '$precision' where the default float precision belongs"
    status=1
  fi
  diff <(tail -n +2 "$desktop/Tessaravine_Colors_shader.fs") <(tail -n +3 "$fragment") || status=1
fi

# The compiler takes the stage from the file name's extension.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$vertex" "$work/shader.vert"
cp "$fragment" "$work/shader.frag"
"$validator" -l "$work/shader.vert" "$work/shader.frag" || status=1
exit "$status"
