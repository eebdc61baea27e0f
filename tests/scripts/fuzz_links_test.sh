#!/usr/bin/env bash
# Every fuzz target is a link to the one fuzz program, and each link runs its own target:
#   fuzz_links_test.sh <build's fuzz folder> <fuzz sources' folder>
# Each fuzz/<target>.cpp has its link, and the program started through it says it runs that target (told
# -help=1, libFuzzer stops once the program has chosen its target). Started under a name no target has, the
# program fails and lists every target.
set -u
bin=$1 src=$2
# Only the name each start chooses counts here: the sanitizer's leak scan at each of the starts' exits, which took
# half of their time, looks at a run that fuzzed nothing.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count=0
for file in "$src"/*.cpp; do
  name=$(basename "$file" .cpp)
  count=$((count + 1))
  if [ ! -L "$bin/$name" ]; then
    echo "FAIL: $name has no link in $bin"; failed=1; continue
  fi
  said=$("$bin/$name" -help=1 2>&1 >/dev/null | grep "^INFO: qor_fuzz runs the target ")
  if [ "$said" != "INFO: qor_fuzz runs the target $name" ]; then
    echo "FAIL: $name runs ${said:-no target}"; failed=1
  fi
done
[ "$count" -gt 0 ] || { echo "FAIL: no fuzz target in $src"; failed=1; }
ln -s "$(readlink -f "$bin/qor_fuzz")" "$work/fuzz_no_such_target"
listed=$("$work/fuzz_no_such_target" -help=1 2>&1)
rc=$?
if [ "$rc" -ne 2 ]; then
  echo "FAIL: a name no target has ended with status $rc, not 2"; failed=1
fi
for file in "$src"/*.cpp; do
  name=$(basename "$file" .cpp)
  grep -qx "  $name" <<<"$listed" || { echo "FAIL: a name no target has left $name out of the list"; failed=1; }
done
exit "$failed"
