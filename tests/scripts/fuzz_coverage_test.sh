#!/usr/bin/env bash
# The fuzz targets' libraries carry libFuzzer's coverage and the test executables' do not:
#   fuzz_coverage_test.sh [--list <reached sources>] [--inline <fuzz target> <pattern>]... <fuzz target>...
#                         -- <test executable>...
# A fuzz target linked to the plain libraries still runs, blind: it counts only its own file's edges (a few
# hundred), where one on the libraries' copies with coverage counts tens of thousands. A test executable linked
# to the copies would run two and a half times slower, and pass.
# The list (fuzz/reached_sources.txt) names the only sources that carry the coverage: each line must name a
# library source (a file that left or never joined a library would leave its reader blind without a word), and
# every fuzz target's readers, the sources of the library headers it includes, must be in it.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
failed=0
if [ "${1:-}" = --list ]; then
  list=$2; shift 2
  folders=$(sed -n 's/^set(QOR_FOLDERS \(.*\))$/\1/p' "$root/CMakeLists.txt")
  listed=" "
  while read -r rel; do
    case $rel in '' | '#'*) continue ;; esac
    top=${rel%%/*}
    if [[ " $folders " != *" $top "* || $rel != *.cpp || $rel =~ /(tools|data|win)/ ||
          $rel == game/game_program.cpp || ! -f $root/$rel ]]; then
      echo "FAIL: $(basename "$list") names $rel, which is no library source"; failed=1
    fi
    listed+="$rel "
  done <"$list"
  for fuzzer in "$root"/fuzz/*.cpp "$root"/fuzz/*.h; do
    for reader in $(sed -n 's/^#include "\([a-z0-9_]*\/[^"]*\)\.h"$/\1.cpp/p' "$fuzzer"); do
      [[ " $folders " == *" ${reader%%/*} "* && -f $root/$reader && ! $reader =~ /(tools|data|win)/ ]] || continue
      if [[ $listed != *" $reader "* ]]; then
        echo "FAIL: $(basename "$fuzzer") reads through $reader, which $(basename "$list") leaves without coverage"
        failed=1
      fi
    done
  done
fi
# --inline <fuzz target> <pattern>: the target's functions whose names match the pattern and of which the
# libraries' copies with coverage (the archives beside the fuzz folder) hold a copy, inline functions of headers
# that files with coverage and files without both define, must be copies with coverage. The linker keeps the copy
# of the first file it takes; were that a file without coverage, the fuzzer would run blind through them.
while [ "${1:-}" = --inline ]; do
  target=$2 pattern=$3; shift 3
  defined=$(comm -12 <(nm -C --defined-only "$target" | sed -n 's/^[0-9a-f]* [TtWw] //p' | grep -E "$pattern" | sort -u) \
                     <(nm -C --defined-only "$(dirname "$target")"/../libqor_*_cov.a 2>/dev/null |
                       sed -n 's/^[0-9a-f]* [Ww] //p' | grep -E "$pattern" | sort -u))
  covered=$("$target" -runs=0 -print_coverage=1 2>&1 |
            sed -n 's/^\(UN\)\{0,1\}COVERED_FUNC: hits: [0-9]* edges: [0-9]*\/[0-9]* \(.*\) [^ ]*$/\2/p' | sort -u)
  if [ -z "$defined" ]; then
    echo "FAIL: $(basename "$target") defines no function matching $pattern"; failed=1
  fi
  blind=$(comm -23 <(echo "$defined") <(echo "$covered"))
  if [ -n "$defined" ] && [ -n "$blind" ]; then
    echo "FAIL: $(basename "$target") links copies without coverage of:"; echo "$blind" | head -20; failed=1
  fi
done
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  target=$1; shift
  counters=$("$target" -runs=0 2>&1 | sed -n 's/^INFO: Loaded 1 modules *(\([0-9]*\) inline 8-bit counters).*/\1/p')
  if [ -z "$counters" ] || [ "$counters" -lt 5000 ]; then
    echo "FAIL: $(basename "$target") counts ${counters:-no} edges: its libraries carry no coverage"; failed=1
  fi
done
[ $# -gt 0 ] && shift
for exe in "$@"; do
  if readelf -S "$exe" | grep -q __sancov; then
    echo "FAIL: $(basename "$exe") carries libFuzzer's coverage"; failed=1
  fi
done
exit "$failed"
