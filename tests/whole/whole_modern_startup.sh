#!/usr/bin/env bash
# The Modern startup tried as a new user tries it: the checked program (qor64_checked.exe) with --graphics modern and
# the startup pack of the tests' pack writer (whole_modern_pack.exe <folder> startup: a startup section in block
# letters), so that the startup's own screens stand in for the game's on a 1280 x 800 canvas fitted into the
# 640 x 480 client (half its size, under a band of 40 rows). Each of its pictures is a "tick" dump of
# --dump-presented; each moment's picture equals its golden (modern_<moment>_startup.png).
# The first run: the intro with its first caption (the panorama scrolling in at the right left out: its edge moves
# at every tick), a key that cuts it to the title menu, "N" (a new game), the difficulty page answered by keys (Down,
# Return: the second level), the level of competition by clicks (an item, then "OK"), the tribe by a double click on
# its item, the leader's name "Ida" typed over the name offered, the briefing and its key, the first map view
# (a presented picture of the game's frame, the compositor's), the game saved through the saved-game screen (its
# first slot, the free name QORVA0.SAV), the host's quit and its question.
# The second run: the title menu, "H" and the Hall of Fame (empty: no game ended yet) left with a key, then "L" and
# the saved-game screen listing the game the first run saved, its slot chosen with Return; the world after the load
# equals the world saved and the map is back (a presented picture); the host's quit ends it.
# Both runs end with ShutdownGame's exit code 0; the watch breaks no invariant on the way, and w16 writes no line
# but those of w16_allowed. Keys wait for the watch's lines ("checked: waits: ..."), pictures for their goldens.
# The frames of a run that passed are deleted at its end (they are gigabytes).
# QOR_WRITE_GOLDEN=1 writes the goldens that are missing from the last picture at that step (but for the intro's,
# which is made from a picture of the first caption's span, its panorama edge painted magenta).
#   whole_modern_startup.sh <qor64_checked.exe> <trial_edition.exe> <whole_quit.exe> <whole_shell_frames.exe>
#                           <whole_modern_pack.exe> <run folder>
# Without Xvfb, xdotool or ImageMagick it is skipped (exit 77).
set -uo pipefail
exe=$1 edition=$2 quit=$3 frames=$4 pack_writer=$5
. "$(dirname "$0")/whole_common.sh"
. "$(dirname "$0")/whole_checked.sh"
. "$(dirname "$0")/whole_modern_common.sh"
modern_prepare "$6" startup xdotool import compare convert
main=""
moment_prefix=modern look=startup

# A click (two with "double") at a point of the startup's canvas.
canvas_click() {
  [ "$failed" -eq 0 ] || return 1
  xdotool mousemove --window "$main" $(($1 / 2)) $((40 + $2 / 2))
  qor_nap 0.3
  if [ "${3:-}" = double ]; then
    xdotool click --repeat 2 --delay 150 1
  else
    xdotool click 1
  fi
}

# A moment of the game's own frame as the compositor presented it (the presented dumps). They are numbered by core
# frame and none is written while the startup shows (a load holds its last picture a while): the search starts at
# the first one after such a gap, waited for up to a minute.
presented_moment() {
  [ "$failed" -eq 0 ] || return 1
  local first="" i
  # Looked at every tenth of a second: the minute allowed stays, the frame is seen sooner.
  for i in $(seq 600); do
    first=$(find "$dumps" -name 'presented-*.bmp' | sed 's/.*presented-0*\([0-9]*\)\.bmp$/\1/' | sort -n |
      awk -v m="$pmark" 'BEGIN { last = 0 } $1 > m && $1 != last + 1 { start = $1 } { last = $1 } END { print start }')
    [ -n "$first" ] && break
    qor_nap 0.1
  done
  [ -n "$first" ] || { fail "$label: no frame presented after the startup's last picture"; return 1; }
  dumped=presented frame_equals "modern_$1_startup" "$((first - 1))" ||
    { fail "$label: no presented frame equals modern_$1_startup"; return 1; }
  pmark=$seen
}

# A run started to the title menu: the intro's first caption when asked ($1 = caption), a key, the title menu.
startup_to_title_menu() {
  dumps=$run-frames-$label log=$run-program-$label.log
  rm -rf "$dumps" "$log"
  mkdir -p "$dumps"
  log_at=0 seen=0 mark=0 pmark=0
  whole_start "$exe" --dump-presented "$(winpath "$dumps")" "${start_options[@]}"
  whole_main_window
  # The pointer rests on the band above the canvas, over no item.
  [ "$failed" -eq 0 ] && xdotool mousemove --window "$main" 320 10
  if [ "${1:-}" = caption ]; then
    # The caption stands still through its span while the panorama's edge scrolls in at the right every tick, and
    # which ticks the host presents depends on its pacing, so two runs of one seed show the edge at different
    # places: the columns it crosses in that span are left out (its frames are checked tick by tick natively).
    moment_masked intro_caption "1100,48 1279,751"
  else
    whole_wait_line "checked: style 0" 120 || fail "$label: the Modern style never took over"
    sleep 2
  fi
  [ "$failed" -eq 0 ] && keys_to "$main" space
  setup_wait message
  moment title_menu
}

# The host's quit and the run's end (quit_to_end), the number of the startup's pictures.
startup_run_end() {
  quit_to_end
  echo "$label: $(find "$dumps" -name 'tick-*.bmp' | wc -l) pictures of the startup presented, $((SECONDS - $1)) s"
}

new_game_run() {
  label=new
  local started=$SECONDS
  rm -rf "$run/Save"
  startup_to_title_menu caption
  [ "$failed" -eq 0 ] && keys_to "$main" n
  setup_wait message
  moment page_difficulty
  [ "$failed" -eq 0 ] && keys_to "$main" Down Return
  setup_wait message
  moment page_competition
  canvas_click 904 279
  moment page_competition_clicked
  canvas_click 1014 682
  setup_wait message
  moment page_tribe
  canvas_click 800 221 double
  setup_wait text
  moment page_leader_name
  [ "$failed" -eq 0 ] && keys_to "$main" I d a
  moment page_leader_typed
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  answer_until "key"
  moment briefing
  [ "$failed" -eq 0 ] && keys_to "$main" space
  # Above the first level the first turn brings no advice: the first unit's order comes.
  answer_until "order"
  presented_moment first_map
  [ "$failed" -eq 0 ] && keys_to "$main" ctrl+s
  answer_until "file"
  moment slots_save
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  logged "checked: saved .*QORVA0\\.SAV \\([0-9]+ items\\)"
  command_done
  startup_run_end "$started"
}

load_run() {
  label=load
  local started=$SECONDS
  startup_to_title_menu
  [ "$failed" -eq 0 ] && keys_to "$main" h
  setup_wait key
  moment hall_of_fame
  [ "$failed" -eq 0 ] && keys_to "$main" space
  setup_wait message
  moment title_menu_after_fame
  [ "$failed" -eq 0 ] && keys_to "$main" l
  answer_until "file"
  moment slots_load
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  logged "checked: loaded .*QORVA0\\.SAV: the world equals the world saved"
  play_resumes
  presented_moment after_the_load
  startup_run_end "$started"
}

new_game_run
[ -f "$run/Save/QORVA0.SAV" ] || fail "the saved-game screen saved no QORVA0.SAV"
[ "$failed" -eq 0 ] && load_run
# The frames of a run that passed are gigabytes: they go.
[ "$failed" -eq 0 ] && rm -rf "$run"-frames-*
exit "$failed"
