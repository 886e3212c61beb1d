#!/usr/bin/env bash
# Reads the resources of the released exe back with the Windows-side resource
# tests: the exe is the one unpacked from the release zip, the tests are those of
# the MinGW build, set up beside it as they find an exe in their own build.
#   resources.sh RELEASE_DIR WIN_TESTS_EXE
set -euo pipefail
release=$(cd "$1" && pwd)
tests_exe=$2
here=$(cd "$(dirname "$0")" && pwd)
state=${ZENTILE_WINE_STATE:?ZENTILE_WINE_STATE must name the Wine state folder}
version=$(sed -n 's/^project(Zentile VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
name="Zentile-$version-win64"

dir="$state/release-exe"
rm -rf "$dir"
mkdir -p "$dir/tests/win"
python3 - "$release/$name.zip" "$name/Zentile.exe" "$dir/Zentile.exe" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z, open(sys.argv[3], "wb") as out:
    out.write(z.read(sys.argv[2]))
PY
cp "$tests_exe" "$dir/tests/win/win_tests.exe"

# The runner fails a run whose filter matches no test.
exec "$here/../wine/wine-run.sh" 1920 "$dir/tests/win/win_tests.exe" --gtest_brief=1 \
  --gtest_filter='BuiltImage.*:BuiltExe.*'
