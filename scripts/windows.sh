# Shared by the run and test scripts: the Windows program's dependencies, built for MinGW-w64
# from Debian's own sources into build/windows-deps (kept there, so later runs reuse them).
# GLFW's source is Debian 13's, whatever release this machine runs, fetched from Debian's source
# archive through a private apt configuration; the machine's own apt state is never changed.
# The scripts that source this file use its variables and pass its functions their arguments.
# shellcheck disable=SC2034,SC2120

source scripts/wine.sh
wine_run=$PWD/scripts/wine_run.sh
windows_deps_dir=build/windows-deps
windows_prefix=$windows_deps_dir/prefix
# The GLFW release the Windows program carries, and the source archive entry of the Debian
# release whose glfw3 source package is of it; Debian 12's archive keys verify Debian 13's too.
glfw_release=3.4
glfw_source_entry="deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] \
http://deb.debian.org/debian trixie main"

# Fetches and unpacks the glfw3 source package into build/windows-deps/glfw-source, and fails
# unless it is of the GLFW release above.
fetch_glfw_source() {
  local apt_dir=$windows_deps_dir/apt
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/etc/sources.list.d" "$apt_dir/lists/partial" \
    "$apt_dir/cache/archives/partial" "$apt_dir/source"
  echo "$glfw_source_entry" >"$apt_dir/etc/sources.list"
  local apt_options=(
    -o "Dir::Etc::SourceList=$PWD/$apt_dir/etc/sources.list"
    -o "Dir::Etc::SourceParts=$PWD/$apt_dir/etc/sources.list.d"
    -o "Dir::State::Lists=$PWD/$apt_dir/lists"
    -o "Dir::Cache=$PWD/$apt_dir/cache"
  )
  # apt's unprivileged download user cannot write into a build tree owned by root.
  [ "$(id -u)" -eq 0 ] && apt_options+=(-o APT::Sandbox::User=root)
  apt-get "${apt_options[@]}" update -qq
  (cd "$apt_dir/source" && apt-get "${apt_options[@]}" source -qq --download-only glfw3)
  local descriptions=("$apt_dir"/source/glfw3_*.dsc)
  local version
  version=$(sed -n 's/^Version: //p' "${descriptions[0]}")
  echo "Fetched Debian's glfw3 source package, version $version"
  case $version in
    "$glfw_release"-* | "$glfw_release".*) ;;
    *)
      echo "Debian's glfw3 source package is version $version, not of GLFW $glfw_release" >&2
      return 1
      ;;
  esac
  rm -rf "$windows_deps_dir/glfw-source"
  mkdir -p "$windows_deps_dir/glfw-source"
  tar -xzf "$apt_dir"/source/glfw3_*.orig.tar.gz -C "$windows_deps_dir/glfw-source" \
    --strip-components=1
}

# Configures, builds and installs one CMake project for Windows into the prefix.
build_for_windows() {
  local name=$1 source=$2
  shift 2
  cmake -S "$source" -B "$windows_deps_dir/$name-build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PWD/$windows_prefix" "$@" >/dev/null
  cmake --build "$windows_deps_dir/$name-build" >/dev/null
  cmake --install "$windows_deps_dir/$name-build" >/dev/null
}

# GLFW, and the stb headers as they are, for the program.
build_windows_dependencies() {
  local stamp=$windows_prefix/.glfw-$glfw_release
  [ -f "$stamp" ] && return 0
  echo "Building GLFW for Windows from Debian's source"
  rm -rf "$windows_prefix"
  fetch_glfw_source
  build_for_windows glfw "$windows_deps_dir/glfw-source" -DGLFW_BUILD_EXAMPLES=OFF \
    -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
  copy_headers "$windows_prefix/include/stb" /usr/include/stb/stb_image.h \
    /usr/include/stb/stb_image_write.h
  touch "$stamp"
}

# The program's dependencies, then GoogleTest from Debian's googletest source and the glm headers
# (the math tests' reference), for the cross-built tests.
build_windows_test_dependencies() {
  build_windows_dependencies
  local stamp
  stamp=$windows_prefix/.googletest-$(dpkg-query -W -f='${Version}' googletest)
  [ -f "$stamp" ] && return 0
  echo "Building GoogleTest for Windows from Debian's source"
  build_for_windows googletest /usr/src/googletest -DBUILD_GMOCK=OFF
  copy_headers "$windows_prefix/include" /usr/include/glm
  touch "$stamp"
}

# Configures the Windows build of the program alone; the arguments go to CMake after that.
configure_windows_build() {
  build_windows_dependencies
  cmake --preset windows-cross -DTESSARAVINE_BUILD_TESTS=OFF "$@" >/dev/null
}

# Ends the Wine prefix's background processes (its wineserver, desktop and services).
stop_wine() {
  "$wine_run" --stop
}

# The Windows program under Wine from its build directory; with no display, on a private X server
# with a screenshot of its window, as the Linux run does.
run_windows_program() {
  configure_windows_build
  cmake --build build/windows-cross --target Tessaravine_Colors
  if [ -n "${DISPLAY:-}" ]; then
    cd build/windows-cross || return
    exec "$wine_run" Tessaravine_Colors.exe
  fi
  cmake --preset release -DTESSARAVINE_BUILD_TOOLS=ON >/dev/null
  cmake --build build/release --target window_shot
  echo "No display is set: running on a private X server and taking a screenshot."
  start_private_display
  # The prefix, its server and its desktop made on that display before the screenshot tool starts
  # waiting for the window.
  "$wine_run"
  local screenshot=$PWD/build/windows-cross/screenshot.png
  rm -f "$screenshot"
  (cd build/windows-cross &&
    run_program_with_tool ../release/window_shot 0 "$screenshot" -- \
      "$wine_run" Tessaravine_Colors.exe)
  stop_wine
  report_screenshot "$screenshot"
}
