#!/usr/bin/env bash
# Where the fresh roots can and cannot be made, as the scripts and the fresh roots' tests decide
# it: the system's own tools found with a normal user's PATH, and the fresh roots' tests skipping
# themselves, with the refusal's own words, where the machine will not let them in: root without
# CAP_SYS_ADMIN, root in a chroot, and a normal user whose user namespaces are switched off. Each
# refusal is played in namespaces of the test's own, so that nothing of the machine's changes, and
# each case must answer within a minute: a check that waits for ever turns a skip into a hang.
set -euo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL ($name): $1"
  sed 's/^/  /' "$work/said"
  failures=$((failures + 1))
}

# What the fresh roots' tests run first, with the scripts under the folder given; and that with
# the check of the run commands' test, whose browsers need sandboxes in the root.
skip_check='source "$1/common.sh" && source "$1/debian_root.sh" && skip_without_fresh_roots &&
  echo "Entered"'
sandboxes_check='source "$1/common.sh" && source "$1/debian_root.sh" && skip_without_fresh_roots &&
  skip_without_sandboxes_in_roots && echo "Entered"'

# Runs the words given in namespaces of the test's own where its user may make them; fails,
# saying why, where the machine allows none.
in_own_namespaces() {
  if ! unshare --user --map-root-user true 2>/dev/null; then
    echo "Not tried: this machine lets $(id -un) make no user namespace" >"$work/said"
    return 1
  fi
  timeout --kill-after=5 60 unshare --user --map-root-user "$@"
}

name="Debian's PATH for a normal user, without the sbin folders"
# shellcheck disable=SC2016 # The new shell expands its own arguments.
if ! env PATH=/usr/local/bin:/usr/bin:/bin bash -c 'source "$1/common.sh" &&
  command -v chroot pivot_root ldconfig && echo "$PATH"' check "$scripts" >"$work/said" 2>&1; then
  fail "chroot, pivot_root or ldconfig, which the scripts and dpkg run, was not found"
elif ! grep -qx '/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin' "$work/said"; then
  fail "the caller's folders were not kept first, with the system's after them"
fi

# name | the function that runs the check where the entry is refused | what the skip says
cases=(
  "root without CAP_SYS_ADMIN|without_sys_admin|Skipped: this machine does not let root enter a fresh root in namespaces of its own: unshare: unshare failed: Operation not permitted."
  "root in a chroot|in_chroot|Skipped: this machine does not let root enter a fresh root in namespaces of its own (/ is no mount point here: this is a chroot): unshare: cannot change root filesystem propagation: Invalid argument."
  "root in a container entered by chroot, for the browsers' sandboxes|in_container|Skipped: the browsers in a fresh root need user namespaces for their sandboxes, and this machine lets no process in the root make one (as where its processes run in a chroot, such as a container entered by one): unshare: unshare failed: Operation not permitted."
  "a normal user with subordinate ids, for the fresh roots and the browsers' sandboxes|user_with_subordinate_ids|Entered"
  "a normal user whose user namespaces are switched off|user_namespaces_off|Skipped: making a fresh root as newdev needs root, or user namespaces of newdev's subordinate ids, and this machine does not let newdev enter a fresh root in namespaces of its own: unshare: unshare failed: No space left on device."
)

# Root in a user namespace of its own, with CAP_SYS_ADMIN dropped from its bounding set, as an
# unprivileged container gives it: a bare unshare still works, unshare --mount does not.
without_sys_admin() {
  in_own_namespaces setpriv --bounding-set -sys_admin --inh-caps -sys_admin \
    bash -c "$skip_check" check "$scripts"
}

# A chroot as build hosts make one: a folder with the machine's /proc, /sys, /dev, /usr and /etc
# bound in, and the project at /project; the words given run in it as root. As a container runtime
# enters one (with "container"), the folder is first a mount of its own, bound onto itself, in
# mount and process namespaces of its own, with /proc mounted anew.
chroot_with() {
  local root=$work/$1 check=$2
  mkdir -p "$root"/{usr,etc,proc,sys,dev,tmp,project}
  ln -sfn usr/bin "$root/bin" && ln -sfn usr/sbin "$root/sbin" && ln -sfn usr/lib "$root/lib" &&
    ln -sfn usr/lib64 "$root/lib64"
  local enter=(--mount) proc='mount --rbind /proc "$root/proc"'
  if [ "$1" = container ]; then
    enter=(--mount --pid --fork)
    proc='mount --bind "$root" "$root" && mount -t proc proc "$root/proc"'
  fi
  # shellcheck disable=SC2016 # The new shell expands its own arguments.
  in_own_namespaces "${enter[@]}" bash -c 'root=$1 project=$2; shift 2
    '"$proc"' && mount --rbind /sys "$root/sys" && mount --rbind /dev "$root/dev" &&
      mount --rbind /usr "$root/usr" && mount --rbind /etc "$root/etc" &&
      mount --rbind "$project" "$root/project" && exec chroot "$root" "$@"' chroot "$root" \
    "$(dirname "$scripts")" bash -c "$check" check /project/scripts
}

in_chroot() {
  chroot_with chroot "$skip_check"
}

# In such a container the fresh roots can be made and entered, but not the user namespaces of the
# browsers' sandboxes in them.
in_container() {
  chroot_with container "$sandboxes_check"
}

# A normal user, newdev, with a range of subordinate ids, in a user namespace of the test's own
# that maps all of the machine's first ids (only root may write that map); with "off", where
# user.max_user_namespaces is 0, as a machine that switches them off sets it. newdev passes both
# checks of the fresh roots' tests, or is skipped by the first.
as_newdev() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "Not tried: only root may map the ids of another user" >"$work/said"
    return 1
  fi
  if ! unshare --user true 2>/dev/null; then
    echo "Not tried: this machine lets root make no user namespace" >"$work/said"
    return 1
  fi
  if [ ! -e /etc/subuid ] || [ ! -e /etc/subgid ]; then
    echo "Not tried: this machine has no /etc/subuid or /etc/subgid to stand in for" >"$work/said"
    return 1
  fi
  local ids=$work/ids
  mkdir -p "$ids"
  cp /etc/passwd /etc/group "$ids/"
  echo "newdev:x:4242:4242::/tmp:/bin/bash" >>"$ids/passwd"
  echo "newdev:x:4242:" >>"$ids/group"
  echo "newdev:100000:65536" >"$ids/subuid"
  echo "newdev:100000:65536" >"$ids/subgid"
  # The first shell waits for its map; its own capabilities there come with the second's start.
  # shellcheck disable=SC2016 # The new shells expand their own arguments.
  unshare --user --mount bash -c '
    until grep -q . /proc/self/uid_map; do sleep 0.05; done
    exec bash -c "$1" user_namespaces_off "${@:2}"' user_namespaces_off '
    ids=$1 off=$2; shift 2
    for file in passwd group subuid subgid; do
      mount --bind "$ids/$file" "/etc/$file" || exit 3
    done
    [ "$off" != off ] || echo 0 >/proc/sys/user/max_user_namespaces || exit 3
    exec timeout --kill-after=5 60 setpriv --reuid 4242 --regid 4242 --clear-groups "$@"' \
    "$ids" "$1" bash -c "$sandboxes_check" check "$scripts" &
  local shell=$! status=0 outer
  outer=$(readlink /proc/self/ns/user)
  # Its map is written once it is in the namespace of its own.
  for _ in $(seq 200); do
    if [ "$(readlink "/proc/$shell/ns/user" 2>/dev/null)" != "$outer" ]; then
      echo "0 0 200000" >"/proc/$shell/uid_map" && echo "0 0 200000" >"/proc/$shell/gid_map"
      break
    fi
    sleep 0.05
  done
  wait "$shell" || status=$?
  return "$status"
}

user_with_subordinate_ids() {
  as_newdev on
}

user_namespaces_off() {
  as_newdev off
}

for row in "${cases[@]}"; do
  IFS='|' read -r name refusal said <<<"$row"
  status=0
  "$refusal" >"$work/said" 2>&1 || status=$?
  if grep -q '^Not tried: ' "$work/said"; then
    echo "Case \"$name\": $(cat "$work/said")"
  elif [ "$status" -eq 124 ]; then
    fail "gave no answer within 60 s"
  elif [ "$said" = Entered ] && [ "$status" -ne 0 ]; then
    fail "ended with status $status, not 0 (entered)"
  elif [ "$said" != Entered ] && [ "$status" -ne 77 ]; then
    fail "ended with status $status, not 77 (skipped)"
  elif ! grep -qxF "$said" "$work/said"; then
    fail "did not say: $said"
  fi
done

[ "$failures" -eq 0 ] || exit 1
echo "Every case passed"
