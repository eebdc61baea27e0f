#!/usr/bin/env bash
# The whole program under Wine: qor64_whole.exe (qor64.exe's libraries and entry with the whole program as its
# game) started by scripts/run on the whole program's edition, with its log written to a file and its frames
# dumped; once the palette has made its steps the host is asked to quit, which the program hears as a close.
# The run must end with the program's own exit code, its log must hold the messages in order, and a dumped frame
# must equal the golden first paint with the palette's frames changing only the swatches.
#   whole_run.sh <qor64_whole.exe> <whole_edition.exe> <whole_quit.exe> <whole_frames.exe> <run folder>
# Without DISPLAY it starts its own Xvfb; without Xvfb it is skipped (exit 77).
set -uo pipefail
exe=$1 edition=$2 quit=$3 frames=$4 run=$5
root=$(cd "$(dirname "$0")/../.." && pwd)

. "$root/scripts/wine-common"
run_pid=""
cleanup() {
  # A run left hanging by a failed step is ended with its whole prefix, nothing else.
  [ -n "$run_pid" ] && kill -0 "$run_pid" 2>/dev/null && WINEPREFIX="$run/wineprefix" "$wineserver" -k 2>/dev/null
  [ -n "$qor_xvfb_pid" ] && kill "$qor_xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
if ! qor_screen; then
  echo "skipped: no DISPLAY and no Xvfb to make one"
  exit 77
fi

winpath() { printf 'Z:%s' "${1//\//\\}"; }
mkdir -p "$run"
rm -rf "$run/GameData" "$run"/wineprefix/drive_c/users/*/AppData/Local/qor64
# The prefix is made whole before anything runs in it: one that Wine makes on the fly for the edition's
# writer lacks the system's folders.
qor_wine_prefix "$run/wineprefix" || { echo "the Wine prefix was not made"; exit 1; }
data="$run-edition" dumps="$run-frames" log="$run-program.log"
rm -rf "$data" "$dumps" "$log"
mkdir -p "$dumps"
font=/usr/share/wine/fonts/smalle.fon
font_arg=()
[ -f "$font" ] && font_arg=("$(winpath "$font")")
"$wine" "$edition" "$(winpath "$data")" "${font_arg[@]}" </dev/null || { echo "the edition was not written"; exit 1; }

QOR_WHOLE_LOG=$(winpath "$log") QOR_RUN_DIR="$run" QOR_RUN_EXE="$exe" \
  "$root/scripts/run" --data "$(winpath "$data")" --dump-frames "$(winpath "$dumps")" >"$run.log" 2>&1 &
run_pid=$!
for _ in $(seq 1200); do
  grep -q "^palette 8 steps" "$log" 2>/dev/null && break
  kill -0 "$run_pid" 2>/dev/null || break
  sleep 0.25
done
kill -0 "$run_pid" 2>/dev/null && "$wine" "$quit" </dev/null
# A run that does not end after the quit (a box nobody answers) is ended with its prefix.
for _ in $(seq 240); do
  kill -0 "$run_pid" 2>/dev/null || break
  sleep 0.25
done
kill -0 "$run_pid" 2>/dev/null && { echo "FAIL: the run did not end after the quit"; "$wineserver" -k; }
wait "$run_pid"
rc=$?
run_pid=""
cat "$run.log"
echo "--- the program's log"
cat "$log" 2>/dev/null
echo "--- exit code $rc"

failed=0
[ "$rc" -eq 5 ] || { echo "FAIL: exit code $rc, expected the program's 5"; failed=1; }
# The log's lines in this order, others between them.
wanted=("main CREATE" "view CREATE" "main PAINT" "view PAINT 0" "main TIMER 1" "palette 8 steps" "main CLOSE"
        "main DESTROY" "quit 5")
at=0
for w in "${wanted[@]}"; do
  line=$(tail -n +"$((at + 1))" "$log" 2>/dev/null | grep -nxF -- "$w" | head -1 | cut -d: -f1)
  [ -n "$line" ] || { echo "FAIL: \"$w\" not in the log after line $at"; failed=1; break; }
  at=$((at + line))
done
if [ -f "$font" ]; then
  "$wine" "$frames" "$(winpath "$dumps")" "$(winpath "$root/tests/whole/golden/first_paint.png")" </dev/null ||
    { echo "FAIL: the dumped frames"; failed=1; }
else
  echo "fonts-wine's smalle.fon is missing: the frames are not compared"
fi
exit "$failed"
