"""The game's bitmap fonts: glyph sheets (.png) and metrics (.rff), rasterised from DejaVu.

A family is one face at one size with one character set; it is rasterised once and packed into
one sheet layout. Every metrics file of a family and every coloured sheet of it share that
layout, so any metrics of the family draw from any of its sheets (the game pairs them freely).
The "allcaps" metrics give lower-case letters the parts of their capitals. The large family
builds accented letters from two parts, the base letter and the accent, where the accent stands
clear of the letter.
"""

import os
import unicodedata

from PIL import Image, ImageChops, ImageDraw, ImageFont

from . import png, rff, texts
from .textpack import write_if_changed

# fonts-dejavu-core: DejaVuSans, DejaVuSansMono and DejaVuSerif, each regular and bold.
DEJAVU = "/usr/share/fonts/truetype/dejavu"

SOFT_HYPHEN = 0xAD


def _text_chars():
    """Every character of the game's texts in every language."""
    used = set()
    for string_id in range(texts.TOTAL):
        for language in range(len(texts.LANGUAGES)):
            used |= set(texts.text(language, string_id))
    return {ord(c) for c in used}


def _chars(*ranges):
    return {c for low, high in ranges for c in range(low, high + 1)}


# ASCII, the Latin-1 letters and signs (soft hyphen included), Cyrillic capitals and small
# letters with Ё and ё, and whatever else the texts use.
TEXT_CHARS = _chars((0x20, 0x7E), (0xA0, 0xFF), (0x410, 0x44F)) | {0x401, 0x451} | _text_chars()
# Arabic letters, digits and punctuation on top of the text characters.
ARABIC_CHARS = TEXT_CHARS | _chars((0x621, 0x63A), (0x640, 0x64A), (0x660, 0x669)) | {0x60C, 0x61B, 0x61F}
# Numbers, times, money and counts: the texts the engine builds them with.
NUMBER_TEXTS = (105, 106, 107, 108, 111, 371)
NUMBER_CHARS = {ord(c) for c in "0123456789 +-.,:/%$x'"} | {
    ord(c) for i in NUMBER_TEXTS for lang in range(len(texts.LANGUAGES)) for c in texts.text(lang, i) if c != "\\"
}
# The rev counter: a speed right-aligned to three places.
TACHO_CHARS = {ord(c) for c in "0123456789 -"}


class Family:
    """One face at one size: `face` a DejaVu file name, `size` in pixels, `outline` the width of
    a dark edge around every glyph (0 for none), `sheet_width` of its sheets, `two_part_accents`
    to build accented letters from base letter and accent."""

    def __init__(self, face, size, chars, sheet_width, leading=0, outline=0, outline_colour=(0, 0, 0), two_part_accents=False):
        self.face = face
        self.size = size
        self.chars = frozenset(chars)
        self.sheet_width = sheet_width
        self.leading = leading
        self.outline = outline
        self.outline_colour = outline_colour
        self.two_part_accents = two_part_accents


FAMILIES = {
    "small": Family("DejaVuSans.ttf", 16, TEXT_CHARS, 128, leading=2),
    "small_ar": Family("DejaVuSans.ttf", 16, ARABIC_CHARS, 256, leading=2),
    "med": Family("DejaVuSans-Bold.ttf", 21, TEXT_CHARS, 512, leading=2),
    "large": Family("DejaVuSans-Bold.ttf", 32, TEXT_CHARS, 512, leading=3, two_part_accents=True),
    "numbers": Family("DejaVuSans-Bold.ttf", 26, NUMBER_CHARS, 256, outline=2, outline_colour=(24, 24, 32)),
    "tacho": Family("DejaVuSansMono-Bold.ttf", 40, TACHO_CHARS, 256, outline=2, outline_colour=(10, 20, 40)),
}

# Metrics files: name -> (family, allcaps). DejaVu has no Japanese, Thai or Chinese glyphs:
# those fonts carry the small family's glyphs.
METRICS = {
    "0font_large.rff": ("large", False),
    "0font_med.rff": ("med", False),
    "0font_med_allcaps.rff": ("med", True),
    "0font_numbers.rff": ("numbers", False),
    "0font_small.rff": ("small", False),
    "0font_small_allcaps.rff": ("small", True),
    "0font_small_ar.rff": ("small_ar", False),
    "0font_small_ja.rff": ("small", False),
    "0font_small_th.rff": ("small", False),
    "0font_small_zh_cn.rff": ("small", False),
    "0font_small_zh_tw.rff": ("small", False),
    "0font_tacho.rff": ("tacho", False),
}

GREY = (160, 160, 160)
WHITE = (255, 255, 255)
ORANGE = (255, 150, 30)
YELLOW = (255, 220, 40)
GREYWHITE = (220, 220, 215)
BLUEGREY = (140, 165, 190)
GREYBLACK = (60, 60, 64)

# Glyph sheets: name -> (family, fill colour).
SHEETS = {
    "0font_large_bluegrey.png": ("large", BLUEGREY),
    "0font_large_white.png": ("large", WHITE),
    "0font_med_bluegrey.png": ("med", BLUEGREY),
    "0font_med_grey.png": ("med", GREY),
    "0font_med_greyblack.png": ("med", GREYBLACK),
    "0font_med_orange.png": ("med", ORANGE),
    "0font_numbers.png": ("numbers", WHITE),
    "0font_small_grey.png": ("small", GREY),
    "0font_small_greywhite.png": ("small", GREYWHITE),
    "0font_small_orange.png": ("small", ORANGE),
    "0font_small_white.png": ("small", WHITE),
    "0font_small_white_ar.png": ("small_ar", WHITE),
    "0font_small_white_ja.png": ("small", WHITE),
    "0font_small_white_th.png": ("small", WHITE),
    "0font_small_white_zh_cn.png": ("small", WHITE),
    "0font_small_white_zh_tw.png": ("small", WHITE),
    "0font_small_yellow.png": ("small", YELLOW),
    "0font_tacho.png": ("tacho", (255, 235, 200)),
}

PADDING = 1  # transparent pixels between parts on a sheet
MAX_SHEET_SIDE = 8192  # the image layer refuses larger pictures


class _Bitmap:
    """An inked rectangle of a rendered glyph: `fill` and `edge` (fill plus outline) coverage
    masks of equal size, and its place relative to the pen on the baseline."""

    def __init__(self, fill, edge, left, bottom):
        self.fill = fill
        self.edge = edge
        self.left = left  # left edge, right of the pen
        self.bottom = bottom  # bottom edge (exclusive), below the baseline
        self.key = (edge.size, fill.tobytes(), edge.tobytes())


class RasterisedFamily:
    """A family rasterised and packed: metrics, the sheet size, the coverage masks of its sheet,
    and per character its advance and parts."""

    def __init__(self, family):
        self.family = family
        font = ImageFont.truetype(os.path.join(DEJAVU, family.face), family.size)
        ascent, descent = font.getmetrics()
        o = family.outline
        self.metrics_base = (ascent + o, descent + o)
        canvas = 3 * family.size + 4 * o
        pen = (family.size + o, family.size + o + ascent)

        def render(text, stroke):
            img = Image.new("L", (canvas, canvas), 0)
            ImageDraw.Draw(img).text(pen, text, font=font, fill=255, anchor="ls", stroke_width=stroke, stroke_fill=255)
            return img

        def bitmap(fill, edge, box):
            return _Bitmap(fill.crop(box), edge.crop(box), box[0] - pen[0], box[3] - pen[1])

        self.glyph_bitmaps = {}  # code -> [ _Bitmap ]
        self.advances = {}
        for code in sorted(family.chars):
            ch = "-" if code == SOFT_HYPHEN else chr(code)
            self.advances[code] = round(font.getlength(ch)) + o
            if unicodedata.category(ch) == "Zs":
                self.glyph_bitmaps[code] = []
                continue
            fill, edge = render(ch, 0), render(ch, o)
            box = edge.getbbox()
            if box and (box[0] == 0 or box[1] == 0 or box[2] == canvas or box[3] == canvas):
                raise ValueError(f"{family.face}: U+{code:04X} does not fit the canvas it is drawn on")
            parts = [bitmap(fill, edge, box)] if box else []
            if family.two_part_accents and not o:
                split = self._split_accent(ch, fill, render)
                if split:
                    base_box, accent_box = split
                    parts = [bitmap(fill, fill, base_box), bitmap(fill, fill, accent_box)]
            self.glyph_bitmaps[code] = parts
        self._pack()
        self.sheet_masks = self._sheet_masks()

    def _split_accent(self, ch, full, render):
        """(base box, accent box) when `ch` is a base letter plus an accent whose rows lie clear
        of the letter's, so the two parts compose the glyph exactly; else None."""
        decomposed = unicodedata.normalize("NFD", ch)
        if len(decomposed) != 2 or ord(decomposed[0]) not in self.family.chars:
            return None
        base = render(decomposed[0], 0)
        base_box = base.getbbox()
        diff = ImageChops.difference(full, base).getbbox()
        if not base_box or not diff:
            return None
        if diff[3] <= base_box[1] or diff[1] >= base_box[3]:
            rows = full.crop((0, diff[1], full.width, diff[3])).getbbox()
            return base_box, (rows[0], diff[1] + rows[1], rows[2], diff[1] + rows[3])
        return None

    def _pack(self):
        """Places every distinct bitmap on shelves across the sheet width, in code order."""
        self.places = {}  # bitmap key -> (x, y)
        x = y = shelf = 0
        width = self.family.sheet_width
        for code in sorted(self.glyph_bitmaps):
            for b in self.glyph_bitmaps[code]:
                if b.key in self.places:
                    continue
                w, h = b.edge.size
                if w > width:
                    raise ValueError(f"glyph U+{code:04X} of {w} pixels is wider than the sheet")
                if x + w > width:
                    x, y, shelf = 0, y + shelf + PADDING, 0
                self.places[b.key] = (x, y)
                x += w + PADDING
                shelf = max(shelf, h)
        self.sheet_size = (width, y + shelf)
        if self.sheet_size[1] > MAX_SHEET_SIDE:
            raise ValueError(f"{self.family.face} at {self.family.size}: sheet of {self.sheet_size[1]} rows, at most {MAX_SHEET_SIDE}")

    def _sheet_masks(self):
        fill = Image.new("L", self.sheet_size, 0)
        edge = Image.new("L", self.sheet_size, 0)
        for bitmaps in self.glyph_bitmaps.values():
            for b in bitmaps:
                fill.paste(b.fill, self.places[b.key])
                edge.paste(b.edge, self.places[b.key])
        return fill, edge

    def glyph(self, code):
        """The code's rff.Glyph on this family's sheets."""
        parts = []
        for b in self.glyph_bitmaps[code]:
            x, y = self.places[b.key]
            w, h = b.edge.size
            parts.append(rff.Part(x, y, b.left, -b.bottom, w, h))
        return rff.Glyph(self.advances[code], tuple(parts))

    def metrics(self):
        baseline, descent = self.metrics_base
        space = self.advances.get(0x20, self.family.size // 3)
        return rff.Metrics(baseline=baseline, descent=descent, leading=self.family.leading, space_spacing=space - 1, char_spacing=1)

    def rff_bytes(self, allcaps):
        glyphs = {code: self.glyph(code) for code in self.glyph_bitmaps}
        if allcaps:
            for code in glyphs:
                upper = chr(code).upper()
                if len(upper) == 1 and upper != chr(code) and ord(upper) in glyphs:
                    glyphs[code] = glyphs[ord(upper)]
        return rff.encode(rff.format_for_sheet(*self.sheet_size), self.metrics(), glyphs)

    def sheet_png(self, colour):
        """The sheet in `colour`, RGBA with colour premultiplied by alpha, as the 2D layer blends
        images; the outline (if any) in the family's outline colour."""
        fill, edge = self.sheet_masks
        fr, fg, fb = colour
        orr, og, ob = self.family.outline_colour
        rows = []
        w, h = self.sheet_size
        fill_data, edge_data = fill.tobytes(), edge.tobytes()
        for y in range(h):
            row = []
            for i in range(y * w, (y + 1) * w):
                a, e = fill_data[i], edge_data[i]
                if e == 0 or a >= e:
                    r, g, b, alpha = fr, fg, fb, max(a, e)
                else:
                    r, g, b, alpha = ((fr * a + orr * (e - a)) // e, (fg * a + og * (e - a)) // e,
                                      (fb * a + ob * (e - a)) // e, e)
                row.append(((r * alpha + 127) // 255, (g * alpha + 127) // 255, (b * alpha + 127) // 255, alpha))
            rows.append(row)
        return png.encode_png(w, h, rows, colour_type=png.RGBA)


def font_files():
    """{file name: bytes} of every metrics file and glyph sheet."""
    families = {name: RasterisedFamily(f) for name, f in FAMILIES.items()}
    files = {name: families[family].rff_bytes(allcaps) for name, (family, allcaps) in METRICS.items()}
    files.update({name: families[family].sheet_png(colour) for name, (family, colour) in SHEETS.items()})
    return files


def write_fonts(folder):
    """Writes the fonts into `folder`; only files whose bytes changed are written again. Returns
    the names written."""
    os.makedirs(folder, exist_ok=True)
    return [name for name, data in font_files().items() if write_if_changed(os.path.join(folder, name), data)]
