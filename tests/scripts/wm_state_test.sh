#!/usr/bin/env bash
# scripts/wm-state on a screen of its own: a top-level window mapped is in the normal state, unmapped withdrawn, mapped
# again normal; an override-redirect window is left without a state; a window destroyed before its state is written
# does not end the keeper. Skipped (77) without Xvfb or python3.
set -u
keeper=$1
command -v Xvfb >/dev/null && command -v python3 >/dev/null || { echo "skipped: no Xvfb or python3"; exit 77; }
work=$(mktemp -d)
xvfb_pid="" keeper_pid=""
trap '[ -z "$keeper_pid" ] || kill "$keeper_pid" 2>/dev/null; [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 320x240x24 3>"$work/display" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for i in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAILED: Xvfb gave no display"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
"$keeper" >"$work/keeper.log" 2>&1 &
keeper_pid=$!
for i in $(seq 100); do grep -q "^ready" "$work/keeper.log" && break; sleep 0.1; done
grep -q "^ready" "$work/keeper.log" || { echo "FAILED: the keeper did not start:"; cat "$work/keeper.log"; exit 1; }
python3 - <<'EOF'
import ctypes, sys, time
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XCreateWindow.restype = ctypes.c_ulong
x.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p, ctypes.c_ulong,
                            ctypes.c_void_p]
for f in ("XMapWindow", "XUnmapWindow", "XDestroyWindow"):
    getattr(x, f).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                 ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
x.XFree.argtypes = [ctypes.c_void_p]

class Attributes(ctypes.Structure):  # XSetWindowAttributes
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("cursor", ctypes.c_ulong)]

CW_OVERRIDE_REDIRECT = 1 << 9
d = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(d)
wm_state = x.XInternAtom(d, b"WM_STATE", 0)
failed = False

def window(override=False):
    a = Attributes(override_redirect=1 if override else 0)
    return x.XCreateWindow(d, root, 0, 0, 50, 50, 0, 0, 1, None, CW_OVERRIDE_REDIRECT, ctypes.byref(a))

def state(w):  # the WM_STATE's state, None without the property
    kind, fmt, n, after, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    x.XGetWindowProperty(d, w, wm_state, 0, 2, 0, wm_state, ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(n),
                         ctypes.byref(after), ctypes.byref(data))
    value = ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[0] if data and kind.value == wm_state and n.value == 2 else None
    if data:
        x.XFree(data)
    return value

def wait_for(what, w, want):
    global failed
    until = time.monotonic() + 20
    while state(w) != want and time.monotonic() < until:
        time.sleep(0.02)
    if state(w) != want:
        print(f"FAILED: {what}: state {state(w)}, not {want}")
        failed = True

gone = window()
x.XMapWindow(d, gone)
x.XDestroyWindow(d, gone)
menu = window(override=True)
x.XMapWindow(d, menu)
top = window()
x.XSync(d, 0)
if state(top) is not None:
    print("FAILED: a window never mapped has a state")
    failed = True
x.XMapWindow(d, top)
wait_for("a mapped window (after one destroyed before its state was written)", top, 1)
if state(menu) is not None:
    print("FAILED: an override-redirect window mapped before it got a state")
    failed = True
x.XUnmapWindow(d, top)
wait_for("the window unmapped", top, 0)
x.XMapWindow(d, top)
wait_for("the window mapped again", top, 1)
sys.exit(1 if failed else 0)
EOF
rc=$?
kill -0 "$keeper_pid" 2>/dev/null || { echo "FAILED: the keeper ended:"; cat "$work/keeper.log"; rc=1; }
exit "$rc"
