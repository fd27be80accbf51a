"""The complete sample resource folder (tools/respack/folder.py).

The folder is written once into RESPACK_FOLDER_WORK (or a temporary folder), its music and videos
taken from RESPACK_MEDIA_DIR when the current media generator finished it there.
"""

import os
import shutil
import struct
import tempfile
import unittest

from tools.respack import m3gframe
from tools.respack import pngread
from PIL import Image

from tools.respack import anim2d, anim3d, folder, media, models, names, textures, trackcourses

_tmp = None
OUT = RES = MEDIA = None
TEXT_FILES = {"t_en1", "t_fr1", "t_ru1", "charmap"}  # named by the text layer, not by the table


def setUpModule():
    global _tmp, OUT, RES, MEDIA
    _tmp = tempfile.TemporaryDirectory()
    MEDIA = os.environ.get("RESPACK_MEDIA_DIR")
    if not (MEDIA and media._up_to_date(MEDIA, "media")):
        MEDIA = os.path.join(_tmp.name, "media")
    OUT = os.environ.get("RESPACK_FOLDER_WORK") or os.path.join(_tmp.name, "folder")
    folder.write_folder(OUT, MEDIA)
    RES = os.path.join(OUT, folder.RES)


def tearDownModule():
    _tmp.cleanup()


def read(name):
    with open(os.path.join(RES, name), "rb") as f:
        return f.read()


def image2d_fields(data):
    """Format, width, height and pixel byte count of an Image2D object of our writer (no animation
    tracks, no user parameters)."""
    user_id, tracks, params = struct.unpack_from("<III", data)
    if tracks or params:
        raise ValueError("unexpected animation tracks or user parameters")
    fmt, mutable, width, height, palette = struct.unpack_from("<B?III", data, 12)
    (pixels,) = struct.unpack_from("<I", data, 26 + palette)
    if 30 + palette + pixels != len(data):
        raise ValueError("pixel data does not end the object")
    return fmt, mutable, width, height, pixels


class FolderContentsTest(unittest.TestCase):
    def test_every_named_row_has_its_file_and_nothing_else_is_there(self):
        present = set(os.listdir(RES))
        expected = set(names.NAMES.values())
        self.assertEqual(len(expected), 662 - len(names.RESERVED_ROWS))
        self.assertEqual(present, expected | TEXT_FILES)
        for row in names.RESERVED_ROWS:
            self.assertNotIn(row, names.NAMES)

    def test_name_table_rows(self):
        self.assertEqual(sorted(names.NAMES), sorted(set(range(662)) - set(names.RESERVED_ROWS)))
        self.assertEqual(len(set(names.NAMES.values())), len(names.NAMES))
        self.assertTrue(all(0 < len(n) <= 62 for n in names.NAMES.values()))
        cases = {0: "version.bin", 40: "color.bin", 81: "texture_car_cop_mustang.m3g",
                 256: "texture_menu_levelselect_icon_startpoint_completed_addglow.m3g", 300:
                 "texture_QuickRace_grey_palm_harbor_01_sprint.m3g", 322: "texture_QuickRace_grey_sunset_hills_08_sprint.m3g",
                 390: "texture_tutorial_steering_02.m3g", 423: "ui_garage.m3g", 433: "causeway_chasedown_hector.bin",
                 613: "0font_large.rff", 643: "hdr", 644: "tracks.bin", 661: "Movie19.m4v"}
        for row, name in cases.items():
            self.assertEqual(names.NAMES[row], name, row)

    def test_quoted_sizes_and_data_tables(self):
        self.assertEqual(read("version.bin"), b"\x071.0.0.0")
        self.assertEqual(len(read("color.bin")), 738)
        sizes = folder.file_sizes(OUT)
        self.assertEqual((sizes[0], sizes[40]), (8, 738))
        files = {**anim2d.anim_files(), **anim3d.anim3d_files()}
        for name in ("animdata.bin", "image.bin", "color.bin", "anim3d.bin"):
            self.assertEqual(read(name), files[name], name)
        layouts = trackcourses.layout_files()
        for row in names.TRACK_LAYOUT_ROWS:
            self.assertEqual(read(names.NAMES[row]), layouts[names.NAMES[row]])

    def test_sizes_initialiser_lists_every_row(self):
        sizes = folder.file_sizes(OUT)
        text = folder.sizes_initialiser(sizes)
        body = text[text.index("{") + 1:text.index("};")]
        values = [int(v) for line in body.splitlines() for v in line.split("//")[0].replace(",", " ").split()]
        self.assertEqual(len(values), 662)
        self.assertEqual(values, sizes)
        for row in range(662):
            expected = 0 if row in names.RESERVED_ROWS else os.path.getsize(os.path.join(RES, names.NAMES[row]))
            self.assertEqual(values[row], expected, row)


class FolderFilesTest(unittest.TestCase):
    def test_textures_hold_one_image2d(self):
        for row in names.TEXTURE_ROWS:
            if row in names.RESERVED_ROWS:
                continue
            name = names.NAMES[row]
            with self.subTest(name=name):
                data = read(name)
                sections = m3gframe.read_sections(data)
                self.assertTrue(all(s.checksum_ok for s in sections))
                objects = [o for s in sections for o in s.objects]
                self.assertEqual([kind for kind, _ in objects], [0, 10])
                self.assertEqual(m3gframe.header_fields(objects[0][1])["total_file_size"], len(data))
                fmt, mutable, width, height, pixels = image2d_fields(objects[1][1])
                self.assertFalse(mutable)
                self.assertIn(fmt, (99, 100))  # RGB, RGBA
                self.assertEqual(pixels, width * height * (3 if fmt == 99 else 4))
                for side in (width, height):
                    self.assertTrue(side >= 16 and side & (side - 1) == 0, (width, height))

    def test_textures_are_stored_bottom_row_first(self):
        for x in ("QuickRace_palm_harbor_01_sprint", "menu_button_back"):
            with self.subTest(texture=x):
                objects = [o for s in m3gframe.read_sections(read("texture_" + x + ".m3g")) for o in s.objects]
                data = objects[1][1]
                fmt, _, width, height, count = image2d_fields(data)
                stored = data[len(data) - count:]
                picture = textures.texture_image(x).convert("RGB" if fmt == 99 else "RGBA")
                self.assertEqual(stored, picture.transpose(Image.FLIP_TOP_BOTTOM).tobytes())
                self.assertNotEqual(stored, picture.tobytes())

    def test_placeholder_models_are_groups_of_one_textured_mesh(self):
        for row in models.placeholder_rows():
            name = names.NAMES[row]
            with self.subTest(name=name):
                sections = m3gframe.read_sections(read(name))
                self.assertTrue(all(s.checksum_ok for s in sections))
                kinds = [kind for s in sections for kind, _ in s.objects]
                roots = models.MERGED_ROOTS if name in models.MERGED else 1
                # The writer puts every object after what it references: a group closes each root.
                self.assertEqual(kinds[-1], 9)
                self.assertEqual(kinds.count(9), roots)  # groups
                self.assertEqual(kinds.count(14), roots)  # meshes
                self.assertEqual(kinds.count(17), roots)  # textures
                self.assertEqual(kinds.count(10), roots)  # images

    def test_pictures_decode(self):
        for row, name in sorted(names.NAMES.items()):
            if not name.endswith(".png") or row in names.FONT_ROWS:
                continue
            with self.subTest(name=name):
                png = pngread.Decoded(read(name))
                self.assertTrue(all(crc for _, _, crc in png.chunks))
                if name in ("title.png", "titlehighlight.png", "titlekorean.png", "loading.png", "ResError.png"):
                    self.assertEqual((png.width, png.height), (1024, 600))


class FolderCacheTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.out = os.path.join(self.tmp.name, "out")
        shutil.copytree(OUT, self.out, copy_function=shutil.copy2)
        self.res = os.path.join(self.out, folder.RES)

    def times(self):
        return {n: os.stat(os.path.join(self.res, n)).st_mtime_ns for n in os.listdir(self.res)}

    def test_an_unchanged_folder_is_not_written(self):
        before = self.times()
        self.assertEqual(folder.write_folder(self.out, MEDIA), [])
        self.assertEqual(self.times(), before)

    def test_only_missing_or_changed_files_are_written_again(self):
        os.remove(os.path.join(self.res, "texture_wheels_01.m3g"))
        with open(os.path.join(self.res, "version.bin"), "r+b") as f:
            f.write(b"\xff\xff\xff")  # same size: found through the tables' stale stamp below
        with open(os.path.join(self.out, folder.STAMPS, "tables.json"), "w") as f:
            f.write("{}")
        before = self.times()
        written = folder.write_folder(self.out, MEDIA)
        self.assertEqual(sorted(written), ["texture_wheels_01.m3g", "version.bin"])
        after = self.times()
        del after["texture_wheels_01.m3g"], after["version.bin"], before["version.bin"]
        self.assertEqual(after, before)
        self.assertEqual(folder.write_folder(self.out, MEDIA), [])


if __name__ == "__main__":
    unittest.main()
