#!/usr/bin/env bash
# The zoom layer in the whole program: the checked program (qor64_checked.exe, the world of whole_play.sh's seed)
# started with --zoom <level>. The layer is drawn into the host's window, beyond the presented picture of the game's
# screen, so at named moments the window as X shows it equals its golden: the first map view, the layer over the map
# window (magnified, centred on the first unit; reduced, the world around the game's view, and on the small map the
# highlight box around what the layer shows). At the reduced levels then: a click on a square beyond the game's view
# centres the game's map there (its view globals as the checked program notes them, and the next picture); a wheel
# turn over the small map changes nothing, one over the map zooms out (at -1) or in (at -2), and the opposite turn
# zooms back. Then, at every level: after a move east, the unit followed; founding a city, the game's city-name
# dialog over the map, the layer clipped around it; the city screen left with Escape, the map and its layer whole
# again with the new city. Then the host's quit and the quit question's second choice end the run with
# ShutdownGame's exit code 0.
# The sea's colours turn while the game waits, so each look is read back until one equals its golden.
# QOR_WRITE_GOLDEN=1 writes the goldens that are missing from the window as it shows at that step.
# With the style modern and the pack writer of whole_modern.sh (whole_modern_pack.exe), the same road is played with
# --graphics modern and that pack (goldens zoom<level>_modern_<step>.png; the city-name dialog's golden masks the
# sea the layer shows in the game's art, as the Windows style's does), and in the verify mode (QOR64_MODERN_VERIFY=1) the layer recomputes what it drew
# from scratch: every X line of the speed log from the layer's checks (the composed layer, its images, its coverage
# and the redraw after a clip change) reports 0 differing pixels over a compared count above 0.
#   whole_zoom.sh <qor64_checked.exe> <trial_edition.exe> <whole_quit.exe> <whole_shell_frames.exe> <run folder>
#                 <level: +1, +2, -1 or -2> [modern <whole_modern_pack.exe>]
# A look that never equals its golden leaves every look of its wait (whole_common.sh's looks_kept) and the present
# trace beside the run, with the game's frames: a rare difference then shows where it came from.
# Without Xvfb, xdotool or ImageMagick it is skipped (exit 77).
set -uo pipefail
exe=$1 edition=$2 quit=$3 frames=$4 level=$6 style=${7:-windows} pack_writer=${8:-}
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
export QOR64_PRESENT_TRACE=$(winpath "$run-trace.txt")
looks_kept=1
golden=$root/tests/whole/golden
failed=0
seen=0
name=zoom${level#+}
start_options=(--zoom "$level")
if [ "$style" = modern ]; then
  name=${name}_modern
  pack=$run-pack
  whole_write "pack written" "$pack_writer" "$(winpath "$pack")" ||
    { echo "FAIL: the pack was not written"; exit 1; }
  speed=$run-speed.txt
  export QOR64_MODERN_VERIFY=1 QOR64_SPEED_LOG=$(winpath "$speed")
  start_options+=(--graphics modern --modern-pack "$(winpath "$pack")")
fi
# The window as X shows it, against the golden of this level's step.
looks_like() { window_equals "$main" "$golden/${name}_$1.png" "$1 at zoom $level"; }

# The checked program's last note of the map view: view left, top, columns, rows, zoom level, the layer's client
# corner and its world origin, in the array view.
view=()
read_view() {
  local line
  line=$(grep '^checked: map view ' "$log" 2>/dev/null | tail -1)
  read -r -a view <<<"${line#checked: map view }"
  view=("${view[@]:0:4}" "${view[5]:-}" "${view[7]:-}" "${view[8]:-}" "${view[10]:-}" "${view[11]:-}")
}
# Waits up to 30 seconds for a note whose zoom level is $1 and that differs from the note $2, then for the notes
# to settle (none new for two seconds); in view, or fail.
view_changes_to() {
  [ "$failed" -eq 0 ] || return 1
  local i before settled=0
  for i in $(seq 120); do
    read_view
    [ "${view[4]:-}" = "$1" ] && [ "${view[*]}" != "$2" ] && break
    qor_nap 0.25
  done
  [ "${view[4]:-}" = "$1" ] && [ "${view[*]}" != "$2" ] || { fail "the map view stays \"$2\", not zoom $1"; return 1; }
  while [ "$settled" -lt 8 ]; do
    before="${view[*]}"
    qor_nap 0.25
    read_view
    if [ "${view[*]}" = "$before" ]; then settled=$((settled + 1)); else settled=0; fi
  done
}
# A wheel notch (X button 4 up, 5 down) at a client point of the host window.
wheel_at() { xdotool mousemove --window "$main" "$1" "$2" click "$3"; }

# World pixels per client pixel at the level: the window shows the game's screen at 1:1.
case $level in
  -1) per_num=4 per_den=3 out_button=5 back_button=4 other=-2 ;;
  -2) per_num=2 per_den=1 out_button=4 back_button=5 other=-1 ;;
esac

new_game_to_first_order
looks_like first_map
if [ "${level#-}" != "$level" ] && [ "$failed" -eq 0 ]; then
  read_view
  at_first="${view[*]}"
  read -r left top columns rows _ layer_x layer_y origin_x origin_y <<<"$at_first"
  # A click 16 pixels inside the layer's left edge, on the row of the game's view centre: a square of the world
  # around the view, which the game's view does not show.
  click_x=$((layer_x + 16))
  click_y=$((layer_y + (32 * (top + rows / 2) + 16 - origin_y) * per_den / per_num))
  world_x=$((origin_x + (click_x - layer_x) * per_num / per_den))
  world_y=$((origin_y + (click_y - layer_y) * per_num / per_den))
  square_x=$(((world_x % 2560 + 2560) % 2560 / 32)) square_y=$((world_y / 32))
  echo "the first map view: $at_first; a click at ($click_x, $click_y) on square ($square_x, $square_y)"
  [ $(((square_x - left + 80) % 80)) -ge "$columns" ] || fail "square $square_x is inside the game's view"
  xdotool mousemove --window "$main" "$click_x" "$click_y" click 1
  # The game's own small-map click takes the press: its view centred on the square.
  view_changes_to "$level" "$at_first" && echo "the map view after the click: ${view[*]}"
  [ "$failed" -eq 0 ] && [ "${view[0]}" -ne $(((square_x - columns / 2 + 80) % 80)) ] &&
    fail "the game's view left is ${view[0]}, not square $square_x less half of $columns columns"
  [ "$failed" -eq 0 ] && [ "${view[1]}" -ne $((square_y - rows / 2)) ] &&
    fail "the game's view top is ${view[1]}, not square $square_y less half of $rows rows"
  looks_like after_the_ring_click
  # Over the small map the wheel does nothing: the view notes and the picture stay.
  at_click="${view[*]}"
  [ "$failed" -eq 0 ] && wheel_at 82 70 "$out_button"
  sleep 2
  read_view
  [ "$failed" -eq 0 ] && [ "${view[*]}" != "$at_click" ] && fail "the wheel over the small map changed the view: ${view[*]}"
  looks_like after_the_ring_click
  # Over the map it zooms, and back.
  middle_x=$((layer_x + 120)) middle_y=$((layer_y + 120))
  [ "$failed" -eq 0 ] && wheel_at "$middle_x" "$middle_y" "$out_button"
  view_changes_to "$other" "$at_click" && echo "the map view after a wheel notch over the map: ${view[*]}"
  looks_like wheel_over_the_map
  at_wheel="${view[*]}"
  [ "$failed" -eq 0 ] && wheel_at "$middle_x" "$middle_y" "$back_button"
  view_changes_to "$level" "$at_wheel" && echo "the map view after the notch back: ${view[*]}"
  looks_like wheel_back
fi
# A move east: the unit goes, and the layer follows it.
move_taken Right
looks_like after_a_move
# The city's name asked in the game's dialog over the map: the layer gives way to it.
[ "$failed" -eq 0 ] && keys_to "$main" b
answer_until "city name"
# The game's dialog stops the sea's colour cycle at the step it finds it in, which follows the player's pace: the
# golden's water pixels that the dialog leaves in sight are magenta, left out (the only mask of this run).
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
if [ "$style" = modern ]; then
  # The layer's X lines (written flag 2 composed, 12 images, 13 coverage, 14 after a clip change): fields
  # differing, compared.
  tr -d '\r' <"$speed" | awk '$1 == "X" && ($11 == 2 || $11 == 12 || $11 == 13 || $11 == 14)' >"$speed.layer"
  lines=$(wc -l <"$speed.layer")
  differing=$(awk '$3 != 0' "$speed.layer" | wc -l)
  compared=$(awk '{ n += $4 } END { print n + 0 }' "$speed.layer")
  echo "the layer's X lines: $lines, compared pixels $compared, lines with differing pixels $differing"
  awk '{ print $11 }' "$speed.layer" | sort -n | uniq -c | awk '{ printf "  code %s: %s lines\n", $2, $1 }'
  [ "$lines" -gt 0 ] && [ "$compared" -gt 0 ] || fail "the verify mode wrote no X line of the layer"
  [ "$differing" -eq 0 ] || fail "the layer's X lines report differing pixels: $(awk '$3 != 0' "$speed.layer" | head -3)"
fi
[ "$failed" -eq 0 ] && echo "the zoom layer at $level ($style): every picture equals its golden"
exit "$failed"
