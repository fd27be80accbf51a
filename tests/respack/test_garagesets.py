"""The front end's 3D sets as written (decoded by the file format, m3gnodes): the garage room with
its three floor meshes, furniture clear of the camera's orbit, set pieces whose keyframes span the
3D animation ranges the front end plays them with and loop without a jump, texture coordinates
inside their atlases, and the textures the sets and the car's reflections take."""

import math
import unittest

from tools.respack import m3gnodes
from tools.respack import alley, anim3d, garage, models, textures

ORIENTATION, ALPHA = 268, 256
FILES = models.front_end_files()
# The camera's widest orbit: 1.14 camera units, 8 render-group units each, 10 file units each.
ORBIT = 1.14 * 8 * 10
# The animation the front end plays each set piece with.
PIECES = {"ui_garage_add.m3g": 37, "ui_garage_add02.m3g": 40, "ui_garage_add03.m3g": 44,
          "ui_garage_anims.m3g": 41, "ui_garage_anims02.m3g": 45, "ui_garage_anims03.m3g": 39}


def scene(name):
    return m3gnodes.Scene(FILES[name])


def same_rotation(p, q):
    return abs(abs(sum(a * b for a, b in zip(p, q))) - 1.0) < 1e-3


class GarageSetTest(unittest.TestCase):
    def test_room_has_its_three_floor_meshes_and_encloses_the_orbit(self):
        s = scene("ui_garage.m3g")
        (root,) = s.roots
        floors = [s.node(i) for i in garage.FLOOR_IDS]
        for f in floors:
            self.assertIsNotNone(f)
            self.assertEqual(s.objects[f]["type"], m3gnodes.MESH)
            self.assertEqual(s.parent[f], root)
            self.assertTrue(all(abs(y) < 0.05 for _, y, _ in s.positions(f)))
        # Together the floors cover the room from wall to wall.
        points = [p for f in floors for p in s.positions(f)]
        for axis in (0, 2):
            self.assertAlmostEqual(min(p[axis] for p in points), -garage.HALF, delta=0.1)
            self.assertAlmostEqual(max(p[axis] for p in points), garage.HALF, delta=0.1)
        self.assertGreater(garage.HALF, ORBIT + 10)

    def test_furniture_stands_clear_of_the_camera_orbit(self):
        s = scene("ui_garage_accessories.m3g")
        (root,) = s.roots
        nearest = min(math.hypot(x, z) for x, _, z in s.points_under(root))
        self.assertGreater(nearest, ORBIT + 3)

    def test_set_pieces_span_their_animation_ranges_and_loop(self):
        for name, animation in PIECES.items():
            with self.subTest(name):
                s = scene(name)
                first, last, _ = anim3d.ranges()[animation]
                start, end = first * anim3d.FRAME_MS, last * anim3d.FRAME_MS
                found = [(i, prop, keys) for i, obj in enumerate(s.objects) if obj and obj.get("tracks")
                         for prop in (ORIENTATION, ALPHA) for keys, _ in s.tracks(i, prop)]
                self.assertEqual(len(found), 1)
                _, prop, keys = found[0]
                times = [t for t, _ in keys]
                self.assertEqual((times[0], times[-1]), (start, end))
                self.assertEqual(times, sorted(times))
                at_start, at_end = keys[0][1], keys[-1][1]
                if prop == ORIENTATION:
                    self.assertTrue(same_rotation(at_start, at_end))
                    # Every step turns less than half a turn, so the slerp goes the intended way.
                    for (_, p), (_, q) in zip(keys, keys[1:]):
                        self.assertGreater(sum(a * b for a, b in zip(p, q)), 0.0)
                else:
                    self.assertEqual(at_start, at_end)

    def test_texture_coordinates_stay_inside_the_atlases(self):
        for name in FILES:
            s = scene(name)
            for mesh in (i for i, obj in enumerate(s.objects) if obj and obj["type"] == m3gnodes.MESH):
                coords = s.texcoords(mesh)
                with self.subTest(name, mesh=mesh):
                    self.assertTrue(all(-1e-3 <= c <= 1 + 1e-3 for st in coords for c in st))


class SetTextureTest(unittest.TestCase):
    def test_glossy_floor_is_see_through_and_the_rest_opaque(self):
        picture = garage.main_picture()
        alpha = picture.getchannel("A")
        for region, see_through in (("floor", True), ("bay", True), ("wall low", False), ("door", False),
                                    ("neon", False)):
            left, top, right, bottom = garage.MAIN[region]
            lo, hi = alpha.crop((left, top, right, bottom)).getextrema()
            with self.subTest(region):
                if see_through:
                    self.assertTrue(128 <= lo < 255)
                else:
                    self.assertEqual(lo, 255)

    def test_set_textures_and_environment_maps(self):
        for x, size in (("garagetexture", garage.MAIN_SIZE), ("garageAccessories", garage.PARTS_SIZE),
                        ("alleytexture", alley.SIZE), ("envmap_garage", (64, 64)), ("envmap_alley", (64, 64))):
            with self.subTest(x):
                self.assertEqual(textures.texture_image(x).size, size)
        # The car adds its environment map to the paint: mostly dark with a few bright lights.
        for x in ("envmap_garage", "envmap_alley"):
            grey = textures.texture_image(x).convert("L")
            histogram = grey.histogram()
            dark = sum(histogram[:96]) / sum(histogram)
            with self.subTest(x):
                self.assertGreater(dark, 0.7)
                self.assertGreater(grey.getextrema()[1], 140)


if __name__ == "__main__":
    unittest.main()
