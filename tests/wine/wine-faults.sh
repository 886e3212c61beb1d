#!/usr/bin/env bash
# Runs one Windows program like wine-run.sh, but in a copy of the test run's
# prefix where the system breaks in one way:
#   wine-faults.sh no-cmd PROGRAM.exe [ARGS...]
#     the copy has no C:\windows\system32\cmd.exe, so the interpreter cannot start;
#   wine-faults.sh write|fsync|rename|create PROGRAM.exe [ARGS...]
#     faultfs (ZENTILE_FAULTFS) is preloaded into the Wine server and every Wine
#     process of the copy, and makes that operation fail in folders whose name
#     starts with "faulty wall", in Zentile.exe (renames and the creation of new
#     files: in any process, since the server does them, and new files only once
#     the test has armed its folder; see faultfs.c).
# Each kind of fault has its own copy and its own server, which starts and ends
# with the run.
set -u
base=${ZENTILE_WINE_STATE:?ZENTILE_WINE_STATE must name the Wine state folder}
fault=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
state="$base/faults-$fault"

if [ ! -f "$state/wineprefix/.zentile-ready" ]; then
  if [ ! -f "$base/wineprefix/.zentile-ready" ]; then
    echo "the test prefix $base/wineprefix is not set up" >&2
    exit 1
  fi
  # Copied under another name first, so that a broken copy is never taken for a ready one.
  rm -rf "$state"
  mkdir -p "$state"
  cp -a "$base/wineprefix" "$state/copying" || exit 1
  if [ "$fault" = no-cmd ]; then
    rm -f "$state/copying/drive_c/windows/system32/cmd.exe"
  fi
  mv "$state/copying" "$state/wineprefix" || exit 1
fi

case "$fault" in
no-cmd) ;;
write|fsync|rename|create)
  lib=${ZENTILE_FAULTFS:?ZENTILE_FAULTFS must name the faultfs library}
  [ -f "$lib" ] || { echo "faultfs library $lib is missing" >&2; exit 1; }
  # The tests read the fault and the folder name from here as well.
  export FAULTFS_FAULT="$fault" FAULTFS_DIR="faulty wall" FAULTFS_PROCESS="Zentile.exe"
  export LD_PRELOAD="$lib${LD_PRELOAD:+:$LD_PRELOAD}"
  ;;
*) echo "usage: $0 no-cmd|write|fsync|rename|create PROGRAM.exe [ARGS...]" >&2; exit 2 ;;
esac

# wine-run.sh starts the server of this copy itself (with this environment) and
# ends it with the run.
ZENTILE_WINE_STATE="$state" exec "$here/wine-run.sh" "${ZENTILE_SCREEN_WIDTH:-1920}" "$@"
