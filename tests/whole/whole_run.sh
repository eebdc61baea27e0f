#!/usr/bin/env bash
# The whole program under Wine: qor64_whole.exe (qor64.exe's libraries and entry with the whole program as its
# game) started by scripts/run on the whole program's edition, with its log written to a file and its frames
# dumped; once the palette has made its steps the host is asked to quit, which the program hears as a close.
# The run must end with the program's own exit code, its log must hold the messages in order, and a dumped frame
# must equal the golden first paint with the palette's frames changing only the swatches.
#   whole_run.sh <qor64_whole.exe> <whole_edition.exe> <whole_quit.exe> <whole_frames.exe> <run folder>
# Without DISPLAY it starts its own Xvfb; without Xvfb it is skipped (exit 77).
set -uo pipefail
exe=$1 edition=$2 quit=$3 frames=$4
. "$(dirname "$0")/whole_common.sh"
whole_prepare "$5" "$edition"
whole_start "$exe" --dump-frames "$(winpath "$dumps")"
whole_wait_line "palette 8 steps"
kill -0 "$run_pid" 2>/dev/null && "$wine" "$quit" </dev/null
whole_wait_end

failed=0
[ "$rc" -eq 5 ] || { echo "FAIL: exit code $rc, expected the program's 5"; failed=1; }
whole_in_order "main CREATE" "view CREATE" "main PAINT" "view PAINT 0" "main TIMER 1" "palette 8 steps" \
  "main CLOSE" "main DESTROY" "quit 5" || failed=1
if [ -f "$font" ]; then
  "$wine" "$frames" "$(winpath "$dumps")" "$(winpath "$root/tests/whole/golden/first_paint.png")" </dev/null ||
    { echo "FAIL: the dumped frames"; failed=1; }
else
  echo "fonts-wine's smalle.fon is missing: the frames are not compared"
fi
exit "$failed"
