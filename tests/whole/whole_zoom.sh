#!/usr/bin/env bash
# The zoom layer in the whole program: the checked program (qor64_checked.exe, the world of whole_play.sh's seed)
# started with --zoom <level>. The layer is drawn into the host's window, beyond the presented picture of the game's
# screen, so at named moments the window as X shows it equals its golden: the first map view, the layer over the map window centred on the first unit; after a
# move east, the unit followed; founding a city, the game's city-name dialog over the map, the layer clipped around
# it; the city screen left with Escape, the map and its layer whole again with the new city. Then the host's quit
# and the quit question's second choice end the run with ShutdownGame's exit code 0.
# The sea's colours turn while the game waits, so each look is read back until one equals its golden.
# QOR_WRITE_GOLDEN=1 writes the goldens that are missing from the window as it shows at that step.
#   whole_zoom.sh <qor64_checked.exe> <trial_edition.exe> <whole_quit.exe> <whole_shell_frames.exe> <run folder>
#                 <level: +1 or +2>
# Without Xvfb, xdotool or ImageMagick it is skipped (exit 77).
set -uo pipefail
exe=$1 edition=$2 quit=$3 frames=$4 level=$6
for tool in xdotool import compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
. "$(dirname "$0")/whole_common.sh"
. "$(dirname "$0")/whole_checked.sh"
whole_prepare "$5" "$edition" bare
export QOR64_CLOCK_START=20240301120000 QOR64_CHECKED_SEED=2
golden=$root/tests/whole/golden
failed=0
seen=0
name=zoom${level#+}
start_options=(--zoom "$level")
# The window as X shows it, against the golden of this level's step.
looks_like() { window_equals "$main" "$golden/${name}_$1.png" "$1 at zoom $level"; }

new_game_to_first_order
looks_like first_map
# A move east: the unit goes, and the layer follows it.
[ "$failed" -eq 0 ] && keys_to "$main" Right
while next_wait; do
  case "$wait_line" in
    "end of turn"* | message* | key*) keys_to "$main" Return ;;
    order*) break ;;
    *) fail "the game waits for $wait_line"; break ;;
  esac
done
looks_like after_a_move
# The city's name asked in the game's dialog over the map: the layer gives way to it.
[ "$failed" -eq 0 ] && keys_to "$main" b
answer_until "city name"
# The game's dialog stops the sea's colour cycle at the step it finds it in, which follows the player's pace: the
# golden's water square is magenta, left out (the only mask of this run).
native_window_equals "$main" "$golden/${name}_city_name_dialog.png" "city_name_dialog at zoom $level"
[ "$failed" -eq 0 ] && keys_to "$main" Return
answer_until "city screen"
[ "$failed" -eq 0 ] && keys_to "$main" Escape
# Back on the map, the dialog and the city screen gone: the layer whole again, the new city in it.
answer_until "end of turn"
looks_like back_on_the_map
[ "$failed" -eq 0 ] && "$wine" "$quit" </dev/null
answer_until "message"
kill -0 "$run_pid" 2>/dev/null && keys_to "$main" Down Return
ended=0
whole_wait_end || ended=1
[ "$ended" -eq 0 ] || fail "the run did not end after the quit: its prefix was ended"
[ "$rc" -eq 0 ] || fail "the run ended with exit code $rc, not ShutdownGame's 0"
[ "$failed" -eq 0 ] && echo "the zoom layer at $level: every picture equals its golden"
exit "$failed"
