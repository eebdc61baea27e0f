#!/usr/bin/env bash
# qor64.exe itself under Wine on the synthetic edition (tests/support/edition_writer: the rule set's data with the
# shell's texts, the menu, accelerators, icon and cursors, qorfonts.fon, the resource files), started by
# scripts/run with its frames dumped. The game's shell opens its three windows: a dumped frame must equal the
# golden shell frame (the main window with its menu bar beside the small map and the status window), once the
# intro's title menu (its golden frame) has been taken past with a new world and the set-up's pages and closing
# message (their golden frames) with their first choices and a key. xdotool
# opens the first menu (Alt, then Down) and a later frame must equal the golden with that menu open; Escape
# closes it again. Then the host is asked to quit: the close reaches the main window as the system's close
# command, its command 115 ends the game through ShutdownGame, and the process ends with the wParam of the last
# message the game took (the close command, 0xF060) as its exit status, whose low byte 0x60 (96) a process
# gets. The preferences file the game saves on the way out must be in the run folder (its Save folder, where the
# game's start-up folder lands), 26 bytes holding the three windows' rectangles.
# QOR_WRITE_GOLDEN=1 writes the goldens that are missing from the last frame dumped at that step.
#   whole_shell.sh <qor64.exe> <trial_edition.exe> <whole_quit.exe> <whole_shell_frames.exe> <run folder>
# Without Xvfb or xdotool it is skipped (exit 77).
set -uo pipefail
exe=$1 edition=$2 quit=$3 frames=$4
if ! command -v xdotool >/dev/null; then
  echo "skipped: xdotool is not installed"
  exit 77
fi
. "$(dirname "$0")/whole_common.sh"
whole_prepare "$5" "$edition" bare
find "$run" -maxdepth 2 -iname qor.prf -delete
# The game seeds its draws from the clock: a set start makes the same world, set-up and first
# message in every run.
export QOR64_CLOCK_START=20240301120000
whole_start "$exe" --dump-frames "$(winpath "$dumps")"
golden=$root/tests/whole/golden

failed=0
seen=0

# The intro comes first: a key skips it to the title menu, whose first choice (a new world) Return takes.
main=""
for i in $(seq 60); do
  main=$(xdotool search --onlyvisible --name "Qorvania" 2>/dev/null | head -1)
  [ -n "$main" ] && break
  kill -0 "$run_pid" 2>/dev/null || break
  sleep 1
done
[ -n "$main" ] || fail "no host window"
[ "$failed" -eq 0 ] && keys_to "$main" space
frame_equals intro_title_menu 0
sleep 1
[ "$failed" -eq 0 ] && keys_to "$main" Return
# The new world's set-up: its three pages (the level, the number of nations, the nation) take their first
# choices with Return, a moment after each frame (the name entries answer by themselves), and its closing
# message a key.
for page in setup_difficulty setup_number setup_nation; do
  frame_equals "$page" "$seen"
  sleep 1
  [ "$failed" -eq 0 ] && keys_to "$main" Return
done
frame_equals setup_closing "$seen"
sleep 1
[ "$failed" -eq 0 ] && keys_to "$main" space
frame_equals shell_windows "$seen"
shell_frame=$seen
[ "$failed" -eq 0 ] && keys_to "$main" alt Down
frame_equals shell_first_menu "$shell_frame"
[ "$failed" -eq 0 ] && keys_to "$main" Escape Escape
frame_equals shell_windows "$seen"
kill -0 "$run_pid" 2>/dev/null && "$wine" "$quit" </dev/null
whole_wait_end

[ "$rc" -eq 96 ] || fail "exit code $rc, expected 96: the close command's 0xF060 through ShutdownGame"
prefs=$(find "$run" -maxdepth 2 -iname qor.prf 2>/dev/null | head -1)
if [ -z "$prefs" ]; then
  fail "no preferences file in $run"
else
  size=$(stat -c %s "$prefs")
  words=$(od -An -td2 -w26 "$prefs" | xargs)
  echo "preferences: $prefs, $size bytes: $words"
  [ "$size" -eq 26 ] || fail "the preferences file has $size bytes, not 26"
  # The windows stayed where the edition's defaults put them: the map, small-map and status rectangles, then
  # the options, whose bit 0 the set-up's first level sets.
  [ "$words" = "165 0 640 480 0 0 166 127 0 126 166 458 1" ] || fail "the preferences hold $words"
fi
exit "$failed"
