# Shared by fresh_root.sh and the Debian package's test: a minimal root of a Debian release, made
# with mmdebstrap from Debian's mirror, entered in namespaces of its own with the mounts a program
# needs, and its removal. Made as root, or by a normal user in user namespaces of their
# subordinate ids. Needs common.sh, for on_exit and the system's folders on the PATH. The scripts
# that source this file use its variables and pass its functions their arguments.
# shellcheck disable=SC2034,SC2120

known_releases=(bookworm trixie)
debian_root=
# Folders of this machine that each entry into the root binds at the same paths inside.
debian_root_binds=()
# unshare's options for a user namespace in which a normal user is the root's root: the ids 0 to
# N-1 of the root's files are the first range of subordinate ids /etc/subuid and /etc/subgid give
# the user, as mmdebstrap maps them when it makes the root, so that the root's users, newcomer's
# sudo included, are themselves inside. The user's own ids come in too, above those, so that the
# root's root may read and write the user's files (the work tree, a build folder, the X socket):
# one id apart, since util-linux 2.38 takes an id next to the range as overlapping it and drops
# the range's last id. The ranges are written "OUTER,INNER,COUNT", which util-linux 2.38 (Debian
# 12) reads and later versions still do. Empty for root, whose ids are the root's own. Set by
# check_fresh_roots.
debian_root_user_namespace=()
# Where the packages that the fresh roots download are kept between runs, a folder for each
# release: each root starts with them in its apt cache, where apt takes those of the versions it
# would download, and hands back those it downloaded. The root itself is made afresh each time.
# FRESH_ROOT_CACHE names another folder; set empty, nothing is kept, as where there is no HOME.
debian_root_caches=
[ -z "${XDG_CACHE_HOME:-${HOME:-}}" ] ||
  debian_root_caches=${XDG_CACHE_HOME:-$HOME/.cache}/tessaravine-colors/fresh-roots
debian_root_caches=${FRESH_ROOT_CACHE-$debian_root_caches}
# The cache of the root being made, once make_debian_root has made it.
debian_root_cache=
# Why check_fresh_roots found that this user cannot make a fresh root here.
fresh_roots_missing=

# Fails, saying which releases are known, unless the release named is one of them.
check_release() {
  [[ " ${known_releases[*]} " == *" $1 "* ]] && return 0
  echo "No fresh root of the release \"$1\": the releases known are ${known_releases[*]}" >&2
  return 1
}

# The first range of subordinate ids that the file (/etc/subuid or /etc/subgid) gives the user
# named, as "START COUNT"; mmdebstrap takes the same one.
subordinate_ids() {
  awk -F: -v user="$2" '$1 == user { print $2, $3; exit }' "$1" 2>/dev/null
}

# Succeeds where this user can make a fresh root and enter it: as root, or as a normal user with a
# range of subordinate ids and the tools that map them; and where the machine lets this user enter
# a root in namespaces of its own, which it tries by the very entry of run_in_debian_root. Sets
# debian_root_user_namespace, or fresh_roots_missing to what is missing.
check_fresh_roots() {
  debian_root_user_namespace=()
  fresh_roots_missing=
  if ! command -v mmdebstrap >/dev/null; then
    fresh_roots_missing="mmdebstrap, which makes the fresh root, is not installed"
    return 1
  fi
  local user namespace=() said needs=
  user=$(id -un)
  if [ "$(id -u)" -ne 0 ]; then
    local uid_start uid_count gid_start gid_count
    needs="making a fresh root as $user needs root, or user namespaces of $user's subordinate ids"
    if ! command -v newuidmap >/dev/null || ! command -v newgidmap >/dev/null; then
      fresh_roots_missing="$needs, and newuidmap and newgidmap, which map those ids (Debian's"
      fresh_roots_missing+=" uidmap package), are not installed"
      return 1
    fi
    read -r uid_start uid_count < <(subordinate_ids /etc/subuid "$user")
    read -r gid_start gid_count < <(subordinate_ids /etc/subgid "$user")
    # A Debian root has ids up to 65534, nobody's.
    if [ "${uid_count:-0}" -lt 65536 ] || [ "${gid_count:-0}" -lt 65536 ]; then
      fresh_roots_missing="$needs, and /etc/subuid and /etc/subgid do not each give $user a range"
      fresh_roots_missing+=" of 65536 or more (see subuid(5))"
      return 1
    fi
    namespace=(--user --map-users="$uid_start,0,$uid_count"
      --map-groups="$gid_start,0,$gid_count" --map-user=$((uid_count + 1))
      --map-group=$((gid_count + 1)) --setuid 0 --setgid 0)
  fi
  debian_root_user_namespace=("${namespace[@]}")
  # Where the machine refuses user namespaces, util-linux 2.38's unshare leaves the child that would
  # have mapped the ids waiting for ever, with the output open: a bare one asks first.
  if ! said=$( ([ -z "$needs" ] || unshare --user true) 2>&1 && try_debian_root_entry 2>&1); then
    debian_root_user_namespace=()
    fresh_roots_missing="${needs:+$needs, and }this machine does not let $user enter a fresh root"
    fresh_roots_missing+=" in namespaces of its own"
    # A chroot's / is a folder of another file system, not a mount of its own, whose mounts no new
    # mount namespace can keep from the machine's.
    mountpoint -q / || fresh_roots_missing+=" (/ is no mount point here: this is a chroot)"
    fresh_roots_missing+=": ${said//$'\n'/ }"
    return 1
  fi
}

# Enters, as run_in_debian_root does, a root that holds nothing but this machine's /usr, bound in,
# and runs the command given there (true by default); fails with what refused it.
try_debian_root_entry() {
  local probe status=0 command=("${@:-true}")
  probe=$(mktemp -d "${TMPDIR:-/tmp}/tessaravine-entry.XXXXXX") || return 1
  # Open to all, as a root's / is: a process of the command may have an id the root's owner is not.
  chmod 755 "$probe" && mkdir "$probe/proc" "$probe/sys" "$probe/dev" "$probe/tmp" "$probe/usr" &&
    ln -s usr/bin "$probe/bin" && ln -s usr/lib "$probe/lib" && ln -s usr/lib64 "$probe/lib64" &&
    debian_root_entry_into "$probe" /usr && "${debian_root_entry[@]}" "${command[@]}" || status=$?
  rm -rf --one-file-system "$probe"
  return "$status"
}

# Exits with 77, a test's status for skipped, saying why, where no fresh root can be made here.
skip_without_fresh_roots() {
  check_fresh_roots && return 0
  echo "Skipped: $fresh_roots_missing."
  exit 77
}

# Exits with 77, saying why, where the root's normal user could make no user namespace, as the
# sandboxes of its Chromium and WebKit do: where this machine's processes run in a chroot (a
# container entered by one), the kernel refuses them to every process, also in the root, whose
# own namespaces do not take it out of that chroot.
skip_without_sandboxes_in_roots() {
  local said
  said=$(try_debian_root_entry unshare --user true 2>&1) && return 0
  echo "Skipped: the browsers in a fresh root need user namespaces for their sandboxes, and this" \
    "machine lets no process in the root make one (as where its processes run in a chroot, such" \
    "as a container entered by one): ${said//$'\n'/ }."
  exit 77
}

# The codename of the machine's own Debian release.
host_release() {
  (source /etc/os-release && echo "$VERSION_CODENAME")
}

# The status of a script whose fresh root filled the disk that it was made on: the place, not the
# program, failed, so the fresh roots' tests skip themselves on it.
disk_full_status=75

# Succeeds, saying so, where the log named shows that the disk of the folder named filled.
said_disk_full() {
  grep -q 'No space left on device' "$1" 2>/dev/null || return 1
  local left
  left=$(df -h --output=avail "$2" 2>/dev/null | tail -n 1 | tr -d ' ')
  echo "The disk of $2 filled up ($left" \
    "left): a fresh root needs some 1.5 GB there for the run commands, 6 GB for the test command;" \
    "TMPDIR names another folder." >&2
}

# Prints the last lines of a step's log and fails, naming the step.
step_failed() {
  echo "$1 failed; the last lines of $2:" >&2
  tail -n 20 "$2" >&2
  return 1
}

# Runs a command on this machine's file system as the root's own root: as root, or as the root of
# a user namespace of debian_root_user_namespace, in which the root's files have their ids.
as_debian_root_owner() {
  unshare "${debian_root_user_namespace[@]}" "$@"
}

# The entry of run_in_debian_root that runs, while it runs: its unshare's process id.
debian_root_running=

# Removes the root, saying so; FRESH_ROOT_KEEP=1 keeps the folder. Nothing is left running in it,
# nor mounted on it: each entry has namespaces of its own, which end with their first process, and
# that one ends with its unshare. A shell that a signal ends runs this while an entry still runs,
# which it ends first, so that nothing writes into the root as it goes.
remove_debian_root() {
  [ -n "$debian_root" ] || return 0
  if [ -n "$debian_root_running" ]; then
    kill -KILL "$debian_root_running" 2>/dev/null
    wait "$debian_root_running" 2>/dev/null
    echo "Ended the command still running in the root"
  fi
  keep_debian_root_packages
  if [ "${FRESH_ROOT_KEEP:-0}" != 1 ]; then
    as_debian_root_owner rm -rf --one-file-system "$debian_root" &&
      echo "Removed the root $debian_root"
  elif [ ${#debian_root_user_namespace[@]} -eq 0 ]; then
    echo "The root stays at $debian_root"
  else
    echo "The root stays at $debian_root, its files owned by $(id -un)'s subordinate ids:" \
      "mmdebstrap --unshare-helper rm -rf $debian_root removes it"
  fi
  debian_root=
}

# Copies into the cache the packages of the root's apt cache that it lacks, each in place of the
# other versions of its package there; never fails, since a cache is only a saving. The cache's
# lock keeps this from a root that is being made from it.
keep_debian_root_packages() {
  local archives=$debian_root/var/cache/apt/archives deb name
  [ -n "$debian_root_cache" ] && [ -d "$archives" ] || return 0
  (
    flock 9
    for deb in "$archives"/*.deb; do
      [ -f "$deb" ] || continue
      name=${deb##*/}
      [ -e "$debian_root_cache/$name" ] && continue
      # A package's name has no "_": NAME_VERSION_ARCH.deb.
      rm -f "$debian_root_cache/${name%%_*}"_*_"${name##*_}"
      cp "$deb" "$debian_root_cache/.$name" &&
        mv "$debian_root_cache/.$name" "$debian_root_cache/$name"
    done
  ) 9>"$debian_root_cache.lock" 2>/dev/null || rm -f "$debian_root_cache"/.*.deb
  return 0
}

# Makes a minimal root of the release (its packages listed after it, beyond mmdebstrap's minimal
# set) in a new folder under TMPDIR, with the release's updates and security suites as an installed
# Debian has them, logging to the file named second. Sets debian_root; the root goes when the shell
# exits. The host's own certificate authorities come too, for a network that re-signs HTTPS, and
# its /etc/hosts. mmdebstrap makes it in namespaces of its own (unshare mode), as root or in a user
# namespace of the user's subordinate ids.
make_debian_root() {
  local release=$1 log=$2
  shift 2
  check_release "$release" || return 1
  if ! check_fresh_roots; then
    echo "No fresh root: $fresh_roots_missing." >&2
    return 1
  fi
  debian_root=$(mktemp -d "${TMPDIR:-/var/tmp}/tessaravine-$release-root.XXXXXX")
  on_exit remove_debian_root
  local include lock=/dev/null cached=()
  include=$(IFS=,; echo "ca-certificates,$*")
  if [ -n "$debian_root_caches" ] && mkdir -p "$debian_root_caches/$release" 2>/dev/null; then
    debian_root_cache=$debian_root_caches/$release
    lock=$debian_root_cache.lock
    # The packages of the essential set stay in the root's apt cache too, for the cache.
    # mmdebstrap splits a special hook's words as a shell would: the folder in double quotes.
    # shellcheck disable=SC2016 # mmdebstrap expands the hooks' $1 to the root.
    cached=(--skip=essential/unlink --skip=cleanup/apt/cache
      --setup-hook='mkdir -p "$1/var/cache/apt/archives"'
      --setup-hook="sync-in \"$debian_root_cache\" /var/cache/apt/archives/")
    echo "Making a minimal $release root in $debian_root, with the packages kept in" \
      "$debian_root_cache"
  else
    echo "Making a minimal $release root in $debian_root"
  fi
  # mmdebstrap starts with none of the file descriptors 3 to 9, which a caller such as ctest may
  # leave open, nor the cache's lock, held while it runs: its dpkg hooks run in dash, which can
  # name no file descriptor above 9, and mmdebstrap gives them the lowest free one.
  # shellcheck disable=SC2016 # mmdebstrap expands the hooks' $1 to the root.
  if ! (flock --shared 9 &&
    mmdebstrap --mode=unshare --variant=minbase --include="$include" "${cached[@]}" \
    --customize-hook='cp /etc/hosts "$1/etc/hosts"' \
    --customize-hook='if [ -d /usr/local/share/ca-certificates ]; then cp -r /usr/local/share/ca-certificates/. "$1/usr/local/share/ca-certificates/" && chroot "$1" update-ca-certificates >/dev/null; fi' \
    "$release" "$debian_root" \
    "deb http://deb.debian.org/debian $release main" \
    "deb http://deb.debian.org/debian $release-updates main" \
    "deb http://deb.debian.org/debian-security $release-security main" \
    3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-) 9>"$lock" >"$log" 2>&1
  then
    step_failed "Making the $release root with mmdebstrap" "$log" || true
    said_disk_full "$log" "${debian_root%/*}" && return "$disk_full_status"
    return 1
  fi
}

# The root's normal user, once add_debian_root_user has made one, and its home folder.
debian_root_user=
debian_root_home=

# Adds a normal user to the root, newcomer, with the home folder named, who may use sudo without a
# password, as a desktop's first user may (with no stdin, sudo could not ask for one). The commands
# of run_in_debian_root run as that user from then on.
add_debian_root_user() {
  as_debian_root_owner chroot "$debian_root" /usr/sbin/useradd --create-home --home-dir "$1" \
    --shell /bin/bash newcomer || return 1
  as_debian_root_owner chroot "$debian_root" sh -c \
    'echo "newcomer ALL=(ALL:ALL) NOPASSWD: ALL" >"$1" && chmod 0440 "$1"' add_debian_root_user \
    /etc/sudoers.d/newcomer || return 1
  debian_root_user=newcomer
  debian_root_home=$1
}

# Inside namespaces of its own: mounts into the root /proc of the new process namespace, /sys,
# /dev with a fresh /dev/shm (where Chromium and Node keep shared memory), a fresh /tmp and the
# folders of debian_root_binds, makes the root the whole file system and runs the command there.
# This shell stays the namespaces' first process while the command runs, rather than becoming it:
# the command may change its user, and that would take away the death signal by which the first
# process ends with unshare, and all the others with it.
enter_debian_root() {
  local root=$1 folder
  shift
  mount --rbind "$root" "$root" && cd "$root" && mount -t proc proc proc &&
    mount --rbind /sys sys && mount --rbind /dev dev && mount -t tmpfs tmpfs dev/shm &&
    mount -t tmpfs tmpfs tmp || return 125
  for folder in "${debian_root_binds[@]}"; do
    mkdir -p "./$folder" && mount --rbind "$folder" "./$folder" || return 125
  done
  mkdir -p .host && pivot_root . .host && umount --lazy /.host && rmdir /.host || return 125
  "$@"
}

# The command that runs the words after it in the root, with the caller's environment: new mount
# and process namespaces, and a user namespace for a normal user, in which the root is the whole
# file system, not a chroot, in which a normal user could not make the user namespaces that
# browsers' sandboxes need. Whatever the words leave running ends with them, and the mounts with
# the namespaces; all of it ends when unshare does. The first process gets its death signal from
# setpriv, after unshare has set its user: unshare's own (--kill-child) goes with that change.
debian_root_entry=()
set_debian_root_entry() {
  debian_root_entry_into "$debian_root" "${debian_root_binds[@]}"
}

# Sets debian_root_entry to the entry into the root named first, with the folders named after it
# bound in.
debian_root_entry_into() {
  local script debian_root_binds=("${@:2}")
  script="$(declare -p debian_root_binds); $(declare -f enter_debian_root);"
  # shellcheck disable=SC2016 # The new shell expands its own arguments.
  script+=' enter_debian_root "$@"'
  debian_root_entry=(unshare "${debian_root_user_namespace[@]}" --mount --pid --fork
    setpriv --pdeathsig KILL bash -c "$script" enter_debian_root "$1")
}

# Runs a command in the root, in the folder named first, with a clean environment: no display, no
# stdin, no locale (as su -, cron and containers give), nothing of the caller's session but CI; as
# the root's root, or as the root's normal user where there is one. It runs in the background,
# waited for, so that remove_debian_root knows it; the command gets back the default actions of
# Ctrl-C and Ctrl-\, which a shell takes from what it starts so.
run_in_debian_root() {
  local folder=$1 user=${debian_root_user:-root} home=${debian_root_home:-/root} status=0
  shift
  set_debian_root_entry
  "${debian_root_entry[@]}" chroot --userspec="$user:$user" / /usr/bin/env -i \
    --default-signal=INT,QUIT HOME="$home" USER="$user" LOGNAME="$user" CI="${CI:-}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c 'cd "$1" && shift && exec "$@"' run_in_debian_root "$folder" "$@" </dev/null &
  debian_root_running=$!
  wait "$debian_root_running" || status=$?
  debian_root_running=
  return "$status"
}
