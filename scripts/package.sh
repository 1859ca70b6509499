#!/usr/bin/env bash
# Installs what is missing and builds the packages a user downloads, written to build/packages/:
# the Windows zip (the cross-built program, optimised), the Debian package (the release build,
# with Debian's hardening) and the web page's zip, with their SHA256SUMS. Prints each package's size
# and what lintian says of the Debian package. Two runs from one commit, in any folders and at any
# times, write the same bytes (docs/packages.md says how to check).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
source scripts/web.sh

# Beyond what each build needs: dpkg-shlibdeps, which finds the Debian package's dependencies,
# and dpkg-buildflags, which gives Debian's hardening; the package checker; and the tool that puts
# a zip's entries in order with the same time on each.
install_missing_packages "${running_packages[@]}" "${windows_packages[@]}" "${web_packages[@]}" \
  dpkg-dev lintian strip-nondeterminism

# Every time that the packages carry is the last commit's, the same in every time zone: CPack's
# archives, the linker's and strip's PE time stamp and the zips' entries all take it from here.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH TZ=UTC
if [ -n "$(git status --porcelain)" ]; then
  echo "The tree has uncommitted changes: these packages cannot be reproduced from commit" \
    "$(git rev-parse --short HEAD)." >&2
fi

packages=build/packages
rm -rf "$packages"
mkdir -p "$packages"

# Builds one configured preset and packs it with CPack, which writes the package into
# build/packages; checks that a package of the name expected (a pattern) came, and shows what CPack
# said if not.
pack() {
  local preset=$1 pattern=$2 status=0
  local log=build/$preset/cpack.log
  cmake --build --preset "$preset"
  # Through the preset, with its configuration's environment, which the page's build needs.
  # CPack's archive writer turns each path into the locale's character set, and one with a letter
  # outside ASCII cannot be turned into that of a session with no locale: C.UTF-8, which every
  # Debian's C library has, takes every path.
  LC_ALL=C.UTF-8 cpack --preset "$preset" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || ! compgen -G "$packages/$pattern" >/dev/null; then
    cat "$log" >&2
    echo "CPack made no $pattern in $packages (status $status)" >&2
    return 1
  fi
}

# CPack writes a zip's entries in the order the file system lists them; this sorts them by name.
order_zip() {
  strip-nondeterminism --type zip --timestamp "$SOURCE_DATE_EPOCH" "$packages"/$1
}

# Debian's hardening, as dpkg-buildflags gives it to every Debian package's build. Build paths stay
# out of the binaries whatever the folder: dpkg-buildflags maps the current folder only where its
# path has no space or other character that would need quoting.
build_flag() {
  DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"
}
prefix_map="\"-ffile-prefix-map=$PWD=.\""

cmake --preset windows-release >/dev/null
pack windows-release '*-win64.zip'
order_zip '*-win64.zip'
cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DPROGRAM=build/windows-release/Tessaravine_Colors.exe \
  -P cmake/check_windows_imports.cmake >/dev/null
cmake --preset release \
  -DCMAKE_C_FLAGS="$(build_flag CPPFLAGS) $(build_flag CFLAGS) $prefix_map" \
  -DCMAKE_CXX_FLAGS="$(build_flag CPPFLAGS) $(build_flag CXXFLAGS) $prefix_map" \
  -DCMAKE_EXE_LINKER_FLAGS="$(build_flag LDFLAGS)" >/dev/null
pack release '*.deb'
# As root, lintian warns that it runs as root; it only reads the package.
lintian_options=(--fail-on error)
[ "$(id -u)" -ne 0 ] || lintian_options+=(--allow-root)
lintian "${lintian_options[@]}" "$packages"/*.deb
# A web build configured already, such as the test command's with its tests and warnings as errors,
# is packed as it is, so that no configuration is built twice.
if [ -f build/web/CMakeCache.txt ]; then
  configure_web_build
else
  configure_web_build -DTESSARAVINE_BUILD_TESTS=OFF
fi
pack web '*-web.zip'
order_zip '*-web.zip'

(cd "$packages" && sha256sum -- *.zip *.deb >SHA256SUMS)
ls -l "$packages"
cat "$packages/SHA256SUMS"
