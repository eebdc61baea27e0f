#!/usr/bin/env bash
# The whole program under Wine driven as a player drives it: keys and clicks sent by xdotool to the real X
# window, each stage sent when the program's log shows it is waiting for it. The menu opened with Alt and the
# arrows, the note typed, a list item picked and the default button pressed, the box answered from its
# accelerator, the view scrolled by a click on its arrow, the note saved through the file dialog, and Exit from
# the menu; the log must hold the messages in the order the in-process session gives them, the saved file the
# typed note, and the run must end with the program's exit code.
#   whole_player.sh <qor64_whole.exe> <whole_edition.exe> <run folder>
# Without Xvfb or xdotool it is skipped (exit 77).
set -uo pipefail
exe=$1 edition=$2
if ! command -v xdotool >/dev/null; then
  echo "skipped: xdotool is not installed"
  exit 77
fi
. "$(dirname "$0")/whole_common.sh"
whole_prepare "$3" "$edition"
whole_start "$exe"

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The X window of a Wine window by its title, waited for; its id in found.
find_window() {
  local i
  found=""
  for i in $(seq "${2:-240}"); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$found" ] && return 0
    kill -0 "$run_pid" 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}
# Keys to the window given, focused first as a click on it would.
keys_to() {
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key --delay 60 "$@"
}
# One stage: wait for the log's line, then act.
stage() {
  [ "$failed" -eq 0 ] || return 1
  whole_wait_line "$1" || { fail "\"$1\" never came"; return 1; }
}

stage "palette 8 steps" && find_window "Qorvania" || fail "no host window"
main=$found
# File > Note...
[ "$failed" -eq 0 ] && keys_to "$main" alt Down Return
stage "note INITDIALOG" && { keys_to "$main" H i; keys_to "$main" Tab Down Down Return; }
stage "note closed" && keys_to "$main" F5  # the accelerator: Help > Info
stage "main COMMAND 201 1" && keys_to "$main" Return  # the box's default button
if stage "box 1"; then
  # The view's down arrow, the bottom right square of its frame, where the picture puts it in the window.
  read -r _ _ left top right bottom < <(grep -m1 "^view at " "$log")
  eval "$(xdotool getwindowgeometry --shell "$main")"
  scale=$((WIDTH / 640))
  [ "$scale" -ge 1 ] || scale=1
  x=$(((right - 9) * scale)) y=$(((bottom - 9) * scale))
  xdotool mousemove --window "$main" "$x" "$y" click 1
fi
stage "view PAINT 1" && keys_to "$main" alt Down Down Return  # File > Save As...
if [ "$failed" -eq 0 ]; then
  find_window "Save the note" || fail "no file dialog"
  [ "$failed" -eq 0 ] && { keys_to "$found" n o t e; keys_to "$found" Return; }
fi
stage "saved C:\\QOR\\NOTE.TXT 2" && keys_to "$main" alt Down Up Return  # File > Exit
whole_wait_end

[ "$rc" -eq 5 ] || fail "exit code $rc, expected the program's 5"
whole_in_order "main CREATE" "view CREATE" "main PAINT" "view PAINT 0" "main TIMER 1" "palette 8 steps" \
  "main COMMAND 101 0" "note INITDIALOG" "note COMMAND 10 300" "note COMMAND 10 300" "note COMMAND 11 1" \
  "note COMMAND 1 0" "note \"Hi\" Green" "note closed" "main COMMAND 201 1" "box 1" "view VSCROLL 1" \
  "view VSCROLL 8" "view PAINT 1" "main COMMAND 102 0" "saved C:\\QOR\\NOTE.TXT 2" "main COMMAND 103 0" \
  "main DESTROY" "quit 5" || failed=1
# The run folder's Save folder is where the program's C:\QOR lands.
saved="$run/Save/NOTE.TXT"
[ "$(cat "$saved" 2>/dev/null)" = "Hi" ] || fail "$saved does not hold the typed \"Hi\""
exit "$failed"
