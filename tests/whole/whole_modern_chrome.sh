#!/usr/bin/env bash
# The Modern chrome over the game's own screens: the checked program (whole_play.sh's seed, the world made by the
# Customize World dialog's OK) with --graphics modern and the chrome pack of the tests' pack writer
# (whole_modern_pack.exe <folder> chrome: the style roles, the two style atlases in block letters and the painters'
# assets, but no startup screens' art, so that the game's own title menu, set-up and dialogs show under the
# chrome). Each moment is the window as X shows it, the chrome drawn over the compositor's picture, equal to its
# golden (modern_chrome_<moment>.png):
#   title_menu the game's title menu, its choices the game's radio buttons painted by the chrome (the checked
#              one in the radio painter's teal, the others on the pack's material 7, the labels in block letters);
#   customize_world
#              the game's Customize World dialog, opened from the title menu: its choices are pictures the
#              game draws (no radio-button windows), so the chrome leaves them as the compositor shows them;
#   first_map  the first unit's order on the first map view: the textured menu bar, the windows' captions in the
#              style's capitals, the Status window's panel;
#   menu       the Advisors menu of the game's bar opened by its Alt key;
#   city       the city screen after founding a city where whole_play.sh's road founds it.
# Then the host's quit and the quit question's second choice end the run with ShutdownGame's exit code 0; w16
# writes no line but those of w16_allowed. Keys wait for the watch's lines ("checked: waits: ..."), pictures for
# their goldens. QOR_WRITE_GOLDEN=1 writes the goldens that are missing from the window at that step.
#   whole_modern_chrome.sh <qor64_checked.exe> <trial_edition.exe> <whole_quit.exe> <whole_shell_frames.exe>
#                          <whole_modern_pack.exe> <run folder>
# Without Xvfb, xdotool or ImageMagick it is skipped (exit 77).
set -uo pipefail
exe=$1 edition=$2 quit=$3 frames=$4 pack_writer=$5
. "$(dirname "$0")/whole_common.sh"
. "$(dirname "$0")/whole_checked.sh"
. "$(dirname "$0")/whole_modern_common.sh"
modern_prepare "$6" chrome xdotool import compare
main=""
label=chrome

# The chrome is drawn into the host's window, over the picture the compositor presented: each moment is the
# window as X shows it, equal to the golden modern_chrome_<moment>. Rectangles given (x0,y0 x1,y1, inclusive) are
# parts that vary between two runs of one seed, painted magenta in the golden and in each look; each caller says why.
chrome_moment() {
  [ "$failed" -eq 0 ] || return 1
  local name=modern_chrome_$1 draw=() r i differ=""
  shift
  for r in "$@"; do draw+=(-draw "rectangle $r"); done
  local want=$golden/$name.png shot=$run-screen-$name.png
  if [ ! -f "$want" ] && [ -n "${QOR_WRITE_GOLDEN:-}" ]; then
    sleep 3  # only when writing: the window settles before it is taken as the golden
    import -window "$main" "$want"
    [ "$#" -gt 0 ] && convert "$want" -fill magenta "${draw[@]}" "$want"
    echo "written: $want"
    return 0
  fi
  for i in $(seq "$looks"); do
    import -window "$main" "$shot" 2>/dev/null
    [ "$#" -gt 0 ] && convert "$shot" -fill magenta "${draw[@]}" "$shot"
    differ=$(compare -metric AE "$shot" "$want" null: 2>&1)
    [ "$differ" = 0 ] && { echo "the screen equals $name"; return 0; }
    look_pause
  done
  fail "the screen differs from $name: $differ pixels (the last look: $shot)"
}

log=$run-program-$label.log
rm -f "$log"
whole_start "$exe" "${start_options[@]}"
whole_main_window
# The intro cut to the title menu; its fourth item opens the game's Customize World dialog.
[ "$failed" -eq 0 ] && keys_to "$main" space
setup_wait message
# The title menu's choices are the game's radio buttons.
chrome_moment title_menu
[ "$failed" -eq 0 ] && keys_to "$main" Down Down Down Return
# The dialog waits on no line of the watch: its picture is waited for.
chrome_moment customize_world
# Its OK button clicked: the world is made with the choices shown, and the set-up's pages follow, answered as
# whole_checked.sh's road answers them.
[ "$failed" -eq 0 ] && xdotool mousemove --window "$main" 253 371 click 1
for wait_keys in "message:Return" "message:Return" "message:Down Return" "text:Return"; do
  next_wait || break
  [ "$wait_line" = "${wait_keys%%:*}" ] || { fail "the set-up waits for $wait_line, not ${wait_keys%%:*}"; break; }
  keys_to "$main" ${wait_keys#*:}
done
answer_until "key"
[ "$failed" -eq 0 ] && keys_to "$main" space
answer_until "message"
[ "$failed" -eq 0 ] && keys_to "$main" Return
answer_until "order"
chrome_moment first_map
# The Advisors menu of the bar opened by its Alt key, then closed. The open menu stops the unit's blink in the
# phase it finds, which follows the player's pace: the unit's square and its mark on the small map are left out.
[ "$failed" -eq 0 ] && keys_to "$main" alt+a
chrome_moment menu "392,228 422,262" "76,64 92,82"
[ "$failed" -eq 0 ] && keys_to "$main" Escape Escape
sleep 1
# A move east, then a city founded there: its name taken with Return, the city screen.
move_taken Right
[ "$failed" -eq 0 ] && keys_to "$main" b
answer_until "city name"
[ "$failed" -eq 0 ] && keys_to "$main" Return
answer_until "city screen"
golden_write=write-cycled chrome_moment city
[ "$failed" -eq 0 ] && keys_to "$main" Escape
answer_until "end of turn"
quit_to_end
[ "$failed" -eq 0 ] && echo "the Modern chrome: every moment equals its golden"
exit "$failed"
