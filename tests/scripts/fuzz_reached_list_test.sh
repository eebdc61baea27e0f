#!/usr/bin/env bash
# fuzz_coverage_test.sh refuses a list of reached sources that has drifted from the fuzz targets and the
# libraries: each case edits the checked-in list and names the failure it must report.
#   fuzz_reached_list_test.sh <fuzz_coverage_test.sh> <reached sources>
set -u
check=$1 list=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# case name | sed script applied to the list | expected failure
cases=(
  "a fuzz target's reader left out|/^formats\/png_read\.cpp$/d|fuzz_png.cpp reads through formats/png_read.cpp"
  "a reader of a header the fuzz targets share left out|/^machine\/vm_blocks\.cpp$/d|fuzz_blocks.h reads through machine/vm_blocks.cpp"
  "a source that is gone|\$a formats/png_gone.cpp|names formats/png_gone.cpp, which is no library source"
  "a test's source|\$a tests/formats/png_read_test.cpp|names tests/formats/png_read_test.cpp, which is no library source"
  "a header|\$a formats/png_read.h|names formats/png_read.h, which is no library source"
  "the program's own source|\$a game/game_program.cpp|names game/game_program.cpp, which is no library source"
)
if ! out=$(bash "$check" --list "$list" -- 2>&1); then
  echo "FAIL: the checked-in list is refused:"; echo "$out"; failed=1
fi
for c in "${cases[@]}"; do
  IFS='|' read -r name edit expected <<<"$c"
  sed "$edit" "$list" >"$work/list"
  if out=$(bash "$check" --list "$work/list" -- 2>&1); then
    echo "FAIL: $name: accepted"; failed=1
  elif [[ $out != *"$expected"* ]]; then
    echo "FAIL: $name: reported"; echo "$out"; failed=1
  fi
done
exit "$failed"
