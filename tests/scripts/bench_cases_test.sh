#!/usr/bin/env bash
# scripts/bench-cases over a list of cases: the filter it prints keeps each family's first case and each case that
# brings an argument value not yet run, quotes what a regular expression would read otherwise, and gives nothing
# for no cases.
set -u
script=$1
failed=0
expect() {
  local what=$1 input=$2 want=$3 got
  got=$(printf '%s' "$input" | bash "$script")
  if [ "$got" != "$want" ]; then
    echo "FAILED: $what"; echo "  want: $want"; echo "  got:  $got"; failed=1
  fi
}
expect "every value once, not every combination" \
'BM_Frame/0/1/manual_time
BM_Frame/0/2/manual_time
BM_Frame/1/1/manual_time
BM_Frame/1/2/manual_time
BM_Frame/1/0/manual_time
' '^(BM_Frame/0/1/manual_time|BM_Frame/0/2/manual_time|BM_Frame/1/1/manual_time|BM_Frame/1/0/manual_time)$'
expect "named parts are families of their own, named numbers are arguments" \
'off_writer/section
off_writer/sample
BM_Pool/threads:1
BM_Pool/threads:4
BM_Pool/threads:4
BM_Plain
' '^(off_writer/section|off_writer/sample|BM_Pool/threads:1|BM_Pool/threads:4|BM_Plain)$'
expect "a value at another position is another value" \
'BM_Two/1/2
BM_Two/2/1
BM_Two/2/2
' '^(BM_Two/1/2|BM_Two/2/1)$'
expect "characters a regular expression reads are quoted" \
'BM_T<float>/x.y(1)
' '^(BM_T<float>/x\.y\(1\))$'
expect "no cases, no filter" '' ''
[ "$failed" -eq 0 ] && echo "bench-cases: all cases passed"
exit "$failed"
