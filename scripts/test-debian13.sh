#!/usr/bin/env bash
# Runs the README's test command on Debian 13 (trixie): makes a Debian 13 root with
# debootstrap from Debian's packages (once; build/debian13/root is reused by the next
# run), puts a clean clone of the committed tree (HEAD) in it and runs
# scripts/test.sh there as root, which installs what it needs from trixie itself.
# Exits with that run's code; the last line is its test summary.
#   test-debian13.sh [ctest arguments...]
#   test-debian13.sh --demo     runs scripts/demo.sh there instead (headless: it goes
#                               through the join by itself; shots in the root's build/demo)
# Needs root. Everything runs in its own mount and process namespaces: the mounts of
# the root vanish and every process started in it (Xvfb, Wine's server) is ended when
# this script ends, also when it is killed.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
state=$repo/build/debian13
root=$state/root
suite=trixie
mirror=${DEBIAN13_MIRROR:-http://deb.debian.org/debian}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

if [ "${1:-}" != --inside ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "test-debian13: needs root (debootstrap, chroot and mounts)" >&2
    exit 1
  fi
  # The host's own tools for making and entering the root.
  need=()
  command -v debootstrap >/dev/null || need+=(debootstrap)
  command -v gpgv >/dev/null || need+=(gpgv)
  command -v git >/dev/null || need+=(git)
  command -v unshare >/dev/null || need+=(util-linux)
  [ -f "$keyring" ] || need+=(debian-archive-keyring)
  if [ ${#need[@]} -gt 0 ]; then
    echo "Installing on the host: ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
  fi
  mkdir -p "$state"
  # --kill-child: when unshare ends, however, the namespace's first process is killed,
  # and with it the kernel ends every other process of the namespace.
  exec unshare --mount --pid --fork --kill-child --propagation private \
    "$repo/scripts/test-debian13.sh" --inside "$@" </dev/null
fi
shift
command=(scripts/test.sh "$@")
[ "${1:-}" != --demo ] || command=(scripts/demo.sh)

# From here on: process 1 of a new process namespace, with mounts of its own.
t0=$SECONDS
if [ ! -f "$root/.zentile-base" ]; then
  rm -rf --one-file-system "$root" "$root.part"
  echo "Making the Debian 13 root from $mirror (once)..."
  # debootstrap checks the Release file's signature against the keyring, and each
  # package against the Release file.
  debootstrap --variant=minbase --keyring="$keyring" "$suite" "$root.part" "$mirror" \
    >"$state/debootstrap.log" 2>&1 || {
    tail -n 20 "$state/debootstrap.log"
    echo "test-debian13: debootstrap failed (log: $state/debootstrap.log)"
    exit 1
  }
  mv "$root.part" "$root"
  touch "$root/.zentile-base"
fi
t_root=$((SECONDS - t0))

mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
# An empty /run, as a freshly booted machine has (no /run/user/<uid> either).
mount -t tmpfs -o mode=755,nosuid,nodev run "$root/run"
cp /etc/resolv.conf "$root/etc/resolv.conf"
find "$root/tmp" -mindepth 1 -delete

rev=$(git rev-parse HEAD)
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  echo "Note: the work tree has uncommitted changes; Debian 13 tests the commit $rev."
rm -rf --one-file-system "$root/zentile"
git clone -q --no-hardlinks "$repo" "$root/zentile"
git -C "$root/zentile" checkout -q --detach "$rev"

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    CI="${CI:-}" ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
    /bin/bash -c 'cd /zentile && "$@"' bash "$@"
}

# Ends what the run left behind, by id, and names it: a test run leaves nothing.
end_leftovers() {
  local p comm
  for p in "$root"/proc/[0-9]*; do
    p=${p##*/}
    [ "$p" -ne 1 ] && [ "$p" -ne $$ ] && [ "$p" -ne "$BASHPID" ] || continue
    comm=$(cat "$root/proc/$p/comm" 2>/dev/null) || continue
    echo "test-debian13: still running after the tests, ended: $p $comm"
    kill -KILL "$p" 2>/dev/null || true
  done
}

echo "Debian 13 ($(cat "$root/etc/debian_version")), commit $rev"
t1=$SECONDS
rc=0
in_root scripts/install-deps.sh || rc=$?
t_deps=$((SECONDS - t1))
log=$state/test.log
t2=$SECONDS
if [ $rc -eq 0 ]; then
  in_root "${command[@]}" 2>&1 | tee "$log" || rc=$?
else
  echo "test-debian13: installing the packages failed" | tee "$log"
fi
t_test=$((SECONDS - t2))
end_leftovers
echo
echo "Debian 13: root ${t_root} s, packages ${t_deps} s, ${command[0]} ${t_test} s"
summary=$(grep -E "tests passed, |tests failed out of" "$log" | tail -n 1 || true)
[ -n "$summary" ] && echo "$summary"
exit $rc
