#!/usr/bin/env bash
# Anyone who rebuilds the packages gets the same bytes:
#   reproducible_packages_test.sh SOURCE PACKAGES FOLDER
# copies the tree SOURCE as it stands (a clone of its commit, with its uncommitted changes laid on
# it) into FOLDER, runs scripts/package.sh there with no locale, and compares each package and
# SHA256SUMS with those that SOURCE's run wrote into PACKAGES; where two differ it prints
# diffoscope's first lines.
# The Windows and web dependencies, built already into SOURCE's build tree, are copied rather than
# built again, so the second run builds the program and the page only. It also checks that
# PACKAGES' SHA256SUMS holds for its packages.
set -euo pipefail
source=$(realpath "$1")
packages=$(realpath "$2")
folder=$3
tree=$folder/tree

rm -rf "$folder"
mkdir -p "$folder"
git clone -q --shared "$source" "$tree"
# The changes not committed yet, so that the second run builds what the first one did.
(cd "$source" && git ls-files -z --modified --others --exclude-standard) |
  while IFS= read -r -d '' file; do
    if [ -e "$source/$file" ]; then
      mkdir -p "$(dirname "$tree/$file")"
      cp -p "$source/$file" "$tree/$file"
    else
      rm -f "$tree/$file"
    fi
  done
for prefix in windows-deps/prefix web-deps/prefix; do
  mkdir -p "$tree/build/${prefix%/*}"
  cp -a "$source/build/$prefix" "$tree/build/$prefix"
done

# In a session with no locale, as cron, su - and containers give: the bytes may not depend on it,
# nor may a folder's non-ASCII name stop the packing there.
log=$folder/package.log
if ! (cd "$tree" && unset LANG LANGUAGE "${!LC_@}" && bash scripts/package.sh) >"$log" 2>&1; then
  echo "The second run of package.sh failed; the end of its log ($log):"
  tail -n 40 "$log"
  exit 1
fi

status=0
if ! (cd "$packages" && sha256sum --check --quiet SHA256SUMS); then
  echo "SHA256SUMS in $packages does not hold for its packages."
  status=1
fi
names=$(cd "$packages" && ls)
if [ "$names" != "$(cd "$tree/build/packages" && ls)" ]; then
  echo "The two runs wrote different files:"
  diff <(echo "$names") <(cd "$tree/build/packages" && ls) || true
  status=1
fi
while IFS= read -r name; do
  first=$packages/$name second=$tree/build/packages/$name
  [ -f "$second" ] || continue
  if cmp -s "$first" "$second"; then
    echo "Same bytes: $name"
    continue
  fi
  status=1
  echo "Different bytes: $name. diffoscope's first lines:"
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$first" "$second" 2>&1 | head -n 60 || true
  else
    echo "(diffoscope is not installed; cmp says:)"
    cmp "$first" "$second" || true
  fi
done <<<"$names"
exit "$status"
