# Shared by the run, test and package scripts: the web build's packages, its configuration, and the
# page served, opened and pictured through the browser driver (browser_driver/).
# The scripts that source this file use its variables and pass its functions their arguments.
# shellcheck disable=SC2034,SC2120

# What building the page needs: Ninja builds it, make builds GoogleTest for it. npm installs the Node packages pinned in the build (the page's
# optimiser, the browser driver's client); Debian ships it as a package of its own beside nodejs,
# while a Node.js from elsewhere may carry its own, which Debian's would conflict with: it is
# installed only where no npm is found.
web_packages=(cmake ninja-build make emscripten node-acorn nodejs libstb-dev)
command -v npm >/dev/null || web_packages+=(npm)
# Chromium draws the page through Mesa's GL, software rendering that takes less of the machine
# than its own SwiftShader; nothing that Chromium depends on brings it.
chromium_packages=(chromium libegl-mesa0 libgl1-mesa-dri)
# What the page's tests need beyond that: the three browsers they open it in, Chromium, Firefox and
# WebKit's MiniBrowser with its WebDriver, GoogleTest's source, glm and the reference compiler.
web_test_packages=(libglm-dev googletest glslang-tools "${chromium_packages[@]}" firefox-esr
  webkit2gtk-driver)

# Prints the Debian packages that the browser named (chromium, firefox or webkit) opens the page
# with, or fails, saying so, for another name. WebKit draws on an X display, Xvfb where none is set.
web_browser_packages() {
  case $1 in
    chromium) echo "${chromium_packages[@]}" ;;
    firefox) echo firefox-esr ;;
    webkit) echo webkit2gtk-driver xvfb ;;
    *)
      echo "The page opens in chromium, firefox or webkit, not in \"$1\"" >&2
      return 1
      ;;
  esac
}

# Configures the web build quietly; its dependencies are built as it is configured
# (cmake/web_dependencies.cmake). The arguments go to CMake after the preset.
configure_web_build() {
  cmake --preset web "$@" >/dev/null
}

# Runs one of the browser driver's programs with Node, with the client that the web build in the
# folder named first installed (its target browser_driver_client).
web_driver() {
  local build=$1 program=$2
  shift 2
  NODE_PATH=$(realpath "$build")/browser_driver/client/node_modules node "browser_driver/$program" "$@"
}

# Builds the page and serves it. With a display it prints the address and serves until Ctrl-C;
# without one it opens the page in the browser named (headless, or WebKit on a private X server),
# saves a screenshot of its canvas once the program has drawn its first frames, and prints the
# picture's path only once the picture is there.
run_web_page() {
  local browser=$1
  configure_web_build -DTESSARAVINE_BUILD_TESTS=OFF
  cmake --build --preset web --target Tessaravine_Colors browser_driver_client
  if [ -n "${DISPLAY:-}" ]; then
    web_driver build/web serve_page.js build/web
    return
  fi
  echo "No display is set: opening the page in $browser and taking a screenshot."
  [ "$browser" = webkit ] && start_private_display
  local picture=$PWD/build/web/screenshot.png
  rm -f "$picture"
  # Wide enough for the canvas at its full size beside a scroll bar.
  if ! web_driver build/web page_picture.js build/web --browser="$browser" --width=840 --height=800 \
    --canvas --picture="$picture"; then
    echo "No screenshot of the page: $browser took none, or the page failed (why is above)" >&2
    return 1
  fi
  if [ ! -s "$picture" ]; then
    echo "No screenshot of the page: nothing was written to $picture" >&2
    return 1
  fi
  echo "Screenshot: $picture"
}
