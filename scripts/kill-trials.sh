#!/usr/bin/env bash
# Kills the real Zentile.exe under Wine at moments spread over a layout rewrite,
# over a settings write, and over "2X2" from the preparation of its record through
# the tool's start to the rename, and checks after every kill that no user file
# is lost or half-written: the layout file holds the whole old or the whole new
# file, info.ini is never empty or partial, and the next start completes the
# rewrite (or makes its own record) and leaves no temporary file behind.
#   scripts/kill-trials.sh [TRIALS] [TAIL_MB]
# TRIALS (default 18) take the three kinds in turn; TAIL_MB (default 64) is
# the size of the layout file's tail, which makes the rewrite last long enough
# to be hit. Prints one summary line and exits non-zero on any bad outcome, and
# when no "2X2" was killed between the preparation of its record and the rename.
# ZENTILE_WINE_STATE names the folder of the Wine prefix (default build/kill-trials);
# ZENTILE_EXE the exe (default build/release/tree/Zentile.exe, the shipped one).
set -u
trials=${1:-18}
tail_mb=${2:-64}
repo=$(cd "$(dirname "$0")/.." && pwd)
exe=${ZENTILE_EXE:-$repo/build/release/tree/Zentile.exe}
export ZENTILE_WINE_STATE=${ZENTILE_WINE_STATE:-$repo/build/kill-trials}
state=$ZENTILE_WINE_STATE
. "$repo/scripts/lib/wine.sh"
wine_env "$state"
[ -f "$exe" ] || { echo "no $exe: run scripts/release-tree.sh (or scripts/build.sh) first" >&2; exit 2; }
"$repo/tests/wine/wine-prefix.sh" setup || exit 2

work="$state/kill-trials"
rm -rf "$work"
mkdir -p "$work/ref" "$work/prog" "$TMPDIR"
prog="$work/prog"
ref="$work/ref"
cp "$exe" "$prog/Zentile.exe"
doubles=${ZENTILE_DOUBLES:-$repo/build/win/doubles}
[ -f "$doubles/Gridweld.exe" ] || { echo "no $doubles/Gridweld.exe: run scripts/build.sh first" >&2; exit 2; }
# The join's tool, a double that only logs its start beside itself.
cp "$doubles/Gridweld.exe" "$prog/Gridweld.exe"

# Reference files: each kind starts from an "old" layout file and info.ini and
# must end with the "new" ones. The monitor numbers reverse the four tiles; the
# heads keep their lengths, so the tail passes through unchanged.
heads_old='ChildInfo = 0,0,0,1920,1080\r\nChildInfo = 1,1920,0,1920,1080\r\nChildInfo = 2,0,1080,1920,1080\r\nChildInfo = 3,1920,1080,1920,1080\r\n'
heads_new='ChildInfo = 3,0,0,1920,1080\r\nChildInfo = 2,1920,0,1920,1080\r\nChildInfo = 1,0,1080,1920,1080\r\nChildInfo = 0,1920,1080,1920,1080\r\n'
ini_main='[Main]\r\nSETTING=1\r\nCOUNT=4\r\nMonitor0=3\r\nMonitor1=2\r\nMonitor2=1\r\nMonitor3=0\r\n'
printf "$heads_old" >"$ref/tail-head.txt"
yes $'Extra=1920,1080,0,0 a long tail that a rewrite must keep byte for byte\r' |
  head -c "$((tail_mb * 1024 * 1024))" >"$ref/tail"
# Kind "layout": a big layout file, a small info.ini.
{ printf "$heads_old"; cat "$ref/tail"; } >"$ref/layout.A1.old"
{ printf "$heads_new"; cat "$ref/tail"; } >"$ref/layout.A1.new"
printf "$ini_main" >"$ref/layout.ini.old"
# Kind "settings": a small layout file, an info.ini big enough that its write is
# what a kill hits.
printf "$heads_old" >"$ref/settings.A1.old"
printf "$heads_new" >"$ref/settings.A1.new"
{ printf "$ini_main"; printf '[Notes]\r\n'
  seq 1 60000 | sed 's/.*/Note&=panel serial and wiring remark number &\r/'; } >"$ref/settings.ini.old"
for kind in layout settings; do
  sed 's/^SETTING=1\r$/SETTING=0\r/' "$ref/$kind.ini.old" >"$ref/$kind.ini.new"
done
# Kind "combo": no rewrite; "2X2" records Combo=1 in the big info.ini. Its new
# info.ini is what the platform's profile write makes of it, taken from the
# first calibration start. The layout files stay as they are.
cp "$ref/settings.ini.new" "$ref/combo.ini.old"
cp "$ref/settings.A1.new" "$ref/combo.A1.old"
cp "$ref/settings.A1.new" "$ref/combo.A1.new"
rm -f "$ref/tail" "$ref/tail-head.txt"

# The prefix is bound to the display its server started with.
wine_server_stop
xvfb_start 1920 || exit 2
"$WINESERVER" -p >/dev/null 2>&1

zpid=
finish() {
  [ -n "$zpid" ] && kill -KILL "$zpid" 2>/dev/null && wait "$zpid" 2>/dev/null
  wine_server_stop
  xvfb_stop
  # The big files stay only when something went wrong, for a look at them.
  [ "${bad:-1}" -eq 0 ] && rm -rf "$work"
}
trap finish EXIT

leftovers() { compgen -G "$prog/~zentile-*.tmp" | wc -l; }
# Their names, which tell the run that made each one.
names_left() { compgen -G "$prog/~zentile-*.tmp" | xargs -r -n1 basename | tr '\n' ' '; }

# Whether the started program still runs (an ended child stays a zombie until reaped).
alive() {
  local stat
  read -r stat <"/proc/$zpid/stat" 2>/dev/null || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# Starts Zentile.exe; its Linux process id goes to zpid.
start() {
  (cd "$prog" && exec "$WINE" Zentile.exe >/dev/null 2>&1 </dev/null) &
  zpid=$!
}

stop() {
  kill -KILL "$zpid" 2>/dev/null
  wait "$zpid" 2>/dev/null
  zpid=
}

# Waits until the started program shows its main dialog, which it does once its
# start-up (rewrite and settings write included) is over. False if it never does.
wait_for_dialog() {
  local deadline=$((SECONDS + 120))
  while [ $SECONDS -lt $deadline ]; do
    alive || return 1
    [ -n "$(xdotool search --onlyvisible --pid "$zpid" 2>/dev/null)" ] && return 0
    sleep 0.05
  done
  return 1
}

# Waits until the started program has made its first temporary file; false if
# it ends or shows its dialog first (for "combo" the dialog shows already).
wait_for_temporary() {
  local deadline=$((SECONDS + 120)) polls=0
  while [ $SECONDS -lt $deadline ]; do
    [ -n "$(compgen -G "$prog/~zentile-*.tmp")" ] && return 0
    alive || return 1
    [ "${1:-}" != combo ] && [ $((++polls % 50)) -eq 0 ] && [ -n "$(xdotool search --onlyvisible --pid "$zpid" 2>/dev/null)" ] && return 1
    sleep 0.002
  done
  return 1
}

# Waits until the started program's temporary file holds the whole new info.ini
# of "combo", its record prepared; false if the program ends or the record is
# put in place first.
wait_for_prepared() {
  local deadline=$((SECONDS + 120)) f
  while [ $SECONDS -lt $deadline ]; do
    for f in "$prog"/~zentile-*.tmp; do
      [ -e "$f" ] && cmp -s "$f" "$ref/combo.ini.new" && return 0
    done
    alive || return 1
    cmp -s "$prog/info.ini" "$ref/combo.ini.new" && return 1
    sleep 0.002
  done
  return 1
}

# Presses Enter in the main dialog, whose default button is "2X2" (or "Resume"
# when info.ini records the wall as joined).
press_enter() {
  local w
  w=$(xdotool search --onlyvisible --pid "$zpid" 2>/dev/null | head -1)
  [ -n "$w" ] && xdotool key --window "$w" Return
}

# Starts Zentile.exe for a trial of `kind`; for "combo", presses "2X2" once its
# dialog shows. False when the combo start never shows its dialog.
start_kind() {
  start
  [ "$1" = combo ] || return 0
  wait_for_dialog && press_enter
}

reset() {
  rm -f "$prog"/~zentile-*.tmp "$prog/tools.log"
  cp "$ref/$1.A1.old" "$prog/A1.txt"
  cp "$ref/$1.ini.old" "$prog/info.ini"
}

now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }

# The span from the first temporary file to the settings write, per kind: the
# median of three starts that are not killed (the first one also warms the
# caches); the kills are spread over it.
declare -A span
for kind in layout settings combo; do
  spans=()
  for c in 1 2 3; do
    reset "$kind"
    start_kind "$kind" || { echo "$kind: no dialog in a calibration start" >&2; exit 1; }
    wait_for_temporary "$kind" || { echo "$kind: no temporary file seen in a calibration start" >&2; exit 1; }
    t0=$(now_ms)
    if [ "$kind" = combo ] && [ "$c" = 1 ]; then
      while cmp -s "$prog/info.ini" "$ref/combo.ini.old" || [ -n "$(compgen -G "$prog/~zentile-*.tmp")" ]; do
        alive || break
        sleep 0.002
      done
      cp "$prog/info.ini" "$ref/combo.ini.new"
      grep -q $'^Combo=1\r$' "$ref/combo.ini.new" || { echo "combo: 2X2 recorded no Combo=1" >&2; exit 1; }
    fi
    until cmp -s "$prog/info.ini" "$ref/$kind.ini.new"; do
      alive || break
      sleep 0.002
    done
    spans+=($(( $(now_ms) - t0 )))
    wait_for_dialog
    if ! cmp -s "$prog/A1.txt" "$ref/$kind.A1.new" || ! cmp -s "$prog/info.ini" "$ref/$kind.ini.new"; then
      echo "$kind: a start that was not killed did not give the expected files" >&2
      exit 1
    fi
    stop
  done
  span[$kind]=$(printf '%s\n' "${spans[@]}" | sort -n | sed -n 2p)
  echo "calibration $kind: ${spans[*]} ms from the first temporary file to the write of info.ini; median ${span[$kind]} ms"
done

old=0 new=0 missing=0 corrupt=0 ini_old=0 ini_new=0 ini_empty=0 ini_partial=0
left_after_kill=0 left_after_next=0 completed=0 prepared=0 bad=0
kinds=(layout settings combo)
for i in $(seq 0 $((trials - 1))); do
  kind=${kinds[$((i % 3))]}
  # Moments from the first temporary file to a little past the write of info.ini.
  n=$(( (trials + 2 - i % 3) / 3 ))
  k=$((i / 3))
  delay_ms=$(( span[$kind] * 115 * (2 * k + 1) / (200 * n) ))
  reset "$kind"
  start_kind "$kind" || { echo "trial $((i + 1)) ($kind): no dialog" >&2; bad=1; stop; continue; }
  wait_for_temporary "$kind"
  if [ "$kind" = combo ] && [ $((k % 2)) -eq 1 ]; then
    # Every other "2X2" is killed as soon as its record is seen prepared: the
    # moment between the preparation and the rename, while the tool starts,
    # is short beside the whole span.
    wait_for_prepared
    delay_ms=prepared
  else
    sleep "$((delay_ms / 1000)).$(printf '%03d' $((delay_ms % 1000)))"
  fi
  stop

  what=
  if [ ! -e "$prog/A1.txt" ]; then missing=$((missing + 1)); what="A1 missing"; bad=1
  elif cmp -s "$prog/A1.txt" "$ref/$kind.A1.old"; then old=$((old + 1)); what="A1 old"
  elif cmp -s "$prog/A1.txt" "$ref/$kind.A1.new"; then new=$((new + 1)); what="A1 new"
  else corrupt=$((corrupt + 1)); what="A1 corrupt"; bad=1; fi
  if [ ! -s "$prog/info.ini" ]; then ini_empty=$((ini_empty + 1)); what="$what, info.ini empty"; bad=1
  elif cmp -s "$prog/info.ini" "$ref/$kind.ini.old"; then ini_old=$((ini_old + 1)); what="$what, info.ini old"
  elif cmp -s "$prog/info.ini" "$ref/$kind.ini.new"; then ini_new=$((ini_new + 1)); what="$what, info.ini new"
  else ini_partial=$((ini_partial + 1)); what="$what, info.ini partial"; bad=1; fi
  l=$(leftovers)
  left_after_kill=$((left_after_kill + l))
  # A kill between the preparation and the rename leaves the complete copy.
  if [ "$kind" = combo ] && [ "$l" -eq 1 ] && cmp -s "$prog"/~zentile-*.tmp "$ref/combo.ini.new"; then
    prepared=$((prepared + 1)); what="$what, killed with the copy prepared"
  fi

  # The next start must finish the job and clear what the killed one left; for
  # "combo" it makes a record of its own (its "2X2" or "Resume"), the first
  # replacement of its run, which is when leftovers go.
  if [ "$kind" = combo ]; then
    after_kill=$(mktemp "$work/after-kill.XXXXXX")
    cp "$prog/info.ini" "$after_kill"
    cp "$prog/A1.txt" "$prog/A1_off.txt"
    if start_kind combo; then
      deadline=$((SECONDS + 120))
      while { cmp -s "$prog/info.ini" "$after_kill" || [ -n "$(compgen -G "$prog/~zentile-*.tmp")" ]; } &&
            [ $SECONDS -lt $deadline ]; do
        alive || break
        sleep 0.01
      done
    fi
    if ! cmp -s "$prog/info.ini" "$after_kill" && [ -s "$prog/info.ini" ] &&
       cmp -s "$prog/A1.txt" "$ref/$kind.A1.new"; then
      completed=$((completed + 1))
    else
      what="$what, next start did not record"; bad=1
    fi
    rm -f "$after_kill" "$prog/A1_off.txt"
  elif start && wait_for_dialog && cmp -s "$prog/A1.txt" "$ref/$kind.A1.new" &&
     cmp -s "$prog/info.ini" "$ref/$kind.ini.new"; then
    completed=$((completed + 1))
  else
    what="$what, next start did not complete"; bad=1
  fi
  l2=$(leftovers)
  left_after_next=$((left_after_next + l2))
  [ "$l2" -eq 0 ] || { what="$what, $l2 left after the next start ($(names_left))"; bad=1; }
  stop
  if [ "$delay_ms" = prepared ]; then
    echo "trial $((i + 1)) ($kind, kill once the record was seen prepared): $what, $l temporary file(s) after the kill"
  else
    echo "trial $((i + 1)) ($kind, kill ${delay_ms} ms after the first temporary file): $what, $l temporary file(s) after the kill"
  fi
done

echo "kill trials: $trials, A1.txt old $old / new $new / missing $missing / corrupt $corrupt," \
  "info.ini old $ini_old / new $ini_new / empty $ini_empty / partial $ini_partial," \
  "leftovers after kill $left_after_kill / after next start $left_after_next," \
  "next start completed $completed / $trials, combo kills with the copy prepared $prepared"
# The moment that the record's preparation is for: a run killed after its copy
# was complete and before the rename. Trials that never hit it prove nothing
# about it.
if [ "$trials" -ge 3 ] && [ "$prepared" -eq 0 ]; then
  echo "kill trials: no kill landed between the preparation of the record and its rename" >&2
  bad=1
fi
exit $bad
