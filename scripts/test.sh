#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native
# core tests, the Windows-side tests and the end-to-end tests under Wine on
# private headless X displays, and a short fuzz run of the layout rewrite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
rm -rf build/native/artifacts
ctest --test-dir build/native --output-on-failure "$@"
echo "Screenshots of the dialogs: build/native/artifacts/"
