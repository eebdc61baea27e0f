#!/usr/bin/env bash
# scripts/wine-common's qor_wine_prefix_copy over a small made prefix of our own: the system folder's files are the
# template's (hard links), every other file is the copy's own, so that a run writing its registry or an .ini file
# in place leaves the template and every other copy as they were; links and empty folders come across.
set -u
common=$1
. "$common"
failed=0
check() { if ! eval "$2"; then echo "FAILED: $1"; failed=1; fi; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
t=$work/template
mkdir -p "$t/drive_c/windows/system32/drivers" "$t/drive_c/users/player/AppData/Local" "$t/dosdevices"
echo dll >"$t/drive_c/windows/system32/kernel32.dll"
echo sys >"$t/drive_c/windows/system32/drivers/null.sys"
echo reg >"$t/system.reg"
echo ini >"$t/drive_c/windows/win.ini"
ln -s ../drive_c "$t/dosdevices/c:"
qor_wine_prefix_copy "$t" "$work/a" || { echo "FAILED: the copy"; exit 1; }
qor_wine_prefix_copy "$t" "$work/b" || { echo "FAILED: the second copy"; exit 1; }
inode() { stat -c %i "$1"; }
check "a DLL of the system folder is the template's file" \
  '[ "$(inode "$work/a/drive_c/windows/system32/kernel32.dll")" = "$(inode "$t/drive_c/windows/system32/kernel32.dll")" ]'
check "the system folder's subfolders too" \
  '[ "$(inode "$work/a/drive_c/windows/system32/drivers/null.sys")" = "$(inode "$t/drive_c/windows/system32/drivers/null.sys")" ]'
check "the registry is the copy's own" '[ "$(inode "$work/a/system.reg")" != "$(inode "$t/system.reg")" ]'
check "an .ini file beside the system folder is the copy's own" \
  '[ "$(inode "$work/a/drive_c/windows/win.ini")" != "$(inode "$t/drive_c/windows/win.ini")" ]'
echo changed >"$work/a/system.reg"
echo changed >"$work/a/drive_c/windows/win.ini"
check "writing the copy's registry in place leaves the template's" '[ "$(cat "$t/system.reg")" = reg ]'
check "and the other copy's" '[ "$(cat "$work/b/system.reg")" = reg ] && [ "$(cat "$work/b/drive_c/windows/win.ini")" = ini ]'
check "the content comes across" '[ "$(cat "$work/a/drive_c/windows/system32/kernel32.dll")" = dll ]'
check "a link stays a link" '[ -L "$work/a/dosdevices/c:" ] && [ "$(readlink "$work/a/dosdevices/c:")" = ../drive_c ]'
check "an empty folder comes across" '[ -d "$work/a/drive_c/users/player/AppData/Local" ]'
check "nothing of the system folder is copied twice" \
  '[ ! -e "$work/a/drive_c/windows/system32/system32" ] && [ "$(find "$work/a" -type f | wc -l)" = 4 ]'
exit "$failed"
