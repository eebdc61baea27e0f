#!/usr/bin/env bash
# The checked program under Wine in the DOS styles on the synthetic edition, the synthetic DOS edition
# (--dos-data) and the synthetic PC-98 set (GameData's Qor-PC98.zip), both pinned for the run by QOR_WHOLE_DOS=1,
# the core frames and the presented pictures dumped. The shown DOS instance replicates the game's intro and title
# menu: once the game starts its intro movie it presents the DOS intro on its own page (320 x 200, 640 x 400 on
# PC-98), and the keys go to that replica's routing, which hands them on to the game as the DOS screen shown asks.
# Three runs, each the game's own intro frame (the core frames, the windows style's golden of whole_intro.sh), the
# key that skips the intro, the replica's title screen with its menu box (the presented pictures), a Down key that
# moves the game's own menu to its second row, which the box then highlights too, and the end: the DOS menu has
# five rows and no quit (a Down on its last row, or a "q", which is no row's letter there, stays with the replica),
# so the host's windows style (WM_SYSCOMMAND 0x1090, by whole_quit.exe) gives the game's own menu back, whose quit
# choice ("q", then Return) ends the run:
#   dos       --graphics dos without the PC-98 set: the VGA instance shown;
#   pc98      --graphics dos-pc98: the PC-98 instance shown from the start;
#   switched  --graphics dos with the PC-98 set, and at the title menu the host's PC-98 command
#             (WM_SYSCOMMAND 0x11B0, by whole_quit.exe): the PC-98 instance shown from then on with its own title
#             screen, the next picture wholly damaged once, then the quit.
# In each run every presented picture of the game's frame size (before the replica starts) must equal a core frame
# dumped in the run, pixel for pixel (ImageMagick's pixel signature), the replica's pictures must be of the shown
# instance's page size, the keys must go through the shown instance's routing on the replica's screen (the log's
# "dos routed <kind> <key> target 1": space down and up, Down down and up, on the replica's screen), the log must
# name the shown
# instance ("dos shown <n>"), and the quit must end the run with exit code 0.
#   whole_dos.sh <qor64_checked.exe> <trial_edition.exe> <whole_shell_frames.exe> <trial_dos_edition.exe>
#                <whole_quit.exe> <run folder>
# Without Xvfb, xdotool or ImageMagick it is skipped (exit 77).
set -uo pipefail
exe=$1 edition=$2 frames=$3 dos_edition=$4 command_tool=$5
for tool in xdotool identify; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
. "$(dirname "$0")/whole_common.sh"
whole_prepare "$6" "$edition" bare
dos_data=$run-dos pc98_zip=$run-Qor-PC98.zip
rm -rf "$dos_data" "$pc98_zip"
"$wine" "$dos_edition" "$(winpath "$dos_data")" "$(winpath "$pc98_zip")" </dev/null ||
  { echo "the DOS edition was not written"; exit 1; }
golden=$root/tests/whole/golden
failed=0
fail() { echo "FAIL: $*"; failed=1; }
export QOR_WHOLE_DOS=1

# The presented pictures of the game's frame size against the core frames of the run, and those of the replica:
# at least 10 of the page sizes given ("320x200", "640x400"), no picture of another size.
presented_equal_core() {
  local label=$1
  shift
  local -A core=() page=()
  local sig w h name size count=0 replica=0
  for size in "$@"; do page["${size/x/ }"]=1; done
  while read -r sig w h; do core["$sig $w $h"]=1; done < <(identify -format '%# %w %h\n' "$dumps"/frame-*.bmp)
  while read -r name sig w h; do
    if [ -n "${page["$w $h"]:-}" ]; then
      replica=$((replica + 1))
    elif [ "$w $h" = "640 480" ]; then
      count=$((count + 1))
      [ -n "${core["$sig $w $h"]:-}" ] || fail "$label: the presented $name equals no core frame of the run"
    else
      fail "$label: the presented $name is $w x $h, neither the game's frame nor the shown instance's page"
    fi
  done < <(identify -format '%f %# %w %h\n' "$dumps"/tick-*.bmp 2>/dev/null)
  [ "$replica" -ge 10 ] || fail "$label: only $replica presented pictures of the replica"
  echo "$label: $count presented pictures of the game's frame, each equal to a core frame; $replica of the replica"
}

# A presented picture after the one numbered $2 equal to the replica's golden $1, waited for up to two
# minutes (the DOS intro's logo and dissolve take their time); a golden written waits for the screen to settle.
replica_equals() {
  [ "$failed" -eq 0 ] || return 1
  dumped=ticks golden_settle=20 frame_equals "$1" "$2" 120 || fail "no presented picture after $2 equals $1"
}

# The replica's screen takes the keys: they reach the routing on space 1, the DOS screen shown.
routed_keys() {
  local routed
  for routed in "1 32 target 1" "2 32 target 1" "1 40 target 1" "2 40 target 1"; do
    grep -qxF "dos routed $routed" "$log" || fail "$1: the key event $routed did not pass the DOS routing"
  done
}

# "checked: style <kind>" in the log after its first $1 lines, waited for up to 30 s.
style_noted_after() {
  local i
  for i in $(seq 120); do
    log_has_after "$1" "checked: style $2" && return 0
    kill -0 "$run_pid" 2>/dev/null || break
    qor_nap 0.25
  done
  log_has_after "$1" "checked: style $2"
}

# One run: its label, its --graphics value, the instance shown at the quit, the look of the replica at the quit
# (vga, pc98) and its page sizes, "switch" to switch at the menu.
dos_run() {
  local label=$1 style=$2 shown=$3 look=$4 sizes=$5 switch=${6:-}
  local first=$look
  [ -n "$switch" ] && first=vga
  dumps=$run-frames-$label log=$run-program-$label.log
  rm -rf "$dumps" "$log" "$run/GameData"
  mkdir -p "$dumps"
  if [ "$label" != dos ]; then
    mkdir -p "$run/GameData"
    cp "$pc98_zip" "$run/GameData/Qor-PC98.zip"
  fi
  whole_start "$exe" --dos-data "$(winpath "$dos_data")" --graphics "$style" --dump-frames "$(winpath "$dumps")" \
    --dump-presented "$(winpath "$dumps")"
  frame_equals intro_picture 0
  [ "$failed" -eq 0 ] && whole_main_window
  local keyed_at
  keyed_at=$(wc -l <"$log")
  [ "$failed" -eq 0 ] && keys_to "$main" space
  frame_equals intro_title_menu "$seen"
  # The replica's intro goes on to its logo and title after the game's menu is up; its menu box takes the keys.
  replica_equals "dos_title_menu_$first" 0
  if [ -n "$switch" ] && [ "$failed" -eq 0 ]; then
    # The PC-98 instance plays its own intro out of sight, on its own clock: its title screen stands still a few
    # seconds after the VGA one, so that the switch is its one wholly damaged picture.
    sleep 5
    local before
    before=$(grep -c -xF "dos whole damage" "$log")
    "$wine" "$command_tool" 11B0 </dev/null | tr -d '\r'
    whole_wait_line "dos shown 2" 120 || fail "$label: the PC-98 command did not show the PC-98 instance"
    sleep 2
    local after
    after=$(grep -c -xF "dos whole damage" "$log")
    [ "$((after - before))" -eq 1 ] || fail "$label: $((after - before)) wholly damaged pictures after the switch, not 1"
    replica_equals "dos_title_menu_$look" 0
  fi
  local at=$seen
  # The game's menu takes keys once it has flushed those typed before it, which the watch says (a second at most).
  log_says_after "$keyed_at" "checked: flushed" 1000000
  [ "$failed" -eq 0 ] && keys_to "$main" Down
  replica_equals "dos_title_row_$look" "$at"
  # The DOS menu has no quit row: the host's windows style (WM_SYSCOMMAND 0x1090) gives the game's own menu back,
  # whose quit choice ("q", then Return) ends the run.
  # The choice takes effect at the presentation's next advance, which a loaded machine may hold back for seconds:
  # keys typed before it would still go to the replica's menu.
  # (The log's first advance, before the style of the command line, notes the windows style too.)
  local lines
  lines=$(wc -l < "$log")
  [ "$failed" -eq 0 ] && "$wine" "$command_tool" 1090 </dev/null | tr -d '\r'
  [ "$failed" -eq 0 ] && { style_noted_after "$lines" 0 || fail "$label: the windows style did not take over"; }
  sleep 1
  [ "$failed" -eq 0 ] && keys_to "$main" q Return
  whole_wait_end || fail "$label: the run did not end after the quit: its prefix was ended"
  [ "$rc" -eq 0 ] || fail "$label: exit code $rc, expected 0 from the quit choice through ShutdownGame"
  [ "$(grep -xE 'dos shown [0-9]' "$log" | tail -1)" = "dos shown $shown" ] ||
    fail "$label: instance $shown not the one shown at the quit"
  routed_keys "$label"
  # shellcheck disable=SC2086
  presented_equal_core "$label" $sizes
}

dos_run dos dos 0 vga "320x200"
dos_run pc98 dos-pc98 2 pc98 "640x400"
dos_run switched dos 2 pc98 "320x200 640x400" switch
exit "$failed"
