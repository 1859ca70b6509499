# Shared by the scripts: Debian packages by purpose, exit handlers, a private X server, and a run
# of the program beside a tool that drives its window.
# The scripts that source this file use its variables and pass its functions their arguments.
# shellcheck disable=SC2034,SC2120

# Configuring, building and running the release program, and Xvfb and the libraries of the
# screenshot tool, which a run without a display uses.
# Ninja builds the release, where it compiles the program and that tool side by side.
running_packages=(
  cmake ninja-build g++ libglfw3-dev python3-glad libstb-dev libgl1-mesa-dri
  pkg-config libx11-dev libxtst-dev xvfb
)
# The Windows program: the MinGW-w64 cross-compiler, make for the builds of GLFW and GoogleTest
# for it (Ninja, of the running packages, builds the program), and Wine with its preloader (see
# wine_run.sh), which Debian's wine64 only suggests.
windows_packages=(g++-mingw-w64-x86-64 make wine64 wine64-preloader)
# The tests and the benchmark: the format and shell checks, GoogleTest (built for Linux, and its
# source for the cross-built tests), GLM as the math tests' reference, apitrace for the call-order
# test, Google Benchmark, mmdebstrap for the fresh roots that the packages' tests and the fresh
# machines' check run in, with uidmap, whose tools map a normal user's subordinate ids into them,
# openbox, the window manager of the test that finds the program's window inside a frame, as on a
# desktop, and diffoscope's small build, which says where two builds of a package differ; jpegtran
# and zopflipng, with which the pictures' drawing tool recompresses what it draws, as the shipped
# pictures are; icoutils and xmllint, which read the Windows program's resources back.
test_packages=(clang-format shellcheck libgtest-dev googletest libglm-dev apitrace libbenchmark-dev
  mmdebstrap uidmap openbox diffoscope-minimal libjpeg-turbo-progs zopfli icoutils libxml2-utils)
# Packages whose recommended ones no purpose here needs: diffoscope's small build recommends some
# 390 packages (R, ffmpeg, 7-Zip, Android's tools) for formats that no package of ours holds.
without_recommends=(diffoscope-minimal)
# The Wayland tests: sway, its screenshot tool grim and jq, which reads sway's window tree; the
# client libraries and the protocol code generator of the tests' virtual keyboard and pointer, and
# GoogleTest.
wayland_test_packages=(sway grim jq libwayland-dev libxkbcommon-dev libgtest-dev)
# The benchmark alone: Google Benchmark.
bench_packages=(libbenchmark-dev)

# Debian keeps the system's own tools (chroot, pivot_root, ldconfig, which dpkg runs) in the sbin
# folders, which a normal user's PATH from /etc/profile, su and ssh leaves out: they are found there
# too, after the caller's own.
# The scripts that source this file keep their own variables: this one goes once used.
for system_folder in /usr/local/sbin /usr/sbin /sbin; do
  [[ ":$PATH:" == *":$system_folder:"* ]] || PATH=$PATH:$system_folder
done
unset system_folder
export PATH

# Every build and every ctest run uses all the machine's cores, unless the caller says otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# How long an install waits for another package manager (a desktop's automatic updates, a
# software centre, a second terminal) to let go of its lock, in seconds.
package_lock_wait=${TESSARAVINE_PACKAGE_LOCK_WAIT:-300}

# The lock files that apt-get update and apt-get install take, where apt's configuration puts them.
package_lock_files() {
  local status lists archives
  eval "$(apt-config shell status Dir::State::status/f lists Dir::State::lists/d \
    archives Dir::Cache::archives/d)"
  printf '%s\n' "${status%/*}/lock-frontend" "${status%/*}/lock" "${lists%/}/lock" \
    "${archives%/}/lock"
}

# Prints the first of those lock files that a process holds, and that process, as "FILE is held by
# process PID (NAME)"; fails where none is held. The kernel's list of locks names each by its
# device and inode, which anyone may read: no root needed.
package_lock_holder() {
  local file device inode _ kind pid lock_device major minor lock_inode
  while IFS= read -r file; do
    device=$(stat -c '%Hd:%Ld' "$file" 2>/dev/null) || continue
    inode=$(stat -c %i "$file")
    # "1: POSIX  ADVISORY  WRITE 2468 fe:00:408225 0 EOF"; a waiting lock has "->" after the number.
    while read -r _ kind _ _ pid lock_device _ || [ -n "$kind" ]; do
      [ "$kind" = "->" ] && continue
      IFS=: read -r major minor lock_inode <<<"$lock_device"
      [ "$lock_inode" = "$inode" ] && [ "$((16#$major)):$((16#$minor))" = "$device" ] || continue
      echo "$file is held by process $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo unknown))"
      return 0
    done </proc/locks
  done < <(package_lock_files)
  return 1
}

# Runs apt-get with the arguments given, as root, waiting first for any other package manager to
# end, until the deadline (in the shell's SECONDS) that the caller set in package_lock_deadline.
# apt-get waits by itself for dpkg's lock too, for the time left, should another take it first;
# apt-get update does not, so a run that fails while a lock is held waits and tries again.
# Says once that it waits, and for which process.
apt_get_when_free() {
  local sudo=() holder
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  while true; do
    while holder=$(package_lock_holder) && [ "$SECONDS" -lt "$package_lock_deadline" ]; do
      if [ -z "$package_lock_said" ]; then
        echo "Waiting up to $package_lock_wait s for another package manager to end: $holder"
        package_lock_said=1
      fi
      sleep 1
    done
    local left=$((package_lock_deadline - SECONDS))
    [ "$left" -gt 0 ] || left=0
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout="$left" "$@" </dev/null && return 0
    holder=$(package_lock_holder) || return 1
    if [ "$SECONDS" -ge "$package_lock_deadline" ]; then
      echo "Another package manager kept its lock for all of $package_lock_wait s, so nothing" \
        "was installed: $holder. Let it finish, or end it, then run this command again;" \
        "TESSARAVINE_PACKAGE_LOCK_WAIT=SECONDS waits longer." >&2
      return 1
    fi
  done
}

# Installs those of the named packages that are missing.
install_missing_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  package_lock_deadline=$((SECONDS + package_lock_wait))
  package_lock_said=
  if ! apt_get_when_free update -qq; then
    echo "apt-get update failed, so nothing was installed (apt-get's words are above)" >&2
    return 1
  fi
  local plain=() bare=()
  for package in "${missing[@]}"; do
    if [[ " ${without_recommends[*]} " == *" $package "* ]]; then
      bare+=("$package")
    else
      plain+=("$package")
    fi
  done
  if { [ ${#plain[@]} -gt 0 ] && ! apt_get_when_free install -y -qq "${plain[@]}"; } ||
    { [ ${#bare[@]} -gt 0 ] &&
      ! apt_get_when_free install -y -qq --no-install-recommends "${bare[@]}"; }; then
    echo "apt-get install failed for: ${missing[*]} (apt-get's words are above)" >&2
    return 1
  fi
}

# The commands to run when the shell exits, the latest first: one trap runs them all.
exit_handlers=()
run_exit_handlers() {
  local handler
  for handler in "${exit_handlers[@]}"; do
    eval "$handler" || true
  done
}
trap run_exit_handlers EXIT

# Runs a command when the shell exits, before the exit handlers set earlier, which still run.
on_exit() {
  exit_handlers=("$1" "${exit_handlers[@]}")
}

# What starts the scripts' X servers, by a path that holds whichever folder a caller moves to.
private_display_launcher=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/private_display.sh

# Starts Xvfb on a free display (private_display.sh) and exports DISPLAY; the server ends with this
# shell. Each call starts a server of its own.
start_private_display() {
  local started server
  started=$(bash "$private_display_launcher" --detach) || return 1
  read -r DISPLAY server <<<"$started"
  on_exit "kill $server 2>/dev/null"
  export DISPLAY
  # A GLFW that speaks Wayland takes the caller's Wayland session before any X server: what starts
  # here must open on this server alone.
  unset WAYLAND_DISPLAY
}

# Points DISPLAY at the display that tests and tools open their windows on and send input to: a
# private X server, never the caller's display, unless TESSARAVINE_TEST_DISPLAY names one to watch
# them on.
start_test_display() {
  if [ -n "${TESSARAVINE_TEST_DISPLAY:-}" ]; then
    echo "Windows show on $TESSARAVINE_TEST_DISPLAY, as TESSARAVINE_TEST_DISPLAY asks." >&2
    export DISPLAY=$TESSARAVINE_TEST_DISPLAY
    unset WAYLAND_DISPLAY
  else
    start_private_display
  fi
}

# Prints where a screenshot was saved, or fails saying that none was.
report_screenshot() {
  if [ ! -s "$1" ]; then
    echo "No screenshot was saved at $1" >&2
    return 1
  fi
  echo "Screenshot: $1"
}

# Starts the program (the words after "--") in the background, runs the tool that drives its
# window and ends it with Esc (the words before "--"), then waits for the program. Fails when
# either fails, killing a program that a failed tool left running. The program's standard output
# goes to standard error, so that the tool's output alone is this function's.
run_program_with_tool() {
  local tool=()
  while [ "$1" != -- ]; do
    tool+=("$1")
    shift
  done
  shift
  "$@" >&2 &
  local program_pid=$!
  local tool_status=0 program_status=0
  "${tool[@]}" || tool_status=$?
  [ "$tool_status" -ne 0 ] && kill "$program_pid" 2>/dev/null
  wait "$program_pid" || program_status=$?
  if [ "$tool_status" -ne 0 ] || [ "$program_status" -ne 0 ]; then
    echo "${tool[0]##*/} ended with status $tool_status, the program with $program_status" >&2
    return 1
  fi
}
