"""A small .rff reader for the tests and the folder check, written from the format on its own, and a pen that lays out
a line of text the way the drawing code does for an upright font (advance +x, lines +y)."""

import struct


class RffError(Exception):
    pass


class Font:
    """Header fields, `codes` (in file order), and `glyphs`: {code: (advance, [(sx, sy, dx, dy, w, h)])}.
    Raises RffError on any count, offset or record that runs past the bytes present."""

    def __init__(self, data):
        if len(data) < 12:
            raise RffError("header cut off")
        (self.format, self.advance_dir, self.line_dir, self.leading, self.baseline, self.descent, self.space_spacing, self.char_spacing, count, parts) = struct.unpack(">Bbbbbbbbhh", data[:12])
        if count < 0 or parts < 0:
            raise RffError("negative count")
        self.part_size = 8 if self.format == 0x30 else 7 if self.format & 0x80 else 6
        glyph_start = 12 + 4 * count
        glyph_size = 2 * count + parts * self.part_size
        if len(data) != glyph_start + glyph_size:
            raise RffError(f"{len(data)} bytes, the counts say {glyph_start + glyph_size}")
        self.codes = list(struct.unpack(f">{count}H", data[12 : 12 + 2 * count]))
        offsets = struct.unpack(f">{count}H", data[12 + 2 * count : glyph_start])
        glyph_data = data[glyph_start:]
        self.glyphs = {}
        total_parts = 0
        for code, offset in zip(self.codes, offsets):
            if offset + 2 > len(glyph_data):
                raise RffError(f"U+{code:04X}: record past the glyph data")
            advance, n = glyph_data[offset], glyph_data[offset + 1]
            end = offset + 2 + n * self.part_size
            if end > len(glyph_data):
                raise RffError(f"U+{code:04X}: parts past the glyph data")
            layout = {6: ">BBbbBB", 7: ">BhbbBB", 8: ">hhbbBB"}[self.part_size]
            glyph_parts = [struct.unpack_from(layout, glyph_data, offset + 2 + i * self.part_size) for i in range(n)]
            self.glyphs[code] = (advance, glyph_parts)
            total_parts += n
        if total_parts != parts:
            raise RffError(f"{total_parts} parts in the records, the header says {parts}")

    def line_size(self):
        return self.leading + self.baseline + self.descent

    def layout(self, text, x=0, y=0):
        """[(code, [(dest x, dest y, w, h, src x, src y)])] of each character of `text` with the
        pen starting at (x, y), the line top; a character without glyph advances by the two
        spacings."""
        out = []
        for ch in text:
            glyph = self.glyphs.get(ord(ch))
            if glyph is None:
                out.append((ord(ch), []))
                x += self.space_spacing + self.char_spacing
                continue
            advance, parts = glyph
            out.append((ord(ch), [(x + dx, y + self.baseline - dy - h, w, h, sx, sy) for sx, sy, dx, dy, w, h in parts]))
            x += advance
        return out
