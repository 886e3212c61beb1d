# The Wine start-up, sourced by every script that runs Windows programs here:
#   . scripts/lib/wine.sh
#   wine_env STATE            the prefix STATE/wineprefix, TMPDIR STATE/tmp, and the
#                             /run/user/<uid> that Wine keeps its sockets in
#   xvfb_start [WIDTH]        a private headless display (default 1920x1080), as DISPLAY
#   wine_prefix_create [managed]
#                             creates the prefix once; without "managed" Wine draws its
#                             own frames and hides windows at once (no window manager);
#                             its first interpreter and console have run when it returns
#   wine_server_stop          ends every process of the prefix and waits for them
#   xvfb_stop                 ends the display that xvfb_start started
# The functions return non-zero on failure and say why on stderr; they never exit,
# also under set -e.

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
XVFB_PID=

wine_env() {
  local state=$1
  export WINEPREFIX="$state/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # Wine's own temporary files go under TMPDIR: inside the state folder, not in /tmp.
  export TMPDIR="$state/tmp"
  mkdir -p "$TMPDIR"
  # Debian's Wine keeps its server sockets in /run/user/<uid> (one folder per prefix)
  # where that exists, else under TMPDIR; Debian 13's Wine 10 aborts every process
  # ("free(): invalid pointer") when TMPDIR is set and the folder is missing, as it is
  # where no login session made it (a container, a chroot, CI).
  local run_dir
  run_dir=/run/user/$(id -u)
  if [ ! -d "$run_dir" ]; then
    mkdir -p -m 700 "$run_dir" 2>/dev/null ||
      echo "wine_env: could not make $run_dir, which Wine 10 needs" >&2
  fi
}

wine_server_stop() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  "$WINESERVER" -w >/dev/null 2>&1 || true
}

# Xvfb names its display once it takes connections. It is waited for as long as it
# runs, so that a slow start on a loaded machine is not taken for a failed one; only
# a server that ends, or one that stays silent for a minute, is a failure.
xvfb_start() {
  local width=${1:-1920} dfile display=
  dfile=$(mktemp "$TMPDIR/display.XXXXXX") || return 1
  Xvfb -displayfd 7 -screen 0 "${width}x1080x24" -nolisten tcp 7>"$dfile" >/dev/null 2>&1 </dev/null &
  XVFB_PID=$!
  local deadline=$((SECONDS + 60))
  while [ ! -s "$dfile" ] && kill -0 "$XVFB_PID" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
    sleep 0.05
  done
  [ -s "$dfile" ] && display=$(head -n1 "$dfile")
  rm -f "$dfile"
  if [ -z "$display" ]; then
    echo "Xvfb did not start" >&2
    xvfb_stop
    return 1
  fi
  export DISPLAY=":$display"
}

xvfb_stop() {
  [ -n "$XVFB_PID" ] || return 0
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}

# Needs a display. The marker is written last, so a prefix whose creation was
# interrupted is made again.
wine_prefix_create() {
  [ -f "$WINEPREFIX/.zentile-ready" ] && return 0
  "$WINE" wineboot -i >/dev/null 2>&1 </dev/null || true
  if [ "${1:-}" != managed ]; then
    # Without a window manager, Wine waits two seconds each time a window hides
    # unless it draws its own frames.
    "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null || true
  fi
  # One interpreter with its console is started here, through the shell as Zentile
  # starts its tools, and waited for: whatever a prefix does once for its first
  # console is done before any test runs. (Each run's own server start, several
  # seconds on a loaded machine, is paid by the test program's start, before any
  # countdown.)
  "$WINE" start /wait cmd.exe /c exit >/dev/null 2>&1 </dev/null || true
  "$WINESERVER" -w >/dev/null 2>&1 || true
  [ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot did not create $WINEPREFIX" >&2; return 1; }
  touch "$WINEPREFIX/.zentile-ready"
}
