#!/usr/bin/env bash
# The checked program (qor64_checked.exe: qor64.exe with the watch whose seed, QOR64_CHECKED_SEED 2 as in
# whole_play.sh, makes the same world in every run) under Wine on the synthetic edition (tests/support/edition_writer:
# the rule set's data with the shell's texts, the menu, accelerators, icon and cursors, qorfonts.fon, the resource
# files), started by scripts/run with its frames dumped. The game's shell opens its three windows: a dumped frame must
# equal the golden shell frame (the main window with its menu bar beside the small map and the status window), once
# the intro's title menu (its golden frame) has been taken past with a new world (the Birth's first caption over its
# first scene, its golden frame) and the set-up's pages, name entry and closing message (their golden frames) with
# their choices, Return and a key. The first turn's advice (its golden frame) takes Return; xdotool then opens the first menu (Alt, then Down) and a later frame must equal the golden with
# that menu open; Escape closes it again. Then the host is asked to quit: the close reaches the main window as the
# system's close command, which asks the quit question (its golden frame); its second choice ends the game through
# ShutdownGame. The process ends with the low byte of the wParam of the last message the game took, which depends on
# what came last (the Return's release, a paint, a timer): it must only not be a fault's 3. The preferences file the
# game saves on the way out must be in the run folder (its Save folder, where the game's start-up folder lands), 26
# bytes holding the three windows' rectangles.
# With QOR_WHOLE_NATIVE=1 the run has QOR64_NATIVE_WINDOWS=1: after the set-up the world map, the status window and
# the advice box must be X windows of their own equal to their goldens (native_*.png), and the host's quit ends it.
# With QOR_WHOLE_WINDOWLESS=1 the run has --windowless 1 and its presented pictures dumped: after the set-up the
# presented picture lays the game's windows out side by side (the map's client area under its menu bar, the world
# map and the status window in a column beside it, without their frames), and must equal its goldens
# (windowless_*.png) with the first turn's advice over the map, once it is closed, with the first menu open
# (the layers skin it and show it at the picture's top-left; the map where it stood on the game's screen comes
# from the zoom layer's copy of the map window) and with the quit question.
# With QOR_WHOLE_POPUP_SCALE=2 the settings file has one_to_one 1 and popup_scale 2: the game's frames and the
# presented pictures stay as they are (their goldens hold), while the window shows the first turn's
# advice magnified by 2, centred on the dialog and kept inside the frame (its top row at the frame's), over the
# unmagnified rest, and the quit question, wider than half the frame, at its own size: the window as X
# shows it equals popup_advice.png and popup_quit.png (the small map's unit left out, in magenta).
# QOR_WRITE_GOLDEN=1 writes the goldens that are missing from the last frame dumped at that step.
#   whole_shell.sh <qor64_checked.exe> <trial_edition.exe> <whole_quit.exe> <whole_shell_frames.exe> <run folder>
# Without Xvfb or xdotool it is skipped (exit 77).
set -uo pipefail
exe=$1 edition=$2 quit=$3 frames=$4
if ! command -v xdotool >/dev/null; then
  echo "skipped: xdotool is not installed"
  exit 77
fi
. "$(dirname "$0")/whole_common.sh"
. "$(dirname "$0")/whole_checked.sh"
whole_prepare "$5" "$edition" bare
find "$run" -maxdepth 2 -iname qor.prf -delete
# The game seeds its draws from the clock: a set start makes the seed the same in every run. The intro's
# frames draw too, as many as play before its key, so the set-up's closing message still differs (its golden
# leaves that line out); the watch seeds the world itself as the set-up ends, so the world made, its map and
# its lists, are the same in every run and the goldens hold their pixels.
export QOR64_CLOCK_START=20240301120000 QOR64_CHECKED_SEED=2
# ---- native windows (QOR_WHOLE_NATIVE=1): the same run with the game's windows mirrored as OS windows
native="${QOR_WHOLE_NATIVE:-}"
[ -n "$native" ] && export QOR64_NATIVE_WINDOWS=1
# ---- end of the native windows' block
windowless="${QOR_WHOLE_WINDOWLESS:-}"
options=(--dump-frames "$(winpath "$dumps")")
[ -n "$windowless" ] && options+=(--dump-presented "$(winpath "$dumps")" --windowless 1)
# ---- popup scale (QOR_WHOLE_POPUP_SCALE): the settings file, in the prefix's folder of the settings
popup="${QOR_WHOLE_POPUP_SCALE:-}"
if [ -n "$popup" ]; then
  user=$(ls -d "$run"/wineprefix/drive_c/users/*/ | grep -v -e /Public/ -e /public/ | head -1)
  mkdir -p "$user/AppData/Local/qor64"
  printf 'one_to_one=1\npopup_scale=%s\n' "$popup" >"$user/AppData/Local/qor64/qor64.cfg"
fi
# ---- end of the popup scale's block
whole_start "$exe" "${options[@]}"
golden=$root/tests/whole/golden

failed=0
seen=0

# A click at a point of the 640 x 480 picture, which the window shows centred at the largest whole multiple
# that fits.
# The line count of the log as the last key went: the next page's keys come once the watch says, after it, that
# the page's wait has flushed the keys typed before it or that its loop takes keys (or after $1 microseconds, half
# a second unless given, the pause the keys had before), and keyed notes the count again as they go.
keyed_at=0
keyed() { keyed_at=$(wc -l <"$log" 2>/dev/null || echo 0); }
page_takes_keys() { log_says_after "$keyed_at" "checked: (flushed|takes keys)" "${1:-500000}"; }

picture_click() {
  eval "$(xdotool getwindowgeometry --shell "$main")"
  read -r x y < <(awk -v w="$WIDTH" -v h="$HEIGHT" -v px="$1" -v py="$2" 'BEGIN {
    fits = w / 640 < h / 480 ? w / 640 : h / 480
    k = int(fits) > 1 ? int(fits) : 1
    printf "%d %d\n", (w - 640 * k) / 2 + (px + 0.5) * k, (h - 480 * k) / 2 + (py + 0.5) * k }')
  xdotool mousemove --window "$main" "$x" "$y" click 1
}

# Waits until three more frames follow frame $1: the active unit blinks, so the game waits for input.
blinking_after() {
  [ "$failed" -eq 0 ] || return 1
  local i
  for i in $(seq 80); do
    [ -f "$dumps/frame-$(printf %05d $(($1 + 3))).bmp" ] && return 0
    qor_nap 0.25
  done
  fail "the active unit does not blink after frame $1"
}

# The intro comes first: a key skips it to the title menu, whose first choice (a new world) Return takes.
whole_main_window
keyed
[ "$failed" -eq 0 ] && keys_to "$main" space
frame_equals intro_title_menu 0
page_takes_keys
keyed
[ "$failed" -eq 0 ] && keys_to "$main" Return
# The Birth plays in the story window while the world is made: its first scene faded in under its first
# caption (five ticks of it, as the game's own movie draws it).
frame_equals birth_first_caption "$seen"
# The new world's set-up: its first two pages (the level, the number of nations) take their first choices
# with Return, a moment after each frame; the nation page its second (Down, then Return), a nation of the list,
# whose leader's name the next page offers and Return keeps. (The first choice would draw the nation: which
# one depends on the random draws the intro made before its key.) Then the closing message takes a key.
for page in setup_difficulty setup_number; do
  frame_equals "$page" "$seen"
  page_takes_keys
  keyed
  [ "$failed" -eq 0 ] && keys_to "$main" Return
done
frame_equals setup_nation "$seen"
page_takes_keys
keyed
[ "$failed" -eq 0 ] && keys_to "$main" Down Return
frame_equals setup_leader_name "$seen"
page_takes_keys
keyed
[ "$failed" -eq 0 ] && keys_to "$main" Return
# The closing message lists the advances the nation starts with (in some runs none, and it reads "known."
# alone), which the intro's draws decide: its line of text is left out of the golden (magenta). In some worlds
# a neighbour's emissary asks first: its questions take Return until the closing message comes.
closing=""
for i in 1 2 3 4 5 6; do
  frame_equals setup_closing "$seen" 15 && { closing=1; break; }
  keyed
  [ "$failed" -eq 0 ] && keys_to "$main" Return
done
[ -n "$closing" ] || frame_equals setup_closing "$seen"
page_takes_keys 1000000
keyed
[ "$failed" -eq 0 ] && keys_to "$main" space
if [ -n "$native" ]; then
  # The world map, the status window and the first turn's advice stand as X windows of their own over their
  # pixels (the game's screen is laid out for them, so the frames' goldens do not apply): each against its golden.
  for named in "[4923]:native_world_map" "[498E]:native_status" ":native_advice"; do
    native_window "${named%%:*}"
    native_window_equals "$nw" "$golden/${named#*:}.png" "${named#*:}"
  done
  page_takes_keys 1000000
  keyed
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  # The quit once the unit's blink waits (a second at most), its question's keys once it has flushed (two).
  log_says_after "$keyed_at" "checked: waits: order" 1000000
  keyed
  [ "$failed" -eq 0 ] && "$wine" "$quit" </dev/null
  page_takes_keys 2000000
  kill -0 "$run_pid" 2>/dev/null && keys_to "$main" Down Return
  whole_wait_end
  [ "$rc" -ne 3 ] || fail "exit code 3: the run ended with a fault"
  exit "$failed"
fi
# What two runs of the seed still show differently, left out (magenta) when a golden is written, by step (the
# rectangles of frame_masked): from the first turn on the unit blinks on its square of the map and on the small
# map, and the sea's square turns through its shades on the map's timer, in whatever phase the golden's frame
# finds them (a menu's or a question's loop stops them there): each pair of runs showed the unit or the sea in
# another phase. The advice comes before either starts, and two runs showed it alike to the pixel.
if [ -n "$windowless" ]; then
  # The game's screen grows by what the layers leave out (the frames, the caption, the scroll bars) until the
  # layout fills the output the 640 x 480 screen had: its frames no longer equal the goldens, the presented
  # pictures are compared with their own (the map's client area under the menu bar, the small map and the
  # status window stretched to the bottom in the column at its left).
  dumped=presented
  steps=(windowless_advice windowless_turn windowless_menu windowless_quit)
  # The menu covers the small map, the quit question the unit's square and the sea's upper rows.
  masks=("" "388,244 409,269;79,69 80,70;421,279 442,300" "388,244 409,269;421,279 442,300"
         "79,69 80,70;421,290 442,300")
else
  frame_equals shell_windows "$seen"
  steps=(first_turn_advice first_turn shell_first_menu quit_question)
  moving="396,234 417,259;83,72 84,73;429,269 450,290"
  # The quit question covers the unit's square and the sea's.
  masks=("" "$moving" "$moving" "83,72 84,73")
fi
# Step $1's golden against the frames after $2, its rectangles (x0,y0 x1,y1, inclusive, apart by ";") left out of
# a golden written.
step_equals() {
  local rects=()
  [ -n "${masks[$1]}" ] && IFS=';' read -ra rects <<<"${masks[$1]}"
  frame_masked "${steps[$1]}" "$2" "${rects[@]}"
}
# The first turn: the map shows the player's unit, and the first turn's advice waits for Return. Windowless,
# a click on its OK button where the layers show it (centre 330, 81 of the picture; on the game's screen 22 rows
# lower) closes it: the click reaches the button only through the layers' hit test.
step_equals 0 "$seen"
[ -n "$popup" ] && native_window_equals "$main" "$golden/popup_advice.png" "the magnified advice"
page_takes_keys
if [ -n "$windowless" ]; then
  [ "$failed" -eq 0 ] && picture_click 330 81
else
  [ "$failed" -eq 0 ] && keys_to "$main" Return
fi
step_equals 1 "$seen"
shell_frame=$seen
# The unit's turn begins with a flush of the keys typed so far: keys wait until the unit blinks.
blinking_after "$shell_frame"
[ "$failed" -eq 0 ] && keys_to "$main" alt Down
step_equals 2 "$shell_frame"
[ "$failed" -eq 0 ] && keys_to "$main" Escape Escape
step_equals 1 "$seen"
# The host's quit reaches the main window as the system's close command, which asks the quit question;
# its second choice (Down, then Return) quits.
keyed
[ "$failed" -eq 0 ] && "$wine" "$quit" </dev/null
step_equals 3 "$seen"
[ -n "$popup" ] && native_window_equals "$main" "$golden/popup_quit.png" "the magnified quit question"
page_takes_keys
kill -0 "$run_pid" 2>/dev/null && keys_to "$main" Down Return
whole_wait_end || fail "the run did not end after the quit: its prefix was ended"

[ "$rc" -ne 3 ] || fail "exit code 3: the run ended with a fault"
prefs=$(find "$run" -maxdepth 2 -iname qor.prf 2>/dev/null | head -1)
if [ -z "$prefs" ]; then
  fail "no preferences file in $run"
else
  size=$(stat -c %s "$prefs")
  words=$(od -An -td2 -w26 "$prefs" | xargs)
  echo "preferences: $prefs, $size bytes: $words"
  [ "$size" -eq 26 ] || fail "the preferences file has $size bytes, not 26"
  # The windows stayed (on the grown screen of the windowless run they have moved with it) where the edition's defaults put them: the map, small-map and status rectangles, then
  # the options, whose bit 0 the set-up's first level sets.
  [ -n "$windowless" ] || [ "$words" = "165 0 640 480 0 0 166 127 0 126 166 458 1" ] ||
    fail "the preferences hold $words"
fi
exit "$failed"
