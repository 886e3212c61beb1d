#!/usr/bin/env bash
# Installs what is missing, builds the shipped Zentile.exe (the release tree's, as the
# end-to-end tests run it) and runs it under Wine in a demo
# program directory (build/demo/program) with sample settings and layout files
# and stand-ins for Gridweld.exe and Modeswap.exe that record what they were
# started with. On your X display you use it yourself; without one, the script
# drives it on a virtual display: "2X2", a look at the countdown, then Enter.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh
scripts/release-tree.sh >/dev/null
zentile=build/release/tree/Zentile.exe
# The stand-ins of the tools come from the MinGW tree.
[ -f build/win/CMakeCache.txt ] || cmake --preset mingw >/dev/null
cmake --build build/win -j"$(nproc 2>/dev/null || echo 2)" --target double_Gridweld double_Modeswap >/dev/null

demo="$root/build/demo"
program="$demo/program"
rm -rf "$program" "$demo/shots"
mkdir -p "$program" "$demo/shots" "$demo/tmp"
cp "$zentile" build/win/doubles/Gridweld.exe build/win/doubles/Modeswap.exe "$program/"
cp demo/* "$program/"

. scripts/lib/wine.sh
wine_env "$demo"
pids=()
cleanup() {
  wine_server_stop
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  xvfb_stop
}
trap cleanup EXIT

# Polls a condition every 0.1 s, at most N times.
wait_for() {
  local n=$1; shift
  for _ in $(seq 1 "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}
other_window() { xdotool search --onlyvisible --class zentile.exe 2>/dev/null | grep -v "^$1\$" | tail -n1; }
has_other_window() { [ -n "$(other_window "$1")" ]; }
tool_logged() { grep -q "^$1" "$program/tools.log" 2>/dev/null; }
exited() { ! kill -0 "$1" 2>/dev/null; }

headless=0
if [ -z "${DISPLAY:-}" ] || ! xdotool getdisplaygeometry >/dev/null 2>&1; then
  headless=1
  xvfb_start 1920
  echo "No X display: using the virtual display $DISPLAY."
fi

wine_server_stop
if [ ! -f "$WINEPREFIX/.zentile-ready" ]; then
  echo "Preparing the Wine prefix (once)..."
  # On a display of your own, your window manager draws the frames.
  if [ $headless -eq 1 ]; then wine_prefix_create; else wine_prefix_create managed; fi
fi

echo "Zentile.exe: $zentile, the shipped exe ($(stat -c %s "$zentile") bytes, SHA-256 $(sha256sum "$zentile" | cut -c1-16)...)."
echo "Demo program directory: $program"
echo "info.ini before the start:"; sed 's/^/    /' "$program/info.ini"
cd "$demo/tmp"
if [ $headless -eq 0 ]; then
  # The tool stand-ins show what they were started with.
  ZENTILE_DOUBLE_SHOW=1 "$WINE" "$program/Zentile.exe" >/dev/null 2>&1 </dev/null &
  zpid=$!; pids+=($zpid)
  echo "Zentile is open on $DISPLAY. Click \"2X2\", then press Enter, click \"OK\" or wait 15 seconds."
  wait "$zpid" || true
else
  "$WINE" "$program/Zentile.exe" >/dev/null 2>&1 </dev/null &
  zpid=$!; pids+=($zpid)
  main=$(xdotool search --sync --onlyvisible --class zentile.exe 2>/dev/null | head -n1)
  import -window root -crop 820x400+0+0 "$demo/shots/1-main-dialog.png"
  echo "Pressing Enter on the main dialog: \"2X2\"."
  xdotool key --window "$main" Return
  # The confirmation is up once a second window of the program shows. The tool's
  # console window opens beside it without taking the keyboard, so Enter, sent to
  # wherever the keyboard is, reaches the confirmation's default command.
  wait_for 100 has_other_window "$main" || true
  wait_for 200 tool_logged Gridweld.exe || true
  import -window root "$demo/shots/2-countdown.png"
  echo "Pressing Enter on the confirmation: confirm the join."
  xdotool key Return
  wait_for 200 exited "$zpid" || true
  wait_for 200 tool_logged Modeswap.exe || true
  echo "Screenshots: $demo/shots/"
fi
"$WINESERVER" -w >/dev/null 2>&1 || true

echo "What the tools were started with (name, arguments, command line, working directory):"
if [ -f "$program/tools.log" ]; then sed 's/^/    /' "$program/tools.log"; else echo "    nothing"; fi
echo "info.ini afterwards:"; sed 's/^/    /' "$program/info.ini"
echo "A1.txt afterwards (the monitor numbers were reassigned):"; sed 's/^/    /' "$program/A1.txt"
