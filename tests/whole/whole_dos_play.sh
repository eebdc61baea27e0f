#!/usr/bin/env bash
# A game played in the DOS styles as a player plays it, under Wine, by the checked program (qor64_checked.exe,
# tests/whole/whole_checked.sh) on the synthetic edition with the synthetic DOS edition (--dos-data) and the
# synthetic PC-98 set (GameData's Qor-PC98.zip), both pinned by QOR_WHOLE_DOS=1, the world seeded as in
# whole_play.sh, so that every run of a style shows the same pictures. The shown DOS instance presents its own
# pictures (the "tick" dumps of --dump-presented): its replicas of the game's screens up to play (320 x 200,
# 640 x 400 on PC-98), then the game's frame with the instance's menu bar, boxes and panels over it, and the
# map in the instance's own art (the zoom layer's DOS mode: the squares the player knows from the DOS edition's
# pictures, the others black, the unit blinking in the DOS rhythm).
# One run a style, each from the intro to the first map view: the intro's key, the replica's title menu, the
# new-game choice, the Birth story's first picture, the four setup pages (the leader's name typed on the last),
# the new-game text box, the first map view; each of these moments a picture equal to its golden
# (dos_<moment>_<look>.png, the world's own pixels in: the seed makes every picture the same in every run, but
# for the one mask of the city's name entry, justified where it is checked). Every DOS run goes on: a
# city founded and named, the founding's message box answered by a click, the DOS city screen (in VGA its
# production choice's DOS replica answered from DOS keys: the city then builds the replica's row) left with
# Escape, a drop-down opened from the DOS menu bar and its first command (a report); in VGA then the game saved
# through the DOS picker (its free name, QORVA0.SAV); in every look then the Qorlexicon from the DOS menu bar
# (its drop-down, its index, a click on an entry, the entry's page with its facts, the index left with a key). A
# second VGA run loads it: the picker lists it, the load gives back the world saved, and between the turns the
# host's PC-98 command repaints the picture whole once.
# Every run ends with the game's own exit code 0: through the host's quit and the quit question's second choice, the
# Hall of Fame's runs through the title menu's quit.
# On the way the watch breaks no invariant, w16 writes no line but those of w16_allowed, the title's synthetic
# Escape reaches the game at most once ("dos handed 1 27"), and at the end the DOS data set's diagnostic counters
# "oob", "loop_cap", "shadow_full", "bracket_deep", "exit_orphan", "elem_full", "dos_file" and "dos_table" are 0.
# (Of the issue counts on the same line, "unexplained" and "font_unmapped" are not 0 on this road: the game's
# blits the bitmap cache has no DOS picture for, and the game's fonts at places the DOS font map names no rule
# for; neither is a fault of the road.) Then the step reports the three instances' screen modules made on the
# way (the city screen's, the reports', the Qorlexicon's, the leader's and the Hall of Fame's, the "dos step"
# lines of the log) equal the run's golden text, dos_road_steps_<run>.txt (road_steps_judged).
#   vga    --graphics dos without the PC-98 set: the VGA instance shown;
#   ega    --graphics dos-ega: the EGA instance shown;
#   pc98   --graphics dos-pc98 with the PC-98 set: the PC-98 instance shown;
#   windows  --graphics windows with the DOS data: the Windows Birth following the DOS one.
# Given a zoom level (+1), one VGA run only, with --zoom at that level: the road to the first map view as
# above, its pictures those of the VGA run; then the zoom layer in the DOS art over the play screen, drawn
# into the host's window beyond the instance's picture, so the window as X shows it equals the golden
# (dos_zoom<level>_<moment>.png): the first map view, the layer over the first unit blinking in the DOS
# rhythm; after a move south, the unit followed to its new square.
# QOR_WRITE_GOLDEN=1 writes the goldens that are missing from the last picture presented at that step, and the
# step goldens that are missing from the run's step reports.
# QOR_DOS_LOOKS names the runs to make (all four unless given; each ctest entry names one); fame-vga, fame-ega
# and fame-pc98 name the Hall of Fame's runs from the title menu (dos_fame_run), made only when named; with the
# contact save's writer, audience-vga, audience-ega, audience-pc98 and audience-windows the four audience runs, in
# each of which the leader's court animates while the greeting waits (court_animates).
#   whole_dos_play.sh <qor64_checked.exe> <trial_edition.exe> <whole_quit.exe> <whole_shell_frames.exe>
#                     <trial_dos_edition.exe> <run folder> [<zoom level> [<trial_contact_save.exe>]]
# Without Xvfb, xdotool or ImageMagick it is skipped (exit 77).
set -uo pipefail
exe=$1 edition=$2 quit=$3 frames=$4 dos_edition=$5 zoom=${7:-} contact=${8:-}
for tool in xdotool identify import compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
. "$(dirname "$0")/whole_common.sh"
. "$(dirname "$0")/whole_checked.sh"
whole_prepare "$6" "$edition" bare
dos_data=$run-dos pc98_zip=$run-Qor-PC98.zip
rm -rf "$dos_data" "$pc98_zip" "$run-contact"
"$wine" "$dos_edition" "$(winpath "$dos_data")" "$(winpath "$pc98_zip")" </dev/null ||
  { echo "the DOS edition was not written"; exit 1; }
export QOR64_CLOCK_START=20240301120000 QOR64_CHECKED_SEED=2 QOR_WHOLE_DOS=1
golden=$root/tests/whole/golden
failed=0
seen=0
main=""
# The VGA play session's first save, beside the run folders of the sessions (dos_audience_save).
vga_saved=$(dirname "$run")/dos-play-vga-saved

# The shown instance's pictures after the mark against the goldens of the moment in this look (moment).
moment_prefix=dos

# A moment of the zoom run: the zoom layer is drawn into the host's window over the instance's
# picture, so the window as X shows it equals the golden of the zoom level, read back until it does
# (the unit blinks).
zoom_moment() { window_equals "$main" "$golden/dos_zoom${zoom#+}_$1.png" "$1 at zoom $zoom"; }

# The counters the road must leave at 0, from the log's last "dos counters" line.
counters_zero() {
  local line name
  line=$(grep -a '^dos counters ' "$log" | tail -1)
  [ -n "$line" ] || { fail "$label: no counters logged at the end"; return; }
  echo "$label: ${line#dos }"
  for name in oob loop_cap shadow_full bracket_deep exit_orphan elem_full dos_file dos_table; do
    [[ " ${line#dos counters} " == *" $name 0 "* ]] || fail "$label: the counter $name is not 0: $line"
  done
}

# The step reports of the road's screen modules (the city screen's, the reports', the Qorlexicon's, the leader's
# and the Hall of Fame's: names beginning city, report, lexo, leader or fame), which the log's "dos step" lines
# carry, against golden/dos_road_steps_<label>.txt: each instance's lines in the order made, the VGA instance's
# first, then the EGA's and the PC-98's, each line "<style> <name> <mark> <id> <value>". The hidden instances
# follow the game's calls as the shown one does, so all three are held. The frame and the time are left out:
# under Wine the presentation is stepped by the host's real time. So are the return fade's reports, the log's
# only others (the intro's and the Birth's go to the title module's observer, which stays unset): its sequence
# runs at the frames' pace, ended or abandoned as the next screen comes later or sooner.
# QOR_WRITE_GOLDEN=1 writes a missing golden; a difference fails with its diff.
road_steps_judged() {
  local want=$golden/dos_road_steps_$label.txt got=$run-steps-$label.txt style
  for style in vga ega pc98; do
    # The frame and the time are the two fields before the value, the last; a place mark may hold a space.
    grep -a "^dos step $style " "$log" | awk '$4 ~ /^(city|report|lexo|leader|fame)/ {
      line = $3; for (i = 4; i <= NF - 3; i++) line = line " " $i; print line, $NF }'
  done >"$got"
  # A run that failed on the way is no golden's source.
  if [ ! -f "$want" ] && [ -n "${QOR_WRITE_GOLDEN:-}" ] && [ "$failed" -eq 0 ]; then
    cp "$got" "$want"
    echo "$label: wrote $want ($(wc -l <"$got") step reports)"
  elif [ ! -f "$want" ]; then
    fail "$label: $want is missing (QOR_WRITE_GOLDEN=1 writes it)"
  elif ! diff -u "$want" "$got"; then
    fail "$label: the screens' step reports differ from $(basename "$want")"
  else
    echo "$label: $(wc -l <"$got") step reports of the screens equal $(basename "$want")"
  fi
}

# A run started in the style given ($1; the PC-98 set given when $2 is "pc98") to the replica's title menu, its
# moment seen, the game's menu waiting.
dos_to_title_menu() {
  dumps=$run-frames-$label log=$run-program-$label.log
  rm -rf "$dumps" "$log" "$run/GameData"
  mkdir -p "$dumps"
  if [ -n "$2" ]; then
    mkdir -p "$run/GameData"
    cp "$pc98_zip" "$run/GameData/Qor-PC98.zip"
  fi
  log_at=0 seen=0 mark=0
  whole_start "$exe" --dos-data "$(winpath "$dos_data")" --graphics "$1" --dump-frames "$(winpath "$dumps")" \
    --dump-presented "$(winpath "$dumps")" ${zoom:+--zoom "$zoom"}
  # The key that cuts the intro once the game's intro shows its first picture (the core frames).
  frame_equals intro_picture 0
  [ "$failed" -eq 0 ] && whole_main_window
  [ "$failed" -eq 0 ] && keys_to "$main" space
  frame_equals intro_title_menu "$seen"
  # The replica's intro goes on to its logo and title after the game's menu is up (two minutes at most).
  moment title_menu 120
  answer_until "message"
}

# The second VGA run, with the PC-98 set given: the title menu's load row, the DOS picker listing the game saved
# by the first run, the world after the load equal to the world saved (the watch's comparison), the map after the
# load; then the switch to the PC-98 instance, which the quit's question follows.
dos_load_run() {
  label=vga-load look=vga
  local started=$SECONDS
  dos_to_title_menu dos pc98
  [ "$failed" -eq 0 ] && keys_to "$main" Down Return
  answer_until "file"
  moment picker_load
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  logged "checked: loaded .*QORVA0\\.SAV: the world equals the world saved"
  play_resumes
  moment after_the_load
  # Between the play screen's turns the host's PC-98 command shows the PC-98 instance, which runs beside the VGA
  # one with the PC-98 set given: with no bitmap-cache overlay up on the map, its next picture is wholly
  # damaged, once.
  if [ "$failed" -eq 0 ]; then
    local before after
    before=$(grep -c -xF "dos whole damage" "$log")
    host_command 11B0
    whole_wait_line "dos shown 2" 120 || fail "$label: the PC-98 command did not show the PC-98 instance"
    sleep 2
    after=$(grep -c -xF "dos whole damage" "$log")
    [ "$((after - before))" -eq 1 ] || fail "$label: $((after - before)) wholly damaged pictures after the switch, not 1"
  fi
  dos_run_end "$started"
  [ "$(grep -xE 'dos shown [0-9]' "$log" | tail -1)" = "dos shown 2" ] || fail "$label: the PC-98 instance not shown at the end"
  [ "$failed" -eq 0 ] && rm -rf "$dumps"
}

# On the DOS city screen the city's production choice: "c" opens the game's dialog, over which the DOS
# replica stands, its first row selected as the DOS program's box starts (the game's own list preselects
# what the city builds, its second row on this road). The replica takes the DOS keys: Down selects its
# second row, and Return is answered by the replica, which hands the game a Return of its own ("dos
# handed") once the game's list holds that row; the game chooses it, and the city goes on building it, as
# the report after the turn shows.
dos_production_chosen() {
  [ "$failed" -eq 0 ] && keys_to "$main" c
  moment production_choice
  [ "$failed" -eq 0 ] && keys_to "$main" Down Return
  logged "dos handed 1 13"
  logged "checked: production of city 1 chosen 1 \\(it built 1\\)"
}

# Every run goes on from the first map view: a move, the city founded with its name typed into the DOS text
# entry, the founding's advice box answered by a click, the DOS city screen (in VGA the production chosen in
# the DOS replica) left with Escape; at the end of the turn a report from a drop-down of the DOS menu bar (in
# VGA then the game saved through the DOS picker), then the Qorlexicon from another drop-down. The picker comes
# first: its tiled border and the Qorlexicon page's take successive numbers of the DOS program's one border
# count, so the pictures of both follow from that order.
dos_play_on() {
  # A move east; the turn ends with the end-of-turn prompt or the same unit's next order.
  move_taken Right
  # The city founded: the DOS text entry starts empty, as the DOS program's does, and takes a typed name.
  [ "$failed" -eq 0 ] && keys_to "$main" b
  answer_until "city name"
  # The golden leaves out the entry's caret: it blinks only while the edit control has the focus, as the
  # player's pace decides (the only mask of this script). The blinking unit's square lies wholly under the box.
  moment city_name
  [ "$failed" -eq 0 ] && xdotool type --delay 80 Qora
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  # The founding's advice: a DOS box over the game's message box, answered by a click on its OK button.
  answer_until "message"
  moment message_box
  dos_advice_clicked
  answer_until "city screen"
  moment city_screen
  [ "$look" = vga ] && dos_production_chosen
  [ "$failed" -eq 0 ] && keys_to "$main" Escape
  logged "checked: city screen left: city 1 builds 1"
  answer_until "end of turn"
  # The drop-down's picture shows it open, taking its keys.
  [ "$failed" -eq 0 ] && keys_to "$main" alt+a
  moment dropdown_open
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  answer_until "key"
  moment report
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  # The report's command ran inside the end-of-turn prompt's wait, which takes the next key once it has ended.
  command_done
  if [ "$look" = vga ]; then
    [ "$failed" -eq 0 ] && keys_to "$main" ctrl+s
    answer_until "file"
    moment picker_save
    [ "$failed" -eq 0 ] && keys_to "$main" Return
    # The picker's first row: its free name.
    logged "checked: saved .*QORVA0\\.SAV \\([0-9]+ items\\)"
    command_done
  fi
  dos_lexicon_read
}

# The Qorlexicon from the DOS menu bar: its drop-down (Alt+C, moment lexo_menu), whose first row gives the game's
# whole index, which the DOS index covers (moment lexo_index); a click on an entry there, the first column's last,
# "Fifiba", the game list's fourth row (the DOS index lists the DOS data's names, of which the game's list holds only some,
# and the game's list shows one column, so an entry of its first rows is chosen), an advance. The synthetic
# edition has no picture for the advance's page: the game's error box, answered with Return, comes first. The
# game's descriptions option is off, so the game opens the page with its facts, and so does the DOS program
# (moment lexo_page: no turn); Return leaves the page, and back at the DOS index (moment lexo_back) a key leaves
# the Qorlexicon: the index sends the game's list Escape, and the game's list is left.
dos_lexicon_read() {
  # Its drop-down open, as its picture shows it, takes the Return.
  [ "$failed" -eq 0 ] && keys_to "$main" alt+c
  moment lexo_menu
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  answer_until "list"
  moment lexo_index
  # The error box is w16's own, which says its activation: its Return then.
  local clicked_at
  clicked_at=$(wc -l <"$log")
  dos_lexo_clicked
  log_says_after "$clicked_at" "w16: activate [0-9A-F]+ \\(was [0-9A-F]+\\) 191,172,449,307 .*" 3000000
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  answer_until "page"
  moment lexo_page
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  # The index's picture again: the index takes its keys.
  moment lexo_back
  [ "$failed" -eq 0 ] && keys_to "$main" Escape
  # Back at the end of the turn's blink, which was waiting before the menu's command and logs no new wait.
  logged "checked: list left"
  command_done
}

# The click on the index's entry "Fifiba": the DOS page stands doubled (VGA, EGA) or as it is (PC-98) 40 rows
# down in the game's 640 x 480 frame, centred in the host window's client at scale 1; the entry's name begins
# at 10,191 of the VGA and EGA index and at 110,40 of the PC-98 index's halved points.
dos_lexo_clicked() {
  [ "$failed" -eq 0 ] || return
  local x=12 y=193
  [ "$look" = pc98 ] && x=112 y=42
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove --window "$main" "$(((WIDTH - 640) / 2 + 2 * x))" "$(((HEIGHT - 480) / 2 + 40 + 2 * y))" click 1
}

# The click on the advice box's OK button, at its place in the game's 640 x 480 frame, which stands centred
# in the host window's client at scale 1: the box's lowest row, 319,102, in every look (the PC-98 box, drawn
# on its 640 x 400 page as it is, lies where the VGA and EGA boxes lie doubled from 320 x 200).
dos_advice_clicked() {
  [ "$failed" -eq 0 ] || return
  local x=319 y=102
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove --window "$main" "$(((WIDTH - 640) / 2 + x))" "$(((HEIGHT - 480) / 2 + y))" click 1
}

# The zoom run from the first map view: the layer over the play screen's map with the unit, then the unit
# followed one square south (the same unit's next order follows: it has moves left).
dos_zoom_on() {
  zoom_moment first_map_view
  [ "$failed" -eq 0 ] && keys_to "$main" Down
  next_wait
  [ "$wait_line" = order ] || fail "$label: after the move the game waits for $wait_line"
  zoom_moment after_a_move
}

# The host's quit, the quit question's second choice, and what the run's log must show at its end; with "title"
# as the second argument, the title menu's quit instead (dos_title_quit).
dos_run_end() {
  if [ "${2:-}" = title ]; then
    dos_title_quit
  else
    # The host's quit: the quit question, its second choice.
    [ "$failed" -eq 0 ] && "$wine" "$quit" </dev/null
    answer_until "message"
    kill -0 "$run_pid" 2>/dev/null && keys_to "$main" Down Return
  fi
  local ended=0
  whole_wait_end >"$run-end-$label.txt" || ended=1
  [ "$ended" -eq 0 ] || fail "$label: the run did not end after the quit: its prefix was ended"
  [ "$rc" -eq 0 ] || fail "$label: exit code $rc, not ShutdownGame's 0 ($(grep -a 'checked: shuts down' "$log"))"
  w16_lines_judged
  counters_zero
  # The Windows Birth run and the zoom runs end before any of the road's screens.
  case $label in
    windows | audience-windows | zoom*) ;;
    *) road_steps_judged ;;
  esac
  # The synthetic edition's own Birth movie ends by itself, before the replica's story does: the title module
  # then sees the game skip it and owes it no Escape. One Escape at most, never a second.
  local escapes
  escapes=$(grep -c -xF "dos handed 1 27" "$log")
  [ "$escapes" -le 1 ] || fail "$label: the title's Escape reached the game $escapes times, more than once"
  echo "$label: the title's Escape reached the game $escapes times"
  echo "$label: $(find "$dumps" -name 'tick-*.bmp' | wc -l) pictures presented, $((SECONDS - $1)) s"
}

# The windows style with the same DOS data: the Windows Birth the controller plays natively follows the hidden DOS
# instances' Birth state; its first picture and its second caption equal their goldens. The set-up is answered
# as the shell run answers it, and the run ends at the first unit's order.
dos_windows_birth_run() {
  label=windows look=windows
  local started=$SECONDS
  dumps=$run-frames-$label log=$run-program-$label.log
  rm -rf "$dumps" "$log" "$run/GameData" "$run/Save"
  mkdir -p "$dumps"
  log_at=0 seen=0 mark=0
  whole_start "$exe" --dos-data "$(winpath "$dos_data")" --graphics windows --dump-frames "$(winpath "$dumps")" \
    --dump-presented "$(winpath "$dumps")"
  frame_equals intro_picture 0
  [ "$failed" -eq 0 ] && whole_main_window
  [ "$failed" -eq 0 ] && keys_to "$main" space
  frame_equals intro_title_menu "$seen"
  answer_until "message"
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  # The Birth's pictures are the controller's own (its "tick" dumps): the first picture with its first caption,
  # then the second caption as the DOS story goes on.
  moment birth_first 120
  moment birth_caption 120
  local wait_keys
  for wait_keys in "message:Return" "message:Return" "message:Down Return" "text:Return"; do
    setup_wait "${wait_keys%%:*}" || break
    keys_to "$main" ${wait_keys#*:}
  done
  answer_until "key"
  [ "$failed" -eq 0 ] && keys_to "$main" space
  answer_until "message"
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  answer_until "order"
  dos_run_end "$started"
  [ "$failed" -eq 0 ] && rm -rf "$dumps"
}

# A third run a look, from the title menu to the Hall of Fame: the game reads its Hall of Fame file from the
# folder for saved games (the save folder first, then the data folder), which the run holds before it starts:
# tests/support's file of two games ended, so that the screen shows entries and not only empty rows. The
# title menu's last row chooses it; the DOS screen stands over the game's, which waits for a key; the key
# leaves it and the game's title menu comes back, the DOS replica's menu box drawn again over the Hall of
# Fame's picture (as the DOS program reopens its menu: the shown instance does not redraw the title picture
# after the Hall of Fame), its first row highlighted; the title menu's quit ends the run. Its label, its --graphics
# value, the look of its goldens, "pc98" when the PC-98 set is given.
dos_fame_run() {
  label=$1 look=$3
  local started=$SECONDS
  rm -rf "$run/Save"
  "$wine" "$dos_edition" --hall-of-fame "$(winpath "$run/Save/QORFAME.DAT")" </dev/null ||
    { fail "$label: the Hall of Fame file was not written"; return; }
  dos_to_title_menu "$2" "${4:-}"
  [ "$failed" -eq 0 ] && keys_to "$main" Down Down Down Down Return
  answer_until "key"
  moment fame
  [ "$failed" -eq 0 ] && keys_to "$main" space
  answer_until "message"
  moment fame_left
  dos_run_end "$started" title
  rm -rf "$run/Save"
  [ "$failed" -eq 0 ] && rm -rf "$dumps"
}

# The title menu's quit: the DOS replica's menu has no quit row, and the host's quit (whole_quit.exe's WM_QUIT)
# is passed on to the game as its close request, which the game's title menu ignores in every style (its dialog's
# close becomes a cancel, which the menu does not take); the host's windows style (WM_SYSCOMMAND 0x1090) gives
# the game's own menu back, whose quit choice ("q", then Return) ends the run through ShutdownGame. The keys wait
# for the style to be noted: until the presentation's next advance they would still go to the replica's menu.
dos_title_quit() {
  [ "$failed" -eq 0 ] || return
  host_command 1090
  logged "checked: style 0"
  sleep 1
  [ "$failed" -eq 0 ] && keys_to "$main" q Return
}

# One run: its label, its --graphics value, the look of its goldens, "pc98" when the PC-98 set is given.
dos_play_run() {
  label=$1 look=$3
  local started=$SECONDS
  rm -rf "$run/Save"
  dos_to_title_menu "$2" "${4:-}"
  # The new-game choice: the Birth story plays while the game makes its world.
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  moment birth_first 120
  # The four setup pages: the level, the number of nations, the nation (the second of the list), the leader's
  # name, typed over the offered one.
  local page keys
  for page in "level:Return" "nations:Return" "nation:Down Return" "name:"; do
    setup_wait "$([ "${page%%:*}" = name ] && echo text || echo message)" || break
    moment "setup_${page%%:*}" || break
    keys=${page#*:}
    if [ -n "$keys" ]; then
      keys_to "$main" $keys
    else
      xdotool type --delay 80 Tamsin
      moment setup_name_typed || break
      keys_to "$main" Return
    fi
  done
  # The new-game text box takes a key.
  answer_until "key"
  moment text_box
  [ "$failed" -eq 0 ] && keys_to "$main" space
  # The first turn's advice, then the first map view with the player's first unit.
  answer_until "message"
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  answer_until "order"
  if [ -n "$zoom" ]; then
    dos_zoom_on
  else
    moment first_map_view
    dos_play_on
  fi
  dos_run_end "$started"
  [ "$failed" -eq 0 ] && rm -rf "$dumps"
}

# The contact save (tests/trial/trial_contact_save.exe, tests/support's game_contact_save) made once a session from
# the seeded game the VGA run saved, in $run-contact: the VGA run played first when no saved game is there yet. The
# VGA play session (the entry of QOR_DOS_LOOKS=vga, which CTest runs before this one) leaves its first run's save,
# the same bytes, in $vga_saved: when that save is newer than the programs that made it, the road is not played
# again here, where its pictures and reports would only be checked a second time.
dos_audience_save() {
  [ -f "$run-contact/QORVA0.SAV" ] && return 0
  [ -n "$contact" ] || { fail "no contact save writer given"; return 1; }
  if [ ! -f "$run/Save/QORVA0.SAV" ] && [ "$vga_saved/QORVA0.SAV" -nt "$exe" ] &&
     [ "$vga_saved/QORVA0.SAV" -nt "$edition" ] && [ "$vga_saved/QORVA0.SAV" -nt "$dos_edition" ]; then
    mkdir -p "$run/Save"
    cp "$vga_saved/QORVA0.SAV" "$run/Save/QORVA0.SAV"
    echo "the VGA road's save from the VGA play session: $vga_saved/QORVA0.SAV"
  fi
  if [ ! -f "$run/Save/QORVA0.SAV" ]; then
    dos_play_run vga dos vga
    [ -f "$run/Save/QORVA0.SAV" ] || { fail "the DOS picker saved no QORVA0.SAV"; return 1; }
  fi
  rm -rf "$run-contact"
  "$wine" "$contact" "$(winpath "$run/Save/QORVA0.SAV")" "$(winpath "$run-contact")" QORVA0 </dev/null | tr -d '\r'
  [ -f "$run-contact/QORVA0.SAV" ] && [ -f "$run-contact/QORVA0.CHK" ] || { fail "the contact save was not written"; return 1; }
}

# The leader audience in a look ($1: vga, ega or pc98): the contact save loaded through the title menu's load row
# and the DOS picker, the map after the load with the end of the turn's prompt, answered with Return. In the
# computer's turn its unit moves beside the city, its sight meets the human's units there, a nation never met,
# and the game holds the audience (its map view centred on the stranger): its question answered with Return
# (the first row, to receive the emissary), the DOS leader module shows the leader with the court over its
# dialog (moment leader), the greeting answered with Return.
# After the contact save's load: the world equal to the one saved, the end of the turn, the emissary's question,
# then the leader's dialog (template 142) and its greeting.
dos_loaded_to_the_greeting() {
  logged "checked: loaded .*QORVA0\\.SAV: the world equals the world saved"
  play_resumes
  [ "$wait_line" = "end of turn" ] || fail "$label: after the load the game waits for $wait_line, not the end of turn"
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  answer_until "message"
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  logged "w16: CreateDialog 142 .*"
  answer_until "message"
}

dos_audience_run() {
  dos_audience_save || return
  label=audience-$1 look=$1
  local started=$SECONDS graphics=dos pc98=""
  case $1 in
    ega) graphics=dos-ega ;;
    pc98) graphics=dos-pc98 pc98=pc98 ;;
  esac
  rm -rf "$run/Save"
  mkdir -p "$run/Save"
  cp "$run-contact/QORVA0.SAV" "$run-contact/QORVA0.CHK" "$run/Save/"
  dos_to_title_menu "$graphics" "$pc98"
  [ "$failed" -eq 0 ] && keys_to "$main" Down Return
  answer_until "file"
  file_dialog_settles
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  dos_loaded_to_the_greeting
  moment leader
  court_animates tick
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  # The audience's next speeches (the edition's king texts) each take Return on the DOS screen; then the turn
  # goes on and the map comes back.
  play_resumes
  dos_run_end "$started"
  [ "$failed" -eq 0 ] && rm -rf "$dumps"
}

# The leader's court animates while the greeting waits for its key: the game's timer steps the leader's frames
# while its speech loop drops every other window's paint. Of the pictures dumped in the next four seconds ($1:
# tick, the DOS instance's own, or frame, the game's), the last one left out as it may still be written, at
# least four differ from the picture before them, and at least three are distinct.
court_animates() {
  [ "$failed" -eq 0 ] || return
  local before files=() sum previous="" changes=0 distinct
  before=$(find "$dumps" -maxdepth 1 -name "$1-*.bmp" | wc -l)
  sleep 4
  mapfile -t files < <(find "$dumps" -maxdepth 1 -name "$1-*.bmp" | sort | tail -n +"$((before + 1))" | head -n -1)
  [ "${#files[@]}" -gt 0 ] || { fail "$label: no picture dumped while the leader greets: the court stays still"; return; }
  local sums=()
  while read -r sum _; do
    sums+=("$sum")
    [ -n "$previous" ] && [ "$sum" != "$previous" ] && changes=$((changes + 1))
    previous=$sum
  done < <(md5sum "${files[@]}")
  distinct=$(printf '%s\n' "${sums[@]}" | sort -u | wc -l)
  echo "$label: the court while the leader greets: ${#files[@]} pictures, $changes changes, $distinct distinct"
  [ "$changes" -ge 4 ] && [ "$distinct" -ge 3 ] || fail "$label: the leader's court does not animate"
}

# The leader audience in the windows style with the DOS data: the contact save loaded through the game's title menu
# and the host's Open dialog (its name typed), the end of the turn's prompt answered with Return, the emissary's
# question with Return; the game's own leader dialog (template 142) shows the court, which animates while the
# greeting waits (the game's frames); the greeting answered with Return, the turn goes on to the map.
dos_windows_audience_run() {
  dos_audience_save || return
  label=audience-windows look=windows
  local started=$SECONDS
  dumps=$run-frames-$label log=$run-program-$label.log
  rm -rf "$dumps" "$log" "$run/GameData" "$run/Save"
  mkdir -p "$dumps" "$run/Save"
  cp "$run-contact/QORVA0.SAV" "$run-contact/QORVA0.CHK" "$run/Save/"
  log_at=0 seen=0 mark=0
  whole_start "$exe" --dos-data "$(winpath "$dos_data")" --graphics windows --dump-frames "$(winpath "$dumps")"
  frame_equals intro_picture 0
  [ "$failed" -eq 0 ] && whole_main_window
  [ "$failed" -eq 0 ] && keys_to "$main" space
  frame_equals intro_title_menu "$seen"
  answer_until "message"
  [ "$failed" -eq 0 ] && keys_to "$main" Down Return
  answer_until "file"
  find_dialog
  if [ "$failed" -eq 0 ]; then
    xdotool windowfocus --sync "$found" 2>/dev/null
    xdotool type --delay 60 QORVA0.SAV
    xdotool key Return
  fi
  dos_loaded_to_the_greeting
  court_animates frame
  [ "$failed" -eq 0 ] && keys_to "$main" Return
  play_resumes
  dos_run_end "$started"
  [ "$failed" -eq 0 ] && rm -rf "$dumps"
}

if [ -n "$zoom" ]; then
  look=vga
  dos_play_run "zoom${zoom#+}" dos vga
  exit "$failed"
fi
# Given the contact save's writer, the audience runs unless QOR_DOS_LOOKS names others.
default_looks="vga ega pc98 windows"
[ -n "$contact" ] && default_looks="audience-vga audience-ega audience-pc98 audience-windows"
for look in ${QOR_DOS_LOOKS:-$default_looks}; do
  case $look in
    vga)
      rm -rf "$vga_saved"
      dos_play_run vga dos vga
      [ -f "$run/Save/QORVA0.SAV" ] || fail "the DOS picker saved no QORVA0.SAV"
      # For the audience session's contact save: only a save of a run that passed every check.
      [ "$failed" -eq 0 ] && mkdir -p "$vga_saved" && cp "$run/Save/QORVA0.SAV" "$vga_saved/QORVA0.SAV"
      [ "$failed" -eq 0 ] && dos_load_run
      ;;
    ega) dos_play_run ega dos-ega ega ;;
    pc98) dos_play_run pc98 dos-pc98 pc98 pc98 ;;
    windows) dos_windows_birth_run ;;
    fame-vga) dos_fame_run fame-vga dos vga ;;
    fame-ega) dos_fame_run fame-ega dos-ega ega ;;
    fame-pc98) dos_fame_run fame-pc98 dos-pc98 pc98 pc98 ;;
    audience-windows) dos_windows_audience_run ;;
    audience-*) dos_audience_run "${look#audience-}" ;;
  esac
done
exit "$failed"
