#!/usr/bin/env python3
"""Draws the program's icon, host/win/qor64.ico: a ringed planet on a night-blue tile, at 16, 32
and 48 pixels, each a 32-bit image with its mask. Run it again after changing the drawing."""
import math
import os
import struct


def pixel(x, y, n):
    # Coordinates in tile units 0..1 at the pixel's centre.
    u = (x + 0.5) / n
    v = (y + 0.5) / n
    r = 0.5 - 1.0 / n
    inside_tile = abs(u - 0.5) <= r and abs(v - 0.5) <= r
    if not inside_tile:
        return (0, 0, 0, 0)
    colour = (28, 36, 84)
    # The ring behind the planet, tilted.
    du, dv = u - 0.5, v - 0.5
    ru = du * math.cos(0.4) + dv * math.sin(0.4)
    rv = -du * math.sin(0.4) + dv * math.cos(0.4)
    ring = (ru / 0.44) ** 2 + (rv / 0.14) ** 2
    planet = du * du + dv * dv <= 0.24 ** 2
    if 0.75 <= ring <= 1.0 and not (planet and rv < 0):
        colour = (236, 196, 92)
    if planet and not (0.75 <= ring <= 1.0 and rv > 0):
        shade = 1.0 - 0.5 * max(0.0, du + dv) / 0.34
        colour = (int(70 * shade), int(170 * shade), int(120 * shade))
    return colour + (255,)


def image(n):
    rows = []
    for y in reversed(range(n)):  # bottom-up, as a BMP
        rows.append(b"".join(struct.pack("BBBB", b, g, r, a) for (r, g, b, a) in (pixel(x, y, n) for x in range(n))))
    mask_row = (((n + 31) // 32) * 4)
    mask = b""
    for y in reversed(range(n)):
        row = bytearray(mask_row)
        for x in range(n):
            if pixel(x, y, n)[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(row)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, len(b"".join(rows)) + len(mask), 0, 0, 0, 0)
    return header + b"".join(rows) + mask


def main():
    sizes = [16, 32, 48]
    images = [image(n) for n in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qor64.ico")
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
