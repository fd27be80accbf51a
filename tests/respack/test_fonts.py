import os
import struct
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageChops, ImageDraw, ImageFont

from tools.respack.rffread import Font, RffError
from tools.respack import fonts, rff, textpack
from tools.respack.rff import Glyph, Metrics, Part

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def respack(*args):
    env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
    return subprocess.run([sys.executable, "-m", "tools.respack", *args], cwd=ROOT, env=env, capture_output=True, text=True)


# The game's fonts as the engine builds them: (glyph sheet, metrics).
GAME_FONTS = [
    ("0font_small_grey.png", "0font_small.rff"),
    ("0font_small_white.png", "0font_small.rff"),
    ("0font_small_orange.png", "0font_small.rff"),
    ("0font_small_yellow.png", "0font_small.rff"),
    ("0font_small_greywhite.png", "0font_small.rff"),
    ("0font_numbers.png", "0font_numbers.rff"),
    ("0font_tacho.png", "0font_tacho.rff"),
    ("0font_med_orange.png", "0font_med.rff"),
    ("0font_med_grey.png", "0font_med.rff"),
    ("0font_med_greyblack.png", "0font_med_allcaps.rff"),
    ("0font_med_bluegrey.png", "0font_med.rff"),
    ("0font_med_grey.png", "0font_med_allcaps.rff"),
    ("0font_med_bluegrey.png", "0font_med_allcaps.rff"),
    ("0font_large_bluegrey.png", "0font_large.rff"),
    ("0font_large_white.png", "0font_large.rff"),
    ("0font_small_orange.png", "0font_small_allcaps.rff"),
    ("0font_small_white.png", "0font_small_allcaps.rff"),
    ("0font_small_white_ar.png", "0font_small_ar.rff"),
    ("0font_small_white_ja.png", "0font_small_ja.rff"),
    ("0font_small_white_th.png", "0font_small_th.rff"),
    ("0font_small_white_zh_cn.png", "0font_small_zh_cn.rff"),
    ("0font_small_white_zh_tw.png", "0font_small_zh_tw.rff"),
]
# Fonts that draw the texts of the language tables (the others draw numbers).
TEXT_FONTS = ["0font_small.rff", "0font_small_allcaps.rff", "0font_med.rff", "0font_med_allcaps.rff", "0font_large.rff", "0font_small_ar.rff", "0font_small_ja.rff", "0font_small_th.rff", "0font_small_zh_cn.rff", "0font_small_zh_tw.rff"]


class FormatTest(unittest.TestCase):
    GLYPHS = {0x41: Glyph(9, (Part(3, 5, -1, -2, 7, 9),)), 0x20: Glyph(4)}
    METRICS = Metrics(baseline=14, descent=4, leading=2, space_spacing=3, char_spacing=1)
    HEAD = "0102020e0403010002" "0001" "00200041" "00000002"  # after the format byte
    SPACE = "0400"  # advance 4, no parts
    A_RECORD = "0901"  # advance 9, one part

    def test_hand_assembled_files_of_the_three_part_layouts(self):
        cases = [
            (rff.FORMAT_8, "0003" "0005" "ff" "fe" "07" "09"),
            (rff.FORMAT_7, "03" "0005" "ff" "fe" "07" "09"),
            (rff.FORMAT_6, "03" "05" "ff" "fe" "07" "09"),
        ]
        for fmt, part in cases:
            with self.subTest(format=fmt):
                expected = bytes([fmt]) + bytes.fromhex(self.HEAD + self.SPACE + self.A_RECORD + part)
                self.assertEqual(rff.encode(fmt, self.METRICS, self.GLYPHS), expected)
                font = Font(expected)
                self.assertEqual(font.line_size(), 20)
                self.assertEqual(font.glyphs[0x41], (9, [(3, 5, -1, -2, 7, 9)]))

    def test_layout_follows_the_sheet_size(self):
        for size, fmt in [((256, 256), rff.FORMAT_6), ((128, 257), rff.FORMAT_7), ((257, 16), rff.FORMAT_8)]:
            self.assertEqual(rff.format_for_sheet(*size), fmt, size)

    def test_values_the_layout_cannot_hold_are_refused(self):
        cases = [
            (rff.FORMAT_6, {0x41: Glyph(9, (Part(256, 0, 0, 0, 1, 1),))}, {}),
            (rff.FORMAT_6, {0x41: Glyph(9, (Part(0, 256, 0, 0, 1, 1),))}, {}),
            (rff.FORMAT_7, {0x41: Glyph(9, (Part(256, 0, 0, 0, 1, 1),))}, {}),
            (rff.FORMAT_8, {0x41: Glyph(9, (Part(0x8000, 0, 0, 0, 1, 1),))}, {}),
            (rff.FORMAT_8, {0x41: Glyph(9, (Part(0, 0, 0, 128, 1, 1),))}, {}),
            (rff.FORMAT_8, {0x41: Glyph(256)}, {}),
            (rff.FORMAT_8, {0x10000: Glyph(1)}, {}),
            (rff.FORMAT_8, {}, {"advance_direction": 3}),
            (rff.FORMAT_8, {}, {"baseline": 128}),
        ]
        for fmt, glyphs, metrics in cases:
            with self.subTest(glyphs=glyphs, metrics=metrics), self.assertRaises(ValueError):
                rff.encode(fmt, self.METRICS._replace(**metrics), glyphs)


class FontFixturesTest(unittest.TestCase):
    def test_damaged_files_are_what_their_manifest_says(self):
        with tempfile.TemporaryDirectory() as tmp:
            result = respack("font-fixtures", tmp)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(os.path.join(tmp, "manifest.txt")) as f:
                entries = [line.split(" | ") for line in f.read().splitlines() if not line.startswith("#")]
            self.assertEqual(len(entries), len(rff.damaged_fonts()))
            with Image.open(os.path.join(tmp, "sheet.png")) as sheet:
                self.assertEqual(sheet.size, (16, 16))
            for name, outcome, wrong in entries:
                with self.subTest(name), open(os.path.join(tmp, name), "rb") as f:
                    data = f.read()
                    if outcome == "refused" or "glyph-less" in outcome:
                        self.assertRaises(RffError, Font, data)
                    elif "outside the sheet" in outcome:
                        parts = [p for _, ps in Font(data).glyphs.values() for p in ps]
                        self.assertTrue(any(x < 0 or y < 0 or x + w > 16 or y + h > 16 for x, y, _, _, w, h in parts))
                    else:
                        Font(data)
            self.assertEqual(respack("font-fixtures", tmp).stdout.strip(), f"respack: font fixtures in {tmp}: 0 files written")


class GameFontsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.folder = cls.tmp.name
        result = respack("fonts", cls.folder)
        if result.returncode:
            raise AssertionError(result.stderr)
        cls.fonts = {}
        cls.sheets = {}
        for name in os.listdir(cls.folder):
            with open(os.path.join(cls.folder, name), "rb") as f:
                data = f.read()
            if name.endswith(".rff"):
                cls.fonts[name] = Font(data)
            else:
                with Image.open(os.path.join(cls.folder, name)) as image:
                    cls.sheets[name] = image.convert("RGBA")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_every_font_file_is_there_and_every_part_lies_inside_its_sheets(self):
        self.assertEqual(len(self.fonts), 12)
        self.assertEqual(len(self.sheets), 18)
        self.assertEqual(set(self.fonts) | set(self.sheets), {n for pair in GAME_FONTS for n in pair})
        for name, font in self.fonts.items():
            self.assertEqual(font.codes, sorted(set(font.codes)), name)
        for sheet, metrics in GAME_FONTS:
            width, height = self.sheets[sheet].size
            for code, (_, parts) in self.fonts[metrics].glyphs.items():
                for x, y, _, _, w, h in parts:
                    self.assertTrue(0 <= x and x + w <= width and 0 <= y and y + h <= height, f"{metrics} U+{code:04X} on {sheet}")
                    self.assertGreater(w * h, 0)
        # Sheets drawn with the same metrics differ in colour only.
        for metrics in self.fonts:
            alphas = {self.sheets[sheet].getchannel("A").tobytes() for sheet, m in GAME_FONTS if m == metrics}
            self.assertEqual(len(alphas), 1, metrics)

    def test_the_three_part_layouts_are_in_use_and_reach_their_sheets(self):
        formats = {}
        for sheet, metrics in GAME_FONTS:
            fmt, (width, height) = self.fonts[metrics].format, self.sheets[sheet].size
            formats.setdefault(fmt, []).append(metrics)
            if width > 256:
                self.assertEqual(fmt, 0x30, metrics)
            elif height > 256:
                self.assertIn(fmt, (0x30, 0x80), metrics)
        self.assertEqual(set(formats), {0x30, 0x80, 0x31})

    def test_every_character_of_the_texts_has_a_glyph_in_the_fonts_that_draw_it(self):
        pack = textpack.game_pack()
        codes = set()
        for language in range(len(pack.languages)):
            for string_id in range(pack.total()):
                encoding, data = pack.string_bytes(string_id, language)
                if encoding == textpack.TWO_BYTE:
                    codes |= set(struct.unpack(f">{len(data) // 2}H", data))
                else:  # the upper half of a code page goes through its charmap
                    codes |= {b if b < 128 else pack.code_pages[encoding][b - 128] for b in data}
        self.assertTrue({0xE9, 0x439, 0x41} <= codes)
        for name in TEXT_FONTS:
            glyphs = self.fonts[name].glyphs
            self.assertEqual(codes - set(glyphs), set(), name)
            for code in codes | {0xAD}:  # soft hyphen: drawn at a line end
                self.assertEqual(bool(glyphs[code][1]), not chr(code).isspace(), f"{name} U+{code:04X}")
        self.assertTrue(set(map(ord, "0123456789$:.,-")) <= set(self.fonts["0font_numbers.rff"].glyphs))
        self.assertTrue(set(map(ord, "0123456789 ")) <= set(self.fonts["0font_tacho.rff"].glyphs))
        self.assertTrue({0x627, 0x628, 0x661} <= set(self.fonts["0font_small_ar.rff"].glyphs))

    def test_allcaps_metrics_give_lower_case_letters_their_capitals(self):
        for plain, caps in [("0font_small.rff", "0font_small_allcaps.rff"), ("0font_med.rff", "0font_med_allcaps.rff")]:
            base, upper = self.fonts[plain].glyphs, self.fonts[caps].glyphs
            self.assertEqual(set(base), set(upper))
            for lower, capital in zip("aézяё", "AÉZЯЁ"):
                self.assertEqual(upper[ord(lower)], base[ord(capital)], f"{caps} {lower}")
                self.assertNotEqual(base[ord(lower)], base[ord(capital)], f"{plain} {lower}")
            for same in "AÉЯ09?ß ":
                self.assertEqual(upper[ord(same)], base[ord(same)], f"{caps} {same}")

    def test_the_large_font_builds_accented_letters_from_letter_and_accent(self):
        glyphs = self.fonts["0font_large.rff"].glyphs
        sheet = self.sheets["0font_large_white.png"]
        for accented, letter in [("é", "e"), ("É", "E"), ("й", "и")]:
            with self.subTest(accented):
                advance, parts = glyphs[ord(accented)]
                self.assertEqual(len(parts), 2)
                self.assertEqual((advance, parts[:1]), glyphs[ord(letter)])
                base, accent = parts
                self.assertGreaterEqual(accent[3], base[3] + base[5])  # above the letter's top
                x, y, _, _, w, h = accent
                self.assertGreater(max(sheet.crop((x, y, x + w, y + h)).getdata(band=3)), 200)

    def test_sheet_colours_are_the_ones_their_names_say(self):
        checks = {
            "white": lambda r, g, b: min(r, g, b) > 240,
            "greywhite": lambda r, g, b: 190 < min(r, g, b) and max(r, g, b) < 240 and max(r, g, b) - min(r, g, b) < 20,
            "grey": lambda r, g, b: 100 < min(r, g, b) and max(r, g, b) < 190 and max(r, g, b) - min(r, g, b) < 20,
            "greyblack": lambda r, g, b: max(r, g, b) < 90,
            "orange": lambda r, g, b: r > 220 and 100 < g < 190 and b < 80,
            "yellow": lambda r, g, b: r > 220 and g > 190 and b < 100,
            "bluegrey": lambda r, g, b: b > r + 30 and 100 < r < 190,
        }
        for name, image in self.sheets.items():
            words = name[:-4].split("_")
            colour = words[2] if len(words) > 2 else None
            if colour not in checks:
                continue  # numbers and tacho: white glyphs on a dark edge, no colour in the name
            # The 2D layer blends images as premultiplied by alpha: no channel above alpha.
            self.assertTrue(all(max(px[:3]) <= px[3] for px in image.getdata()), name)
            solid = {px[:3] for px in image.getdata() if px[3] == 255}
            self.assertTrue(solid, name)
            self.assertTrue(all(checks[colour](*rgb) for rgb in solid), name)

    def test_a_composed_line_has_ink_in_its_glyphs_and_background_between_words(self):
        font, sheet = self.fonts["0font_large.rff"], self.sheets["0font_large_white.png"]
        line = font.layout("Lap 2 of 5", 10, 10)
        canvas = Image.new("RGBA", (600, 10 + font.line_size() + 10), (0, 0, 0, 0))
        for _, parts in line:
            for dx, dy, w, h, sx, sy in parts:
                canvas.alpha_composite(sheet.crop((sx, sy, sx + w, sy + h)), (dx, dy))
        alpha = canvas.getchannel("A")
        boxes = []  # ink box of each word
        for code, parts in line:
            if code == 0x20:
                self.assertEqual(parts, [])
                boxes.append(None)
                continue
            left, top = min(p[0] for p in parts), min(p[1] for p in parts)
            right, bottom = max(p[0] + p[2] for p in parts), max(p[1] + p[3] for p in parts)
            self.assertGreater(alpha.crop((left, top, right, bottom)).getextrema()[1], 200, chr(code))
            self.assertTrue(10 <= top and bottom <= 10 + font.line_size(), chr(code))
            if boxes and boxes[-1] is not None:
                boxes[-1] = (boxes[-1][0], max(boxes[-1][1], right))
            else:
                boxes.append((left, right))
        words = [b for b in boxes if b]
        self.assertEqual(len(words), 4)
        for (_, end), (start, _) in zip(words, words[1:]):
            self.assertGreaterEqual(start - end, 4)  # a visible word gap, all background
            self.assertEqual(alpha.crop((end, 0, start, canvas.height)).getextrema(), (0, 0))
        self.assertEqual(alpha.crop((0, 0, 10, canvas.height)).getextrema(), (0, 0))
        self.assertEqual(alpha.crop((words[-1][1], 0, canvas.width, canvas.height)).getextrema(), (0, 0))
        self.assertLess(words[-1][1], 300)  # a HUD label, not a banner
        # The same characters rasterised straight from the face at the same pen positions.
        family = fonts.FAMILIES["large"]
        face = ImageFont.truetype(os.path.join(fonts.DEJAVU, family.face), family.size)
        reference = Image.new("L", canvas.size, 0)
        pen = 10
        for ch in "Lap 2 of 5":
            glyph = Image.new("L", canvas.size, 0)
            ImageDraw.Draw(glyph).text((pen, 10 + font.baseline), ch, font=face, fill=255, anchor="ls")
            reference = ImageChops.lighter(reference, glyph)
            pen += font.glyphs[ord(ch)][0]
        self.assertLessEqual(ImageChops.difference(alpha, reference).getextrema()[1], 8)

    def test_only_changed_files_are_written_again(self):
        victim = os.path.join(self.folder, "0font_tacho.rff")
        with open(victim, "r+b") as f:
            f.write(b"\x00")
        self.assertEqual(fonts.write_fonts(self.folder), ["0font_tacho.rff"])
        with open(victim, "rb") as f:
            self.assertEqual(self.fonts["0font_tacho.rff"].glyphs, Font(f.read()).glyphs)


if __name__ == "__main__":
    unittest.main()
