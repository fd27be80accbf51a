import io
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageDraw

from tools.respack.animread import AnimError, read_anim3d, read_animdata, read_palette, read_subimages, slot_count
from tools.respack import anim2d, anim3d, pictures, racecamera

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ANIM0_JSON = os.path.join(ROOT, "tests", "data", "anim", "animation0.json")

# What the game's readers hold.
FRAME_CAPACITY, SLOT_CAPACITY, SUBIMAGES, IMAGE_SLOTS, PALETTE = 192, 1507, 59, 14, 246
IMAGE_RES_IDS = [7, 410, 60, 416, 417, 415, 418, 419, 420, 421, 422, 55, 65, 412]
CUTSCENE_ANIMS = [26, 4, 8, 7, 21, 20, 6, 16, 15, 5, 12, 11, 14, 13, 10, 9]
PORTRAIT_SLOTS = range(3, 11)


class AnimDataFormatTest(unittest.TestCase):
    def test_operands_are_written_in_file_order(self):
        cases = [
            ((0, 1, 2, 3), b"\x00\x00\x03\x00\x01\x00\x02"),  # sub-image first, then x, y
            ((11, -1, 2, 58), b"\x0b\x00\x3a\xff\xff\x00\x02"),
            ((10, 200), b"\x0a\xc8"),  # an unsigned palette byte
            ((7, -5, 6), b"\x07\xff\xfb\x00\x06"),
            ((12, 10, 20, 30, 40), b"\x0c\x00\x0a\x00\x14\x00\x1e\x00\x28"),
            ((9,), b"\x09"),  # no operands
        ]
        for prim, expected in cases:
            anims = [[(100, [prim])]] + [[]] * 26
            data = anim2d.animdata_bytes(anims)
            self.assertEqual(data[:4], b"\x01\x00\x64\x01", prim)
            self.assertEqual(data[4:-26], expected, prim)
            self.assertEqual(data[-26:], bytes(26))

    def test_every_type_round_trips(self):
        # Every type with signed operands; the colour primitive with the largest palette byte.
        frame = [(t,) + tuple(range(-2, -2 + anim2d.OPERANDS[t])) if t != 10 else (10, 255) for t in anim2d.OPERANDS]
        anims = [[(-3, frame), (32767, [])], [(5, [(13,)])]] + [[]] * 25
        self.assertEqual(read_animdata(anim2d.animdata_bytes(anims)), anims)

    def test_reader_refuses_cut_and_padded_files(self):
        data = anim2d.animdata_bytes(anim2d.animations())
        for cut in (0, 1, len(data) // 2, len(data) - 1):
            with self.assertRaises(AnimError):
                read_animdata(data[:cut])
        with self.assertRaises(AnimError):
            read_animdata(data + b"\0")


class GeneratedAnimDataTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        files = anim2d.anim_files()
        cls.anims = read_animdata(files["animdata.bin"])
        cls.subs = read_subimages(files["image.bin"])
        cls.palette = read_palette(files["color.bin"])
        cls.images = {name: Image.open(io.BytesIO(data)) for name, data in pictures.picture_files().items()}

    def prims(self, anim):
        return [p for _, prims in self.anims[anim] for p in prims]

    def image_slots(self, anim):
        return {self.subs[p[3]][0] for p in self.prims(anim) if p[0] in (0, 11)}

    def test_fits_the_game_tables(self):
        self.assertLessEqual(sum(len(a) for a in self.anims), FRAME_CAPACITY)
        self.assertLessEqual(slot_count(self.anims), SLOT_CAPACITY)
        for a, anim in enumerate(self.anims):
            self.assertGreater(len(anim), 0, a)
            for duration, prims in anim:
                self.assertGreater(duration, 0, a)
                self.assertLess(len(prims), 256, a)
                for p in prims:
                    self.assertIn(p[0], anim2d.OPERANDS, a)
                    if p[0] in (0, 11):
                        self.assertIn(p[3], range(SUBIMAGES), a)
                    if p[0] == 10:
                        self.assertIn(p[1], range(PALETTE), a)

    def test_every_primitive_type_is_used(self):
        used = {p[0] for a in range(len(self.anims)) for p in self.prims(a)}
        self.assertEqual(used, set(anim2d.OPERANDS))

    def test_named_animations_show_their_images(self):
        cases = {1: {1}, 2: {13}, 25: {12}, 23: {11}, 3: {2}}
        for anim, slots in cases.items():
            self.assertEqual(self.image_slots(anim), slots, anim)
        kinds = {p[0] for p in self.prims(0)}
        self.assertTrue({0, 4, 6, 12} <= kinds)  # the logo image and filled shapes
        self.assertEqual(self.image_slots(0), {0})
        for anim in (18, 19):
            self.assertGreater(len(self.anims[anim]), 1)

    def test_speakers_show_portraits_of_one_size(self):
        speakers = [a for a in CUTSCENE_ANIMS if a != 26]
        shown = set()
        for anim in speakers:
            slots = self.image_slots(anim)
            self.assertEqual(len(slots), 1, anim)
            self.assertTrue(slots <= set(PORTRAIT_SLOTS), anim)
            shown |= slots
            first = self.anims[anim][0][1]
            self.assertEqual([(p[0], p[1], p[2]) for p in first], [(0, 0, 0)], anim)  # frame 0 is the portrait
            self.assertEqual(self.subs[first[0][3]][3:], (256, 256), anim)
        self.assertEqual(shown, set(PORTRAIT_SLOTS))

    def test_portraits_name_their_characters(self):
        # The strip under each portrait shows the character's name, not the file's abbreviation
        # of it ("speak", "gmac").
        shown = [pictures.CHARACTER_NAMES[c] for c in pictures.CHARACTERS]
        self.assertEqual(len(set(shown)), len(pictures.CHARACTERS))
        for name in shown:
            self.assertTrue(name.isalpha() and name[0].isupper(), name)
            self.assertNotIn(name.upper(), ("SPEAK", "GMAC"))

    def test_subimages_lie_in_their_images(self):
        files = anim2d.IMAGE_FILES
        self.assertEqual(len(files), IMAGE_SLOTS)
        for slot, x, y, w, h in self.subs:
            self.assertIn(slot, range(IMAGE_SLOTS))
            iw, ih = self.images[files[slot]].size
            self.assertTrue(w > 0 and h > 0 and x + w <= iw and y + h <= ih, (slot, x, y, w, h))
        self.assertEqual({r[0] for r in self.subs}, set(range(IMAGE_SLOTS)))

    def test_palette(self):
        self.assertEqual(len(self.palette), PALETTE)
        self.assertEqual(self.palette[0], (0, 0, 0))
        self.assertTrue(any(max(rgb) >= 128 for rgb in self.palette))


class Animation0DescriptionTest(unittest.TestCase):
    def test_committed_description_is_current(self):
        with open(ANIM0_JSON) as f:
            self.assertEqual(f.read(), anim2d.description_json(anim2d.animation0_description()))

    def test_cli_writes_it(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "a.json")
            subprocess.run([sys.executable, "-m", "tools.respack", "anim0", out], cwd=ROOT, check=True)
            with open(out) as f, open(ANIM0_JSON) as g:
                self.assertEqual(f.read(), g.read())

    def test_probes_match_a_drawing_of_the_frame(self):
        """Draws the described primitives with PIL on grey and checks every probe pixel."""
        with open(ANIM0_JSON) as f:
            doc = json.load(f)
        ground = (77, 77, 77)
        screen = Image.new("RGBA", pictures.SCREEN, ground + (255,))
        d = ImageDraw.Draw(screen)
        for p in doc["primitives"]:
            rgb = tuple(p.get("rgb") or (0, 0, 0))
            if p["name"] == "image":
                sx, sy, w, h = p["source"]
                source = Image.open(io.BytesIO(pictures.picture_files()[p["image"]])).convert("RGBA")
                screen.alpha_composite(source.crop((sx, sy, sx + w, sy + h)), tuple(p["screen"][:2]))
                d = ImageDraw.Draw(screen)
            elif p["name"] in ("fill_rect", "rect", "fill_ellipse", "ellipse"):
                x, y, w, h = p["screen"]
                box = (x, y, x + w, y + h)
                shape = d.rectangle if "rect" in p["name"] else d.ellipse
                shape(box, fill=rgb) if p["name"].startswith("fill") else shape(box, outline=rgb)
            elif p["name"] == "fill_triangle":
                d.polygon([tuple(q) for q in p["points"]], fill=rgb)
            elif p["name"] == "line":
                d.line([tuple(q) for q in p["points"]], fill=rgb)
        for probe in doc["probes"]:
            expected = tuple(probe["rgb"]) if probe["rgb"] else ground
            got = screen.getpixel((probe["x"], probe["y"]))[:3]
            self.assertTrue(all(abs(a - b) <= 2 for a, b in zip(got, expected)), (probe, got))


class Anim3DTest(unittest.TestCase):
    RIG = [15, 16, 18, 20, 21, 22, 24, 28, 30, 32, 58, 59]
    CAMERA = [14, 17, 19, 23, 25, 26, 27, 29, 31, 33, 36, 48]
    OTHERS = [0, 1, 2, 3, 4, 5, 6, 8, 9, 12, 13, 37, 39, 40, 41, 44, 45, 47, 49, 50, 52, 54, 55, 56, 57]

    @classmethod
    def setUpClass(cls):
        cls.table = read_anim3d(anim3d.anim3d_files()["anim3d.bin"])

    def test_format(self):
        data = anim3d.anim3d_bytes([(10, 50, [(20, 25, 0x04), (26, 30, -128)]), (1, 2, [])])
        self.assertEqual(data, struct.pack(">hhhhhhbhhbhhh", 2, 10, 50, 2, 20, 25, 4, 26, 30, -128, 1, 2, 0))
        self.assertEqual(read_anim3d(data), [(10, 50, [(20, 25, 4), (26, 30, -128)]), (1, 2, [])])
        for cut in (1, 7, len(data) - 1):
            with self.assertRaises(AnimError):
                read_anim3d(data[:cut])

    def test_named_ranges_and_windows(self):
        def flags(a):
            return [f for _, _, f in self.table[a][2]]

        for a in self.RIG:  # brake lights 0x40, speed 0x08 to 0x20
            self.assertTrue(any(f & 0x40 for f in flags(a)), a)
            self.assertTrue(all(f & ~0x78 == 0 for f in flags(a)), a)
        for a in self.CAMERA:  # moving along the track 0x04, fades 0x01 and 0x02
            # The end shots follow the car to its stop; the others move along the track.
            self.assertEqual(any(f & 0x04 for f in flags(a)), a not in racecamera.END_SHOTS, a)
            self.assertTrue(all(f & ~0x07 == 0 for f in flags(a)), a)
        for a in self.RIG + self.CAMERA + self.OTHERS:
            first, last, windows = self.table[a]
            self.assertTrue(0 < first < last, a)  # a duration the table can report
            for w0, w1, _ in windows:  # the rigs and fades divide by a window's length
                self.assertTrue(first <= w0 < w1 <= last, a)

    def test_ranges_of_one_scene_do_not_overlap(self):
        for scene, entries in anim3d.TIMELINES.items():
            spans = sorted(self.table[index][:2] for index, _, _ in entries)
            for (_, end), (start, _) in zip(spans, spans[1:]):
                self.assertLess(end, start, scene)


if __name__ == "__main__":
    unittest.main()
