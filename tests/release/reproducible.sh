#!/usr/bin/env bash
# Builds the release twice, from two clones of the same commit in two different
# folders, and requires the exe and both archives to come out bit for bit the same.
# The clones share nothing: each makes its own build from scratch.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
rev=$(git -C "$src" rev-parse HEAD)
if [ -n "$(git -C "$src" status --porcelain --untracked-files=no)" ]; then
  echo "note: uncommitted changes are not part of this check; it builds $rev"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/zentile-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Folders of different names and depths, so that a build path that leaks shows.
clones=("$work/a/Zentile" "$work/second-clone/deeper/zentile-copy")
for clone in "${clones[@]}"; do
  mkdir -p "$(dirname "$clone")"
  git clone -q --no-hardlinks "$src" "$clone"
  git -C "$clone" checkout -q --detach "$rev"
  start=$(date +%s)
  "$clone/scripts/release.sh" >"$clone.log" 2>&1 || { cat "$clone.log"; exit 1; }
  echo "[ measured ] release build in $clone: $(( $(date +%s) - start )) s"
done

files=(Zentile.exe Zentile.exe.debug Zentile-*-win64.zip Zentile-*-win64-symbols.zip)
rc=0
for f in "${files[@]}"; do
  a=$(cd "${clones[0]}/build/release" && sha256sum $f)
  b=$(cd "${clones[1]}/build/release" && sha256sum $f)
  echo "[ measured ] sha256 $a"
  if [ "$a" != "$b" ]; then
    echo "differs: $b"
    rc=1
  fi
done
# Neither clone's folder may appear in what it built.
for clone in "${clones[@]}"; do
  for f in Zentile.exe Zentile.exe.debug; do
    if { strings -a "$clone/build/release/$f"; strings -a -el "$clone/build/release/$f"; } |
        grep -F -e "${clones[0]}" -e "${clones[1]}" -e "$work"; then
      echo "$clone/build/release/$f holds a build path"
      rc=1
    fi
  done
done
[ $rc -eq 0 ] && echo "two builds of $rev are identical"
exit $rc
