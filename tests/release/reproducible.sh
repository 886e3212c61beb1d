#!/usr/bin/env bash
# Builds the release once more, from scratch, in a fresh clone of the same sources
# in a folder of another name and depth, and requires its exe, symbols file and both
# archives to be bit for bit those of the release that scripts/release.sh made here.
#   reproducible.sh RELEASE_DIR
set -euo pipefail
release=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
rev=$(git -C "$src" rev-parse HEAD)
work=$(mktemp -d "${TMPDIR:-/tmp}/zentile-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Deeper than this checkout and named otherwise, so that a build path that leaks shows.
clone="$work/second-clone/deeper/zentile-copy"
mkdir -p "$(dirname "$clone")"
git clone -q --no-hardlinks "$src" "$clone"
git -C "$clone" checkout -q --detach "$rev"
# The same sources as the release here: its uncommitted changes and new files too.
if [ -n "$(git -C "$src" status --porcelain)" ]; then
  echo "note: the release here has uncommitted changes; the clone gets them as well"
  git -C "$src" diff --binary HEAD >"$work/changes.diff"
  [ ! -s "$work/changes.diff" ] || git -C "$clone" apply --binary "$work/changes.diff"
  git -C "$src" ls-files -z --others --exclude-standard |
    tar -C "$src" --null -T - -cf - | tar -C "$clone" -xf -
fi
start=$(date +%s)
env -u ZENTILE_SIGN_PKCS12 -u ZENTILE_SIGN_PASSWORD_FILE -u ZENTILE_SIGN_TIMESTAMP_URL \
  "$clone/scripts/release.sh" >"$work/release.log" 2>&1 || { cat "$work/release.log"; exit 1; }
echo "[ measured ] release build from scratch in $clone: $(( $(date +%s) - start )) s"

rc=0
for f in Zentile.exe Zentile.exe.debug Zentile-*-win64.zip Zentile-*-win64-symbols.zip; do
  a=$(cd "$release" && sha256sum $f)
  b=$(cd "$clone/build/release" && sha256sum $f)
  echo "[ measured ] sha256 here   $a"
  echo "[ measured ] sha256 clone  $b"
  [ "$a" = "$b" ] || { echo "differs: $f"; rc=1; }
done
# Neither checkout's folder may appear in what either built.
for dir in "$release" "$clone/build/release"; do
  for f in Zentile.exe Zentile.exe.debug; do
    if { strings -a "$dir/$f"; strings -a -el "$dir/$f"; } | grep -F -e "$src" -e "$clone" -e "$work"; then
      echo "$dir/$f holds a build path"
      rc=1
    fi
  done
done
[ $rc -eq 0 ] && echo "the release here and a clean build of it in another folder are identical"
exit $rc
