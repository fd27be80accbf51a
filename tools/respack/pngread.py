"""A small PNG reader for the tests and the folder check, written from the PNG format on its own: chunks with their
CRCs, zlib inflate, the five row filters, Adam7 and sample unpacking."""

import struct
import zlib

PNG_SIGNATURE = bytes([137, 80, 78, 71, 13, 10, 26, 10])

# Adam7 as the format lists it: for each pass its first column, first row, column and row steps.
PASSES = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


class PngError(Exception):
    pass


def chunks(data):
    """[(type, payload, crc_ok)] of the file; raises PngError on a bad signature or a cut chunk."""
    if data[:8] != PNG_SIGNATURE:
        raise PngError("bad signature")
    out, pos = [], 8
    while pos < len(data):
        if pos + 12 > len(data):
            raise PngError("chunk header cut off")
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind = data[pos + 4 : pos + 8]
        payload = data[pos + 8 : pos + 8 + length]
        if len(payload) != length or pos + 12 + length > len(data):
            raise PngError("chunk data cut off")
        (crc,) = struct.unpack(">I", data[pos + 8 + length : pos + 12 + length])
        out.append((kind.decode("ascii"), payload, zlib.crc32(kind + payload) & 0xFFFFFFFF == crc))
        pos += 12 + length
    return out


def unfilter(kind, line, prev, bpp):
    out = bytearray(len(line))
    for i in range(len(line)):
        a = out[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if kind == 0:
            p = 0
        elif kind == 1:
            p = a
        elif kind == 2:
            p = b
        elif kind == 3:
            p = (a + b) // 2
        elif kind == 4:
            est = a + b - c
            da, db, dc = abs(est - a), abs(est - b), abs(est - c)
            p = a if da <= db and da <= dc else (b if db <= dc else c)
        else:
            raise PngError(f"filter type {kind}")
        out[i] = (line[i] + p) % 256
    return bytes(out)


def unpack(line, count, depth):
    if depth == 8:
        return list(line[:count])
    if depth == 16:
        return [line[2 * i] << 8 | line[2 * i + 1] for i in range(count)]
    mask = (1 << depth) - 1
    values = []
    for i in range(count):
        bit = i * depth
        values.append((line[bit // 8] >> (8 - depth - bit % 8)) & mask)
    return values


class Decoded:
    """The decoded file: header fields, chunk list, raw inflated stream, per-pass scanline filter
    types, and the pixels as rows of sample tuples."""

    def __init__(self, data):
        self.chunks = chunks(data)
        names = [c[0] for c in self.chunks]
        if not names or names[0] != "IHDR" or names[-1] != "IEND":
            raise PngError(f"chunk order {names}")
        ihdr = self.chunks[0][1]
        self.width, self.height, self.depth, self.colour_type, comp, filt, self.interlace = struct.unpack(">IIBBBBB", ihdr)
        if comp or filt:
            raise PngError("unknown compression or filter method")
        self.palette = None
        self.trns = None
        for kind, payload, _ in self.chunks:
            if kind == "PLTE":
                self.palette = [tuple(payload[i : i + 3]) for i in range(0, len(payload), 3)]
            elif kind == "tRNS":
                self.trns = payload
        self.raw = zlib.decompress(b"".join(p for k, p, _ in self.chunks if k == "IDAT"))
        channels = CHANNELS[self.colour_type]
        bits = channels * self.depth
        bpp = max(1, bits // 8)
        self.filters = []
        pixels = [[None] * self.width for _ in range(self.height)]
        passes = PASSES if self.interlace else [(0, 0, 1, 1)]
        pos = 0
        self.pass_rows = []
        for x0, y0, dx, dy in passes:
            xs = list(range(x0, self.width, dx))
            ys = list(range(y0, self.height, dy))
            self.pass_rows.append((len(xs), len(ys) if xs else 0))
            if not xs or not ys:
                continue
            stride = (len(xs) * bits + 7) // 8
            prev = bytes(stride)
            for y in ys:
                kind = self.raw[pos]
                self.filters.append(kind)
                line = unfilter(kind, self.raw[pos + 1 : pos + 1 + stride], prev, bpp)
                pos += 1 + stride
                samples = unpack(line, len(xs) * channels, self.depth)
                for i, x in enumerate(xs):
                    pixels[y][x] = tuple(samples[i * channels : (i + 1) * channels])
                prev = line
        if pos != len(self.raw):
            raise PngError(f"{len(self.raw) - pos} bytes left after the image data")
        self.rows = [[p[0] if channels == 1 else p for p in row] for row in pixels]

    def rgba8(self, x, y):
        """The pixel as 8-bit RGBA: palette and grey expanded, tRNS applied, 16 bits rounded."""
        px = self.rows[y][x]
        d = self.depth

        def to8(v):
            return round(v * 255 / ((1 << d) - 1))

        t = self.colour_type
        if t == 3:
            alpha = self.trns[px] if self.trns and px < len(self.trns) else 255
            return self.palette[px] + (alpha,)
        if t == 0:
            key = struct.unpack(">H", self.trns)[0] if self.trns else None
            return (to8(px),) * 3 + (0 if px == key else 255,)
        if t == 4:
            return (to8(px[0]),) * 3 + (to8(px[1]),)
        if t == 2:
            key = struct.unpack(">3H", self.trns) if self.trns else None
            return tuple(to8(v) for v in px) + (0 if px == key else 255,)
        return tuple(to8(v) for v in px)
