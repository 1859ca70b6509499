# Shared by the run and test scripts: Debian packages and a private X server.

# Everything the build, the program and the tests need on a Debian 12 machine.
required_packages=(
  cmake g++ make pkg-config clang-format
  libglfw3-dev python3-glad libstb-dev libgl1-mesa-dri
  libgtest-dev libglm-dev libx11-dev libxtst-dev
  xvfb xauth apitrace libbenchmark-dev linux-perf
  g++-mingw-w64-x86-64 wine64 googletest
)

install_missing_packages() {
  local missing=()
  local package
  for package in "${required_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
    "${missing[@]}" </dev/null
}

# Starts Xvfb on a free display and exports DISPLAY; the server ends with this shell. It must not
# reset when its last client leaves: a test connecting during the reset would be refused.
start_private_display() {
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null' EXIT
  local tries
  for tries in $(seq 100); do
    [ -s "$number_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$number_file" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
  rm -f "$number_file"
}
