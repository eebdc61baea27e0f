#!/usr/bin/env bash
# scripts/check-layers over a tree of the test's own, three folders in layers (ground < middle < top): a higher
# folder's routine table may bring its own folder's types to a lower includer, never a header of a third folder
# that the includer may not use, however deep the include that brings it; a direct include upward is refused as
# before, and an include cycle ends.
set -u
check_layers=$1
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ground" "$work/middle" "$work/top/core"
cat >"$work/CMakeLists.txt" <<'CM'
set(QOR_FOLDERS ground middle top)
set(QOR_DEPS_ground "")
set(QOR_DEPS_middle ground)
set(QOR_DEPS_top ground middle)
CM
printf '#pragma once\n#include "top/core/top_deep.h"\n' >"$work/top/core/top_types.h"
printf '#pragma once\n#include "top/core/top_types.h"\n' >"$work/top/core/top_deep.h"   # a cycle
printf '#pragma once\n#include "top/core/top_types.h"\n#include "middle/middle_routines.h"\n' >"$work/top/top_routines.h"
printf '#pragma once\n' >"$work/middle/middle_routines.h"
printf '#pragma once\n' >"$work/middle/middle_types.h"
printf '#include "top/top_routines.h"\n' >"$work/ground/uses_top.cpp"
printf '#include "top/top_routines.h"\n' >"$work/middle/uses_top.cpp"
out=$(python3 "$check_layers" "$work"); rc=$?
[ "$rc" = 0 ] || { echo "FAILED: a table with its own folder's types and another table refused: $out"; failed=1; }
# The table's own type now brings a middle header that is no routine table: the ground may not reach it.
printf '#pragma once\n#include "top/core/top_types.h"\n#include "middle/middle_types.h"\n' >"$work/top/core/top_deep.h"
out=$(python3 "$check_layers" "$work"); rc=$?
[ "$rc" = 1 ] || { echo "FAILED: the deep include of a third folder passed ($rc)"; failed=1; }
echo "$out" | grep -qx 'ground/uses_top.cpp:1: ground/ reaches "middle/middle_types.h" through the routine table "top/top_routines.h"' ||
  { echo "FAILED: the offence is not named at the ground's include: $out"; failed=1; }
echo "$out" | grep -q '^middle/' && { echo "FAILED: the middle, which may use its own header, was refused: $out"; failed=1; }
[ "$(echo "$out" | grep -c reaches)" = 1 ] || { echo "FAILED: not one offence: $out"; failed=1; }
# A direct include of a higher folder's header that is no table stays refused.
printf '#include "top/core/top_types.h"\n' >"$work/ground/direct.cpp"
out=$(python3 "$check_layers" "$work")
echo "$out" | grep -q '^ground/direct.cpp:1: ground/ may not include "top/core/top_types.h"' ||
  { echo "FAILED: the direct include passed: $out"; failed=1; }
exit $failed
