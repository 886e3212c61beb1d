#!/usr/bin/env bash
# Runs one Windows program under Wine on a private, headless X display of the
# given width, in the test run's own Wine prefix, and ends everything it started.
#   wine-run.sh WIDTH PROGRAM.exe [ARGS...]
# ZENTILE_WINE_STATE names the folder that holds the prefix; the program's output
# goes to a file first, since Wine children keep inherited pipes open.
set -u
. "$(dirname "$0")/../../scripts/lib/wine.sh"
state=${ZENTILE_WINE_STATE:?ZENTILE_WINE_STATE must name the Wine state folder}
width=$1; shift
wine_env "$state"
mkdir -p "$state/logs"

# The prefix is bound to the display its server started with.
wine_server_stop
xvfb_start "$width" || exit 1

log=$(mktemp "$state/logs/run.XXXXXX")
timeout --kill-after=10 "${ZENTILE_RUN_TIMEOUT:-800}" "$WINE" "$@" >"$log" 2>&1 </dev/null
rc=$?
cat "$log"
# A GoogleTest run whose filter matches nothing says "0 tests" and exits 0: here
# a run that ran no test fails.
for arg in "$@"; do
  case "$arg" in
  --gtest_list_tests) break ;;
  --gtest_*)
    if [ $rc -eq 0 ] && ! grep -Eq '^\[==========\] [1-9][0-9]* tests? from .* ran\.' "$log"; then
      echo "wine-run.sh: no test ran ($*)" >&2
      rc=1
    fi
    break
    ;;
  esac
done

wine_server_stop
xvfb_stop

# Screenshots are saved as BMP by the Windows side; PNG is what people open.
if [ -n "${ZENTILE_ARTIFACTS:-}" ] && command -v convert >/dev/null 2>&1; then
  for bmp in "$ZENTILE_ARTIFACTS"/*.bmp; do
    [ -e "$bmp" ] || continue
    convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
  done
fi
exit $rc
