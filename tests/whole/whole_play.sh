#!/usr/bin/env bash
# A game played as a player plays it, under Wine on the synthetic edition, by the checked program
# (qor64_checked.exe: qor64.exe with the watch of tests/support/game_checked_hook, whose lines in the
# program's log say what the game waits for, what it saved, whether a load gave back the world saved, and
# every line w16 writes to the debugger output).
# The watch seeds the world's generation (QOR64_CHECKED_SEED), so that the same keys give the same world, the
# same computer turns and the same frames in every run: the goldens hold the world's own pixels.
# The first run: the intro's key, the title menu (its golden), a new world with the set-up's answers of the
# shell run, the first map view (its golden: the view centred on the first unit, its squares revealed); the
# first unit's order, a move east (its golden); the unit's next order, founding a city: its name taken with
# Return, the city screen (its golden) left with Escape, the city on the map (its golden); the end of the turn,
# the computer's turns with their messages answered; a report from the menu (its golden); the game saved through
# the game's own Save dialog; the host's quit, the quit question's second choice. The second run: the intro's
# key, the title menu's load choice, the game's Open dialog listing the saved game (the dialog read back from X,
# its golden), the name typed, the world after the load equal to the world saved (the watch's comparison), the
# map after the load (its golden); the quit again. The third run: another seed to the first map view, which must
# differ from the first run's.
# Every run that is asked to quit ends, with exit code 0: ShutdownGame ends the process with the wParam of the
# last message the game took, which is the map window's WM_PAINT (wParam 0) once the quit question has gone (the
# watch says which message it was). No invariant breaks on the way, and w16 writes no line but those allowed
# below, each with its reason.
# QOR_WRITE_GOLDEN=1 writes the goldens that are missing from the last frame dumped at that step.
#   whole_play.sh <qor64_checked.exe> <trial_edition.exe> <whole_quit.exe> <whole_shell_frames.exe> <run folder>
# Without Xvfb, xdotool or ImageMagick it is skipped (exit 77).
set -uo pipefail
exe=$1 edition=$2 quit=$3 frames=$4
for tool in xdotool import compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
. "$(dirname "$0")/whole_common.sh"
. "$(dirname "$0")/whole_checked.sh"
whole_prepare "$5" "$edition" bare
export QOR64_CLOCK_START=20240301120000
# The world of seed 2 starts the player with one settlers unit that can found its city where it stands after a
# move east; seed 3 makes another world.
seed=${QOR_PLAY_SEED:-2} other_seed=3
export QOR64_CHECKED_SEED=$seed
golden=$root/tests/whole/golden
failed=0
seen=0


# The run's end after the quit: it must end by itself, with ShutdownGame's exit code 0 (the wParam of the map
# window's WM_PAINT, the last message the game takes once the quit question has gone).
run_ended() {
  local ended=0
  whole_wait_end || ended=1
  [ "$ended" -eq 0 ] || fail "run $1 did not end after the quit: its prefix was ended"
  [ "$rc" -eq 0 ] || fail "run $1 ended with exit code $rc, not ShutdownGame's 0 ($(grep -a 'checked: shuts down' "$log"))"
  logged "checked: shuts down after message 15 \\(wParam 0\\)"
  w16_lines_judged
}

# ---- the first run: a new world played, a city founded, the game saved
new_game_to_first_order
# The view centred on the unit, the squares it sees revealed; the unit blinks, and the frame with it drawn is
# the golden.
view_from=$SECONDS
frame_equals first_map_view "$seen"
view_took=$((SECONDS - view_from))
# A move: the unit goes a square to the east, or stays where the sea is; either way the turn ends with
# the end-of-turn prompt or the same unit's next order.
move_taken Right
frame_equals after_a_move "$seen"
# Founding a city: its name offered and taken with Return, the founding's advice, then the city screen.
[ "$failed" -eq 0 ] && keys_to "$main" b
answer_until "city name"
[ "$failed" -eq 0 ] && keys_to "$main" Return
answer_until "city screen"
# The city screen stops the sea's colour cycle at the step it finds it in, which follows the player's pace: the
# golden leaves the cycled colours of its map out (the only mask of this run).
golden_write=write-cycled frame_equals city_screen "$seen"
[ "$failed" -eq 0 ] && keys_to "$main" Escape
# The end of the turn: Return at its prompt; the computer's turns, their messages answered, then the
# player's next turn, where the new city's only unit is gone into it: its prompt again.
answer_until "end of turn"
# The city on the map, its square in the nation's colours with its size, once the city screen has gone.
frame_equals city_on_the_map "$seen"
[ "$failed" -eq 0 ] && keys_to "$main" Return
answer_until "end of turn"
# A report from the menu bar: the first of the Advisors menu, left with a key.
[ "$failed" -eq 0 ] && keys_to "$main" alt+a Return
answer_until "key"
# Under the report the status window's end-of-turn prompt stays in the blink phase the report found it in,
# which follows the player's pace: its line is left out.
frame_masked first_report "$seen" "20,260 62,272"
# The menu's command ran inside the end-of-turn prompt's wait, which goes on once the report is left: the watch
# says when the command has ended.
[ "$failed" -eq 0 ] && keys_to "$main" Return
command_done
# The game's Save dialog (Ctrl+S), the name typed: the watch takes the world's snapshot beside the file.
[ "$failed" -eq 0 ] && keys_to "$main" ctrl+s
answer_until "file"
file_dialog_settles
find_dialog
if [ "$failed" -eq 0 ]; then
  xdotool windowfocus --sync "$found" 2>/dev/null
  xdotool type --delay 60 GAME1
  xdotool key Return
fi
logged "checked: saved .*GAME1\\.SAV \\([0-9]+ items\\)"
command_done
# The host's quit: the quit question, its second choice.
[ "$failed" -eq 0 ] && "$wine" "$quit" </dev/null
answer_until "message"
kill -0 "$run_pid" 2>/dev/null && keys_to "$main" Down Return
run_ended 1
[ -f "$run/Save/GAME1.SAV" ] || fail "no saved game in $run/Save"

# ---- the second run: the saved game loaded from the title menu
dumps=$run-frames-2 log=$run-program-2.log
rm -rf "$dumps" "$log"
mkdir -p "$dumps"
log_at=0
seen=0
whole_start "$exe" --dump-frames "$(winpath "$dumps")"
whole_main_window
[ "$failed" -eq 0 ] && keys_to "$main" space
frame_equals intro_title_menu 0
answer_until "message"
[ "$failed" -eq 0 ] && keys_to "$main" Down Return
answer_until "file"
# The dialog as X shows it, listing the save, takes the name.
find_dialog
window_equals "$found" "$golden/open_dialog_lists_the_save.png" open_dialog_lists_the_save
if [ "$failed" -eq 0 ]; then
  xdotool windowfocus --sync "$found" 2>/dev/null
  xdotool type --delay 60 GAME1.SAV
  xdotool key Return
fi
logged "checked: loaded .*GAME1\\.SAV: the world equals the world saved"
# The loaded game goes on where it was saved: the player's turn, its prompt or a unit's order.
play_resumes
frame_equals after_the_load "$seen"
[ "$failed" -eq 0 ] && "$wine" "$quit" </dev/null
answer_until "message"
kill -0 "$run_pid" 2>/dev/null && keys_to "$main" Down Return
run_ended 2

# ---- the third run: another seed, another world: its first map view differs from the first run's
dumps=$run-frames-3 log=$run-program-3.log
rm -rf "$dumps" "$log"
mkdir -p "$dumps"
log_at=0
seen=0
export QOR64_CHECKED_SEED=$other_seed
new_game_to_first_order
grep -qx "checked: seeded $other_seed as the set-up ends" "$log" || fail "the third run's world was not seeded with $other_seed"
if [ "$failed" -eq 0 ]; then
  # Its first frames of the first unit's order, for twice as long as the first run's view took to come and
  # five seconds more (the unit blinks once a second: its drawn phase comes five times and more).
  frame_equals first_map_view "$seen" $((2 * view_took + 5)) &&
    fail "seed $other_seed gave the first map view of seed $seed"
fi
# The run is left at its first order: the exit ends it with its prefix.
exit "$failed"
