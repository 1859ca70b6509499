# Shared by fresh_root.sh and the Debian package's test: a minimal root of a Debian release, made
# with mmdebstrap from Debian's mirror, with the mounts a program needs inside, and its clean-up.
# Needs root, and common.sh's on_exit. The scripts that source this file use its variables and
# pass its functions their arguments.
# shellcheck disable=SC2034,SC2120

known_releases=(bookworm trixie)
debian_root=
debian_root_mounts=()

# Fails, saying which releases are known, unless the release named is one of them.
check_release() {
  [[ " ${known_releases[*]} " == *" $1 "* ]] && return 0
  echo "No fresh root of the release \"$1\": the releases known are ${known_releases[*]}" >&2
  return 1
}

# Exits with 77, a test's status for skipped, saying why, where no fresh root can be made here.
skip_without_fresh_roots() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "Skipped: making a fresh root needs root, and this test runs as $(id -un)."
    exit 77
  fi
  if ! command -v mmdebstrap >/dev/null; then
    echo "Skipped: mmdebstrap, which makes the fresh root, is not installed."
    exit 77
  fi
}

# The codename of the machine's own Debian release.
host_release() {
  (source /etc/os-release && echo "$VERSION_CODENAME")
}

# Prints the last lines of a step's log and fails, naming the step.
step_failed() {
  echo "$1 failed; the last lines of $2:" >&2
  tail -n 20 "$2" >&2
  return 1
}

# Ends every process whose root is the fresh root, undoes its mounts in the reverse order and
# removes it, saying what it did; FRESH_ROOT_KEEP=1 keeps the folder.
remove_debian_root() {
  [ -n "$debian_root" ] || return 0
  local process ended=()
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/root" 2>/dev/null)" = "$debian_root" ] || continue
    kill -KILL "${process#/proc/}" 2>/dev/null && ended+=("${process#/proc/}")
  done
  [ ${#ended[@]} -eq 0 ] || echo "Ended the processes left running in the root: ${ended[*]}"
  local point
  for ((point = ${#debian_root_mounts[@]} - 1; point >= 0; point--)); do
    umount --lazy "${debian_root_mounts[$point]}" && echo "Unmounted ${debian_root_mounts[$point]}"
  done
  if [ "${FRESH_ROOT_KEEP:-0}" = 1 ]; then
    echo "The root stays at $debian_root"
  else
    rm -rf --one-file-system "$debian_root" && echo "Removed the root $debian_root"
  fi
  debian_root=
}

# Mounts into the root, at the path named first (relative to it), with mount's other arguments.
mount_in_root() {
  local point=$debian_root/${1#/}
  shift
  mkdir -p "$point"
  mount "$@" "$point"
  debian_root_mounts+=("$point")
}

# Makes a minimal root of the release (its packages listed after it, beyond mmdebstrap's minimal
# set) in a new folder under TMPDIR, with the release's updates and security suites as an installed
# Debian has them, logging to the file named second, and mounts /proc, /sys,
# /dev and a fresh /tmp inside. Sets debian_root; the root goes when the shell exits. The host's
# own certificate authorities come too, for a network that re-signs HTTPS, and its /etc/hosts.
make_debian_root() {
  local release=$1 log=$2
  shift 2
  check_release "$release" || return 1
  debian_root=$(mktemp -d "${TMPDIR:-/var/tmp}/tessaravine-$release-root.XXXXXX")
  on_exit remove_debian_root
  local include
  include=$(IFS=,; echo "ca-certificates,$*")
  echo "Making a minimal $release root in $debian_root"
  # shellcheck disable=SC2016 # mmdebstrap expands the hooks' $1 to the root.
  if ! mmdebstrap --variant=minbase --include="$include" \
    --customize-hook='cp /etc/hosts "$1/etc/hosts"' \
    --customize-hook='if [ -d /usr/local/share/ca-certificates ]; then cp -r /usr/local/share/ca-certificates/. "$1/usr/local/share/ca-certificates/" && chroot "$1" update-ca-certificates >/dev/null; fi' \
    "$release" "$debian_root" \
    "deb http://deb.debian.org/debian $release main" \
    "deb http://deb.debian.org/debian $release-updates main" \
    "deb http://deb.debian.org/debian-security $release-security main" >"$log" 2>&1; then
    step_failed "Making the $release root with mmdebstrap" "$log"
    return 1
  fi
  mount_in_root proc -t proc proc
  mount_in_root sys -t sysfs sysfs
  mount_in_root dev --bind /dev
  mount_in_root dev/pts --bind /dev/pts
  # Chromium and Node keep shared memory there.
  mount_in_root dev/shm -t tmpfs tmpfs
  mount_in_root tmp -t tmpfs tmpfs
}

# The root's normal user, once add_debian_root_user has made one, and its home folder.
debian_root_user=
debian_root_home=

# Adds a normal user to the root, newcomer, with the home folder named, who may use sudo without a
# password, as a desktop's first user may (with no stdin, sudo could not ask for one). The commands
# of run_in_debian_root run as that user from then on.
add_debian_root_user() {
  chroot "$debian_root" useradd --create-home --home-dir "$1" --shell /bin/bash newcomer
  echo 'newcomer ALL=(ALL:ALL) NOPASSWD: ALL' >"$debian_root/etc/sudoers.d/newcomer"
  chmod 0440 "$debian_root/etc/sudoers.d/newcomer"
  debian_root_user=newcomer
  debian_root_home=$1
}

# Inside namespaces of its own: makes the root the whole file system, with a /proc of the new
# process namespace, and runs the command there as the user named, in the folder named.
enter_debian_root() {
  local root=$1 user=$2 home=$3 folder=$4
  shift 4
  mount --rbind "$root" "$root" && cd "$root" && mkdir -p .host && pivot_root . .host &&
    umount --lazy /.host && rmdir /.host && mount -t proc proc /proc || return 125
  exec chroot --userspec="$user:$user" / /usr/bin/env -i HOME="$home" USER="$user" \
    LOGNAME="$user" CI="$CI" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c 'cd "$1" && shift && exec "$@"' run_in_debian_root "$folder" "$@"
}

# Runs a command in the root, in the folder named first, with a clean environment: no display, no
# stdin, no locale (as su -, cron and containers give), nothing of the caller's session but CI; as
# root, or as the root's normal user where there is one. The root is the command's whole file
# system, not a chroot, in which a normal user could not make the user namespaces that browsers'
# sandboxes need; whatever the command leaves running ends with it.
run_in_debian_root() {
  local folder=$1
  shift
  CI="${CI:-}" unshare --mount --pid --fork --kill-child \
    bash -c "$(declare -f enter_debian_root); enter_debian_root \"\$@\"" enter_debian_root \
    "$debian_root" "${debian_root_user:-root}" "${debian_root_home:-/root}" "$folder" "$@" \
    </dev/null
}
