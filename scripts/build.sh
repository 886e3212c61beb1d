#!/usr/bin/env bash
# Builds Zentile.exe and the Windows-side tests (MinGW-w64), the same two with
# clang and lld, the shipped exe (the release preset, which the end-to-end tests
# run), the fuzz target (clang) and the core with its native tests (host g++).
# The release archives are made by scripts/release.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

cmake --preset mingw >/dev/null
cmake --build build/win -j"$jobs"

# clang, the compiler of the shipped exe: the exe and the Windows-side tests with the
# posix thread model that the tests need, and the shipped exe itself.
cmake --preset mingw-clang >/dev/null
cmake --build --preset mingw-clang -j"$jobs"
scripts/release-tree.sh

cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j"$jobs"
cmake --preset native >/dev/null
cmake --build build/native -j"$jobs"
