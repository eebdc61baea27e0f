#!/usr/bin/env bash
# The Modern style with a pack's own looks: the checked program (the world of whole_play.sh's seed) with
# --graphics modern and the looks pack of the tests' pack writer (whole_modern_pack.exe <folder> looks), which
# replaces the sprite sheet the game cuts its units and map edges from (picture 200), the game's font by a grid
# atlas and the arrow cursor. At the first unit's order on the first map view the window as X shows it after the
# compositor's passes equals its golden (modern_pack_first_order.png: the unit and the edges in the sheet's bands,
# the windows' text in the atlas's boxes); the pointer over the window is the pack's arrow as X shows it (its size,
# hot spot and a pixel of its green). Then the host's quit and the quit question's second choice end the run with
# ShutdownGame's exit code 0. QOR_WRITE_GOLDEN=1 writes a missing golden from the window.
#   whole_modern_pack.sh <qor64_checked.exe> <trial_edition.exe> <whole_quit.exe> <whole_shell_frames.exe>
#                        <whole_modern_pack.exe> <run folder>
# Without Xvfb, xdotool, ImageMagick or python3 it is skipped (exit 77).
set -uo pipefail
exe=$1 edition=$2 quit=$3 frames=$4 pack_writer=$5
. "$(dirname "$0")/whole_common.sh"
. "$(dirname "$0")/whole_checked.sh"
. "$(dirname "$0")/whole_modern_common.sh"
modern_prepare "$6" looks xdotool import compare python3

# The cursor X shows now (XFixes): "<width> <height> <hot x> <hot y> <ARGB of the pixel at x y>"; its picture
# in the PAM file given third.
x_cursor() {
  python3 - "$1" "$2" "$3" <<'PY'
import ctypes, sys
class Image(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]
x11 = ctypes.CDLL("libX11.so.6")
fixes = ctypes.CDLL("libXfixes.so.3")
x11.XOpenDisplay.restype = ctypes.c_void_p
fixes.XFixesGetCursorImage.restype = ctypes.POINTER(Image)
fixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no display")
image = fixes.XFixesGetCursorImage(display)
if not image:
    sys.exit("no cursor image")
c = image.contents
x, y = int(sys.argv[1]), int(sys.argv[2])
pixel = c.pixels[y * c.width + x] & 0xFFFFFFFF if x < c.width and y < c.height else 0
with open(sys.argv[3], "wb") as out:
    out.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (c.width, c.height))
    for i in range(c.width * c.height):
        p = c.pixels[i]
        out.write(bytes([p >> 16 & 255, p >> 8 & 255, p & 255, p >> 24 & 255]))
print(c.width, c.height, c.xhot, c.yhot, "%08X" % pixel)
PY
}

new_game_to_first_order
window_equals "$main" "$golden/modern_pack_first_order.png" "the first order in the pack's looks"
if [ "$failed" -eq 0 ]; then
  # The pointer over the map: the host sets the pack's arrow (a green pixel inside its black edge at 3, 12).
  xdotool mousemove --window "$main" 400 300
  want="32 32 0 0 FF20C040" got=""
  for i in $(seq 40); do
    got=$(x_cursor 3 12 "$run-cursor.pam" 2>&1)
    [ "$got" = "$want" ] && break
    qor_nap 0.25
  done
  echo "the cursor X shows: $got"
  [ "$got" = "$want" ] || fail "the pointer is not the pack's arrow: $got, not $want (its picture: $run-cursor.pam)"
fi
[ "$failed" -eq 0 ] && "$wine" "$quit" </dev/null
answer_until "message"
kill -0 "$run_pid" 2>/dev/null && keys_to "$main" Down Return
ended=0
whole_wait_end || ended=1
[ "$ended" -eq 0 ] || fail "the run did not end after the quit: its prefix was ended"
[ "$rc" -eq 0 ] || fail "the run ended with exit code $rc, not ShutdownGame's 0"
[ "$failed" -eq 0 ] && echo "the Modern style in the pack's looks: the picture, the font and the arrow"
exit "$failed"
