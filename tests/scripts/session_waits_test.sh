#!/usr/bin/env bash
# The sessions' waits in the shell itself (tests/whole/whole_common.sh, whole_checked.sh, scripts/wine-common):
# qor_nap pauses without a program, the log's lines are read after the ones taken and matched whole, the watch's
# line is looked for only up to the next wait, and frame_equals reads the comparer's answers: where the next look
# starts, the frame that equals the golden and what of it was left out; whole_write runs a data writer once
# more only when it failed, and fails when it fails twice.
#   session_waits_test.sh <tests/whole folder>
set -u
whole=$1
. "$whole/whole_common.sh"
. "$whole/whole_checked.sh"
failed=0
check() { if ! eval "$2"; then echo "FAILED: $1"; failed=1; fi; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# No program may be found: a pause that started one would end at once.
elapsed_us() { local t0=${EPOCHREALTIME/./}; "$@"; echo $((${EPOCHREALTIME/./} - t0)); }
took=$(PATH=/nonexistent elapsed_us qor_nap 0.3 2>/dev/null)
check "qor_nap pauses its time without a program (took $took us)" '[ "$took" -ge 300000 ] && [ "$took" -lt 2000000 ]'

log=$work/program.log
check "a log not there yet has no line, and says nothing" '! log_has_after 0 a 2>&1 && [ -z "$(log_has_after 0 a 2>&1)" ]'
printf '%s\n' "starting" "checked: style 2" "checked: waits: order" "checked: flushed" \
  "w16: activate 1A (was 2B) 191,172,449,307 main" >"$log"
check "a line after the first n" 'log_has_after 1 "checked: style 2"'
check "not among the first n" '! log_has_after 2 "checked: style 2"'
check "a line is matched whole" '! log_has_after 0 "checked: style"'
check "an expression after the first n" 'log_matches_after 3 "checked: (flushed|takes keys)"'
check "not among the first n" '! log_matches_after 4 "checked: (flushed|takes keys)"'
check "an expression matches the whole line" '! log_matches_after 0 "checked: flush" && ! log_matches_after 0 "style 2"'
check "brackets, a group and a repeat as grep -E reads them" \
  'log_matches_after 0 "w16: activate [0-9A-F]+ \\(was [0-9A-F]+\\) 191,172,449,307 .*"'

log_at=2
check "the watch's line after the next wait is not this wait's" '! watch_said "checked: flushed"'
log_at=3
check "the watch's line after the wait taken" 'watch_said "checked: flushed"'

failed_before=$failed
failed=0 log_at=0 run_pid=$$ dumps=""
next_wait >/dev/null
got_wait="$wait_line $log_at $failed"
failed=$failed_before
check "next_wait takes the lines up to the wait ($got_wait)" '[ "$got_wait" = "order 3 0" ]'

# frame_equals over a comparer of our own: its first look reads frames 6 to 9, none equal; the run then dumps
# frame 10, which the second look, from frame 9, finds equal (frame 12 of the run's count).
golden=$work/golden dumps=$work/frames run=$work/run
mkdir -p "$golden" "$dumps" "$run"
looks=()
frames_look() {
  looks+=("$2")
  if [ "${#looks[@]}" -eq 1 ]; then
    out="compared 6 to 9"$'\n'"no frame after 5 equals it (the last: 9)"
    : >"$dumps/frame-00010.bmp"
  else
    out="frame 12"$'\n'"left out 3%"$'\n'"left out the cursor"
  fi
}
said=$(failed=0; frame_equals title 5 10; echo "seen $seen looks ${looks[*]}")
want=$'frame 12 equals title, 3% of it left out\n, the cursor of it left out\nseen 12 looks 5 9'
check "frame_equals reads the comparer's answers ($said)" '[ "$said" = "$want" ]'

# whole_write over a Wine of our own: each run counted in a file (the writer runs in a command substitution),
# ending as the case's list of statuses says, and saying its line whatever its status unless the case is "mute".
wine=fake_writer
fake_writer() {
  local n
  n=$(($(cat "$work/runs") + 1))
  echo "$n" >"$work/runs"
  set -- $writer_ends
  shift $((n - 1))
  [ "$writer_says" = mute ] && printf 'other\r\n' || printf 'note\r\npack written\r\n'
  return "${1:-0}"
}
while read -r want_status want_runs writer_says writer_ends; do
  echo 0 >"$work/runs"
  whole_write "pack written" /any/folder/writer.exe "Z:\\pack" >"$work/said"
  got="$? $(cat "$work/runs")"
  check "whole_write, a writer ending $writer_ends ($writer_says): status and runs ($got)" \
    '[ "$got" = "$want_status $want_runs" ]'
done <<'CASES'
0 1 says  0
0 2 says  5 0
1 2 says  5 3
1 2 mute  0 0
CASES
check "whole_write shows the writer's lines without carriage returns, and the failed status" \
  '[ "$(cat "$work/said")" = "$(printf "other\nthe writer writer.exe ended with status 0 without the line \"pack written\", run again\nother\nthe writer writer.exe ended with status 0 without the line \"pack written\"")" ]'
exit "$failed"
