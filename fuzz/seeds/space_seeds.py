#!/usr/bin/env python3
# The seeds of fuzz_dos_space: game memory holding the human player, the arriving nation's argument,
# star positions, part tiles and the launch flags, tables with the arrival's key, a KING.TXT topic
# of "^" chunks, then scripts of the spaceship screen (opened, evaluated, tiles, copies that start
# the stars, frames) and of the arrival (armed, its dialog, pan steps, the rest, either picture,
# polls, the end), one look each.
import os
import struct
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)

HOOKS = [47, 49, 54, 71, 91, 93, 167, 168, 233, 195, 69, 132, 134, 89, 116, 30]
PLACES = [0x1070004C, 0x107000CC, 0x10700DC2, 0x10700E8D, 0x1070055E, 0x10700716, 0x1070068A, 0x11D80097,
          0x11D8051C, 0x11D8054B, 0x11D805AD, 0x11D806BB, 0x11D807E0, 0x11D80821, 0x11D800FB, 0x10000010]
ARGS = 0x0200


def linear(seg, off):
    return (seg * 16 + off) % 0x4000


def memory(human, nation, mode):
    m = bytearray(0x4000)
    struct.pack_into("<H", m, linear(0x12D8, 0x4300), human)
    struct.pack_into("<HH", m, linear(0x0100, ARGS), nation, mode & 0xFFFF)
    for i in range(20):
        struct.pack_into("<H", m, linear(0x1290, 0x0166) + 2 * i, 16 + 20 * i)
        struct.pack_into("<H", m, linear(0x1290, 0x013E) + 2 * i, 24 + 13 * i)
    struct.pack_into("<H", m, linear(0x1290, 0x00D2 + 26), 3)
    struct.pack_into("<H", m, linear(0x12D0, 0x00B6), 1 << nation)
    for k in range(10):
        struct.pack_into("<H", m, linear(0x1420, 0x5246) + 2 * k, 0x100 + k)
    m[linear(0x13C8, 0):linear(0x13C8, 0) + 8] = b"Qorians\0"
    return bytes(m) + struct.pack("<I", 0)


def tables():
    t = bytearray(512)
    for table, key in ((68, b"*SHIP"), (69, b"*SHIP2"), (66, b"LAUNCH")):
        at = (table * 24) % (512 - 24)
        t[at] = len(key) + 1
        t[at + 1:at + 1 + len(key)] = key
    return bytes(t)


def text(body):
    return struct.pack("<H", len(body)) + body


# One step of the script: its pick (0-3 a call, 4-5 a window event, 6 a frame), the time it adds
# (in 64 microseconds), then its fields.
def call(hook, phase, place, time=4):
    return bytes([0]) + struct.pack("<H", time) + bytes([HOOKS.index(hook), phase - 1, PLACES.index(place)]) \
        + struct.pack("<H", ARGS)


def window(kind, handle, template=148, parent=0, control=999, time=4):
    kinds = [1, 2, 3, 23]
    return bytes([4]) + struct.pack("<H", time) + bytes(
        [kinds.index(kind), handle, template - 147, parent, control - 998])


def bitmap(handle, action, time=4):
    return bytes([4]) + struct.pack("<H", time) + bytes([3, 0, 0, 0, 0, handle, action - 1])


def frame(time=400):
    return bytes([6]) + struct.pack("<H", time)


def seed(name, look, human, nation, mode, body, script):
    data = memory(human, nation, mode) + tables() + text(body) + struct.pack("<I", 0) + bytes([look]) + script
    open(os.path.join(out, name), "wb").write(data)


chunks = b"The ship^" + b"".join(b"Year %d^" % i for i in range(2, 18)) + b"Long live^the $US!^tail"
arrival = (call(195, 1, 0x10000010) + window(2, 6) + call(71, 2, 0x11D80097)
           + b"".join(call(93, 1, 0x11D8051C, 3000) + frame(3000) for _ in range(20))
           + call(69, 1, 0x11D8054B))
own = arrival + call(132, 1, 0x11D805AD) + b"".join(frame(2000) for _ in range(6)) \
    + b"".join(call(116, 1, 0x11D807E0, 1) for _ in range(90)) + call(30, 1, 0x11D80821) + call(195, 2, 0x10000010)
palace = arrival + call(134, 1, 0x11D806BB) + window(2, 7) + call(134, 2, 0x11D806BB) \
    + b"".join(call(116, 1, 0x11D807E0, 1) for _ in range(50)) + call(195, 2, 0x10000010)
screen = (call(47, 1, 0x10000010) + window(2, 5) + call(71, 2, 0x1070004C) + call(91, 2, 0x107000CC)
          + bitmap(3, 1) + call(49, 1, 0x10000010) + call(167, 1, 0x1070055E) + call(233, 1, 0x1070068A)
          + window(1, 4, parent=5) + call(93, 1, 0x10700DC2)
          + b"".join(frame(900) for _ in range(12)) + call(54, 1, 0x10000010) + window(3, 5))
for look in range(3):
    seed("own%d" % look, look, 3, 3, 15, chunks, own)
    seed("palace%d" % look, look, 1, 3, 15, chunks, palace)
    seed("screen%d" % look, look, 1, 2, 15, b"", screen)
seed("viewed", 0, 1, 2, -1, b"", screen)
seed("long_text", 1, 3, 3, 15, b"x" * 600 + b"^$US^" * 10, own)
