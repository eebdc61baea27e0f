#!/usr/bin/env bash
# scripts/bench-cases over a list of cases: the filter it prints keeps each family's first case, each value of the
# first argument in the case nearest the first, and the other values combined in few cases, so that every argument
# value runs; it quotes what a regular expression would read otherwise, and gives nothing for no cases.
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
' '^(BM_Two/1/2|BM_Two/2/1|BM_Two/2/2)$'
expect "a grid's other values combine: as many cases beside the first size as the longest list of values" \
'BM_Grid/0/1/0
BM_Grid/0/1/1
BM_Grid/0/1/2
BM_Grid/0/2/0
BM_Grid/0/2/1
BM_Grid/0/2/2
BM_Grid/0/0/0
BM_Grid/0/0/1
BM_Grid/0/0/2
BM_Grid/1/1/0
BM_Grid/1/1/1
BM_Grid/1/1/2
BM_Grid/1/2/0
BM_Grid/1/2/1
BM_Grid/1/2/2
BM_Grid/1/0/0
BM_Grid/1/0/1
BM_Grid/1/0/2
' '^(BM_Grid/0/1/0|BM_Grid/0/2/1|BM_Grid/0/0/2|BM_Grid/1/1/0)$'
expect "another first argument runs beside the first case's other values, not the row that brings the most" \
'BM_Rows/0/1/0
BM_Rows/0/2/0
BM_Rows/0/0/0
BM_Rows/1/1/0
BM_Rows/1/0/0
BM_Rows/0/1/1
BM_Rows/0/0/1
BM_Rows/1/0/1
' '^(BM_Rows/0/1/0|BM_Rows/0/2/0|BM_Rows/1/1/0|BM_Rows/0/0/1)$'
expect "the other values run at the first case's first argument where it has them" \
'BM_Near/0/0
BM_Near/1/0
BM_Near/1/1
BM_Near/0/1
' '^(BM_Near/0/0|BM_Near/1/0|BM_Near/0/1)$'
expect "of cases that bring as many values the first listed" \
'BM_Tie/0/0/0
BM_Tie/0/1/1
BM_Tie/0/2/1
BM_Tie/0/1/0
BM_Tie/0/2/0
' '^(BM_Tie/0/0/0|BM_Tie/0/1/1|BM_Tie/0/2/1)$'
expect "a value listed only beside another first argument still runs" \
'BM_Only/0/0
BM_Only/1/0
BM_Only/1/1
' '^(BM_Only/0/0|BM_Only/1/0|BM_Only/1/1)$'
expect "characters a regular expression reads are quoted" \
'BM_T<float>/x.y(1)
' '^(BM_T<float>/x\.y\(1\))$'
expect "no cases, no filter" '' ''
[ "$failed" -eq 0 ] && echo "bench-cases: all cases passed"
exit "$failed"
