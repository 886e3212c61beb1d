#!/usr/bin/env bash
# Creates the test run's Wine prefix once (setup), or ends all of its processes (cleanup).
set -u
. "$(dirname "$0")/../../scripts/lib/wine.sh"
wine_env "${ZENTILE_WINE_STATE:?}"
case "${1:-}" in
setup)
  if [ ! -f "$WINEPREFIX/.zentile-ready" ]; then
    xvfb_start || exit 1
    wine_prefix_create
    rc=$?
    xvfb_stop
    exit $rc
  fi
  ;;
cleanup)
  wine_server_stop
  ;;
*) echo "usage: $0 setup|cleanup" >&2; exit 2 ;;
esac
