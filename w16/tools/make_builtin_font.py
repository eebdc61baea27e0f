#!/usr/bin/env python3
# Generates w16/gdi/w16_builtin_font.inc: the program's own bitmap font as a version-2 FNT image
# (16 pixels tall, ascent 13, characters 32-255 in code page 1252, proportional widths).
# The glyph shapes come from the public-domain misc-fixed 9x15 bold font of X11 (xfonts-base,
# 9x15B.pcf.gz); each glyph is trimmed to its ink plus one column of spacing, and one blank
# row is put on top as internal leading. Usage:
#   make_builtin_font.py [path/to/9x15B.pcf.gz] > w16/gdi/w16_builtin_font.inc
import gzip
import struct
import sys

DEFAULT_SOURCE = "/usr/share/fonts/X11/misc/9x15B.pcf.gz"

FIRST, LAST = 32, 255
DEFAULT_REL = ord("?") - FIRST  # default character relative to the first
PIXEL_HEIGHT, ASCENT, INTERNAL_LEADING = 16, 13, 1
AVERAGE_WIDTH, MAXIMUM_WIDTH = 8, 14
BLANK_WIDTH = 4  # characters without ink (space, no-break space)
FACE = b"Qor64 Chrome"
COPYRIGHT = b"Glyphs from the public-domain misc-fixed 9x15 bold font"

PCF_METRICS, PCF_BITMAPS, PCF_BDF_ENCODINGS = 4, 8, 32


class Pcf:
    """The parts of an X11 PCF font this tool needs: metrics, bitmaps and the encoding map."""

    def __init__(self, data):
        if data[:4] != b"\x01fcp":
            raise SystemExit("not a PCF font")
        (count,) = struct.unpack_from("<I", data, 4)
        self.data = data
        self.tables = {}
        for i in range(count):
            kind, fmt, size, offset = struct.unpack_from("<IIII", data, 8 + 16 * i)
            self.tables[kind] = (fmt, offset)
        self.metrics = self._metrics()
        self.bitmaps = self._bitmaps()
        self.encoding = self._encodings()

    def _table(self, kind):
        fmt, offset = self.tables[kind]
        (fmt2,) = struct.unpack_from("<I", self.data, offset)
        return fmt2, offset + 4, ">" if fmt2 & 4 else "<"

    def _metrics(self):
        fmt, at, e = self._table(PCF_METRICS)
        out = []
        if fmt & 0x100:  # compressed: five biased bytes
            (n,) = struct.unpack_from(e + "H", self.data, at)
            at += 2
            for i in range(n):
                lb, rb, w, a, d = (b - 0x80 for b in self.data[at + 5 * i: at + 5 * i + 5])
                out.append((lb, rb, w, a, d))
        else:
            (n,) = struct.unpack_from(e + "I", self.data, at)
            at += 4
            for i in range(n):
                lb, rb, w, a, d, _ = struct.unpack_from(e + "hhhhhH", self.data, at + 12 * i)
                out.append((lb, rb, w, a, d))
        return out

    def _bitmaps(self):
        fmt, at, e = self._table(PCF_BITMAPS)
        (n,) = struct.unpack_from(e + "I", self.data, at)
        offsets = struct.unpack_from(e + "%dI" % n, self.data, at + 4)
        sizes = struct.unpack_from(e + "4I", self.data, at + 4 + 4 * n)
        pad = 1 << (fmt & 3)
        unit = 1 << ((fmt >> 4) & 3)
        msb_bytes, msb_bits = bool(fmt & 4), bool(fmt & 8)
        base = at + 4 + 4 * n + 16
        blob = bytearray(self.data[base: base + sizes[fmt & 3]])
        if unit > 1 and msb_bytes != msb_bits:
            for i in range(0, len(blob) - unit + 1, unit):
                blob[i: i + unit] = blob[i: i + unit][::-1]
        if not msb_bits:
            blob = bytearray(int("{:08b}".format(b)[::-1], 2) for b in blob)
        glyphs = []
        for i in range(n):
            lb, rb, _, a, d = self.metrics[i]
            width = rb - lb
            stride = ((width + 7) // 8 + pad - 1) // pad * pad
            rows = []
            for r in range(a + d):
                row = blob[offsets[i] + r * stride: offsets[i] + (r + 1) * stride]
                rows.append([(row[x // 8] >> (7 - x % 8)) & 1 for x in range(width)])
            glyphs.append(rows)
        return glyphs

    def _encodings(self):
        fmt, at, e = self._table(PCF_BDF_ENCODINGS)
        min2, max2, min1, max1, _default = struct.unpack_from(e + "5h", self.data, at)
        span = max2 - min2 + 1
        count = span * (max1 - min1 + 1)
        indices = struct.unpack_from(e + "%dH" % count, self.data, at + 10)
        out = {}
        for k, index in enumerate(indices):
            if index != 0xFFFF:
                out[((k // span) + min1) << 8 | ((k % span) + min2)] = index
        return out

    def cell(self, codepoint, font_ascent, cell_width, cell_height):
        """The glyph drawn into a cell_width x cell_height box at its place, or None."""
        index = self.encoding.get(codepoint)
        if index is None:
            return None
        lb, rb, _, a, d = self.metrics[index]
        box = [[0] * cell_width for _ in range(cell_height)]
        for r, row in enumerate(self.bitmaps[index]):
            y = font_ascent - a + r
            for c, bit in enumerate(row):
                x = lb + c
                if bit and 0 <= x < cell_width and 0 <= y < cell_height:
                    box[y][x] = 1
        return box


def trimmed(box):
    """The box cut to its inked columns plus one column of spacing on the right."""
    columns = [x for x in range(len(box[0])) if any(row[x] for row in box)]
    if not columns:
        return [[0] * BLANK_WIDTH for _ in box]
    left, right = columns[0], columns[-1]
    return [row[left: right + 1] + [0] for row in box]


def build_fnt(pcf):
    cell_width, source_height, source_ascent = 9, PIXEL_HEIGHT - INTERNAL_LEADING, ASCENT - INTERNAL_LEADING
    fallback = pcf.cell(ord("?"), source_ascent, cell_width, source_height)
    glyphs = []
    for code in range(FIRST, LAST + 1):
        try:
            codepoint = ord(bytes([code]).decode("cp1252"))
        except UnicodeDecodeError:
            codepoint = None  # the five codes code page 1252 leaves undefined
        box = pcf.cell(codepoint, source_ascent, cell_width, source_height) if codepoint is not None else None
        box = trimmed(box if box is not None else fallback)
        box = [[0] * len(box[0])] * INTERNAL_LEADING + box
        assert len(box) == PIXEL_HEIGHT and 0 < len(box[0]) <= MAXIMUM_WIDTH
        glyphs.append(box)
    glyphs.append(glyphs[0])  # the table's closing entry repeats the space

    entries = len(glyphs)
    table_end = 118 + 4 * entries
    bits = bytearray()
    table = bytearray()
    offsets = {}
    for box in glyphs:
        key = tuple(tuple(row) for row in box)
        width = len(box[0])
        if key not in offsets:
            offsets[key] = table_end + len(bits)
            for strip in range((width + 7) // 8):
                for row in box:
                    byte = 0
                    for bit in range(8):
                        x = strip * 8 + bit
                        if x < width and row[x]:
                            byte |= 0x80 >> bit
                    bits.append(byte)
        table += struct.pack("<HH", width, offsets[key])
    face_at = table_end + len(bits)
    size = face_at + len(FACE) + 1
    assert size < 0x10000, "version-2 glyph offsets are 16-bit"
    width_bytes = sum((len(g[0]) + 7) // 8 for g in glyphs)
    width_bytes += width_bytes & 1

    header = bytearray(118)
    struct.pack_into("<HI", header, 0, 0x0200, size)
    header[6: 6 + len(COPYRIGHT)] = COPYRIGHT
    struct.pack_into("<HHHHHHH", header, 66, 0, 12, 96, 96, ASCENT, INTERNAL_LEADING, 0)
    struct.pack_into("<BBBHB", header, 80, 0, 0, 0, 700, 0)
    struct.pack_into("<HHBHH", header, 86, 0, PIXEL_HEIGHT, 0x21, AVERAGE_WIDTH, MAXIMUM_WIDTH)
    struct.pack_into("<BBBB", header, 95, FIRST, LAST, DEFAULT_REL, 0)
    struct.pack_into("<HIIIIB", header, 99, width_bytes, 0, face_at, 0, table_end, 0)
    return bytes(header + table + bits + FACE + b"\0")


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    with gzip.open(source, "rb") if source.endswith(".gz") else open(source, "rb") as f:
        pcf = Pcf(f.read())
    image = build_fnt(pcf)
    out = sys.stdout
    out.write("// Generated by w16/tools/make_builtin_font.py from 9x15B.pcf.gz (xfonts-base, public domain;\n")
    out.write("// see w16/data/builtin_font_LICENSE.txt). Do not edit: run the tool again.\n")
    out.write("// The built-in font: a version-2 FNT image of %d bytes.\n" % len(image))
    out.write("inline constexpr uint8_t kW16BuiltinFontImage[%d] = {\n" % len(image))
    for i in range(0, len(image), 16):
        out.write("    " + " ".join("0x%02X," % b for b in image[i: i + 16]) + "\n")
    out.write("};\n")


if __name__ == "__main__":
    main()
