#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native
# core tests, the Windows-side tests (of the GCC and of the clang build) and the
# end-to-end tests under Wine on private headless X displays, a short fuzz run of
# the layout rewrite, and the release: its archives, and two builds compared.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
# A fresh Wine prefix and no screenshots from an earlier run.
rm -rf build/native/artifacts build/native/wine
rc=0
ctest --test-dir build/native --output-on-failure "$@" 2>&1 | tee build/native/ctest.log || rc=$?
echo
# Figures that the tests print: timings, the released exe's size and hashes.
grep -h "\[ measured \]" build/native/Testing/Temporary/LastTest.log 2>/dev/null || true
echo "Screenshots of the dialogs: build/native/artifacts/"
# The runner's summary stays the last line.
grep -E "tests passed, |tests failed out of" build/native/ctest.log | tail -n 1
exit $rc
