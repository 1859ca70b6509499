# Shared by the run and test scripts: the web build's packages, its dependencies built for
# Emscripten into build/web-deps (kept there, so later runs reuse them), and the page served on
# 127.0.0.1.

# What building the page and opening it in headless Chromium needs on Debian 12, and what its
# tests need beyond that. npm, which the browser tests' client is installed with, comes with
# Node.js.
web_packages=(cmake make emscripten node-acorn nodejs python3 libstb-dev chromium)
web_test_packages=(libglm-dev googletest glslang-tools firefox-esr webkit2gtk-driver)

web_deps_dir=build/web-deps
web_prefix=$web_deps_dir/prefix
emscripten_toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

# GoogleTest from Debian's source, built for Emscripten, and glm, the math tests' header-only
# reference, where the web build finds its libraries.
build_web_test_dependencies() {
  local stamp
  stamp=$web_prefix/.gtest-$(dpkg-query -W -f='${Version}' googletest)-$(dpkg-query -W -f='${Version}' emscripten)
  [ -f "$stamp" ] && return 0
  echo "Building GoogleTest for the web from Debian's source"
  rm -rf "$web_prefix" "$web_deps_dir/googletest-build"
  cmake -S /usr/src/googletest -B "$web_deps_dir/googletest-build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$emscripten_toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PWD/$web_prefix" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON \
    >/dev/null
  cmake --build "$web_deps_dir/googletest-build" -j "$(nproc)" >/dev/null
  cmake --install "$web_deps_dir/googletest-build" >/dev/null
  cp -r /usr/include/glm "$web_prefix/include/"
  touch "$stamp"
}

# stb is header-only: Debian's header serves the web build as it is.
configure_web_build() {
  mkdir -p "$web_prefix/include/stb"
  cp /usr/include/stb/stb_image.h "$web_prefix/include/stb/"
  cmake --preset web "$@" >/dev/null
}

# Serves a folder holding the page, build/web unless one is named, on a free port of 127.0.0.1 in
# the background; sets web_server_pid and web_address. Python's server gives .wasm files the
# application/wasm type that browsers need.
start_web_server() {
  local folder=${1:-build/web}
  local port
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  python3 -m http.server --bind 127.0.0.1 --directory "$folder" "$port" >/dev/null 2>&1 &
  web_server_pid=$!
  web_address=http://127.0.0.1:$port/Tessaravine_Colors.html
  local tries
  for tries in $(seq 100); do
    python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1])' "$web_address" \
      2>/dev/null && return 0
    sleep 0.1
  done
  echo "The web server did not start" >&2
  return 1
}

# Builds the page and serves it. With a display it prints the address and serves until Ctrl-C;
# without one it opens the page in headless Chromium, saves a screenshot of the canvas after a few
# seconds of the program running, and stops the server.
run_web_page() {
  configure_web_build -DTESSARAVINE_BUILD_TESTS=OFF
  cmake --build build/web -j "$(nproc)" --target Tessaravine_Colors
  start_web_server
  on_exit 'kill "$web_server_pid" 2>/dev/null'
  if [ -n "${DISPLAY:-}" ]; then
    echo "Serving the page at $web_address (Ctrl-C stops)"
    wait "$web_server_pid"
    return
  fi
  echo "No display is set: opening the page in headless Chromium and taking a screenshot."
  rm -f build/web/screenshot.png
  headless_page "$web_address" --screenshot="$PWD/build/web/screenshot.png" >/dev/null
  echo "Screenshot: $PWD/build/web/screenshot.png"
}

# Opens the page at an address in headless Chromium, with SwiftShader's WebGL 2, and lets three
# seconds of Chromium's virtual time pass before it does what the other arguments ask:
# --screenshot=FILE saves the canvas, --dump-dom prints the page's document.
headless_page() {
  local address=$1
  shift
  local profile
  profile=$(mktemp -d)
  # Chromium refuses to start as root unless its sandbox is off; users are never root.
  local sandbox=()
  [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
  # The canvas is the page's top-left 800 x 600, so a window of that size shows it alone. The
  # background services are off: this machine may have no network, and they would try it.
  local status=0
  chromium --headless=new "${sandbox[@]}" --use-angle=swiftshader --enable-unsafe-swiftshader \
    --disable-gpu --disable-quic --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$profile" --hide-scrollbars \
    --window-size=800,600 --virtual-time-budget=3000 "$@" "$address" 2>/dev/null || status=$?
  rm -rf "$profile"
  return "$status"
}
