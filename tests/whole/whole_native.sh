#!/usr/bin/env bash
# The checked program (qor64_checked.exe, as in whole_play.sh: the same seed, the same world) with
# QOR64_NATIVE_WINDOWS=1, played through the mirrored windows and the host's native controls under xdotool, from
# the first unit's order (its frame the golden): the mirrored status window dragged by the caption the host draws
# (the game's own move tracking moves the window: its frame the golden; its X window follows by the distance the
# pointer went and equals its golden, with the active look); the Advisors menu of the host's native menu bar, its
# first command chosen with the mouse, shows the first report (the game waits for a key; its frame the golden),
# which Return leaves; a click on the down arrow of the host's native vertical scroll bar scrolls the map (its
# frame the golden, the host window read back from X its own); a click on the palace panel of the mirrored status window opens the palace view as the same
# click in the host window does, whose pictures the edition lacks: the game's message saying so comes (its frame
# the golden), its X window over the status window's; dragged by the caption the host draws for it, the message
# moves (its frame the golden) and its X window follows. The view cuts a tile for each piece of the palace, and
# every cut from a missing picture brings that message again: Return takes each until the view waits for its key,
# which leaves it, and no message comes again.
# The run is left there: the exit ends it with its prefix.
# QOR_WRITE_GOLDEN=1 writes the goldens that are missing from the last frame dumped at that step.
#   whole_native.sh <qor64_checked.exe> <trial_edition.exe> <whole_quit.exe> <whole_shell_frames.exe> <run folder>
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
export QOR64_CLOCK_START=20240301120000 QOR64_CHECKED_SEED=2 QOR64_NATIVE_WINDOWS=1
golden=$root/tests/whole/golden
failed=0
seen=0

# The X window's place on the screen: in X and Y (and its size in WIDTH and HEIGHT).
place_of() { eval "$(xdotool getwindowgeometry --shell "$1")"; }

# Waits until the X window stands at $2,$3 (the game moves it as its tracking ends), or fails.
stands_at() {
  local i
  for i in $(seq 120); do
    place_of "$1"
    [ "$X,$Y" = "$2,$3" ] && { echo "the window stands at $X,$Y"; return 0; }
    qor_nap 0.25
  done
  fail "the window stands at $X,$Y, not $2,$3"
}

# The X windows shown now, one a line.
shown_windows() { xdotool search --onlyvisible --name "" 2>/dev/null | sort; }

# Waits until an X window not in $1 (shown_windows' list) is shown: a popup the host's menu opened; in popup.
popup_after() {
  local i
  popup=""
  for i in $(seq 120); do
    popup=$(comm -13 <(printf '%s\n' "$1") <(shown_windows) | head -1)
    [ -n "$popup" ] && return 0
    qor_nap 0.25
  done
  fail "no popup came"
}

# 0 when X window $1 stands above X window $2 among the screen's windows (xwininfo lists them from the top).
stands_above() {
  local order
  order=$(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}')
  local a b
  a=$(printf '%s\n' "$order" | grep -nx "$(printf '0x%x' "$1")" | cut -d: -f1)
  b=$(printf '%s\n' "$order" | grep -nx "$(printf '0x%x' "$2")" | cut -d: -f1)
  [ -n "$a" ] && [ -n "$b" ] && [ "$a" -lt "$b" ]
}

# Waits until the program's log holds a line matching this expression after the lines taken (the game's answer
# to a click that no wait of the watch names), or fails.
answered() {
  [ "$failed" -eq 0 ] || return 1
  local i
  for i in $(seq 240); do
    tail -n +"$((log_at + 1))" "$log" 2>/dev/null | grep -qxE -- "$1" && return 0
    kill -0 "$run_pid" 2>/dev/null || break
    qor_nap 0.25
  done
  fail "the log lacks \"$1\""
}

new_game_to_first_order
frame_equals native_first_order "$seen"
# The status window by its caption (the host draws it, 8 rows down), 100 to the right and 20 down in steps; the
# game tracks the move and moves its window on the release, and the mirrored window follows it.
native_window "[498E]"
status=$nw
if [ "$failed" -eq 0 ]; then
  place_of "$status"
  x0=$X y0=$Y
  xdotool mousemove "$((x0 + 60))" "$((y0 + 8))" mousedown 1
  for i in 1 2 3 4; do
    qor_nap 0.2
    xdotool mousemove "$((x0 + 60 + 25 * i))" "$((y0 + 8 + 5 * i))"
  done
  qor_nap 0.2
  xdotool mouseup 1
fi
frame_equals native_status_moved "$seen"
moved_frame=$seen
[ "$failed" -eq 0 ] && stands_at "$status" "$((x0 + 100))" "$((y0 + 19))"
# Pressed, it has the active look: its caption's text dark.
native_window_equals "$status" "$golden/native_status_active.png" native_status_active
# The host's native menu bar: Advisors (its fourth title) opens its popup, whose first command is clicked.
if [ "$failed" -eq 0 ]; then
  before=$(shown_windows)
  xdotool mousemove --window "$main" 177 10 click 1
  popup_after "$before"
fi
[ "$failed" -eq 0 ] && xdotool mousemove --window "$main" 190 30 click 1
answer_until "key"
# The report stops the small map's blinking unit in the phase it finds it in, which follows the player's pace: its
# square is left out.
frame_masked native_report "$seen" "80,69 87,76"
[ "$failed" -eq 0 ] && keys_to "$main" Return
frame_equals native_status_moved "$seen"
# The down arrow of the host's native vertical scroll bar, at the bottom right above the horizontal bar.
if [ "$failed" -eq 0 ]; then
  place_of "$main"
  xdotool mousemove --window "$main" "$((WIDTH - 9))" "$((HEIGHT - 26))" click 1
fi
frame_equals native_scrolled "$seen"
# The host window as X shows it: the map scrolled under the mirrored windows, the native bars' thumbs moved.
native_window_equals "$main" "$golden/native_main_scrolled.png" native_main_scrolled
# The palace panel (the blue one at the top of the status window): the palace view opens, and the game's message
# that the edition has no pixels for its pictures comes over it, as a window at 191,172 of the game's screen (its
# frame the golden). Under it the blinking unit stops in the phase the message finds it in: the small map's square
# and the unit's top edge above the message are left out.
click_at=$(wc -l <"$log")
before=$(shown_windows)
[ "$failed" -eq 0 ] && xdotool mousemove --window "$status" 85 63 click 1
answered "w16: activate [0-9A-F]+ \\(was [0-9A-F]+\\) 191,172,449,307 "
frame_masked native_palace_message "$seen" "80,69 87,76" "322,190 348,194"
# X stacks the message's window over the moved status window's, as the game's frame has it.
[ "$failed" -eq 0 ] && popup_after "$before"
if [ "$failed" -eq 0 ] && ! stands_above "$popup" "$status"; then
  fail "the message's X window stands below the status window's"
fi
# The message dragged by the caption the host draws for it, 40 to the right and 20 down in steps: the game's own
# move tracking moves the dialog on the release (its frame the golden: the small map's square and the unit, whole
# above the moved message, left out as above, three runs showing the blink in either phase), and its X window
# follows by the distance the pointer went.
if [ "$failed" -eq 0 ]; then
  place_of "$popup"
  x0=$X y0=$Y
  xdotool mousemove "$((x0 + 60))" "$((y0 + 8))" mousedown 1
  for i in 1 2 3 4; do
    qor_nap 0.2
    xdotool mousemove "$((x0 + 60 + 10 * i))" "$((y0 + 8 + 5 * i))"
  done
  qor_nap 0.2
  xdotool mouseup 1
fi
frame_masked native_palace_message_moved "$seen" "80,69 87,76" "324,194 345,214"
[ "$failed" -eq 0 ] && stands_at "$popup" "$((x0 + 40))" "$((y0 + 20))"
# The view cuts a tile from a picture for each half of each palace section it draws, and every cut from a picture
# the edition lacks brings the same message again: Return takes each until the view waits for its key, which
# leaves it; then no message comes again (no press or release reached the status window a second time).
message_line="^w16: activate [0-9A-F]+ \\(was [0-9A-F]+\\) 191,172,449,307 "
if [ "$failed" -eq 0 ]; then
  for i in $(seq 40); do
    shown=$(tail -n +"$((click_at + 1))" "$log" | grep -cE "$message_line")
    keys_to "$main" Return
    # The next message's box active (w16 says so: a key from then on is its) or the view's wait, a second at most.
    until_us=$((${EPOCHREALTIME/./} + 1000000))
    while [ "${EPOCHREALTIME/./}" -lt "$until_us" ]; do
      [ "$(tail -n +"$((click_at + 1))" "$log" | grep -cE "$message_line")" -gt "$shown" ] && break
      tail -n +"$((log_at + 1))" "$log" | grep -qx "checked: waits: key" && break
      qor_nap 0.05
    done
    tail -n +"$((log_at + 1))" "$log" | grep -qx "checked: waits: key" && break
  done
  echo "the palace view's messages: $(tail -n +"$((click_at + 1))" "$log" | grep -cE "$message_line")"
fi
answer_until "key"
[ "$failed" -eq 0 ] && keys_to "$main" Return
left_at=$(wc -l <"$log")
sleep 4
if tail -n +"$((left_at + 1))" "$log" | grep -qE "$message_line"; then
  fail "a message came again after the palace view was left"
fi
exit "$failed"
