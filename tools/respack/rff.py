"""Font metrics files (.rff): the writer, and damaged files for the readers' tests.

All numbers big-endian; bytes are signed unless said otherwise.

    byte    format: 0x30 8-byte glyph parts, top bit set 7-byte parts, anything else 6-byte parts
    byte    advance direction (1 +x, 2 +y, 4 -x, 8 -y)
    byte    line direction (same values)
    byte    leading
    byte    baseline: distance from the line top to the baseline
    byte    descent
    byte    space spacing  } a character without a glyph advances by their sum
    byte    char spacing   }
    int16   C, the number of characters
    int16   P, the number of glyph parts of all characters
    C uint16    the characters' codes (Unicode), ascending
    C uint16    byte offset of each character's glyph record in the glyph data
    glyph data, 2C + P * part size bytes: per character one record
        ubyte   advance
        ubyte   part count n
        n parts: source x, source y, dx, dy, w, h
            6-byte: ubyte x, ubyte y;  7-byte: ubyte x, int16 y;  8-byte: int16 x, int16 y
            then byte dx (left edge from the pen), byte dy (bottom edge above the baseline),
            ubyte w, ubyte h

A part of a glyph drawn with the pen at the line top goes to (pen x + dx, pen y + baseline - dy - h).
"""

import os
import struct
from typing import NamedTuple

from . import png
from .textpack import write_if_changed

FORMAT_8 = 0x30
FORMAT_7 = 0x80
FORMAT_6 = 0x31

RIGHT, DOWN, LEFT, UP = 1, 2, 4, 8


def part_size(fmt):
    return 8 if fmt == FORMAT_8 else 7 if fmt & 0x80 else 6


def format_for_sheet(width, height):
    """The smallest part layout whose source coordinates reach every pixel of the sheet."""
    if width <= 256 and height <= 256:
        return FORMAT_6
    if width <= 256:
        return FORMAT_7
    return FORMAT_8


class Part(NamedTuple):
    x: int  # source rectangle in the glyph sheet
    y: int
    dx: int  # left edge, right of the pen
    dy: int  # bottom edge, above the baseline
    w: int
    h: int


class Glyph(NamedTuple):
    advance: int
    parts: tuple = ()


class Metrics(NamedTuple):
    baseline: int
    descent: int
    leading: int = 0
    space_spacing: int = 0
    char_spacing: int = 0
    advance_direction: int = RIGHT
    line_direction: int = DOWN

    def line_size(self):
        return self.leading + self.baseline + self.descent


def _check(value, low, high, what):
    if not low <= value <= high:
        raise ValueError(f"{what} {value} outside {low}..{high}")


def _part_bytes(fmt, p):
    size = part_size(fmt)
    coord_high = 0x7FFF  # 16-bit source coordinates are read as signed
    _check(p.x, 0, coord_high if size == 8 else 255, "part source x")
    _check(p.y, 0, 255 if size == 6 else coord_high, "part source y")
    _check(p.dx, -128, 127, "part dx")
    _check(p.dy, -128, 127, "part dy")
    _check(p.w, 0, 255, "part width")
    _check(p.h, 0, 255, "part height")
    xy = {6: ">BB", 7: ">BH", 8: ">HH"}[size]
    return struct.pack(xy, p.x, p.y) + struct.pack(">bbBB", p.dx, p.dy, p.w, p.h)


def encode(fmt, metrics, glyphs):
    """The .rff bytes of `glyphs` ({code: Glyph}) in part layout `fmt`. Every character gets its
    own record, so the glyph data is exactly 2C + P * part size bytes as the counts say."""
    _check(fmt, 0, 255, "format")
    for name in ("advance_direction", "line_direction"):
        if getattr(metrics, name) not in (RIGHT, DOWN, LEFT, UP):
            raise ValueError(f"{name} {getattr(metrics, name)}: 1, 2, 4 or 8")
    for name in ("leading", "baseline", "descent", "space_spacing", "char_spacing"):
        _check(getattr(metrics, name), -128, 127, name)
    codes = sorted(glyphs)
    if codes and not 0 <= codes[0] <= codes[-1] <= 0xFFFF:
        raise ValueError("character codes outside 0..0xFFFF")
    data = bytearray()
    offsets = []
    for code in codes:
        g = glyphs[code]
        _check(g.advance, 0, 255, f"advance of U+{code:04X}")
        _check(len(g.parts), 0, 255, f"part count of U+{code:04X}")
        offsets.append(len(data))
        data += bytes([g.advance, len(g.parts)])
        for p in g.parts:
            data += _part_bytes(fmt, p)
    parts = sum(len(glyphs[c].parts) for c in codes)
    _check(len(codes), 0, 0x7FFF, "character count")
    _check(parts, 0, 0x7FFF, "part count")
    # 0xFFFF marks "no glyph" and readers keep offsets in signed 16 bits.
    if offsets and offsets[-1] > 0x7FFF:
        raise ValueError(f"glyph data of {len(data)} bytes: records must start below 32768")
    m = metrics
    head = struct.pack(">BbbbbbbbhH", fmt, m.advance_direction, m.line_direction, m.leading, m.baseline, m.descent, m.space_spacing, m.char_spacing, len(codes), parts)
    return head + struct.pack(f">{len(codes)}H", *codes) + struct.pack(f">{len(offsets)}H", *offsets) + bytes(data)


# Damaged files for the readers' tests. Truncations are left to the tests (every prefix of a
# good file); these are the damages a prefix cannot show. Each entry: file name, what is wrong,
# what a sound reader does with it.


def _fixture_font():
    """Two characters, 'A' with two parts and 'B' with one, 8-byte parts."""
    glyphs = {
        0x41: Glyph(9, (Part(0, 0, 0, 0, 8, 10), Part(8, 0, 2, 10, 4, 3))),
        0x42: Glyph(8, (Part(0, 10, 1, 0, 6, 10),)),
    }
    return encode(FORMAT_8, Metrics(baseline=12, descent=3, leading=1, space_spacing=4, char_spacing=1), glyphs)


def _with(data, offset, fmt, *values):
    out = bytearray(data)
    struct.pack_into(fmt, out, offset, *values)
    return bytes(out)


def damaged_fonts():
    """[(name, bytes, what is wrong, what a reader does)] of crafted damaged .rff files, all
    against a 16 x 16 glyph sheet. Offsets: counts at 8 and 10, codes at 12, glyph offsets at
    16, glyph data at 20 ('A' record at 20, 'B' record at 38)."""
    good = _fixture_font()
    return [
        ("good.rff", good, "intact: 'A' of two parts, 'B' of one", "loads"),
        ("negative_chars.rff", _with(good, 8, ">h", -1), "character count -1", "refused"),
        ("negative_parts.rff", _with(good, 10, ">h", -3), "part count -3", "refused"),
        ("chars_past_data.rff", _with(good, 8, ">h", 0x7FFF), "character count 32767 in a file of 48 bytes", "refused"),
        ("parts_past_data.rff", _with(good, 10, ">h", 0x7000), "part count 28672 in a file of 48 bytes", "refused"),
        ("offset_past_data.rff", _with(good, 18, ">H", 0x7000), "glyph record of 'B' at offset 28672", "'B' glyph-less, 'A' drawn"),
        ("record_past_data.rff", _with(good, 39, ">B", 200), "'B' record says 200 parts", "'B' glyph-less, 'A' drawn"),
        ("part_past_sheet.rff", _with(good, 38 + 2, ">hh", 12, 14), "'B' part at (12, 14), 6 x 10, past the 16 x 16 sheet", "loads; nothing drawn outside the sheet"),
        ("negative_source.rff", _with(good, 20 + 2, ">hh", -20, -1), "'A' first part at source (-20, -1)", "loads; nothing drawn outside the sheet"),
        ("bad_directions.rff", _with(good, 1, ">bb", 3, 0), "advance direction 3, line direction 0", "loads; the pen does not move"),
        ("unsorted_codes.rff", _with(good, 12, ">HH", 0x42, 0x41), "codes 'B', 'A' out of order", "loads; lookups find at most the wrong glyph"),
        ("empty.rff", encode(FORMAT_6, Metrics(baseline=10, descent=2, space_spacing=5, char_spacing=1), {}), "no characters", "loads; every character advances by 6"),
    ]


def write_fixtures(folder):
    """Writes the damaged fonts, their 16 x 16 sheet "sheet.png" and "manifest.txt" (one line
    per file: name, what a reader does, what is wrong); only changed files are written again.
    Returns the names written."""
    os.makedirs(folder, exist_ok=True)
    out = {}
    lines = ["# damaged .rff fixtures on sheet.png (16 x 16): file | what a reader does | what is wrong"]
    for name, data, wrong, outcome in damaged_fonts():
        out[name] = data
        lines.append(f"{name} | {outcome} | {wrong}")
    out["manifest.txt"] = ("\n".join(lines) + "\n").encode("utf-8")
    rows = [[(255, 255, 255, 255 if (x + y) % 3 else 128) for x in range(16)] for y in range(16)]
    out["sheet.png"] = png.encode_png(16, 16, rows, colour_type=png.RGBA)
    return [name for name, data in out.items() if write_if_changed(os.path.join(folder, name), data)]
