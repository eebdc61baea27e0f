#!/usr/bin/env bash
# The Modern style on the played road: the checked program (qor64_checked.exe, the world of whole_play.sh's seed)
# with --graphics modern and a pack of the tests' pack writer (whole_modern_pack.exe). Under the own clock the core
# frames go through the compositor's passes: each frame's damage is planned into jobs and composed a few at a time.
# At three moments the window as X shows it after the passes equals its golden (modern_composed_<moment>.png: the
# map's squares from the pack's terrain sheet, since the provenance recorder tags every square the game renders;
# the unit from the pack's figure of its type, tinted where the game gave it its nation's colours, standing on the
# pack's ring while it has the move; the unexplored edges and the windows as the game drew them; the unit blinks,
# and its golden is the moment it shows), and a frame the game drew equals the
# game's own picture of that moment (modern_<moment>.png: the recorder changes no pixel of the game); then the
# same moment is composed whole: the style switched to windows and back to modern from the host's menu drops the
# compositor's memo and starts a full pass over the whole surface, after which the window equals its golden
# again. The moments: the first unit's order on the first map view; the map scrolled a row by a click on the down
# arrow of the map window's vertical scroll bar; the unit moved east by a key (at each moment the unit has the move,
# and the golden shows it on the ring's gold). The present trace must show the
# passes at work and a whole-surface pass after each switch back; the speed log must name the style "modern". Then
# the host's quit and the quit question's second choice end the run with ShutdownGame's exit code 0.
# The sea's colours turn and the unit blinks while the game waits, so each look is read back until one equals its
# golden. QOR_WRITE_GOLDEN=1 writes the goldens that are missing from the window as the passes left it.
# With QOR_WHOLE_MODERN_VERIFY=1 the run has QOR64_MODERN_VERIFY=1: the controller recomposes what the passes
# composed incrementally or left out and counts the pixels that differ; from the first order on, the speed log must
# hold such X lines, the checks of finished passes among them, each with a count of 0 (the goldens hold as before:
# the checks repair what they find). Every line that found a difference, the intro's included, is printed.
#   whole_modern.sh <qor64_checked.exe> <trial_edition.exe> <whole_quit.exe> <whole_shell_frames.exe>
#                   <whole_modern_pack.exe> <run folder>
# Without Xvfb, xdotool or ImageMagick it is skipped (exit 77).
set -uo pipefail
exe=$1 edition=$2 quit=$3 frames=$4 pack_writer=$5
. "$(dirname "$0")/whole_common.sh"
. "$(dirname "$0")/whole_checked.sh"
. "$(dirname "$0")/whole_modern_common.sh"
modern_prepare "$6" "" xdotool import compare convert
trace=$run-trace.txt
export QOR64_PRESENT_TRACE=$(winpath "$trace") QOR64_SPEED_LOG=$(winpath "$run-speed.txt")
verify="${QOR_WHOLE_MODERN_VERIFY:-}"
# A check that finds differing pixels leaves its first rectangles as pictures beside the run (pass, plain, diff).
[ -n "$verify" ] && export QOR64_MODERN_VERIFY=1 QOR64_MODERN_VERIFY_DUMP=$(winpath "$run-verify")

# The window after the passes equals its golden and a frame the game drew the game's; then the style is switched
# to windows and back to modern from the host's menu (its commands posted), which drops the compositor's memo and
# composes the whole surface in one full pass, and the window equals its golden again.
passes_and_whole() {
  window_equals "$main" "$golden/modern_composed_$1.png" "$1 after the passes"
  frame_equals "modern_$1" "$seen"
  [ "$failed" -eq 0 ] || return 1
  host_command 1090
  sleep 2
  host_command 11D0
  sleep 1
  window_equals "$main" "$golden/modern_composed_$1.png" "$1 composed whole"
}

# The moment's golden shows the active unit on the pack's ring: at least 20 pixels of the band's gold
# (modern_pack_ring_image's 0xF8D030, where the ring is opaque and nothing covers it).
ring_seen() {
  [ "$failed" -eq 0 ] || return 1
  local gold
  gold=$(convert "$golden/modern_composed_$1.png" -fill black +opaque "#F8D030" -fill white -opaque "#F8D030" \
    -format "%[fx:round(mean*w*h)]" info:)
  echo "$1: $gold pixels of the ring's gold"
  [ "${gold:-0}" -ge 20 ] || fail "$1 shows no ring under the active unit"
}

new_game_to_first_order
# The played road begins here: the verification's lines are judged from this line of the speed log on.
road_from=$(($(tr -d '\r' <"$run-speed.txt" 2>/dev/null | wc -l) + 1))
passes_and_whole first_order
ring_seen first_order
# A click on the map window's down arrow: the map moves up a row.
[ "$failed" -eq 0 ] && xdotool mousemove --window "$main" 630 452 click 1
sleep 2
passes_and_whole scrolled
ring_seen scrolled
# A move east: the unit goes, the turn goes on to its next order.
[ "$failed" -eq 0 ] && keys_to "$main" Right
while next_wait; do
  case "$wait_line" in
    "end of turn"* | message* | key*) keys_to "$main" Return ;;
    order*) break ;;
    *) fail "the game waits for $wait_line"; break ;;
  esac
done
passes_and_whole after_a_key
ring_seen after_a_key
[ "$failed" -eq 0 ] && "$wine" "$quit" </dev/null
answer_until "message"
kill -0 "$run_pid" 2>/dev/null && keys_to "$main" Down Return
ended=0
whole_wait_end || ended=1
[ "$ended" -eq 0 ] || fail "the run did not end after the quit: its prefix was ended"
[ "$rc" -eq 0 ] || fail "the run ended with exit code $rc, not ShutdownGame's 0"
# The trace and the speed log, written out at the end: the passes composed the frames (passes begun, the
# planner's jobs), after each spell of the windows style a pass over the whole surface was shown whole, and the
# speed log named the style "modern" (the compositor drew).
tr -d '\r' <"$trace" >"$trace.lf"
passes=$(grep -cE "^E [0-9.]+ pass-begin " "$trace.lf")
planned=$(grep -cE "^E [0-9.]+ jobs [1-9]" "$trace.lf")
wholes=$(awk '$1 == "S" && $3 == "core" { w = 1; b = 0 }
  w && $1 == "E" && $3 == "pass-begin" && $4 == 0 && $5 == 0 && $6 == 640 && $7 == 480 { b = 1 }
  b && $1 == "S" && $3 == "pass" && $4 == "c=0,0,640,480" { n++; w = b = 0 }
  END { print n + 0 }' "$trace.lf")
modern=$(grep -cE "^S [0-9.]+ modern " "$run-speed.txt")
echo "passes begun $passes, with planned jobs $planned; whole passes after a switch back $wholes;" \
  "speed log lines in modern $modern"
[ "$passes" -ge 100 ] && [ "$planned" -ge 100 ] || fail "the frames did not go through the compositor's passes"
[ "$wholes" -ge 3 ] || fail "a switch back to modern was not composed whole in one pass"
[ "$modern" -ge 10 ] || fail "the speed log does not name the style modern"
if [ -n "$verify" ]; then
  # The verification's X lines (tag 4 is the window layers' answer, 11 the DOS engine's statistics: neither counts
  # differing pixels, and neither belongs to this road): by tag, how many and how many found a difference.
  tr -d '\r' <"$run-speed.txt" | tail -n +"$road_from" |
    awk '$1 == "X" && $11 != 4 && $11 != 11 { n[$11]++; if ($3 != 0) bad[$11]++ }
      END { for (t in n) printf "tag %s: %d lines, %d with differing pixels\n", t, n[t], bad[t] + 0 }' >"$run-x.txt"
  echo "the verification on the played road (from line $road_from of the speed log):"
  cat "$run-x.txt"
  grep -q "^tag 0: " "$run-x.txt" || fail "no check of a finished pass on the played road"
  # A stale pass (tag 1) was composed before the mirror last changed (a palette step, a new view): its check compares
  # an older picture, so only the checks of current passes must find nothing.
  grep -v "^tag 1: " "$run-x.txt" | grep -qv " 0 with differing pixels$" &&
    fail "a verification check of a current pass found differing pixels"
  tr -d '\r' <"$run-speed.txt" | awk '$1 == "X" && $3 != 0 && $11 != 1 && $11 != 4 && $11 != 11' | head -5
fi
[ "$failed" -eq 0 ] && echo "the Modern style: every moment after the passes equals the same moment composed whole"
exit "$failed"
