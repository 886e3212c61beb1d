#!/usr/bin/env bash
# Start-up, memory and layout-rewrite figures of Zentile.exe under Wine, against
# a bare program that shows the same dialog template, and the wait from a click
# on "2X2" to the confirmation, against a program that only starts the same
# command and shows the same confirmation. Prints figures and the targets beside
# them; it fails only when it cannot measure.
#   scripts/bench.sh           full run (under 10 minutes)
#   scripts/bench.sh --quick   fewer runs and rounds (under 3 minutes)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

mode=full
case "${1:-}" in
"") ;;
--quick) mode=quick ;;
*) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac
if [ "$mode" = quick ]; then
  runs=20 warmups=2 rounds=3 joins=8
else
  runs=100 warmups=3 rounds=25 joins=20
fi
sizes=(1 50 200)
began=$(date +%s)

scripts/install-deps.sh
# The exe measured is the shipped one, as the end-to-end tests run it; the floors and
# the driver come from the MinGW tree.
scripts/release-tree.sh >/dev/null
zentile=build/release/tree/Zentile.exe
[ -f build/win/CMakeCache.txt ] || cmake --preset mingw >/dev/null
cmake --build build/win -j"$(nproc 2>/dev/null || echo 2)" \
  --target zentile_floor zentile_floor_cpp zentile_floor_confirm bench_driver double_Gridweld >/dev/null

state=$root/build/bench
. scripts/lib/wine.sh
rm -rf "$state/run" "$state/tmp"
wine_env "$state"
mkdir -p "$state/run"

finish() {
  wine_server_stop
  xvfb_stop
  rm -rf "$state/run/rewrite"
}
trap finish EXIT

# A server of this prefix from an earlier run may still be bound to another display.
wine_server_stop
xvfb_start 1920
wine_prefix_create

winpath() { local p=$1; echo "Z:${p//\//\\}"; }

# Each program starts from a folder of its own; Zentile's holds a settings file
# that asks for nothing.
run=$state/run
mkdir -p "$run/zentile" "$run/floor-c" "$run/floor-cpp" "$run/rewrite" \
  "$run/join-zentile" "$run/join-floor"
cp "$zentile" "$run/zentile/"
printf '[Main]\r\nCombo=0\r\nCOUNT=4\r\nSETTING=0\r\n' >"$run/zentile/info.ini"
cp build/win/bench/zentile_floor.exe "$run/floor-c/"
cp build/win/bench/zentile_floor_cpp.exe "$run/floor-cpp/"
cp build/win/bench/bench_driver.exe "$run/"
# A click on "2X2" starts the joining command in the program's folder: the tool's
# stand-in, which only notes that it ran, and the layout file it is given.
cp "$zentile" "$run/join-zentile/"
cp build/win/bench/zentile_floor_confirm.exe "$run/join-floor/"
for dir in "$run/join-zentile" "$run/join-floor"; do
  cp build/win/doubles/Gridweld.exe "$dir/"
  printf '1,0,0,1920,1080\r\n2,1920,0,1920,1080\r\n' >"$dir/A1.txt"
done

# Output goes to files: Wine children keep inherited pipes open.
drive() {
  local log=$1; shift
  local rc=0
  timeout --kill-after=10 480 "$WINE" "$run/bench_driver.exe" "$@" >"$log" 2>&1 </dev/null || rc=$?
  cat "$log"
  return $rc
}

echo "Zentile benchmark ($mode), $(date -u '+%Y-%m-%d %H:%M UTC'), $("$WINE" --version 2>/dev/null)"
echo "Zentile.exe measured: $zentile, the shipped exe ($(stat -c %s "$zentile") bytes, SHA-256 $(sha256sum "$zentile" | cut -c1-16)...)."
echo "Load average before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores."
echo "Other work on this machine makes the timings noisy; runs are interleaved so that it"
echo "falls on all programs alike, and the medians are the figures to read."
echo

rc=0
drive "$state/startup.log" startup "$runs" "$warmups" \
  "floor-c=$(winpath "$run/floor-c/zentile_floor.exe")" \
  "floor-c++=$(winpath "$run/floor-cpp/zentile_floor_cpp.exe")" \
  "zentile=$(winpath "$run/zentile/Zentile.exe")" || rc=$?
echo
drive "$state/rewrite.log" rewrite "$rounds" "$(winpath "$run/zentile/Zentile.exe")" \
  "$(winpath "$run/rewrite")" "${sizes[@]}" || rc=$?
echo
drive "$state/confirm.log" confirm "$joins" 2 \
  "$(winpath "$run/join-floor/zentile_floor_confirm.exe")" \
  "$(winpath "$run/join-zentile/Zentile.exe")" || rc=$?
echo

echo "Executable bytes       as built   stripped"
for exe in "$zentile" build/win/bench/zentile_floor.exe build/win/bench/zentile_floor_cpp.exe \
  build/win/bench/zentile_floor_confirm.exe; do
  stripped="$state/run/$(basename "$exe" .exe).stripped.exe"
  x86_64-w64-mingw32-strip -o "$stripped" "$exe"
  printf '%-22s %9d %10d\n' "$(basename "$exe")" "$(stat -c %s "$exe")" "$(stat -c %s "$stripped")"
done
echo

echo "Targets"
grep -h '^target:' "$state/startup.log" "$state/rewrite.log" "$state/confirm.log" | sed 's/^target: /  /' || true
echo "Load average after the run: $(cut -d' ' -f1-3 /proc/loadavg); took $(( $(date +%s) - began )) s."
if [ $rc -ne 0 ]; then echo "The driver could not measure everything (exit $rc)." >&2; fi
exit $rc
