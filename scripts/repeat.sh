#!/usr/bin/env bash
# Runs the Wine layers (the Windows-side tests and the end-to-end tests) N times,
# each time in a fresh Wine prefix, to show whether they pass every time.
#   scripts/repeat.sh N [--busy K]
# --busy K keeps K busy loops running beside the runs, to see the tests on a
# loaded machine. The logs of failed runs stay in build/repeat/run-<i>/. The
# last line is "<passed> passed, <failed> failed".
set -uo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: $0 N [--busy K]" >&2; exit 2; }
[ $# -ge 1 ] || usage
runs=$1; shift
busy=0
while [ $# -gt 0 ]; do
  case "$1" in
  --busy) [ $# -ge 2 ] || usage; busy=$2; shift 2 ;;
  *) usage ;;
  esac
done
[[ "$runs" =~ ^[0-9]+$ ]] && [ "$runs" -ge 1 ] || usage
[[ "$busy" =~ ^[0-9]+$ ]] || usage

scripts/install-deps.sh || exit 1
scripts/build.sh || exit 1

busy_pids=()
end_busy() {
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${busy_pids[@]}"; do wait "$pid" 2>/dev/null; done
  busy_pids=()
}
trap end_busy EXIT
trap 'end_busy; exit 130' INT TERM
for _ in $(seq 1 "$busy"); do
  ( while :; do :; done ) &
  busy_pids+=($!)
done

out=build/repeat
rm -rf "$out"
mkdir -p "$out"
passed=0
failed=0
for i in $(seq 1 "$runs"); do
  # A fresh prefix: the state folder holds it, its logs and its screenshots.
  rm -rf build/native/wine build/native/artifacts
  log="$out/run-$i.log"
  start=$(date +%s)
  ctest --test-dir build/native -R 'wine|win_tests|e2e|uidriver' --output-on-failure >"$log" 2>&1
  rc=$?
  seconds=$(( $(date +%s) - start ))
  if [ $rc -eq 0 ]; then
    passed=$((passed + 1))
    echo "run $i: passed (${seconds} s)"
    rm -f "$log"
  else
    failed=$((failed + 1))
    echo "run $i: FAILED (${seconds} s), logs in $out/run-$i/"
    mkdir -p "$out/run-$i"
    mv "$log" "$out/run-$i/ctest.log"
    cp -r build/native/wine/logs "$out/run-$i/wine-logs" 2>/dev/null
    grep -h "FAILED\|Failure\|exception" "$out/run-$i/ctest.log" | sed 's/^/    /' | head -n 20
  fi
done
end_busy
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
