#!/usr/bin/env bash
# The fuzz targets' libraries carry libFuzzer's coverage and the test executables' do not:
#   fuzz_coverage_test.sh <fuzz target>... -- <test executable>...
# A fuzz target linked to the plain libraries still runs, blind: it counts only its own file's edges (a few
# hundred), where one on the libraries' copies with coverage counts tens of thousands. A test executable linked
# to the copies would run two and a half times slower, and pass.
set -u
failed=0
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
