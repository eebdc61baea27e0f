#!/usr/bin/env bash
# A game played in the Amiga and Atari ST styles as a player plays it, under Wine, by the checked program
# (qor64_checked.exe, tests/whole/whole_checked.sh) on the synthetic edition with the synthetic Amiga and Atari ST
# editions (--amiga-data, --atari-data, written by trial_m68_edition.exe), the world seeded as in whole_play.sh, so
# that every run of a style shows the same pictures. The 68000 presentation presents its own 320 x 200 pictures
# (the "tick" dumps of --dump-presented) over the game's frames, in the edition's look.
# The Amiga run: the intro's key (the game's own intro frame, then the presentation's title menu), the new-game
# choice, the set-up's pages, the new-game text box, the first map view, a move, the city founded (its name entry),
# the city screen left with Escape, the end of the turn, the first message of the computer's turns, a report from
# six advisors' reports of the game's Advisors menu (F1 to F6), a report from the edition's World menu (F8, the
# top five cities), the game saved through the edition's save menu (its free line, QORVA0.SAV), the host's quit and
# its question; each of these moments a picture equal to its golden
# (m68_<moment>_amiga.png, the world's own pixels in: the seed makes every picture the same in every run). On the play screen the presentation shows what
# it presents there: its map scene over the zoom layer's view and world copy, the game's own frame while a game
# note it does not redraw is up. After the first move the World reports scene shows the historian's report and
# turns the key that answers it into Escape. The run ends
# through the quit question's second choice with the game's own exit code 0; on the way the watch breaks no
# invariant and w16 writes no line but those of w16_allowed. A second Amiga run loads the game from the title menu
# through the edition's load menu, which lists it; the world after the load equals the world saved, and the
# presentation holds the load menu's last picture until the zoom layer's world copy moves on; the quit question
# over it ends the run.
# The Atari ST runs: --graphics atarist over the synthetic Atari ST edition (its strings where its string map beside
# its files points), played and loaded as the Amiga's (m68_<moment>_atarist.png); and over the same files without
# the map, as a player's copy comes, which the start-up refuses with the Atari ST source's sentence, exit code 2.
# Last, --graphics amiga with one file of the Amiga edition a byte short: the start-up refuses the style with the
# Amiga source's sentence naming that file, exit code 2.
#   amiga    --graphics amiga, played
#   atarist       --graphics atarist, played and loaded
#   atarist-copy  --graphics atarist over the Atari ST edition without its string map, refused
#   short    --graphics amiga over the edition with the short file, refused
# QOR_WRITE_GOLDEN=1 writes the goldens that are missing from the last picture presented at that step.
# QOR_M68_LOOKS names the runs to make (all four unless given).
#   whole_m68_play.sh <qor64_checked.exe> <trial_edition.exe> <whole_quit.exe> <whole_shell_frames.exe>
#                     <trial_m68_edition.exe> <run folder>
# Without Xvfb, xdotool or ImageMagick it is skipped (exit 77).
set -uo pipefail
exe=$1 edition=$2 quit=$3 frames=$4 m68_edition=$5
for tool in xdotool identify import compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
. "$(dirname "$0")/whole_common.sh"
. "$(dirname "$0")/whole_checked.sh"
whole_prepare "$6" "$edition" bare
amiga_data=$run-amiga atari_data=$run-atari
rm -rf "$amiga_data" "$atari_data"
"$wine" "$m68_edition" "$(winpath "$amiga_data")" "$(winpath "$atari_data")" </dev/null ||
  { echo "the 68000 editions were not written"; exit 1; }
export QOR64_CLOCK_START=20240301120000 QOR64_CHECKED_SEED=2
golden=$root/tests/whole/golden
failed=0
seen=0
main=""

# The presentation's pictures after the mark against the goldens of the moment in this look (moment).
moment_prefix=m68

# The host's quit, the quit question (its moment), its second choice, and what the run's log must show at its end.
m68_run_end() {
  [ "$failed" -eq 0 ] && "$wine" "$quit" </dev/null
  answer_until "message"
  # The edition's box of the question, over the status panel's end-of-turn prompt in the blink phase the host's
  # quit found it in: its line is left out.
  moment_masked "${2:-quit_question}" "4,124 68,129"
  kill -0 "$run_pid" 2>/dev/null && keys_to "$main" Down Return
  local ended=0
  whole_wait_end >"$run-end-$label.txt" || ended=1
  [ "$ended" -eq 0 ] || fail "$label: the run did not end after the quit: its prefix was ended"
  [ "$rc" -eq 0 ] || fail "$label: exit code $rc, not ShutdownGame's 0 ($(grep -a 'checked: shuts down' "$log"))"
  w16_lines_judged
  echo "$label: $(find "$dumps" -name 'tick-*.bmp' | wc -l) pictures presented, $((SECONDS - $1)) s"
}

# A run started in the style given ($1, its kind $2) to the presentation's title menu, its moment seen, the game's
# menu waiting.
m68_to_title_menu() {
  dumps=$run-frames-$label log=$run-program-$label.log
  rm -rf "$dumps" "$log"
  mkdir -p "$dumps"
  log_at=0 seen=0 mark=0
  whole_start "$exe" --amiga-data "$(winpath "$amiga_data")" --atari-data "$(winpath "$atari_data")" \
    --graphics "$1" --dump-frames "$(winpath "$dumps")" --dump-presented "$(winpath "$dumps")"
  # The key that cuts the intro once the game's intro shows its first picture (the core frames).
  frame_equals intro_picture 0
  [ "$failed" -eq 0 ] && whole_main_window
  whole_wait_line "checked: style $2" 120 || fail "$label: the style $2 never took over"
  [ "$failed" -eq 0 ] && keys_to "$main" space
  answer_until "message"
  moment title_menu 120
}

# The run goes on from the first map view: a move, the city founded (its name entry, the name offered taken), the city
# screen left with Escape, the end of the turn and the first message of the computer's turns, the advisors' reports
# by their keys, a report from the edition's World menu.
m68_play_on() {
  # A move east; the turn ends with the end-of-turn prompt or the same unit's next order.
  move_taken Right
  moment after_a_move
  [ "$failed" -eq 0 ] && keys_to "$main" b
  answer_until "city name"
  moment city_name
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  answer_until "city screen"
  moment city_screen
  [ "$failed" -eq 0 ] && keys_to "$main" Escape
  answer_until "end of turn"
  moment end_of_turn
  # The computer's turns: their first message, then the player's next turn.
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  next_wait
  case "$wait_line" in
    # The edition's note box over its own map: the advice the game shows at the turn's start.
    message* | key*) moment computers_turn && keys_to "$main" Return ;;
    *) fail "$label: the computer's turns wait for $wait_line, not a message" ;;
  esac
  answer_until "end of turn"
  m68_advisors_by_keys
  # F8 picks the World menu's second item through the map scene: the top five cities, which the World reports
  # scene draws; the key that answers it becomes Escape.
  [ "$failed" -eq 0 ] && keys_to "$main" F8
  logged "checked: command 502"
  answer_until "key"
  moment report
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  command_done
  # The game saved through the edition's save menu: its free line, the first free name.
  [ "$failed" -eq 0 ] && keys_to "$main" ctrl+s
  answer_until "file"
  moment save_menu
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  logged "checked: saved .*QORVA0\\.SAV \\([0-9]+ items\\)"
  command_done
}

# F1 to F6 through the map scene, from the end of the turn: each opens the game's Advisors menu by its title and
# picks its report (commands 401 to 406: city status, military, intelligence, attitude, trade, science), whose first
# page the advisors' scene draws (m68_advisor_f<n>_<look>.png) until the key that leaves it. F1 is the game's
# accelerator of its help as well: the scene takes the key, so the help's command never comes. The intelligence list
# (F3) waits for a nation in a loop of its own, not in a wait the watch tells, and one key leaves it: the scene
# clicks the list away and answers the report's closing wait itself, so nothing more is pressed.
m68_advisors_by_keys() {
  local n
  for n in 1 2 3 4 5 6; do
    [ "$failed" -eq 0 ] || return 1
    keys_to "$main" "F$n"
    logged "checked: command 40$n"
    if [ "$n" -eq 3 ]; then
      moment "advisor_f$n"
      [ "$failed" -eq 0 ] && keys_to "$main" Return
      m68_report_ended scene
      continue
    fi
    answer_until "key"
    moment "advisor_f$n"
    [ "$failed" -eq 0 ] && keys_to "$main" Return
    m68_report_ended
  done
  ! grep -aqx "checked: command 801" "$log" || fail "$label: F1 reached the game's help"
}

# Until the report's command has ended: a report of two pages (the military report's casualties) waits for a key
# again, which Return answers; with "scene", the scene answers the waits.
m68_report_ended() {
  [ "$failed" -eq 0 ] || return 1
  local i line
  for i in $(seq 300); do
    log_read_after "$log_at"
    for line in "${log_lines[@]}"; do
      [ -n "$line" ] || break
      log_at=$((log_at + 1))
      case "$line" in
        "checked: command done") return 0 ;;
        "checked: waits: key")
          [ "${1:-}" = scene ] && continue
          watch_says "checked: flushed" 500000
          keys_to "$main" Return
          ;;
        "checked: waits: "*) fail "$label: the report waits for ${line#checked: waits: }"; return 1 ;;
      esac
    done
    qor_nap 0.1
  done
  fail "$label: the report's command never ended"
}

# The second run in the style given ($1, its kind $2): the title menu's load row, the edition's load menu listing the
# game saved by the first run, the world after the load equal to the world saved (the watch's comparison), the map
# after the load.
m68_load_run() {
  label=$1-load look=$1
  local started=$SECONDS
  m68_to_title_menu "$1" "$2"
  [ "$failed" -eq 0 ] && keys_to "$main" Down Return
  answer_until "file"
  moment load_menu
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  logged "checked: loaded .*QORVA0\\.SAV: the world equals the world saved"
  play_resumes
  moment after_the_load
  m68_run_end "$started" load_quit_question
  [ "$failed" -eq 0 ] && rm -rf "$dumps"
}

# Every picture the presentation presented from tick $1 to tick $2 is one of its own, 320 wide (200 high, the map
# scene's 240): none is the game's own 640 x 480 screen showing through (a set-up page that the set-up scene could
# not draw, the game's own windows between the briefing and the map).
m68_own_pictures() {
  [ "$failed" -eq 0 ] || return 1
  local n size own=0
  for ((n = $1; n <= $2; ++n)); do
    size=$(identify -format '%w x %h' "$(printf '%s/tick-%05u.bmp' "$dumps" "$n")" 2>/dev/null)
    [[ $size == "320 x "* ]] ||
      { fail "$label: picture $n of the title's road to the first map is ${size:-missing}"; return 1; }
    own=$((own + 1))
  done
  echo "$label: $own pictures from the title to the first map, each the look's own"
}

# One run: its label, its --graphics value and kind.
m68_play_run() {
  label=$1 look=$1
  local started=$SECONDS
  rm -rf "$run/Save"
  m68_to_title_menu "$1" "$2"
  # The new-game choice; the set-up's pages: the level, the number of nations, the nation, the leader's name
  # offered. The Amiga edition carries the set-up's texts, so its set-up scene draws every page: the first nation of
  # its list, whose row is the game's second choice (the game's first is the custom nation). The Atari ST edition
  # carries none, so the game's own menus show in the boxes of the remaining dialogs, whose first row is the custom
  # nation's: the second row, the same nation.
  local title=$mark nation="Return"
  [ "$look" = atarist ] && nation="Down Return"
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  local page
  for page in "level:Return" "nations:Return" "nation:$nation" "name:Return"; do
    setup_wait "$([ "${page%%:*}" = name ] && echo text || echo message)" || break
    moment "setup_${page%%:*}" 120 || break
    keys_to "$main" ${page#*:}
  done
  answer_until "key"
  if [ "$look" = atarist ]; then
    # The new-game text box lies over the name page as its picture last showed it: with the name field's caret in
    # the blink phase the player's pace left it in (the only mask of this run).
    moment_masked text_box "198,108 203,114"
  else
    # The new-game text box takes a key: the edition's briefing sheet shows it.
    moment text_box
  fi
  [ "$failed" -eq 0 ] && keys_to "$main" space
  # The first turn's advice, then the first map view with the player's first unit.
  answer_until "message"
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  answer_until "order"
  moment first_map_view
  # Every picture from the title to the first map is the Amiga look's own (the Atari ST's name page is the game's).
  [ "$look" = amiga ] && m68_own_pictures "$title" "$mark"
  m68_play_on
  m68_run_end "$started"
  [ "$failed" -eq 0 ] && rm -rf "$dumps"
}

# A start that the start-up refuses: its label, the Amiga folder, the --graphics value, the refusal's sentence and
# the Atari ST folder (the synthetic edition's unless given); the refusal's box answered with Return once its
# sentence is out, exit code 2.
m68_refused_run() {
  label=$1
  local caption="Tam Orrin's Qorvania 64bit"
  dumps=$run-frames-$label log=$run-program-$label.log
  rm -rf "$dumps" "$log"
  whole_start "$exe" --amiga-data "$(winpath "$2")" --atari-data "$(winpath "${5:-$atari_data}")" --graphics "$3"
  whole_refusal_answered "$run.log"
  whole_wait_end >"$run-end-$label.txt"
  grep -qxF "$caption: $4" "$run.log" || fail "$label: the refusal is not \"$4\": $(grep -a "$caption:" "$run.log")"
  [ "$rc" -eq 2 ] || fail "$label: exit code $rc, not start-up's refusal's 2"
  echo "$label: $(grep -a "$caption:" "$run.log")"
}

# --graphics amiga with one file of the Amiga edition a byte short (adscreen.pix, the list's first, kept unpacked):
# the Amiga source's sentence naming it.
m68_short_file_run() {
  local short=$run-amiga-short
  rm -rf "$short"
  cp -r "$amiga_data" "$short"
  truncate -s -1 "$short/adscreen.pix"
  m68_refused_run short "$short" amiga \
    "adscreen.pix: not the supported Amiga edition's resource size. $amiga_option"
  rm -rf "$short"
}

# --graphics atarist over the synthetic Atari ST edition without its string map, as a player's copy comes: the
# shipped map is too short to use, and the Atari ST source's sentence names it.
m68_atari_copy_run() {
  local copy=$run-atari-copy
  rm -rf "$copy"
  cp -r "$atari_data" "$copy"
  rm -f "$copy/strings.map"
  m68_refused_run atarist-copy "$amiga_data" atarist "game.prg: this build lacks the Atari ST program's string map \
(it holds 2 of its 2,098 rows), so the edition's texts cannot be found. $atari_option" "$copy"
  rm -rf "$copy"
}

# What a 68000 refusal at start adds: the option that names the edition's folder.
amiga_option="The Amiga edition's folder, or a ZIP file of it, is given with --amiga-data."
atari_option="The Atari ST edition's folder, or a ZIP file of it, is given with --atari-data."
for look in ${QOR_M68_LOOKS:-amiga atarist atarist-copy short}; do
  case $look in
    amiga | atarist)
      kind=2
      [ "$look" = atarist ] && kind=3
      m68_play_run "$look" "$kind"
      [ -f "$run/Save/QORVA0.SAV" ] || fail "$look: the edition's save menu saved no QORVA0.SAV"
      [ "$failed" -eq 0 ] && m68_load_run "$look" "$kind"
      ;;
    atarist-copy) m68_atari_copy_run ;;
    short) m68_short_file_run ;;
  esac
done
exit "$failed"
