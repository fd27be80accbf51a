"""PNG writer: every colour type and bit depth of the format, tRNS, Adam7 interlace, row filters.

Pixels are given as rows, top row first, each row a list of pixels:
  grey (0)            an int sample
  RGB (2)             (r, g, b)
  palette (3)         an int palette index
  grey + alpha (4)    (grey, alpha)
  RGBA (6)            (r, g, b, a)
Samples range over the bit depth (0..255 at depth 8, 0..65535 at depth 16, 0..15 at depth 4...).

    data = encode_png(2, 1, [[(255, 0, 0), (0, 0, 255)]], colour_type=RGB)
    write_png("out.png", 2, 1, rows, colour_type=PALETTE, palette=[(0, 0, 0), (255, 0, 0)],
              transparency=[0, 255], bit_depth=1, interlace=True, filter_type="cycle")
"""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"

GREY = 0
RGB = 2
PALETTE = 3
GREY_ALPHA = 4
RGBA = 6

# Samples per pixel and the bit depths the format allows, by colour type.
CHANNELS = {GREY: 1, RGB: 3, PALETTE: 1, GREY_ALPHA: 2, RGBA: 4}
BIT_DEPTHS = {
    GREY: (1, 2, 4, 8, 16),
    RGB: (8, 16),
    PALETTE: (1, 2, 4, 8),
    GREY_ALPHA: (8, 16),
    RGBA: (8, 16),
}

# Adam7 passes: first column, first row, column step, row step.
ADAM7 = (
    (0, 0, 8, 8),
    (4, 0, 8, 8),
    (0, 4, 4, 8),
    (2, 0, 4, 4),
    (0, 2, 2, 4),
    (1, 0, 2, 2),
    (0, 1, 1, 2),
)

FILTER_NONE, FILTER_SUB, FILTER_UP, FILTER_AVERAGE, FILTER_PAETH = range(5)


def chunk(kind, payload):
    """One chunk: length, type, data, CRC over type and data."""
    kind = kind.encode("ascii") if isinstance(kind, str) else kind
    crc = zlib.crc32(kind + payload) & 0xFFFFFFFF
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", crc)


def pass_size(width, height, pass_index):
    """Width and height of one Adam7 pass (0 when the pass holds no pixel)."""
    x0, y0, dx, dy = ADAM7[pass_index]
    w = (width - x0 + dx - 1) // dx if width > x0 else 0
    h = (height - y0 + dy - 1) // dy if height > y0 else 0
    return w, h


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_row(kind, row, prev, bpp):
    """Applies filter `kind` to one packed scanline; `prev` is the previous scanline of the same
    pass (zeros for the first), `bpp` the bytes per complete pixel (at least 1)."""
    if kind == FILTER_NONE:
        return bytes(row)
    out = bytearray(len(row))
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if kind == FILTER_SUB:
            p = a
        elif kind == FILTER_UP:
            p = b
        elif kind == FILTER_AVERAGE:
            p = (a + b) >> 1
        elif kind == FILTER_PAETH:
            p = _paeth(a, b, c)
        else:
            raise ValueError(f"unknown filter type {kind}")
        out[i] = (x - p) & 0xFF
    return bytes(out)


def _pack_row(samples, bit_depth):
    """Packs a row of samples: bytes for depth 8, big-endian pairs for 16, and for 1, 2 and 4
    the samples packed from the most significant bit, the last byte padded with zero bits."""
    if bit_depth == 8:
        return bytes(samples)
    if bit_depth == 16:
        return struct.pack(f">{len(samples)}H", *samples)
    per_byte = 8 // bit_depth
    out = bytearray((len(samples) + per_byte - 1) // per_byte)
    for i, s in enumerate(samples):
        out[i // per_byte] |= s << (8 - bit_depth * (i % per_byte + 1))
    return bytes(out)


def _check(width, height, rows, colour_type, bit_depth, palette, transparency):
    if colour_type not in CHANNELS:
        raise ValueError(f"unknown colour type {colour_type}")
    if bit_depth not in BIT_DEPTHS[colour_type]:
        raise ValueError(f"bit depth {bit_depth} is not allowed for colour type {colour_type}")
    if not (0 < width < 2**31 and 0 < height < 2**31):
        raise ValueError(f"image size {width} x {height} is out of range")
    if len(rows) != height or any(len(r) != width for r in rows):
        raise ValueError(f"pixel rows do not match the size {width} x {height}")
    limit = (1 << bit_depth) - 1
    if colour_type == PALETTE:
        if not palette or len(palette) > min(256, 1 << bit_depth):
            raise ValueError("a palette image needs 1 to 2^depth (at most 256) palette entries")
        limit = len(palette) - 1
    elif palette is not None and colour_type not in (RGB, RGBA):
        raise ValueError("only palette, RGB and RGBA images may carry a palette")
    channels = CHANNELS[colour_type]
    for row in rows:
        for px in row:
            values = (px,) if channels == 1 else tuple(px)
            if len(values) != channels or any(not 0 <= v <= limit for v in values):
                raise ValueError(f"pixel {px!r} does not fit colour type {colour_type} at depth {bit_depth}")
    for entry in palette or ():
        if len(entry) != 3 or any(not 0 <= v <= 255 for v in entry):
            raise ValueError(f"palette entry {entry!r} is not an 8-bit RGB triple")
    if transparency is not None:
        if colour_type == PALETTE:
            if len(transparency) > len(palette) or any(not 0 <= a <= 255 for a in transparency):
                raise ValueError("tRNS of a palette image holds at most one 8-bit alpha per entry")
        elif colour_type == GREY:
            if not 0 <= transparency <= (1 << bit_depth) - 1:
                raise ValueError("tRNS of a grey image is one grey sample")
        elif colour_type == RGB:
            if len(transparency) != 3 or any(not 0 <= v <= (1 << bit_depth) - 1 for v in transparency):
                raise ValueError("tRNS of an RGB image is one RGB sample triple")
        else:
            raise ValueError("images with an alpha channel take no tRNS chunk")


def _transparency_payload(colour_type, bit_depth, transparency):
    if colour_type == PALETTE:
        return bytes(transparency)
    if colour_type == GREY:
        return struct.pack(">H", transparency)
    return struct.pack(">3H", *transparency)


def _scanlines(width, height, rows, colour_type, bit_depth, interlace):
    """Yields the packed scanlines, grouped per pass: a list of (pass, [rows])."""
    channels = CHANNELS[colour_type]

    def samples(px):
        return (px,) if channels == 1 else tuple(px)

    def pack(pixels):
        flat = [s for px in pixels for s in samples(px)]
        return _pack_row(flat, bit_depth)

    if not interlace:
        return [[pack(row) for row in rows]]
    passes = []
    for x0, y0, dx, dy in ADAM7:
        lines = []
        if width > x0:
            for y in range(y0, height, dy):
                lines.append(pack(rows[y][x0::dx]))
        passes.append(lines)
    return passes


def _choose_filter(filter_type, line, prev, bpp, counter):
    if filter_type == "cycle":
        return counter % 5, filter_row(counter % 5, line, prev, bpp)
    if filter_type == "adaptive":
        best = None
        for kind in range(5):
            out = filter_row(kind, line, prev, bpp)
            cost = sum(v if v < 128 else 256 - v for v in out)
            if best is None or cost < best[0]:
                best = (cost, kind, out)
        return best[1], best[2]
    return filter_type, filter_row(filter_type, line, prev, bpp)


def image_data(width, height, rows, colour_type, bit_depth=8, interlace=False, filter_type=FILTER_NONE):
    """The uncompressed image data: every scanline with its filter-type byte, pass after pass.
    A pass without pixels contributes nothing. `filter_type` is 0..4 for one filter on every row,
    "cycle" for filter k mod 5 on the k-th scanline, or "adaptive" for the smallest sum of
    absolute differences per row."""
    if filter_type not in ("cycle", "adaptive") and filter_type not in range(5):
        raise ValueError(f"unknown filter choice {filter_type!r}")
    bpp = max(1, CHANNELS[colour_type] * bit_depth // 8)
    out = bytearray()
    counter = 0
    for lines in _scanlines(width, height, rows, colour_type, bit_depth, interlace):
        prev = bytes(len(lines[0])) if lines else b""
        for line in lines:
            kind, filtered = _choose_filter(filter_type, line, prev, bpp, counter)
            out.append(kind)
            out += filtered
            prev = line
            counter += 1
    return bytes(out)


def encode_png(
    width,
    height,
    rows,
    *,
    colour_type,
    bit_depth=8,
    palette=None,
    transparency=None,
    interlace=False,
    filter_type=FILTER_NONE,
    compression_level=9,
    idat_size=None,
):
    """Returns the bytes of a PNG file. `palette` is a list of (r, g, b) (required for PALETTE; an
    RGB or RGBA image may carry a suggested palette too); `transparency` the tRNS content: a list of
    alphas for a palette image, a grey sample for GREY, an (r, g, b) sample for RGB. `idat_size`
    splits the compressed data into IDAT chunks of at most that many bytes (one chunk by default).
    Chunk order: IHDR, PLTE, tRNS, IDAT..., IEND."""
    _check(width, height, rows, colour_type, bit_depth, palette, transparency)
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 1 if interlace else 0)
    out = bytearray(SIGNATURE)
    out += chunk("IHDR", ihdr)
    if palette is not None:
        out += chunk("PLTE", bytes(v for entry in palette for v in entry))
    if transparency is not None:
        out += chunk("tRNS", _transparency_payload(colour_type, bit_depth, transparency))
    raw = image_data(width, height, rows, colour_type, bit_depth, interlace, filter_type)
    compressed = zlib.compress(raw, compression_level)
    step = idat_size or len(compressed)
    for start in range(0, len(compressed), step):
        out += chunk("IDAT", compressed[start : start + step])
    out += chunk("IEND", b"")
    return bytes(out)


def write_png(path, width, height, rows, **options):
    """Writes `encode_png(width, height, rows, **options)` to `path`."""
    data = encode_png(width, height, rows, **options)
    with open(path, "wb") as f:
        f.write(data)
    return data
