#!/usr/bin/env bash
# Regenerates the pictures of the README: runs the end-to-end tests that take the
# screenshots of the dialogs (on a private headless display under Wine) and copies
# them into docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
rm -rf build/native/artifacts build/native/wine
ctest --test-dir build/native -R '^e2e_tests$' --output-on-failure
shots=build/native/artifacts
cp "$shots/main-dialog-separate.png" docs/main-dialog.png
cp "$shots/confirmation-countdown.png" docs/confirmation.png
echo "docs/main-dialog.png and docs/confirmation.png are new; look at them before committing."
