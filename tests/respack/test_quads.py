"""The quad layer's data file (tools/respack/quads.py, quadlayout.py): the writer against the
format, the game's file against the numbers the game's code uses."""

import json
import math
import os
import struct
import tempfile
import unittest

from tools.respack import quadread
from tools.respack import names, quadlayout, quads
from tools.respack.quads import ONE, Animation, Group, Mesh, QuadData, Region

GAME, NOTES = quadlayout.game_quads()
DATA = quads.encode(GAME)
TABLES = quadread.read(DATA)
SIZES = quadlayout.image_sizes()
TABLES_RESOLVED = [quads.resolve(m) for m in GAME.meshes]


def _small():
    """Two images, a mirrored region, a root group with one child, a full-screen quad, a quad of odd
    size with anchor bits that change nothing (left, top, 0x40), and an animation without attributes."""
    return QuadData(
        blend_modes=2, images=[0, 229],
        regions=[Region(image=1, x=2, y=3, width=-4, height=5, blend=1)],
        groups=[Group(parent=-1, visible=True, first_child=1, child_count=1, first_mesh=0, mesh_count=1),
                Group(parent=0, visible=False, first_mesh=1, mesh_count=1)],
        meshes=[Mesh(group=0, region=0, width=-1, height=-1, anchor=quads.CENTRE),
                Mesh(group=1, region=0, x=51, width=101, height=7, scope=-1, layer=3, rotation=-90, alpha=ONE // 2,
                     anchor=0x49, visible=False)],
        animations=[Animation(tag=7, keyframes=[(40, []), (0, [])]),
                    Animation(tag=-2, attributes=[(1, quads.ALPHA), (0, quads.ROTATION)],
                              keyframes=[(100, [0, -ONE]), (0, [ONE, 90 * ONE])])])


class WriterTest(unittest.TestCase):
    def test_bytes_of_a_small_file(self):
        data = quads.encode(_small())
        expected = (b"\x02" + b"\x00\x02\x00\x00\x00\xe5"  # blend modes, images 0 and 229
                    + b"\x00\x01" + struct.pack(">7h", 1, 1, 0, 2, 3, -4, 5)
                    + b"\x00\x02" + struct.pack(">hbhhhh", -1, 1, 1, 1, 0, 1) + struct.pack(">hbhhhh", 0, 0, 0, 0, 1, 1)
                    + b"\x00\x02" + struct.pack(">9hibb", 0, 0, 1, 0, 0, 0, -1, -1, 0, ONE, 0x12, 1)
                    + struct.pack(">9hibb", 1, 0, -1, 3, 51, 0, 101, 7, -90, ONE // 2, 0x49, 0)
                    + b"\x00\x02" + b"\x00\x07\x00\x02" + struct.pack(">ii", 40, 0)
                    + b"\xff\xfe\x02" + struct.pack(">hbhb", 1, 4, 0, 5) + b"\x02"
                    + struct.pack(">3i", 100, 0, -ONE) + struct.pack(">3i", 0, ONE, 90 * ONE))
        self.assertEqual(data, expected)

    def test_round_trip_through_the_reader_equals_the_description(self):
        for q in (_small(), GAME):
            with self.subTest(meshes=len(q.meshes)):
                doc = quads.describe(q)
                for m in doc["meshes"]:
                    del m["resolved"]
                doc["images"] = [i["table"] for i in doc["images"]]
                tables = quadread.read(quads.encode(q))
                self.assertEqual({k: doc[k] for k in tables}, tables)

    def test_resolved_positions(self):
        full, odd = (quads.resolve(m) for m in _small().meshes)
        self.assertEqual(full, {"x": 512 * ONE, "y": 300 * ONE, "width": 1024 * ONE, "height": 600 * ONE,
                                "rotation": 0})
        self.assertEqual((odd["x"], odd["y"]), (50 * ONE + ONE // 2, -ONE // 2))  # odd sizes: half a pixel back
        cases = [(quads.ANCHOR_HCENTER | quads.ANCHOR_RIGHT, 512), (quads.ANCHOR_RIGHT, 1024), (0x1 | 0x8, 0)]
        for anchor, x in cases:
            self.assertEqual(quads.resolve(Mesh(group=0, region=0, anchor=anchor))["x"], x * ONE)

    def test_refuses_what_the_game_cannot_read(self):
        cases = {
            "blend count": lambda q: setattr(q, "blend_modes", 3),
            "image number": lambda q: q.images.append(230),
            "region image": lambda q: setattr(q.regions[0], "image", 2),
            "filter": lambda q: setattr(q.regions[0], "filter", 1),
            "child range": lambda q: setattr(q.groups[0], "child_count", 2),
            "mesh of other group": lambda q: setattr(q.meshes[1], "group", 0),
            "parent loop": lambda q: setattr(q.groups[0], "parent", 1),
            "mesh region": lambda q: setattr(q.meshes[0], "region", 1),
            "attribute kind": lambda q: q.animations[1].attributes.__setitem__(0, (1, 6)),
            "value count": lambda q: q.animations[1].keyframes[0][1].append(0),
            "16 bits": lambda q: setattr(q.meshes[0], "x", 40000),
        }
        for what, damage in cases.items():
            with self.subTest(what):
                q = _small()
                damage(q)
                with self.assertRaises(ValueError):
                    quads.encode(q)


class ReaderTest(unittest.TestCase):
    """The test reader refuses every damaged form, so the game's file passing it means something."""

    def test_every_truncation_and_a_trailing_byte(self):
        data = quads.encode(_small())
        for end in range(len(data)):
            with self.assertRaises(quadread.Damaged):
                quadread.read(data[:end])
        with self.assertRaises(quadread.Damaged):
            quadread.read(data + b"\0")

    def test_damaged_fields(self):
        data = quads.encode(_small())
        cases = {  # byte offset: new byte
            "blend count 3": (0, 3), "negative image count": (1, 0x80), "image 230": (6, 0xE6),
            "filter 1": (14, 1), "parent loop": (26, 1), "child past the table": (31, 2),
        }
        for what, (at, value) in cases.items():
            with self.subTest(what):
                bad = bytearray(data)
                bad[at] = value
                with self.assertRaises(quadread.Damaged):
                    quadread.read(bytes(bad))


class GameFileTest(unittest.TestCase):
    def group_meshes(self, g):
        r = TABLES["groups"][g]
        return list(range(r["first_mesh"], r["first_mesh"] + r["mesh_count"]))

    def anim_meshes(self, a):
        return {at["mesh"] for at in TABLES["animations"][a]["attributes"]}

    def test_bounds(self):
        self.assertEqual(TABLES["blend_modes"], 2)
        self.assertLess(max(len(TABLES[t]) for t in ("images", "regions", "groups", "meshes", "animations")), 0x8000)
        for i, r in enumerate(TABLES["regions"]):
            with self.subTest(region=i):
                k = TABLES["images"][r["image"]]
                self.assertNotIn(quads.QUAD_TEXTURE[k], names.RESERVED_ROWS)  # its texture file exists
                w, h = SIZES[k]
                self.assertTrue(0 <= r["x"] and r["x"] + abs(r["width"]) <= w, "region leaves its image")
                self.assertTrue(0 <= r["y"] and r["y"] + abs(r["height"]) <= h, "region leaves its image")
        for i, g in enumerate(TABLES["groups"]):
            for m in self.group_meshes(i):
                self.assertEqual(TABLES["meshes"][m]["group"], i)
        owners = [m["group"] for m in TABLES["meshes"]]
        for m, g in enumerate(owners):
            self.assertIn(m, self.group_meshes(g), f"mesh {m} lies outside its group's meshes")
        for i, a in enumerate(TABLES["animations"]):
            self.assertGreater(len(a["durations"]), 0, f"animation {i} has no keyframes")
            self.assertEqual(a["durations"][-1], 0)

    def test_engine_numbers(self):
        # Flashes: animation 3 + i plays on mesh 6 + i, all in group 1.
        self.assertEqual(self.group_meshes(1), list(range(6, 24)))
        for i in range(18):
            self.assertEqual(self.anim_meshes(3 + i), {6 + i})
        # Soft keys: (mesh, slide animation, flash animation), drawn by the engine's pass (scope 2).
        for mesh, slide, flash in [(383, 102, 103), (387, 104, 105), (391, 106, 107), (395, 108, 109), (399, 110, 105)]:
            with self.subTest(mesh=mesh):
                self.assertEqual(TABLES["meshes"][mesh]["scope"] & 2, 2)
                self.assertIn(mesh, self.anim_meshes(slide))
                self.assertEqual(len(TABLES["animations"][slide]["durations"]), 2)  # keyframe 0 out, 1 in
                self.assertGreater(len(TABLES["animations"][flash]["durations"]), 1)
        self.assertTrue(TABLES["groups"][17]["visible"] and TABLES["groups"][18]["visible"])
        # The title bar's height is twice the top of the left key plus its height; the suspension drag
        # band lies between the bottom of the left key and the top of the right key.
        left, right = (TABLES_RESOLVED[m] for m in (383, 387))
        left_top = (left["y"] - left["height"] // 2) // ONE
        self.assertTrue(0 <= left_top and 2 * left_top + left["height"] // ONE < 120)
        self.assertLess((left["y"] + left["height"] // 2) // ONE + 200, (right["y"] - right["height"] // 2) // ONE)
        # Every mesh of a key lies wholly off screen as stored (keyframe 0 of its slide, where the layer
        # starts it) and wholly on screen at keyframe 1; the flash lights the key's glow.
        keyed = set()
        for mesh, slide, flash in [(383, 102, 103), (387, 104, 105), (391, 106, 107), (395, 108, 109), (399, 110, 105)]:
            a = TABLES["animations"][slide]
            for i, at in enumerate(a["attributes"]):
                with self.subTest(mesh=at["mesh"]):
                    self.assertEqual((at["kind"], a["values"][0][i]), (quads.OFFSET_X, 0))
                    r = TABLES_RESOLVED[at["mesh"]]
                    left, right = r["x"] - r["width"] // 2, r["x"] + r["width"] // 2
                    self.assertTrue(right < 0 or left > 1024 * ONE)
                    shown = a["values"][1][i]
                    self.assertTrue(0 <= left + shown and right + shown <= 1024 * ONE)
                    keyed.add(at["mesh"])
            self.assertIn(mesh + 1, self.anim_meshes(flash))
            layers = [TABLES["meshes"][m]["layer"] for m in self.anim_meshes(slide)]
            self.assertEqual(TABLES["meshes"][mesh + 1]["layer"], max(layers), "the glow lights the whole key")
        self.assertEqual(keyed, set(range(383, 402)))
        # Message window (group 18 with the button groups 71-74, drawn by pass 4): frame 426, header 427,
        # hit areas 428 and 435; 127 opens it, 124 and 126 flash the buttons.
        self.assertEqual(self.group_meshes(18), [425, 426, 427])
        self.assertEqual([TABLES["meshes"][m]["scope"] for m in (426, 428, 435)], [4, 4, 4])
        self.assertEqual([TABLES["groups"][g]["parent"] for g in range(71, 75)], [18] * 4)
        self.assertEqual((self.group_meshes(71)[0], self.group_meshes(72), self.group_meshes(74)[0]), (428, [431], 435))
        for a in (124, 126, 127):
            self.assertEqual(len(TABLES["animations"][a]["durations"]), 2)
        # Volume screen: group 58 hidden, holding the bars 439 and 442 and the fills 441 and 444 (drawn by
        # the clipped pass 0x2000, hidden outside it); animation 130 opens it.
        self.assertFalse(TABLES["groups"][58]["visible"])
        self.assertTrue({439, 441, 442, 444} <= set(self.group_meshes(58)))
        for fill in (441, 444):
            self.assertEqual(TABLES["meshes"][fill]["scope"], 0x2000)
            self.assertFalse(TABLES["meshes"][fill]["visible"])
        self.assertGreater(len(TABLES["animations"][130]["durations"]), 1)
        # The bars lie over the sliders' touch bands: x 433-731, music y 420-490, effects 491-562.
        for bar, fill, top, bottom in ((439, 441, 420, 490), (442, 444, 491, 562)):
            r = TABLES_RESOLVED[fill]
            self.assertEqual(((r["x"] - r["width"] // 2) >> 16, (r["x"] + r["width"] // 2) >> 16), (433, 731))
            self.assertTrue(top < TABLES_RESOLVED[bar]["y"] >> 16 < bottom)
        # Region 185 gives the paint bars their blend mode.
        self.assertLess(185, len(TABLES["regions"]))

    # Group: meshes the game's code reaches through it (shows, hides, places or hit-tests with it).
    GROUP_MESHES = {
        0: {0}, 19: {2}, 2: {25, 27, 28, 30, 32, 33, 35, 37, 38, 40, 42, 43}, 3: {44, 45, 46, 48, 49, 50, 52, 53},
        4: {54, 56, 57, 58, 59, 60, 61, 62, 63, 64, 70, 71, 72, 73}, 6: set(range(102, 112)), 7: {113, 114}, 8: {119},
        10: set(range(123, 133)), 11: {133, 134, 135}, 12: {136}, 13: {138, 139}, 42: {140, 141},
        15: {152}, 16: {355, 356}, 21: {344, 346, 347, 348, 349}, 22: {164}, 23: {197}, 24: {365}, 26: {363, 364},
        25: {235, 236, 237, 238, 239, 240}, 28: set(range(376, 382)), 52: {367, 368, 369}, 53: {372, 373, 374},
        37: {300}, 38: {303},
        20: {154, 156}, 55: {402}, 59: {445}, 61: {403, 404}, 76: {449}, 77: {456} | set(range(458, 469)),
        **{62 + i: {413 + 2 * i, 414 + 2 * i} for i in range(6)},
    }
    # Animations that must play (at least two keyframes), with a mesh they must drive where the code says so.
    ANIMS = {21: 28, 22: 33, 23: 38, 24: 43, 25: None, 26: 64, 27: 64, 28: 97, 29: 97, 31: 109, 32: None, 34: None,
             39: 141,
             37: None, 38: 139, 41: None, 45: None, 81: 240, 84: None, 85: None, 86: None, 87: None, 88: None,
             98: None, 99: None, 100: 365, 101: None, 128: None, 129: None,
             **{a: None for a in range(46, 80)},
             42: None, 43: 154, 112: None, 113: None, 131: None, 132: None,
             **{a: None for a in range(114, 124)}}

    def test_widget_numbers(self):
        for g, meshes in self.GROUP_MESHES.items():
            with self.subTest(group=g):
                self.assertLessEqual(meshes, set(self.group_meshes(g)))
        for a, mesh in self.ANIMS.items():
            with self.subTest(animation=a):
                self.assertGreater(len(TABLES["animations"][a]["durations"]), 1)
                if mesh is not None:
                    self.assertIn(mesh, self.anim_meshes(a))
        self.assertEqual(TABLES["meshes"][456]["scope"], 0x80)  # the loading bar, drawn before the fill
        self.assertEqual(TABLES["meshes"][154]["scope"] & 0x1000, 0x1000)  # drawn over the carousel's names
        for g in (2, 3, 4, 6, 42, 58, 59, 60, 77):  # shown by their screens
            self.assertFalse(TABLES["groups"][g]["visible"], g)

    def test_the_start_up_groups_hold_every_widget_of_the_engine(self):
        # The start-up loads groups 17 and 18 alone; the engine's widgets (soft keys, message window
        # with its buttons and notice, icon menu, volume screen, title bar, touch ripple, car
        # carousel, loading screen) must come with them, under parents that stay shown.
        groups = TABLES["groups"]
        loaded, pending = set(), [17, 18]
        while pending:
            g = pending.pop()
            loaded.add(g)
            pending += range(groups[g]["first_child"], groups[g]["first_child"] + groups[g]["child_count"])
        widgets = {17, 18, 20, 55, 58, 59, 60, 77, *range(61, 77)}
        self.assertLessEqual(widgets, loaded)
        for g in loaded - widgets:  # the holders, which no widget shows
            self.assertTrue(groups[g]["visible"], g)

    def test_icon_menu_layout(self):
        # The engine places every button group at x 0: each count's slide animations hold its buttons,
        # icons on them, side by side on screen, in position order.
        for n in range(2, 7):
            for a in (112 + 2 * (n - 1), 113 + 2 * (n - 1)):
                with self.subTest(buttons=n, animation=a):
                    anim = TABLES["animations"][a]
                    xs = {at["mesh"]: anim["values"][-1][i] for i, at in enumerate(anim["attributes"])
                          if at["kind"] == quads.OFFSET_X}
                    buttons = [413 + 2 * i for i in range(n)]
                    self.assertEqual(set(xs), set(buttons) | {b + 1 for b in buttons})
                    right = 0
                    for b in buttons:
                        half = TABLES_RESOLVED[b]["width"] // 2
                        self.assertEqual(xs[b + 1], xs[b])
                        self.assertTrue(right < xs[b] - half and xs[b] + half < 1024 * ONE)
                        right = xs[b] + half
        # The label: groups 69 and 70 each hold left end, middle and right end under the highlight 61,
        # whose stems 405 and 406 are group 68; animation 112's time is the middle's width in pixels.
        self.assertEqual([self.group_meshes(g) for g in (68, 69, 70)], [[405, 406], [407, 408, 409], [410, 411, 412]])
        self.assertEqual([TABLES["groups"][g]["parent"] for g in (68, 69, 70)], [61] * 3)
        label = TABLES["animations"][112]
        self.assertEqual(label["durations"], [1024, 0])
        for middle in (408, 411):
            i = [at["mesh"] for at in label["attributes"]].index(middle)
            self.assertEqual([v[i] for v in label["values"]], [0, 1024 * ONE])

    def test_the_menu_icon_regions_show_their_icons_and_the_images_they_displace_stay_shown(self):
        icons = {213: "options", 214: "help", 215: "restart_race", 216: "return_to_menu", 217: "markers_off",
                 218: "markers_on", 219: "option_mph", 220: "option_kph", 221: "sound"}
        for region, icon in icons.items():
            with self.subTest(region=region):
                r = TABLES["regions"][region]
                row = quads.QUAD_TEXTURE[TABLES["images"][r["image"]]]
                self.assertEqual(names.NAMES[row], f"texture_menu_button_icon_{icon}.m3g")
                self.assertEqual((r["x"], r["y"], r["width"], r["height"]), (0, 0) + SIZES[r["image"]])
        # The loading bar, its tips, the intro's fill and the window's accent keep their pictures.
        pictures = {456: 218, 457: 217, 458: 219, 459: 220, 460: 221, 1: 218, 425: 218}
        for mesh, image in pictures.items():
            with self.subTest(mesh=mesh):
                r = TABLES["regions"][TABLES["meshes"][mesh]["region"]]
                self.assertEqual((r["image"], r["x"], r["y"], r["width"], r["height"]), (image, 0, 0) + SIZES[image])

    def test_every_menu_shows_distinct_whole_icons_on_regions_no_quad_uses(self):
        # The icons each menu gives its buttons: main, options, pause, garage (career and quick race),
        # tuner shop and its visual group page.
        menus = {"main": [208, 209, 124, 210, 213, 214], "options": [218, 217, 219, 220, 221, 222, 212, 223],
                 "pause": [213, 214, 215, 216], "garage": [224, 225, 226, 227], "quick race garage": [228, 229],
                 "tuner shop": [230, 231, 216], "performance groups": [232, 233, 234, 235],
                 "visual groups": [236, 237, 238, 239, 240, 241, 242]}
        on_quads = {m["region"] for m in TABLES["meshes"]}
        for menu, icons in menus.items():
            with self.subTest(menu=menu):
                images = [TABLES["regions"][r]["image"] for r in icons]
                self.assertEqual(len(set(images)), len(images))
                for r, image in zip(icons, images):
                    self.assertIn("icon", names.NAMES[quads.QUAD_TEXTURE[TABLES["images"][image]]], r)
                    region = TABLES["regions"][r]
                    self.assertEqual((region["x"], region["y"], region["width"], region["height"]),
                                     (0, 0) + SIZES[image])
                    self.assertNotIn(r, on_quads)  # a quad showing this region would change with the icon

    def test_paint_knobs_travel_along_tracks_of_the_same_length_beside_each_other(self):
        # The paint page reads every knob against track 376 and knob 377: a track no longer than its
        # knob leaves no range to read a colour from.
        tracks = [TABLES_RESOLVED[m] for m in (376, 378, 380)]
        knobs = [TABLES_RESOLVED[m] for m in (377, 379, 381)]
        self.assertGreater(tracks[0]["height"] - knobs[0]["height"], 200 * ONE)
        for track, knob in zip(tracks, knobs):
            self.assertEqual((track["y"], track["height"], knob["height"]), (tracks[0]["y"], tracks[0]["height"],
                                                                             knobs[0]["height"]))
            self.assertEqual(track["x"], knob["x"])
        self.assertGreater(tracks[1]["x"] - tracks[0]["x"], knobs[0]["width"])
        # The page writes its labels under the tracks, above the item backing it shows too.
        strip = TABLES_RESOLVED[368]
        self.assertLess(tracks[0]["y"] + tracks[0]["height"] // 2 + 24 * ONE, strip["y"] - strip["height"] // 2)

    def test_car_statistics_rows(self):
        # Rows 29-32 and 33-36 under the panels 22 and 23; every bar animation fills its row's bar over
        # 65536 ms (snapped to the fraction), the highlights 62, 67, 72, 77 excepted.
        for panel, rows in ((22, range(29, 33)), (23, range(33, 37))):
            g = TABLES["groups"][panel]
            self.assertEqual(range(g["first_child"], g["first_child"] + g["child_count"]), rows)
        for a in [*range(46, 58), *(a for a in range(59, 79) if (a - 59) % 5 != 4)]:
            self.assertEqual(TABLES["animations"][a]["durations"], [ONE, 0], a)
        # The panels stand on screen where the garage lays their rows and labels out.
        for orient, to_bars, bar in ((164, 217, 166), (197, 264, 198)):
            panel = TABLES_RESOLVED[orient]
            left, right = (panel["x"] - panel["width"] // 2) // ONE, (panel["x"] + panel["width"] // 2) // ONE
            self.assertGreaterEqual(left, 0, orient)
            self.assertLessEqual(left + to_bars + TABLES_RESOLVED[bar]["width"] // 2 // ONE, right, orient)

    def test_intro_numbers(self):
        self.assertIn(0, self.group_meshes(0))
        self.assertFalse(TABLES["groups"][19]["visible"])
        self.assertEqual(TABLES["groups"][19]["parent"], 0)  # the intro's end frees its title with group 0
        self.assertGreater(len(TABLES["animations"][0]["durations"]), 3)  # passes keyframe 2
        self.assertEqual(sum(TABLES["animations"][1]["durations"]), 100)  # snapped to progress 0-100


class CommandTest(unittest.TestCase):
    def test_writes_the_file_and_its_description(self):
        with tempfile.TemporaryDirectory() as d:
            self.assertEqual(sorted(quadlayout.write(d)), ["quads.bin", "quads.json"])
            with open(os.path.join(d, "quads.bin"), "rb") as f:
                self.assertEqual(f.read(), DATA)
            with open(os.path.join(d, "quads.json")) as f:
                doc = json.load(f)
            self.assertEqual(doc["meshes"][426]["region"], TABLES["meshes"][426]["region"])
            self.assertEqual(doc["notes"]["group 58"], NOTES["group 58"])
            self.assertEqual(quadlayout.write(d), [])


if __name__ == "__main__":
    unittest.main()


def _box(m, dx=0):
    """(left, top, right, bottom) in pixels of mesh m as stored, moved right by dx."""
    r = TABLES_RESOLVED[m]
    x, y, w, h = r["x"] / ONE + dx, r["y"] / ONE, r["width"] / ONE, r["height"] / ONE
    return x - w / 2, y - h / 2, x + w / 2, y + h / 2


def _inside(point, box):
    return box[0] <= point[0] <= box[2] and box[1] <= point[1] <= box[3]


def _overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def _anim_values(a, mesh, kind):
    anim = TABLES["animations"][a]
    i = [(at["mesh"], at["kind"]) for at in anim["attributes"]].index((mesh, kind))
    return [v[i] / ONE for v in anim["values"]]


class RaceHudTest(unittest.TestCase):
    """The race HUD's quads against what the race draws over and under them on 1024 x 600: texts
    at fixed fractions of the screen or at offsets from a mesh, bars clipped by mesh extents."""

    W, H = 1024, 600

    def test_the_nitro_fills_light_the_clipped_band_inside_their_frame(self):
        # The race clips passes 8 and 16 to rows y0 - b .. y0 (y0 = 66/300 H, b = 52/300 H).
        top, bottom = self.H * 66 // 300 - self.H * 52 // 300, self.H * 66 // 300
        frame = _box(101)
        for m, scope in ((103, 8), (104, 8), (105, 16)):
            with self.subTest(mesh=m):
                self.assertEqual(TABLES["meshes"][m]["scope"], scope)
                left, t, right, b = _box(m)
                self.assertEqual((round(t), round(b)), (top, bottom))
                self.assertTrue(frame[0] < left and right < frame[2] and frame[1] < t and b < frame[3])
        # Each nitro level shows its own cut of the fills' picture.
        cuts = {(TABLES["regions"][r]["image"], TABLES["regions"][r]["x"]) for r in range(60, 65)}
        self.assertEqual(len(cuts), 5)

    def test_clipped_bars_share_no_column(self):
        # The busted bar's pass is clipped to a full-height column from mesh 139's left edge, the
        # hot car's to mesh 119's box, the Chronoslip's to mesh 107's trough: any other pass-512 quad
        # inside one of these would be drawn there too.
        clipped = [m for m, r in enumerate(TABLES["meshes"]) if r["scope"] == quadlayout.SCOPE_CLIPPED and r["group"] in
                   (6, 7, 8, 9, 10, 11, 12, 13)]
        self.assertEqual(sorted(clipped), [108, 119, 138, 139])
        column = _box(139)
        column = (column[0], 0, column[2], self.H)
        for m in (108, 119):
            self.assertFalse(_overlap(_box(m), column), m)
        self.assertFalse(_overlap(_box(119), _box(108)))
        self.assertEqual(_box(138), _box(139))
        self.assertEqual(TABLES["meshes"][139]["alpha"], 0)  # the warning's flash, lit by animation 38 only

    def test_the_strip_slides_bring_the_placed_strip_on_screen(self):
        # The race places the strip (mesh 97) at x 0; the slides hold it on screen, start it off the
        # right edge and end it off the left one. The message's header tab (96) comes with slide 28.
        self.assertEqual(TABLES_RESOLVED[97]["x"], 0)
        strip = _box(97)
        for a in (28, 29):
            with self.subTest(animation=a):
                offsets = _anim_values(a, 97, quads.OFFSET_X)
                self.assertGreater(strip[0] + offsets[0], self.W)
                self.assertLess(strip[2] + offsets[-1], 0)
                shown = _box(97, offsets[1])
                self.assertTrue(0 <= shown[0] and shown[2] <= self.W)
                header_x = TABLES_RESOLVED[96]["x"] / ONE + _anim_values(a, 96, quads.OFFSET_X)[1]
                self.assertTrue(shown[0] < header_x < shown[2])
        self.assertEqual(_anim_values(28, 96, quads.ALPHA)[1], 1.0)
        self.assertEqual(set(_anim_values(29, 96, quads.ALPHA)), {0.0})
        # The tab lies on the strip's top edge, where the header's baseline is.
        tab = _box(96, _anim_values(28, 96, quads.OFFSET_X)[1])
        self.assertTrue(tab[1] < strip[1] + self.H // 320 < tab[3])

    def test_texts_land_on_their_backings(self):
        W, H = self.W, self.H
        bounty_x = TABLES_RESOLVED[113]["x"] // ONE - (248 * W // 480 - 30 * W // 480 - 30 * W // 480 >> 1)
        drift = _box(136)
        cases = [  # (backing mesh, where the race writes: the text's starting or middle point on its baseline)
            (106, (15 * W // 480, 154 * H // 300)), (106, (70 * W // 480, 156 * H // 300)),  # laps label, total
            (98, (W - 72 * W // 480, 94 * H // 300)), (98, (W - 72 * W // 480, 106 * H // 300)),  # speed, unit
            (113, (bounty_x, TABLES_RESOLVED[113]["y"] // ONE - 3 * H // 320)),  # bounty target
            (114, (TABLES_RESOLVED[114]["x"] // ONE, TABLES_RESOLVED[114]["y"] // ONE + H // 40)),  # bounty score
            *[(136, (drift[0] + 3 * W // 480, drift[1] + 21 * H // 320 + i * H // 20)) for i in range(3)],
            *[(m, (TABLES_RESOLVED[m]["x"] // ONE - 32 * W // 480 + 8, TABLES_RESOLVED[m]["y"] // ONE - 11 * H // 320
                   + 16)) for m in (134, 135)],  # counters: their top-left text, 16 px high
            *[(m, (TABLES_RESOLVED[m]["x"] // ONE - 30 * W // 480 + 8, TABLES_RESOLVED[m]["y"] // ONE))
              for m in range(123, 132)],  # knock-out places
        ]
        for mesh, point in cases:
            with self.subTest(mesh=mesh, point=point):
                self.assertTrue(_inside(point, _box(mesh)))

    def test_bars_grow_from_one_end(self):
        # (animation, mesh, the end that stays put): time 0 is empty, 65536 full.
        for a, m, end in ((32, 112, 0), (36, 121, 0), (35, 122, 2), (46, 166, 0), (59, 198, 0)):
            with self.subTest(animation=a):
                widths, offsets = _anim_values(a, m, quads.WIDTH), _anim_values(a, m, quads.OFFSET_X)
                x = TABLES_RESOLVED[m]["x"] / ONE
                edges = [x + o + (w / 2 if end else -w / 2) for w, o in zip(widths, offsets)]
                self.assertEqual((widths[0], edges[0]), (0, edges[-1]))
                self.assertEqual(widths[-1], TABLES_RESOLVED[m]["width"] / ONE)
        # The hot car's marker runs along its trough; the needle turns clockwise over the dial's top.
        run = _anim_values(33, 117, quads.OFFSET_X)
        self.assertTrue(_box(116)[0] < _box(117, run[-1])[2] < _box(116)[2])
        rest, top = _anim_values(30, 99, quads.ROTATION)
        self.assertGreater(rest, 90)
        self.assertLess(top, 90)


class DriftGaugeTest(unittest.TestCase):
    """The drift gauge (group 42 under the common HUD): its needle (mesh 141) turns about the dial's
    pivot, snapped from -1.0 to +1.0, between the red marks the dial (mesh 140) shows at both limits."""

    def test_the_needle_turns_about_the_pivot_between_the_marks(self):
        from tools.respack import hudart, textures

        self.assertEqual(TABLES["groups"][42]["parent"], 6)
        dial, needle = _box(140), _box(141)
        pivot = (dial[0] + hudart.DRIFT_PIVOT[0], dial[1] + hudart.DRIFT_PIVOT[1])
        self.assertEqual(((needle[0] + needle[2]) / 2, (needle[1] + needle[3]) / 2), pivot)
        # The dial at one texel a pixel; the needle's tip lies within the band the marks cross.
        self.assertEqual((dial[2] - dial[0], dial[3] - dial[1]), tuple(hudart.DRIFT_DIAL[2:]))
        nw = hudart.DRIFT_NEEDLE[2]
        tip = (needle[2] - needle[0]) * (nw // 2 - 2) / nw
        self.assertTrue(hudart.DRIFT_RADIUS - 12 < tip < hudart.DRIFT_RADIUS, tip)
        # Time 0 (-1.0) at the right mark, 65536 (+1.0) at the left one, straight up between.
        self.assertEqual(TABLES["animations"][39]["durations"], [ONE, 0])
        self.assertEqual(_anim_values(39, 141, quads.ROTATION), [90 - hudart.DRIFT_SWEEP, 90 + hudart.DRIFT_SWEEP])
        self.assertEqual(TABLES["meshes"][141]["rotation"], 90)

        region = TABLES["regions"][TABLES["meshes"][140]["region"]]
        picture = textures.texture_image(textures.texture_name(quads.QUAD_TEXTURE[region["image"]]))
        self.assertEqual((region["x"], region["y"], region["width"], region["height"]), hudart.DRIFT_DIAL)

        def colour_at(degrees, radius):
            x = region["x"] + hudart.DRIFT_PIVOT[0] + radius * math.cos(math.radians(degrees))
            y = region["y"] + hudart.DRIFT_PIVOT[1] - radius * math.sin(math.radians(degrees))
            return picture.getpixel((round(x), round(y)))[:3]

        red = hudart.DRIFT_MARK
        for limit in (90 - hudart.DRIFT_SWEEP, 90 + hudart.DRIFT_SWEEP):
            with self.subTest(mark=limit):
                self.assertEqual(colour_at(limit, hudart.DRIFT_RADIUS - 6), red)
        for between in range(90 - hudart.DRIFT_SWEEP + 6, 90 + hudart.DRIFT_SWEEP - 5, 10):
            with self.subTest(band=between):
                self.assertNotEqual(colour_at(between, hudart.DRIFT_RADIUS - 6), red)
        # The needle's picture points right from its middle (the pivot), nothing on its left half.
        n = TABLES["regions"][TABLES["meshes"][141]["region"]]
        mid = n["y"] + n["height"] // 2
        self.assertGreater(picture.getpixel((n["x"] + n["width"] - 6, mid))[3], 200)
        self.assertEqual(picture.getpixel((n["x"] + n["width"] // 4, mid))[3], 0)

    def test_the_gauge_keeps_clear_of_the_strip_the_tachometer_and_the_panels(self):
        gauge = _box(140)
        strip = _box(97, _anim_values(28, 97, quads.OFFSET_X)[1])
        for other in (strip, _box(98), _box(136), _box(106)):
            self.assertFalse(_overlap(gauge, other), other)


class RaceHudWordingTest(unittest.TestCase):
    """Texts the race writes in the large font across the title strip and its header tab fit them
    in every language."""

    def test_titles_and_headers_fit(self):
        from PIL import ImageFont

        from tools.respack import drawing, fonts, texts

        family = fonts.FAMILIES["large"]
        font = ImageFont.truetype(f"{drawing.DEJAVU}/{family.face}", family.size)
        strip, tab = TABLES_RESOLVED[97]["width"] / ONE, TABLES_RESOLVED[96]["width"] / ONE
        # Result titles, page titles and the longest message texts go on the strip; message headers
        # on the tab.
        on_strip = [(n, "") for n in (14, 220, 228, 229, 266, 267, 498, 501)] + [(231, " 15/15"), (370, "15 ")]
        on_tab = [114, 119, 120, 230]
        for language in range(3):
            for n, extra in on_strip:
                with self.subTest(id=n, language=language):
                    self.assertLess(font.getlength(texts.text(language, n) + extra), strip - 16)
            for n in on_tab:
                with self.subTest(id=n, language=language):
                    self.assertLess(font.getlength(texts.text(language, n)), tab - 16)
