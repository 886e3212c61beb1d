#!/usr/bin/env bash
# Builds Zentile.exe and the Windows-side tests (MinGW-w64), the fuzz target
# (clang) and the core with its native tests (host g++).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

cmake --preset mingw >/dev/null
cmake --build build/win -j"$jobs"
if [ "${1:-}" = "--exe-only" ]; then exit 0; fi

cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j"$jobs"
cmake --preset native >/dev/null
cmake --build build/native -j"$jobs"
