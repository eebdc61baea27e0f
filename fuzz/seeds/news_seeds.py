#!/usr/bin/env python3
# The seeds of fuzz_dos_news: game memory holding a discovery message, the nation's adjective and
# the game's discovery pieces, the icon order and advance names, table rows with and without their
# ends, a KING.TXT topic with a placeholder and a "^", then scripts of the newspaper over the map,
# the discovery, the cabinet and the texts alone, one look each.
import os
import struct
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def linear(seg, off):
    return (seg * 16 + off) % 0x4000


def memory():
    m = bytearray(0x4000)

    def put(seg, off, text):
        at = linear(seg, off)
        for i, b in enumerate(text + b"\0"):
            m[(at + i) % 0x4000] = b

    put(0x12D8, 0x24FA, b"Roman know the art of Masonry.")
    put(0x12D8, 0x03DA + 32, b"Roman")
    put(0x1420, 0x3643, b" know ")
    put(0x1420, 0x364F, b" find ")
    put(0x1420, 0x3659, b"the art of ")
    put(0x1420, 0x3674, b".")
    put(0x13C8, 0x0000, b"Qor\xe9")
    struct.pack_into("<H", m, linear(0x12D0, 0x0062), 8)
    struct.pack_into("<H", m, linear(0x12D8, 0x4300), 1)
    return bytes(m) + struct.pack("<I", 0)


def tables():
    t = bytearray(2048)
    for i in range(72):
        t[i] = i
    for i, name in enumerate([b"Masonry", b"Writing", b"Sea Writing"]):
        t[72 + 22 * i:72 + 22 * i + len(name)] = name
    return bytes(t)


def rows():
    r = bytearray(1024)
    for k, text in enumerate([b" sages find\0", b"<*>\0", b"PRESS A KEY\n\0", b"\nthe secret of \0", b"!\0", b"Science"]):
        at = (k * 61) % (1024 - 80)
        r[at:at + len(text)] = text
    lengths = bytes([12, 4, 13, 16, 2, 7, 0, 250, 30, 12, 4, 13, 16, 2, 7, 0])
    return bytes(r) + lengths


def topic():
    text = b"The $US Herald   ^the second line "
    return struct.pack("<H", len(text)) + text.ljust(1100, b"\0")


def header(look, missing=0):
    return memory() + tables() + rows() + topic() + struct.pack("<I", missing) + bytes([look])


def call(hook, phase, site, args=0x0100, time=1000):
    return bytes([0, hook, phase, site]) + struct.pack("<I", time)[0:0] + struct.pack("<H", args)


def step_call(hook_index, phase, site_index, time):
    return bytes([0]) + struct.pack("<I", time) + bytes([hook_index, phase - 1, site_index]) + struct.pack("<H", 0x0100)


def step_window(kind_index, handle, template, time):
    return bytes([3]) + struct.pack("<I", time) + bytes([kind_index, handle, template - 145])


def step_frame(time):
    return bytes([5]) + struct.pack("<I", time)


def step_claim():
    return bytes([4]) + struct.pack("<I", 0) + bytes([2]) + struct.pack("<HHH", 1, 512, 320) + bytes([0, 2])


def step_texts(text):
    body = bytes([6]) + struct.pack("<I", 0) + bytes([len(text), 0]) + text + bytes([40])
    for piece in [b" know ", b" find ", b"the art of ", b"."]:
        body += bytes([len(piece)]) + piece
    return body + bytes([5]) + b"Roman" + bytes([90])


# Hook indexes in the fuzzer's list: 0 dialog, 1 newspaper, 2 research, 3 text, 4 centred text,
# 5 keyed text, 6 copy; sites: 0 discovery, 1 research, 2 government, 3-5 texts, 6 title, 7 top,
# 8 cabinet title, 9 keyed text, 10 copy, 11 elsewhere.
paper = (step_call(2, 1, 11, 100) + step_call(1, 1, 1, 200) + step_window(1, 1, 148, 210) + step_call(4, 1, 6, 220)
         + step_call(3, 1, 3, 230) + step_call(5, 1, 9, 240) + step_call(4, 1, 7, 250) + step_call(6, 1, 10, 260)
         + step_window(3, 1, 148, 270) + step_frame(300) + step_window(4, 1, 148, 310) + step_call(6, 1, 10, 320)
         + step_claim() + step_call(1, 2, 11, 400))
discovery = (step_call(2, 1, 11, 100) + step_call(0, 1, 0, 200) + step_window(1, 2, 147, 210) + step_frame(5000)
             + step_frame(900000) + step_call(1, 1, 11, 950000) + step_call(1, 2, 11, 960000))
cabinet = (step_call(1, 1, 2, 100) + step_window(1, 3, 148, 110) + step_call(4, 1, 8, 120) + step_call(6, 1, 10, 130)
           + step_window(5, 0, 145, 140) + step_window(2, 3, 148, 150))
texts = step_texts(b"Roman know the art of Masonry.") + step_texts(b"a\r\nb\rc\xc6\x01")

seeds = {"seed1": header(0) + paper, "seed2": header(0) + discovery, "seed3": header(1) + discovery,
         "seed4": header(2) + cabinet + paper, "seed5": header(2, 0x80000001) + texts + discovery}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
