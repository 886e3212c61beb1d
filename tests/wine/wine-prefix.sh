#!/usr/bin/env bash
# Creates the test run's Wine prefix once (setup), or ends all of its processes (cleanup).
set -u
state=${ZENTILE_WINE_STATE:?}
export WINEPREFIX="$state/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export TMPDIR="$state/tmp"
mkdir -p "$TMPDIR"
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
case "${1:-}" in
setup)
  if [ ! -f "$WINEPREFIX/.zentile-ready" ]; then
    dfile=$(mktemp "$TMPDIR/display.XXXXXX")
    Xvfb -displayfd 7 -screen 0 1920x1080x24 -nolisten tcp 7>"$dfile" >/dev/null 2>&1 </dev/null &
    xpid=$!
    for _ in $(seq 1 100); do [ -s "$dfile" ] && break; sleep 0.05; done
    export DISPLAY=":$(head -n1 "$dfile")"; rm -f "$dfile"
    "$WINE" wineboot -i >/dev/null 2>&1 </dev/null
    # Without a window manager, let Wine draw its own frames and hide windows at once.
    "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
    "$WINESERVER" -w >/dev/null 2>&1
    kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null
    touch "$WINEPREFIX/.zentile-ready"
  fi
  ;;
cleanup)
  "$WINESERVER" -k >/dev/null 2>&1
  "$WINESERVER" -w >/dev/null 2>&1
  ;;
*) echo "usage: $0 setup|cleanup" >&2; exit 2 ;;
esac
