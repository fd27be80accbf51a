"""The folder check (tools/respack/check.py): a generated folder passes; damaged copies of it fail
with the line naming the damage and no other.

The folder is RESPACK_FOLDER_WORK (the build's own, current after a build) or one written into a
temporary folder; its music and videos come from RESPACK_MEDIA_DIR when current. Each damaged copy
is a folder of hard links in which only the damaged files are written anew."""

import contextlib
import dataclasses
import io
import os
import struct
import tempfile
import unittest

from tools.respack import __main__ as cli
from tools.respack import anim2d, check, events, folder, lookups, media, names, textpack

_tmp = None
OUT = RES = None


def setUpModule():
    global _tmp, OUT, RES
    _tmp = tempfile.TemporaryDirectory()
    media_dir = os.environ.get("RESPACK_MEDIA_DIR")
    if not (media_dir and media._up_to_date(media_dir, "media")):
        media_dir = os.path.join(_tmp.name, "media")
    OUT = os.environ.get("RESPACK_FOLDER_WORK") or os.path.join(_tmp.name, "folder")
    folder.write_folder(OUT, media_dir)
    RES = os.path.join(OUT, folder.RES)


def tearDownModule():
    _tmp.cleanup()


def original(name):
    with open(os.path.join(RES, name), "rb") as f:
        return f.read()


def damaged_copy(tmp, changes):
    """A copy of the folder (hard links) with `changes` applied: {name: bytes, or None to remove}."""
    res = os.path.join(tmp, "res")
    os.makedirs(res)
    for name in os.listdir(RES):
        os.link(os.path.join(RES, name), os.path.join(res, name))
    for name, data in changes.items():
        os.remove(os.path.join(res, name))  # never write through a link into the original
        if data is not None:
            with open(os.path.join(res, name), "wb") as f:
                f.write(data)
    return res


def cut(name, keep=0.5):
    data = original(name)
    return data[:int(len(data) * keep)]


def cars_bin_with(first_car_bytes):
    data = original("cars.bin")
    return data[:1] + first_car_bytes(data[1:])


def _chassis_anim3d(car):
    return car[:3] + bytes([lookups.CAR_LOOKUPS.index(1)]) + car[4:]  # the chassis names row 1, anim3d.bin


def _wheels_99(car):
    at = 6 + 2 + 16 + 4  # indices, unlock bytes, four ints, colour: then the default wheel mesh
    return car[:at] + struct.pack(">b", 99) + car[at + 1:]


def _layout_moved():
    """The first track layout with its second section moved 20 units aside."""
    name = names.NAMES[names.TRACK_LAYOUT_ROWS[0]]
    data = bytearray(original(name))
    at = 1 + 15 + 4 * data[1 + 14]  # past the count and the first section (15 bytes) with its pieces
    (x,) = struct.unpack_from(">f", data, at)
    struct.pack_into(">f", data, at, x + 20.0)
    return name, bytes(data)


def _events_with_text_for_video():
    sectors = events.game_sectors()
    for sector in sectors:
        for event in sector.events:
            for slot, steps in event.scripts:
                for k, step in enumerate(steps):
                    if step.speaker == events.VIDEO_SPEAKER:
                        steps[k] = dataclasses.replace(step, text=310)  # a message's text id
                        return events.encode(sectors)
    raise AssertionError("no video step")


def _events_with_a_mesh_for_a_group():
    sectors = events.game_sectors()
    sectors[0] = dataclasses.replace(sectors[0], quads=(354,) + tuple(sectors[0].quads[1:]))  # a mesh number
    return events.encode(sectors)


def _subimage_past_its_picture():
    records = anim2d.subimages()
    slot, x, y, w, h = records[9]  # the padlock, 64 x 64
    records[9] = (slot, x, y, w + 1, h)
    return {"image.bin": anim2d.image_bin_bytes(records)}


def _texts(change):
    pack = textpack.game_pack()
    change(pack.chunks[0].strings)
    return pack.files()


def _snowman_in_russian(strings):
    strings[2][7 - 2] += " \u2603"  # text 7 (chunk 1 starts at id 2)


def _empty_french_make(strings):
    strings[1][49 - 2] = ""  # car 0's make


def _french_copies_english(strings):
    strings[1][:] = strings[0]


def _shrunk_texture():
    """A texture of the quad layer replaced by the smallest one: the regions cut from it fall outside."""
    return {"texture_intro_title.m3g": original("texture_hud_hotcar_progress_metre_marker.m3g")}


class CheckTest(unittest.TestCase):
    def test_the_generated_folder_passes(self):
        self.assertEqual(check.check(RES), [])

    def test_the_command_lists_problems_and_exits_1_else_says_so_and_exits_0(self):
        with tempfile.TemporaryDirectory() as tmp:
            res = damaged_copy(tmp, {"sfx_whoosh.wav": None})
            for target, status, first in ((OUT, 0, "respack: check "),
                                          (res, 1, "sfx_whoosh.wav: missing (row 609)")):
                out = io.StringIO()
                with contextlib.redirect_stdout(out):
                    self.assertEqual(cli.main(["check", target]), status)
                self.assertTrue(out.getvalue().startswith(first), out.getvalue())
                self.assertEqual(len(out.getvalue().splitlines()), 1)

    def test_damaged_copies_fail_with_the_line_naming_the_damage(self):
        layout_name, layout_moved = _layout_moved()
        cases = [
            ("a row removed", {"texture_wheels_01.m3g": None}, ["texture_wheels_01.m3g: missing (row 408)"]),
            ("a language file removed", {"t_fr1": None}, ["t_fr1: missing (the fr texts)"]),
            ("cars.bin names no model as a chassis", {"cars.bin": cars_bin_with(_chassis_anim3d)},
             ["cars.bin: car 0 chassis: row 1 (anim3d.bin) is not a model row"]),
            ("cars.bin names a wheel mesh wheels.m3g lacks", {"cars.bin": cars_bin_with(_wheels_99)},
             ["cars.bin: car 0 wheels: wheels.m3g has no mesh 99"]),
            ("a cut table", {"objects.bin": cut("objects.bin")}, ["objects.bin: unreadable"]),
            ("a cut scene", {"car_golf.m3g": cut("car_golf.m3g")}, ["car_golf.m3g: unreadable"]),
            ("a cut texture", {"texture_wheels_01.m3g": cut("texture_wheels_01.m3g", 0.9)},
             ["texture_wheels_01.m3g: unreadable"]),
            ("a cut picture", {"padlock.png": cut("padlock.png", 0.9)}, ["padlock.png: unreadable"]),
            ("a cut sound", {"sfx_whoosh.wav": cut("sfx_whoosh.wav")}, ["sfx_whoosh.wav: unreadable"]),
            ("a cut tune", {names.NAMES[463]: cut(names.NAMES[463])}, [names.NAMES[463] + ": unreadable"]),
            ("a cut video", {"Movie01.m4v": cut("Movie01.m4v")}, ["Movie01.m4v: unreadable"]),
            ("a cut font", {"0font_med.rff": cut("0font_med.rff")}, ["0font_med.rff: unreadable"]),
            ("a section moved off its neighbours", {layout_name: layout_moved},
             [layout_name + ": sections 0 and 1:", "tracks.bin: " + layout_name + ": lap length"]),
            ("a story video naming a text", {"events.bin": _events_with_text_for_video()},
             ["events.bin: sector 0 event 0 story slot 6 step 0 video: row 310 ("]),
            ("a sector naming a group quads.bin lacks", {"events.bin": _events_with_a_mesh_for_a_group()},
             ["events.bin: sector 0: quad 0 names group 354 of the "]),
            ("a sub-image past its picture", _subimage_past_its_picture(),
             ["image.bin: sub-image 9: (0, 0, 65 x 64) outside padlock.png (64 x 64)"]),
            ("a character no font holds", _texts(_snowman_in_russian),
             [f"{n}: 1 characters of the texts have no glyph: '\u2603'" for n in
              ("0font_large.rff", "0font_med.rff", "0font_med_allcaps.rff", "0font_small.rff",
               "0font_small_allcaps.rff", "0font_small_ja.rff", "0font_small_th.rff", "0font_small_zh_cn.rff",
               "0font_small_zh_tw.rff")]),
            ("an empty text a table names", _texts(_empty_french_make),
             ["cars.bin: car 0 make: text 49 is empty in fr"]),
            ("a language copying another", _texts(_french_copies_english), ["hdr: the fr texts copy the en texts"]),
            ("a texture smaller than its regions", _shrunk_texture(), ["quads.bin: region "]),
        ]
        for what, changes, expected in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                problems = check.check(damaged_copy(tmp, changes))
                for line in expected:
                    self.assertTrue(any(p.startswith(line) for p in problems), (line, problems))
                for p in problems:
                    self.assertTrue(any(p.startswith(line) for line in expected), (p, expected))


if __name__ == "__main__":
    unittest.main()
