#!/usr/bin/env bash
# The whole program under Wine driven as a player drives it: keys and clicks sent by xdotool to the real X
# window, each stage sent when the program's log shows it is waiting for it. The menu opened with Alt and the
# arrows, the note typed, a list item picked and the default button pressed, the box answered from its
# accelerator, the view scrolled by a click on its arrow, the note saved through the file dialog, and Exit from
# the menu; the log must hold the messages in the order the in-process session gives them, the saved file the
# typed note, and the run must end with the program's exit code.
# With whole_presented.exe, trial_watcher.exe, a screen name (the goldens' suffix) and qor64's options, the
# pictures are checked too: the presented frames at the first paint, after the palette's steps, with the note
# dialog as the player leaves it and at the exit against their goldens (whole_presented), and the window as the
# screen shows it, read back from X, after the palette's steps and when the note dialog has opened. With the
# screen name "window" the player also resizes the window, switches full screen on and off with Alt+Enter, and
# minimises and restores it after the palette's steps, the picture checked after each.
# QOR_WRITE_GOLDEN=1 writes the goldens that are missing.
#   whole_player.sh <qor64_whole.exe> <whole_edition.exe> <run folder>
#                   [<whole_presented.exe> <trial_watcher.exe> <screen> <option>...]
# Without Xvfb, xdotool or ImageMagick (when pictures are checked) it is skipped (exit 77).
set -uo pipefail
exe=$1 edition=$2 presented=${4:-} watcher=${5:-} screen=${6:-}
if ! command -v xdotool >/dev/null; then
  echo "skipped: xdotool is not installed"
  exit 77
fi
if [ -n "$presented" ] && ! command -v compare >/dev/null; then
  echo "skipped: ImageMagick is not installed"
  exit 77
fi
. "$(dirname "$0")/whole_common.sh"
whole_prepare "$3" "$edition"
if [ -n "$presented" ]; then
  whole_start "$exe" --dump-frames "$(winpath "$dumps")" --dump-presented "$(winpath "$dumps")" "${@:7}"
else
  whole_start "$exe"
fi
golden=$root/tests/whole/golden

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The window as X shows it against golden/<name>-<screen>.png, read back until it matches (a caret blinks)
# or 30 seconds pass.
screen_equals() {
  [ -n "$presented" ] || return 0
  window_equals "$main" "$golden/$1-$screen.png" "$1 ($screen)"
}
# The X window of a Wine window by its title, waited for; its id in found.
find_window() {
  local i
  found=""
  for i in $(seq "${2:-240}"); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$found" ] && return 0
    kill -0 "$run_pid" 2>/dev/null || return 1
    qor_nap 0.25
  done
  return 1
}
# One stage: wait for the log's line, then act.
stage() {
  [ "$failed" -eq 0 ] || return 1
  whole_wait_line "$1" || { fail "\"$1\" never came"; return 1; }
}

stage "palette 8 steps" && find_window "Qorvania" || fail "no host window"
main=$found
screen_equals palette_steps
if [ "$screen" = window ] && [ "$failed" -eq 0 ]; then
  # The window made larger by the player, full screen and back with Alt+Enter: the same picture each time.
  xdotool windowsize "$main" 960 720
  screen_equals resized
  keys_to "$main" alt+Return
  screen_equals full_screen
  keys_to "$main" alt+Return
  screen_equals resized
  # Minimised as the title bar's button does it (Alt+Space opens no system menu: the keys belong to the
  # game, and Xvfb has no window manager to draw a title bar), the player opens the note dialog while the
  # window is iconic and restores it: the program went on, and the restored window shows the dialog.
  shown=$("$wine" "$watcher" minimise Qor64Host </dev/null | tr -d "\r")
  echo "$shown"
  [ "$shown" = "minimised Qor64Host, iconic 1" ] || fail "the window was not minimised"
fi
# File > Note...
[ "$failed" -eq 0 ] && keys_to "$main" alt Down Return
# The dialog has opened once its edit control has the focus.
if stage "note COMMAND 10 100" && [ "$screen" = window ]; then
  shown=$("$wine" "$watcher" restore Qor64Host </dev/null | tr -d "\r")
  echo "$shown"
  [ "$shown" = "restored Qor64Host, iconic 0" ] || fail "the window was not restored"
fi
screen_equals note_open
stage "note INITDIALOG" && { keys_to "$main" H i; keys_to "$main" Tab Down Down Return; }
stage "note closed" && keys_to "$main" F5  # the accelerator: Help > Info
stage "main COMMAND 201 1" && keys_to "$main" Return  # the box's default button
if stage "box 1"; then
  # The view's down arrow, the bottom right square of its frame, where the picture puts it in the window.
  read -r _ _ left top right bottom < <(grep -m1 "^view at " "$log")
  # The picture is centred in the client at its scale: doubled at x2, as large as it fits when fitted, else
  # the largest whole multiple that fits.
  eval "$(xdotool getwindowgeometry --shell "$main")"
  read -r x y < <(awk -v w="$WIDTH" -v h="$HEIGHT" -v r="$right" -v b="$bottom" -v s="$screen" 'BEGIN {
    fits = w / 640 < h / 480 ? w / 640 : h / 480
    k = s == "x2" ? 2 : s == "fit" ? fits : (int(fits) > 1 ? int(fits) : 1)
    printf "%d %d\n", (w - 640 * k) / 2 + (r - 8.5) * k, (h - 480 * k) / 2 + (b - 8.5) * k }')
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
  "view PAINT 1" "main COMMAND 102 0" "saved C:\\QOR\\NOTE.TXT 2" "main COMMAND 103 0" \
  "main DESTROY" "quit 5" || failed=1
# The click's release ends the scroll: on a busy machine the line's repaint may come before or after it.
whole_in_order "view VSCROLL 1" "view VSCROLL 8" "main COMMAND 102 0" || failed=1
# The run folder's Save folder is where the program's C:\QOR lands.
saved="$run/Save/NOTE.TXT"
[ "$(cat "$saved" 2>/dev/null)" = "Hi" ] || fail "$saved does not hold the typed \"Hi\""
if [ -n "$presented" ]; then
  "$wine" "$presented" "$(winpath "$dumps")" "$(winpath "$golden")" ${QOR_WRITE_GOLDEN:+write} </dev/null ||
    fail "the presented frames"
fi
exit "$failed"
