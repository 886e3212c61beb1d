#!/usr/bin/env bash
# Runs one Windows program under Wine on a private, headless X display of the
# given width, in the test run's own Wine prefix, and ends everything it started.
#   wine-run.sh WIDTH PROGRAM.exe [ARGS...]
# ZENTILE_WINE_STATE names the folder that holds the prefix; the program's output
# goes to a file first, since Wine children keep inherited pipes open.
set -u
state=${ZENTILE_WINE_STATE:?ZENTILE_WINE_STATE must name the Wine state folder}
width=$1; shift
export WINEPREFIX="$state/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export TMPDIR="$state/tmp"
mkdir -p "$TMPDIR" "$state/logs"
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

# The prefix is bound to the display its server started with.
"$WINESERVER" -k >/dev/null 2>&1
"$WINESERVER" -w >/dev/null 2>&1

dfile=$(mktemp "$TMPDIR/display.XXXXXX")
Xvfb -displayfd 7 -screen 0 "${width}x1080x24" -nolisten tcp 7>"$dfile" >/dev/null 2>&1 </dev/null &
xpid=$!
for _ in $(seq 1 100); do [ -s "$dfile" ] && break; sleep 0.05; done
display=$(head -n1 "$dfile"); rm -f "$dfile"
if [ -z "$display" ]; then echo "Xvfb did not start" >&2; kill "$xpid" 2>/dev/null; exit 1; fi
export DISPLAY=":$display"

log=$(mktemp "$state/logs/run.XXXXXX")
timeout --kill-after=10 "${ZENTILE_RUN_TIMEOUT:-800}" "$WINE" "$@" >"$log" 2>&1 </dev/null
rc=$?
cat "$log"

"$WINESERVER" -k >/dev/null 2>&1
"$WINESERVER" -w >/dev/null 2>&1
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null

# Screenshots are saved as BMP by the Windows side; PNG is what people open.
if [ -n "${ZENTILE_ARTIFACTS:-}" ] && command -v convert >/dev/null 2>&1; then
  for bmp in "$ZENTILE_ARTIFACTS"/*.bmp; do
    [ -e "$bmp" ] || continue
    convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
  done
fi
exit $rc
