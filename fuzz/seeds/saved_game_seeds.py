#!/usr/bin/env python3
"""Writes the seeds of fuzz_saved_game into the folder given: saved files of the three image
formats (a game at its start: the version word, a turn and zeros elsewhere), encoded and raw, one
with each checked table index outside its table, cut and over-long files."""
import os
import sys

CURRENT, OLDER, UNVERSIONED = 107194, 107192, 101856


def encode(data):
    out, i = bytearray(), 0
    while i < len(data):
        j = i + 1
        while j < len(data) and data[j] == data[i] and j - i < 127:
            j += 1
        if j - i >= 3:
            out += bytes([j - i, data[i]])
            i = j
            continue
        k = i
        while k < len(data) and k - i < 127 and not (k + 2 < len(data) and data[k] == data[k + 1] == data[k + 2]):
            k += 1
        out += bytes([0x80 + k - i]) + data[i:k]
        i = k
    return bytes(out)


def image(size, version, fields=()):
    b = bytearray(size)
    at = 0
    if version is not None:
        b[0:2] = version.to_bytes(2, 'little')
        at = 2
    b[at:at + 2] = (7).to_bytes(2, 'little')  # the turn
    for offset, value in fields:
        b[offset:offset + 2] = (value & 0xFFFF).to_bytes(2, 'little')
    return bytes(b)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    current = image(CURRENT, 0xFFFE)
    seeds = {
        'current': encode(current),
        'older': encode(image(OLDER, 0xFFFF)),
        'unversioned_raw': image(UNVERSIONED, None),
        'unversioned': encode(image(UNVERSIONED, None)),
        'human_8': encode(image(CURRENT, 0xFFFE, [(4, 8)])),
        'difficulty_5': encode(image(CURRENT, 0xFFFE, [(12, 5)])),
        'replay_4097': encode(image(CURRENT, 0xFFFE, [(35658, 4097)])),
        'nation_16': encode(image(CURRENT, 0xFFFE, [(2386 + 14, 16)])),
        'government_6': encode(image(CURRENT, 0xFFFE, [(1810, 6)])),
        'city_owner_8': encode(image(CURRENT, 0xFFFE, [(5858 + 10, 0x0800)])),
        'unit_type_28': encode(image(CURRENT, 0xFFFE, [(10394 + 2, 0x1C00)])),
        'cut': encode(current)[:200],
        'wrong_length': encode(current[:-1]),
        'old_tail': encode(current) + encode(bytes(300)),
        'empty': b'',
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main(sys.argv[1])
