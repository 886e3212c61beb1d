#!/usr/bin/env bash
# Builds the shipped Zentile.exe in build/release/tree (the release preset). A tree
# that another toolchain configured is built anew, since CMake keeps the compiler of
# an existing tree; within one toolchain the build follows every change of a source
# or a flag by itself.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=build/release/tree
toolchain=$(python3 -c 'import json, sys
preset, = (p for p in json.load(open("CMakePresets.json"))["configurePresets"] if p["name"] == "release")
print(preset["toolchainFile"].replace("${sourceDir}", sys.argv[1]))' "$PWD")
grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" "$tree/CMakeCache.txt" 2>/dev/null ||
  rm -rf "$tree"
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc 2>/dev/null || echo 2)"
