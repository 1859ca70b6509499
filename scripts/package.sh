#!/usr/bin/env bash
# Installs what is missing and builds the packages a user downloads, written to build/packages/:
# the Windows zip (the cross-built program, optimised), the Debian package (the release build) and
# the web page's zip. Prints each package's size and what lintian says of the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
source scripts/windows.sh
source scripts/web.sh

# Beyond what each build needs: dpkg-shlibdeps, which finds the Debian package's dependencies,
# and the package checker.
install_missing_packages "${running_packages[@]}" "${windows_packages[@]}" "${web_packages[@]}" \
  dpkg-dev lintian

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
  cpack --preset "$preset" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || ! compgen -G "$packages/$pattern" >/dev/null; then
    cat "$log" >&2
    echo "CPack made no $pattern in $packages (status $status)" >&2
    return 1
  fi
}

build_windows_dependencies
cmake --preset windows-release >/dev/null
pack windows-release '*-win64.zip'
cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DPROGRAM=build/windows-release/Tessaravine_Colors.exe \
  -P cmake/check_windows_imports.cmake >/dev/null
cmake --preset release >/dev/null
pack release '*.deb'
lintian --fail-on error "$packages"/*.deb
# A web build configured already, such as the test command's with its tests and warnings as errors,
# is packed as it is, so that no configuration is built twice.
if [ -f build/web/CMakeCache.txt ]; then
  configure_web_build
else
  configure_web_build -DTESSARAVINE_BUILD_TESTS=OFF
fi
pack web '*-web.zip'

ls -l "$packages"
