# Sourced by the whole program's display runs (whole_run.sh, whole_player.sh): the screen, the private
# prefix, the edition, the run started in the background and the steps every run takes.
#   whole_prepare <run folder> <edition writer.exe> [bare]
#                                                    the screen (exit 77 without one), the prefix and the edition
#                                                    (the whole program's, which takes a font file; bare: a
#                                                    writer given only the folder)
#   whole_write <line> <writer.exe> [arguments]      runs a writer of the tests' own data (an edition, a pack)
#                                                    under Wine, its output shown; it wrote when it ended with
#                                                    status 0 and said <line> (any line when empty), or fails
#   whole_start <qor64_whole.exe> [qor64 options]    starts the run; its process id in run_pid
#   whole_wait_line <line> [quarter seconds]         waits for a whole line of the program's log
#   whole_wait_end [quarter seconds]                 waits for the run to end; its exit code in rc; 1 when it
#                                                    did not end by itself (its prefix was ended)
#   whole_in_order <line>...                         the log holds these lines in this order, others between
#   log_says_after <n> <expression> <us>             waits up to <us> microseconds for a line of the log after its
#                                                    first n lines matching the expression (whole)
#   log_has_after <n> <line>                         a line of the log after its first n lines is <line>
#   log_matches_after <n> <expression>               a line of the log after its first n lines matches the
#                                                    extended expression (whole); log_read_after <n>: those lines
#                                                    in log_lines
#   keys_to <X window> <key>...                      xdotool's keys to the window, focused first as a click would
#   frame_equals <golden> <frame> [seconds]          waits up to a minute for a dumped frame after that frame equal
#                                                    to golden/<golden>.png (the runs of qor64.exe itself: $frames
#                                                    the frames' comparer, $golden the folder); its number in seen,
#                                                    or fail (which sets failed) when none comes; a golden
#                                                    written with golden_write=write-cycled leaves the sea's
#                                                    cycled colours out; with dumped=presented the presented
#                                                    pictures (--dump-presented) are compared instead, with
#                                                    dumped=ticks a presentation's own pictures (its "tick" dumps);
#                                                    golden_settle: the seconds to settle (5 unless given)
#   whole_refusal_answered <terminal file>           a start-up refusal's box answered with Return once its
#                                                    sentence is on the run's terminal
#   whole_main_window                                waits up to a minute for the host window of the game (titled
#                                                    "Qorvania"); its X window in main, or fail
#   whole_intro_to_quit                              the intro's first picture, a key that skips it to the title
#                                                    menu, whose quit choice ("q", then Return) ends the run;
#                                                    then whole_wait_end (its answer)
#   window_equals <X window> <golden file> <label>   the window as X shows it, read back until it equals the
#                                                    golden (a caret blinks) or $looks looks pass, a look_pause
#                                                    apart (about 45 seconds), or fail;
#                                                    with QOR_WRITE_GOLDEN a missing golden is taken from it;
#                                                    with looks_kept set, every look that differed is kept in
#                                                    $run-looks-<golden> until one equals (a failure keeps all)
#   native_window <title>                            the X window of a mirrored game window (QOR64_NATIVE_WINDOWS)
#                                                    by its title, other than main; in nw, or fail
#   native_window_equals <X window> <golden> <label> window_equals leaving out the golden's magenta pixels
#   look_pause                                       the pause before the next look at a window waited for
#   host_command <hex>                               a host menu command posted (whole_quit.exe), or fail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$root/scripts/wine-common"

winpath() { qor_winpath "$1"; }

whole_prepare() {
  run=$1
  local edition=$2
  qor_display_run_begin
  mkdir -p "$run"
  # A note saved by an earlier run would bring up the overwrite question.
  rm -rf "$run/GameData" "$run/Save" "$run"/wineprefix/drive_c/users/*/AppData/Local/qor64
  # The prefix is made whole before anything runs in it: one that Wine makes on the fly for the edition's
  # writer lacks the system's folders.
  qor_wine_prefix "$run/wineprefix" || { echo "the Wine prefix was not made"; exit 1; }
  data="$run-edition" dumps="$run-frames" log="$run-program.log"
  rm -rf "$data" "$dumps" "$log"
  mkdir -p "$dumps"
  font=/usr/share/wine/fonts/smalle.fon
  local font_arg=()
  [ -f "$font" ] && [ "${3:-}" != bare ] && font_arg=("$(winpath "$font")")
  whole_write "" "$edition" "$(winpath "$data")" "${font_arg[@]}" || { echo "the edition was not written"; exit 1; }
}

# A writer that ends without its work under the load of the display step, with nothing on its error output, has
# been seen once in many hundred runs, cause unknown: its status and what it said are shown, and it is run a
# second time. A writer that fails for a reason of its own fails both times.
whole_write() {
  local line=$1 out status try
  shift
  for try in 1 2; do
    out=$("$wine" "$@" </dev/null)
    status=$?
    out=${out//$'\r'/}
    [ -z "$out" ] || printf '%s\n' "$out"
    if [ "$status" -eq 0 ] && { [ -z "$line" ] || [[ $'\n'$out$'\n' == *$'\n'$line$'\n'* ]]; }; then return 0; fi
    local said=""
    [ -z "$line" ] || [ "$status" -ne 0 ] || said=" without the line \"$line\""
    echo "the writer ${1##*/} ended with status $status$said$([ "$try" -eq 1 ] && echo ", run again")"
  done
  return 1
}

whole_start() {
  local exe=$1
  shift
  QOR_WHOLE_LOG=$(winpath "$log") qor_start_run "$exe" "$run.log" --data "$(winpath "$data")" "$@"
}

# The program's log after its first <n> lines, read by the shell itself, in log_lines; and whether one of those
# lines is <line>, or matches the extended expression <expression>, whole. The waits on the log look every tenth
# or quarter of a second, and a grep or sed started for each look cost more processor time than the look.
log_lines=()
log_read_after() {
  log_lines=()
  [ ! -f "$log" ] || mapfile -t -s "$1" log_lines 2>/dev/null <"$log"
  return 0
}
log_has_after() {
  local line
  log_read_after "$1"
  for line in "${log_lines[@]}"; do [ "$line" = "$2" ] && return 0; done
  return 1
}
log_matches_after() {
  local line expression="^($2)\$"
  log_read_after "$1"
  for line in "${log_lines[@]}"; do [[ $line =~ $expression ]] && return 0; done
  return 1
}

whole_wait_line() {
  local i
  for i in $(seq "${2:-1200}"); do
    log_has_after 0 "$1" && return 0
    kill -0 "$run_pid" 2>/dev/null || break
    qor_nap 0.25
  done
  log_has_after 0 "$1"
}

whole_wait_end() {
  local ended=0
  qor_wait_run_end "${1:-240}" || ended=1
  cat "$run.log"
  echo "--- the program's log"
  cat "$log" 2>/dev/null
  echo "--- exit code $rc"
  return "$ended"
}

whole_in_order() {
  local at=0 w line
  for w in "$@"; do
    line=$(tail -n +"$((at + 1))" "$log" 2>/dev/null | grep -nxF -- "$w" | head -1 | cut -d: -f1)
    [ -n "$line" ] || { echo "FAIL: \"$w\" not in the log after line $at"; return 1; }
    at=$((at + line))
  done
}

keys_to() {
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key --delay 60 "$@"
}

fail() { echo "FAIL: $*"; failed=1; }

# One look of the comparer with these arguments, its answer in out. The looks of a session go to one comparer
# that stays (its --serve), started at the first: a Wine process started for each look costs more than most
# looks. Should it be gone, the look starts a comparer of its own.
frames_serve_pid=""
frames_look() {
  local line status="" wrote="" IFS
  out=""
  if [ -z "$frames_serve_pid" ] || ! kill -0 "$frames_serve_pid" 2>/dev/null; then
    coproc FRAMES_SERVE { exec "$wine" "$frames" --serve 2>/dev/null; }
    frames_serve_pid=$FRAMES_SERVE_PID
  fi
  IFS=$'\t'
  # A comparer gone meanwhile fails the write, not the session: SIGPIPE is ignored for the write alone.
  trap '' PIPE
  printf '%s\n' "$*" 2>/dev/null >&"${FRAMES_SERVE[1]}" && wrote=1
  trap - PIPE
  if [ -n "$wrote" ]; then
    while IFS= read -r -u "${FRAMES_SERVE[0]}" line 2>/dev/null; do
      line=${line%$'\r'}
      [[ "$line" == "end "* ]] && { status=${line#end }; break; }
      out+=$line$'\n'
    done
  fi
  [ -n "$status" ] && { out=${out%$'\n'}; return 0; }
  out=$("$wine" "$frames" "$@" </dev/null | tr -d '\r')
}

# Writing a missing golden (QOR_WRITE_GOLDEN) waits for the frames to settle first. With a third
# argument, frame_equals looks that many seconds only and, finding none, returns 1 without failing.
# The comparer, a Wine process, runs no more often than the run dumps: a look when the dump folder gains a file,
# when the frame after the last one compared has come since the last look, every two seconds while that frame is
# there unread (it was still being written), and once more when the run has ended. Each look compares only the
# frames the looks before it have not (--from): a frame is compared once, not at every look while the run waits.
frame_equals() {
  [ "$failed" -eq 0 ] || return 1
  local want=$golden/$1.png out="" write=() limit=${3:-60} start=$SECONDS looked=-10
  local compared=$2 next tried="" alive=1 stem=frame changed dumps_win want_win line taken last left
  # The dump folder's time of change as the last look saw it, kept as a file's: the shell compares the two
  # itself, where a stat at each turn of the loop was a process started for each.
  local seen_at=$run/.frames-seen
  local said_compared="^no frame after $2 equals it \(the last: ([0-9]*)\)$"
  case ${dumped:-} in presented) stem=presented ;; ticks) stem=tick ;; esac
  if [ ! -f "$want" ] && [ -n "${QOR_WRITE_GOLDEN:-}" ]; then
    sleep "${golden_settle:-5}"
    write=("${golden_write:-write}")
  fi
  dumps_win=$(winpath "$dumps") want_win=$(winpath "$want")
  rm -f "$seen_at"
  while :; do
    changed=0
    [[ -e $dumps && ( ! -e $seen_at || $dumps -nt $seen_at ) ]] && changed=1
    printf -v next '%s/%s-%05u.bmp' "$dumps" "$stem" "$((compared + 1))"
    kill -0 "$run_pid" 2>/dev/null || alive=0
    if [ "$changed" -eq 1 ] || [ "$alive" -eq 0 ] ||
       { [ -e "$next" ] && { [ "$next" != "$tried" ] || [ $((SECONDS - looked)) -ge 2 ]; }; }; then
      [ "$changed" -eq 0 ] || touch -r "$dumps" "$seen_at"
      looked=$SECONDS tried=$next
      frames_look ${dumped:+--$dumped} --from "$compared" "$dumps_win" "$want_win" "$2" "${write[@]}"
      # The comparer's answer read here, line by line: the frame that equals the golden (the first such line),
      # what of the golden was left out, and the last frame read whole.
      seen="" taken=0 last="" left=""
      while IFS= read -r line; do
        if [ "$taken" -eq 0 ] && [[ $line =~ ^frame\ ([0-9]*)$ ]]; then
          seen=${BASH_REMATCH[1]} taken=1
        elif [[ $line =~ ^left\ out\ (.*)$ ]]; then
          left+=${left:+$'\n'}", ${BASH_REMATCH[1]} of it left out"
        elif [[ $line =~ $said_compared ]] && [ -n "${BASH_REMATCH[1]}" ]; then
          last+=${last:+$'\n'}${BASH_REMATCH[1]}
        fi
      done <<<"$out"
      if [ -n "$seen" ]; then
        # The share of the golden that any frame may show differently (its magenta), for every golden.
        echo "frame $seen equals $1${write:+ (written)}$left"
        return 0
      fi
      # The frames up to the last one read whole: the next look starts after it.
      [ "${#write[@]}" -eq 0 ] && [ -n "$last" ] && compared=$last
      [ "$alive" -eq 1 ] || break
    fi
    [ $((SECONDS - start)) -lt "$limit" ] || break
    qor_nap 0.2
  done
  [ -n "${3:-}" ] && return 1
  fail "no frame after $2 equals $1: $out"
}

# A host menu command (hexadecimal) posted by whole_quit.exe, its line shown: posted again when the poster ended
# without saying it posted (a Wine process under load has failed in its start or exit before now, and a command
# that never came left the run in the style it had switched to), three tries at most, or fail.
host_command() {
  local try out
  for try in 1 2 3; do
    out=$("$wine" "$quit" "$1" </dev/null 2>&1 | tr -d '\r')
    echo "$out"
    grep -qx "command posted" <<<"$out" && return 0
  done
  fail "the host command $1 was not posted"
}

# A look at a window waited for is taken at a moment drawn anew each time, 0.05 to 0.35 seconds after the last:
# the game's animations keep periods of their own, and looks at a steady pace can keep step with two of them at
# once, so that the pair of their states a golden shows never comes before a look (a run whose lake took its eight
# steps in the time of nine blinks of the unit, and eleven looks, waited 40 seconds without one).
looks=160
look_pause() { qor_nap "$(printf '0.%02d' $((5 + RANDOM % 31)))"; }

window_equals() {
  [ "$failed" -eq 0 ] || return 1
  local window=$1 want=$2 label=$3 shot=$run-screen-$(basename "$2") i differ=""
  if [ ! -f "$want" ] && [ -n "${QOR_WRITE_GOLDEN:-}" ]; then
    sleep 3  # only when writing: the window settles before it is taken as the golden
    import -window "$window" "$want"
    echo "written: $want"
    return 0
  fi
  # A rare difference is seen once in hundreds of runs: its every look is kept, each with the moment it was taken
  # and the game's frames dumped by then, so that the failing run shows how the window went on while it waited.
  local kept="" n
  if [ -n "${looks_kept:-}" ]; then
    kept=$run-looks-$(basename "$want" .png)
    rm -rf "$kept"
  fi
  for i in $(seq "$looks"); do
    import -window "$window" "$shot" 2>/dev/null
    differ=$(compare -metric AE "$shot" "$want" null: 2>&1)
    [ "$differ" = 0 ] && { [ -z "$kept" ] || rm -rf "$kept"; echo "the screen equals $label"; return 0; }
    if [ -n "$kept" ]; then
      mkdir -p "$kept"
      printf -v n '%03d' "$i"
      cp "$shot" "$kept/look-$n.png"
      [ "$i" -eq 1 ] && compare "$shot" "$want" "$kept/look-$n-difference.png" 2>/dev/null
      echo "look $n at $EPOCHREALTIME s: $differ pixels differ; pictures dumped: $(declare -F dumped_pictures \
        >/dev/null && dumped_pictures)" >>"$kept/looks.txt"
    fi
    look_pause
  done
  fail "the screen differs from $label: $differ pixels (the last look: $shot${kept:+; every look: $kept})"
  window_difference_told "$shot" "$want"
}

# Where a look differs from its golden, told in the log, since a run elsewhere keeps only what it printed: the
# bounding box of the differing pixels and the commonest colours there in the look and in the golden.
window_difference_told() {
  local box
  box=$(compare -compose src -highlight-color white -lowlight-color black "$1" "$2" png:- 2>/dev/null |
    convert - -format '%@' info: 2>/dev/null)
  [ -n "$box" ] && [ "${box#0x0}" = "$box" ] || return 0
  echo "  the differing pixels lie in $box (width x height + left + top)"
  local which
  for which in "$1" "$2"; do
    echo "  the commonest colours there in $(basename "$which"):" \
      $(convert "$which" -crop "$box" +repage -format %c histogram:info:- 2>/dev/null | sort -rn | head -4 |
        sed -E 's/^ *([0-9]+):.*(#[0-9A-Fa-f]{6}).*/\1x\2/')
  done
}

# Returns once a line of the program's log after its first <n> lines matches the expression <expression> (whole),
# or <us> microseconds after it was called, whichever comes first: for a moment that the checked program's watch
# or w16 says (a box of w16's own says its activation), given the time that moment takes at most.
log_says_after() {
  local until=$((${EPOCHREALTIME/./} + $3))
  until log_matches_after "$1" "$2"; do
    [ "${EPOCHREALTIME/./}" -lt "$until" ] || return 0
    qor_nap 0.05
  done
}

whole_intro_to_quit() {
  frame_equals intro_picture 0
  [ "$failed" -eq 0 ] && whole_main_window
  local keyed_at
  keyed_at=$(wc -l <"$log" 2>/dev/null || echo 0)
  [ "$failed" -eq 0 ] && keys_to "$main" space
  frame_equals intro_title_menu "$seen"
  # The menu flushes the keys typed so far before it draws, and takes keys once its loop runs: a moment after
  # its frame. The checked program's watch says when the flush has passed; half a second at most.
  log_says_after "$keyed_at" "checked: flushed" 500000
  [ "$failed" -eq 0 ] && keys_to "$main" q Return
  whole_wait_end
}

# A start-up refusal's box, once its sentence is out on the run's terminal (the file given), answered with Return.
whole_refusal_answered() {
  local caption="Tam Orrin's Qorvania 64bit" box="" i
  for i in $(seq 240); do
    grep -qF "$caption: " "$1" && box=$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -1)
    [ -n "$box" ] && break
    kill -0 "$run_pid" 2>/dev/null || break
    qor_nap 0.25
  done
  [ -n "$box" ] && keys_to "$box" Return
}

whole_main_window() {
  main=""
  local i
  for i in $(seq 240); do
    main=$(xdotool search --onlyvisible --name "Qorvania" 2>/dev/null | head -1)
    [ -n "$main" ] && return 0
    kill -0 "$run_pid" 2>/dev/null || break
    qor_nap 0.25
  done
  fail "no host window"
}

# The X window of a mirrored window by its title (the advice box has none): the id in nw, or fail. Wine's
# screen-sized window of its own has no title either and is left out.
native_window() {
  nw=""
  local i w screen
  screen=$(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
  for i in $(seq 120); do
    for w in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
      [ "$w" != "$main" ] && [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] || continue
      [ "$(xdotool getwindowgeometry "$w" | awk '/Geometry:/{print $2}')" = "$screen" ] && continue
      nw=$w
    done
    [ -n "$nw" ] && return 0
    qor_nap 0.25
  done
  fail "no native window titled '$1'"
}
# The window as X shows it against its golden, whose magenta pixels (what the world made decides) are left out.
native_window_equals() {
  [ "$failed" -eq 0 ] || return 1
  [ -f "$2" ] || { window_equals "$@"; return; }
  local shot=$run-screen-$(basename "$2") keep=$run-keep-$(basename "$2") i differ=""
  convert "$2" -fill white +opaque magenta -fill black -opaque magenta "$keep"
  for i in $(seq "$looks"); do
    import -window "$1" "$shot" 2>/dev/null
    differ=$(convert "$2" "$shot" "$keep" -composite png:- 2>/dev/null | compare -metric AE - "$2" null: 2>&1)
    [ "$differ" = 0 ] && { echo "the screen equals $3"; return 0; }
    look_pause
  done
  fail "the screen differs from $3: $differ pixels (the last look: $shot)"
  window_difference_told "$shot" "$2"
}
