#!/usr/bin/env bash
# qor64.exe started by scripts/run without a DISPLAY, as on a machine without a screen: the run makes a private
# Xvfb screen of its own, and the terminal (the run's output) must say what the program waits for.
#   headless.sh <case> <qor64.exe> <trial_watcher.exe> <trial_edition.exe> <run folder>
# Cases: fault (from another folder, --data naming by a relative path the synthetic edition with a qor.exe that
# lacks the game's menu: the fault report of the shell's first window, whose sentence is printed within 20 seconds
# of the start; the watcher, on the run's screen, answers the report; the run ends with exit code 3 printed); interrupt (no game files: the not-found text is printed, then Ctrl+C, sent to
# the run's process group as a terminal sends it, ends the run with exit code 130 printed, every Wine process of
# the prefix ended and the screen closed). Neither may print a broken X connection.
# Without Xvfb it is skipped (exit 77).
set -uo pipefail
case_name=$1
exe=$(realpath "$2") watcher=$(realpath "$3") edition=$(realpath "$4") run=$(realpath -m "$5")
root=$(cd "$(dirname "$0")/../.." && pwd)
caption="Tam Orrin's Qorvania 64bit"
if ! command -v Xvfb >/dev/null; then
  echo "skipped: no Xvfb"
  exit 77
fi
. "$root/scripts/wine-common"

run_pid=""
trap 'qor_display_run_end' EXIT
trap "exit 1" TERM INT
mkdir -p "$run"
rm -rf "$run/GameData" "$run"/wineprefix/drive_c/users/*/AppData/Local/qor64
# The prefix is made beforehand on a screen of the test's own: the run's clock starts at its "starting" line.
qor_screen || { echo "skipped: no Xvfb"; exit 77; }
qor_wine_prefix "$run/wineprefix" || { echo "the Wine prefix was not made"; exit 1; }

# The run's own folder, as a player's: the edition lies in it and is named relatively.
caller="$run-caller"
rm -rf "$caller"
mkdir -p "$caller"
args=()
if [ "$case_name" = fault ]; then
  "$wine" "$edition" "Z:${caller//\//\\}\\edition" no-menu </dev/null ||
    { echo "the synthetic edition was not written"; exit 1; }
  args=(--data edition)
  want_text="$caption: General protection fault"
  want_rc=3
else
  want_text="$caption: Qorvania for Windows was not found."
  want_rc=130
fi
qor_screen_close
unset DISPLAY

log="$run.log"
cd "$caller" || exit 1
# With job control the run is a process group of its own, as a terminal's foreground job: Ctrl+C reaches the
# whole group, and a background job's ignored SIGINT does not hide it from the script.
set -m
qor_start_run "$exe" "$log" "${args[@]}"
set +m
started=$SECONDS

failed=0
fail() { echo "FAIL: $*"; failed=1; }
seen=""
for i in $(seq 120); do
  grep -qF -- "$want_text" "$log" && { seen=$((SECONDS - started)); break; }
  kill -0 "$run_pid" 2>/dev/null || break
  qor_nap 0.25
done
if [ -z "$seen" ]; then
  fail "the terminal never showed: $want_text"
elif [ "$seen" -gt 20 ]; then
  fail "the terminal showed the box's text $seen seconds after the start"
else
  echo "the box's text came $seen seconds after the start"
fi
screen=$(sed -n 's/^qor64: no DISPLAY, so the program runs on the private screen \(:[0-9]*\) .*/\1/p' "$log")
[ -n "$screen" ] || fail "the run did not say which private screen it made"

if [ "$case_name" = fault ]; then
  # A player on that screen answers the report.
  answered=$(DISPLAY=$screen "$wine" "$watcher" box "$caption" ok </dev/null)
  echo "$answered"
  printf '%s\n' "$answered" | grep -qF "no MENU resource" || fail "the watcher did not answer the fault report"
else
  kill -INT -- "-$run_pid"
fi
qor_wait_run_end || failed=1
cat "$log"
echo "--- exit code $rc"

[ "$rc" -eq "$want_rc" ] || fail "exit code $rc, expected $want_rc"
grep -qx "qor64: exit code $want_rc: .*" "$log" || fail "the run did not print its exit code $want_rc"
grep -qi "X connection" "$log" && fail "a broken X connection was printed"
# Nothing of the prefix runs on, and the private screen is gone.
timeout 5 "$wineserver" -w || fail "the prefix's Wine server still runs"
[ -n "$screen" ] && [ -e "/tmp/.X${screen#:}-lock" ] && fail "the private screen $screen is still open"
exit "$failed"
