"""The car's scenes as the car model reads them: the chassis scenes, the rig, the wheel scene and
the car's objects of fx.m3g, decoded from the written files (m3gnodes), against the car table, the
tuner shop and the 3D animation table."""

import unittest

from tools.respack import m3gnodes
from tools.respack import anim3d, carshapes, cartable, models, names, textures, tunershop

WHEEL_LIFT = 5.2  # a wheel carrier sits 0.52 above its locator after the parts' 0.1
WHEEL_BACK = 0.192
RACE_SCALE = 0.0128  # chassis units to world units in a race
LANE = 0.6
CAR = carshapes.CAR_SCALE  # chassis units per drawn unit
REQUIRED = (22, 127, 27, 29, 30, 32, 34, 36, 37, 128)
OPTIONAL = (20, 21, 23, 24)
BODYKIT = (25, 126, 132, 134, 238, 130)
TRANSLATION, ORIENTATION, SCALE, VISIBILITY = 275, 268, 270, 276
ALPHA, ALPHA_ADD = 64, 65

FILES = models.car_files()
ROWS = {name: row for row, name in names.NAMES.items()}
CARS = cartable.sample_cars()
VISUAL = tunershop.game_shop()[1].groups


def scene(name):
    return m3gnodes.Scene(FILES[name])


def chassis_scenes():
    """(file name, scene, cars of the car table that use it)."""
    out = []
    for row in range(8, 36):
        name = names.NAMES[row]
        out.append((name, scene(name), [car for car in CARS if car.chassis == row]))
    return out


def extent(points, axis):
    values = [p[axis] for p in points]
    return min(values), max(values)


class ChassisSceneTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scenes = chassis_scenes()
        cls.wheels = scene("wheels.m3g")

    def test_one_root_group_and_ids_only_on_nodes(self):
        for name, s, _ in self.scenes:
            with self.subTest(name=name):
                self.assertEqual(len(s.roots), 1)
                self.assertEqual(s.objects[s.roots[0]]["type"], m3gnodes.GROUP)
                for i, obj in enumerate(s.objects[2:], 2):
                    if obj["user_id"] and i != s.roots[0]:
                        self.assertIn(obj["type"], m3gnodes.NODE_TYPES, f"object {i}")
                        self.assertEqual(s.with_id(obj["user_id"]), [i])

    def test_every_id_the_car_model_reads(self):
        spoilers = [item.asset for item in VISUAL[2].items]
        seen = {part: set() for part in OPTIONAL + (31,)}
        for name, s, cars in self.scenes:
            with self.subTest(name=name):
                self.assertTrue(cars, "no car of the table uses the scene")
                for node in REQUIRED:
                    self.assertIsNotNone(s.node(node), node)
                for body in (127, 128):
                    self.assertEqual(s.objects[s.node(body)]["type"], m3gnodes.MESH, body)
                # The detailed body is a group of meshes: the model hangs the spoiler under it.
                self.assertEqual(s.objects[s.node(22)]["type"], m3gnodes.GROUP)
                self.assertTrue(s.meshes_under(s.node(22)))
                # A body-kit texture of its own brings the body kit and its locators.
                kit = any(car.bodykit != car.texture for car in cars)
                for node in BODYKIT:
                    self.assertEqual(s.node(node) is not None, kit, node)
                if s.node(129) is not None:
                    self.assertTrue(kit and s.node(23) is not None)
                shop = any(car.flags & cartable.FLAG_SHOP for car in cars)
                for spoiler in spoilers:
                    self.assertEqual(s.node(spoiler) is not None, shop, spoiler)
                for part in seen:
                    seen[part].add(s.node(part) is not None)
        for part, present in seen.items():
            self.assertEqual(present, {True, False}, f"part {part} on some cars only")

    def test_ground_rectangles_fit_a_lane(self):
        for name, s, _ in self.scenes:
            for group in (37, 238):
                index = s.node(group)
                if index is None:
                    continue
                with self.subTest(name=name, group=group):
                    first = s.objects[index]["children"][0]
                    self.assertEqual(s.objects[first]["type"], m3gnodes.MESH)
                    points = s.positions(first)
                    x0, x1 = extent(points, 0)
                    z0, z1 = extent(points, 2)
                    width, length = (x1 - x0) * RACE_SCALE, (z1 - z0) * RACE_SCALE
                    self.assertLess(width, LANE)
                    if "lorry" not in name:  # about half a lane wide, as on a real street
                        self.assertAlmostEqual(width, LANE / 2, delta=0.045)
                        self.assertAlmostEqual(length, 0.7, delta=0.06)
                    body = s.points_under(s.node(22))
                    self.assertLessEqual(x0, extent(body, 0)[0])
                    self.assertLessEqual(extent(body, 2)[1], z1 + 0.01)

    def test_bodies_are_car_shaped(self):
        for name, s, _ in self.scenes:
            with self.subTest(name=name):
                body = s.points_under(s.node(22))
                (x0, x1), (y0, y1), (z0, z1) = (extent(body, a) for a in range(3))
                length, width, height = z1 - z0, x1 - x0, y1 - y0
                self.assertGreater(length, 1.8 * width)
                self.assertGreater(width, height * (0.9 if "lorry" in name or "van" in name else 1.3))
                self.assertGreater(y0, 1.0 * CAR)  # clear of the ground
                self.assertLess(len(s.points_under(s.node(127))), len(body) / 2)
                # Every texture coordinate lies in the texture.
                for mesh in s.meshes_under(s.node(22)) + [s.node(127)]:
                    for st in s.texcoords(mesh):
                        self.assertTrue(0 <= st[0] <= 1 and 0 <= st[1] <= 1, st)

    def test_wheels_stand_on_the_ground_under_the_arches(self):
        for name, s, cars in self.scenes:
            radius = extent(self.wheels.positions(self.wheels.node(cars[0].wheels)), 1)[1]
            body = s.points_under(s.node(22))
            for front, rear in ((32, 34), (132, 134)):
                if s.node(front) is None:
                    continue
                with self.subTest(name=name, locators=(front, rear)):
                    fx, fy, fz = s.objects[s.node(front)]["translation"]
                    rx, ry, rz = s.objects[s.node(rear)]["translation"]
                    self.assertAlmostEqual(fy + WHEEL_LIFT, radius, delta=0.05)
                    self.assertAlmostEqual(ry, fy)
                    self.assertAlmostEqual(rx, fx)
                    self.assertGreater(fz - WHEEL_BACK, 0.25 * extent(body, 2)[1])
                    self.assertLess(rz - WHEEL_BACK, 0.25 * extent(body, 2)[0])
                    # The rim face near the side.
                    self.assertAlmostEqual(fx + 2.4 * CAR, extent(body, 0)[1], delta=1.5 * CAR)

    def test_lights_and_exhausts_at_the_ends(self):
        for name, s, _ in self.scenes:
            with self.subTest(name=name):
                t = {n: s.objects[s.node(n)]["translation"] for n in (27, 29, 30, 31) if s.node(n) is not None}
                self.assertGreater(t[29][2], 0)
                self.assertLess(t[27][2], 0)
                self.assertLess(t[30][2], 0)
                self.assertGreater(t[27][0], 0)
                # The lamps' glows sit on the ends of the body.
                body = s.points_under(s.node(22))
                for lamp, end in ((29, max), (27, min)):
                    z = end(p[2] for p in body)
                    face = [p for p in body if abs(p[2] - z) < 0.01]
                    self.assertTrue(extent(face, 1)[0] < t[lamp][1] < extent(face, 1)[1], lamp)
                    self.assertLess(t[lamp][0], extent(face, 0)[1])
                if 31 in t:
                    self.assertAlmostEqual(t[31][0], -t[30][0])


def side_texel(s, z, y, picture):
    """The colour of the picture where a ray along -x from the car's right meets the detailed body
    at (z, y): the nearest triangle there, its texture coordinates interpolated (t = 0 is the
    picture's bottom row, which the file stores first)."""
    best = None
    for mesh in s.meshes_under(s.node(22)):
        for (a, b, c), sts in s.triangles(mesh):
            d = (b[2] - a[2]) * (c[1] - a[1]) - (c[2] - a[2]) * (b[1] - a[1])
            if abs(d) < 1e-9:
                continue
            u = ((z - a[2]) * (c[1] - a[1]) - (c[2] - a[2]) * (y - a[1])) / d
            v = ((b[2] - a[2]) * (y - a[1]) - (z - a[2]) * (b[1] - a[1])) / d
            x = a[0] + u * (b[0] - a[0]) + v * (c[0] - a[0])
            if u >= 0 and v >= 0 and u + v <= 1 and (best is None or x > best[0]):
                best = (x, [sts[0][i] + u * (sts[1][i] - sts[0][i]) + v * (sts[2][i] - sts[0][i]) for i in range(2)])
    w, h = picture.size
    return picture.getpixel((min(w - 1, int(best[1][0] * w)), min(h - 1, int((1 - best[1][1]) * h))))


class TexturesFitTest(unittest.TestCase):
    def test_doors_are_painted_and_windows_glazed_on_every_car(self):
        pictures = {}
        for name, s, cars in chassis_scenes():
            with self.subTest(name=name):
                texture = names.NAMES[cars[0].texture][len("texture_"):-len(".m3g")]
                if texture not in pictures:
                    pictures[texture] = textures.texture_image(texture).convert("RGB")
                body = s.points_under(s.node(22))
                axles = [s.objects[s.node(n)]["translation"][2] - WHEEL_BACK for n in (32, 34)]
                door = side_texel(s, sum(axles) / 2, extent(body, 1)[0] + 1.8 * CAR, pictures[texture])
                self.assertTrue(min(door) > 120, door)  # near white: the paint shows true
                if "lorry" in name:  # its highest part is the cargo box
                    continue
                top = extent(body, 1)[1]
                roof = [p[2] for p in body if p[1] > top - 0.01]
                window = side_texel(s, (min(roof) + max(roof)) / 2 + 2.5 * CAR, top - 3.0 * CAR, pictures[texture])
                self.assertTrue(max(window) < 80, window)


class WheelSceneTest(unittest.TestCase):
    def test_every_wheel_id_of_the_tables(self):
        s = scene("wheels.m3g")
        ids = {car.wheels for car in CARS} | {54} | {item.asset for item in VISUAL[5].items if item.asset != -1}
        for wheel in sorted(ids):
            with self.subTest(wheel=wheel):
                index = s.node(wheel)
                self.assertIsNotNone(index)
                self.assertEqual(s.objects[index]["type"], m3gnodes.MESH)
                points = s.positions(index)
                x0, x1 = extent(points, 0)
                y0, y1 = extent(points, 1)
                self.assertAlmostEqual(x0, -x1)  # centred on its axle, the x axis
                self.assertAlmostEqual(y0, -y1)
                self.assertGreater(y1, x1)


class RigTest(unittest.TestCase):
    def test_nodes_and_tracks(self):
        s = scene("animrig_car.m3g")
        n12, n13, n14 = (s.node(n) for n in (12, 13, 14))
        self.assertTrue(None not in (n12, n13, n14))
        # The wheels go under node 12's parent, which the rig moves as a whole.
        self.assertIn(s.parent.get(n12), s.parent)
        self.assertTrue(s.tracks(n12, TRANSLATION))
        self.assertTrue(s.tracks(n12, ORIENTATION))
        self.assertTrue(s.tracks(n13, ORIENTATION))

    def test_each_rig_animation_starts_at_rest_and_moves(self):
        s = scene("animrig_car.m3g")
        car = s.parent[s.node(12)]
        keys = {node: s.tracks(node, ORIENTATION)[0][0] for node in (car, s.node(12), s.node(13))}
        table = anim3d.ranges()
        for anim in (15, 16, 18, 20, 21, 22, 24, 28, 30, 32, 58, 59):
            first, last, _ = table[anim]
            with self.subTest(anim=anim):
                moved = False
                for frames in keys.values():
                    by_time = dict(frames)
                    w = by_time[first * anim3d.FRAME_MS][3]
                    self.assertAlmostEqual(abs(w), 1.0, places=5)
                    inside = [abs(v[3]) for t, v in frames if first * 40 < t <= last * 40]
                    moved |= min(inside, default=1.0) < 0.99995
                self.assertTrue(moved)

    def test_spins_end_where_they_started(self):
        s = scene("animrig_car.m3g")
        frames = dict(s.tracks(s.node(13), ORIENTATION)[0][0])
        for anim in (20, 21):
            last = anim3d.ranges()[anim][1]
            self.assertAlmostEqual(abs(frames[last * anim3d.FRAME_MS][3]), 1.0, places=3)


class EffectsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = scene("fx.m3g")

    def test_roots_and_blendings(self):
        s = self.s
        self.assertGreaterEqual(len(s.roots), 26)
        expect = {0: ALPHA_ADD, 10: ALPHA_ADD, 20: ALPHA, 21: ALPHA, 24: ALPHA, 25: ALPHA}
        expect.update({k: ALPHA_ADD for k in range(14, 19)})
        expect.update({k: ALPHA for k in range(1, 9)})
        for index, blending in expect.items():
            with self.subTest(root=index):
                self.assertEqual(set(s.blendings(s.roots[index])), {blending})

    def test_markers_read_from_behind_the_car(self):
        # The chase camera sees a rival's marker from behind (from -z, where +x is on the viewer's
        # left): the picture's left edge (s at its least) lies on +x, its top upwards, and the quad
        # faces -z. Each marker shows its own cell of the health bar texture.
        s = self.s
        cells = set()
        for k in range(1, 9):
            with self.subTest(marker=k):
                (mesh,) = s.meshes_under(s.roots[k])
                points, coords = s.positions(mesh), s.texcoords(mesh)
                left = [st[0] for p, st in zip(points, coords) if p[0] > 0]
                right = [st[0] for p, st in zip(points, coords) if p[0] < 0]
                self.assertLess(max(left), min(right))
                top = [st[1] for p, st in zip(points, coords) if p[1] > 0]
                bottom = [st[1] for p, st in zip(points, coords) if p[1] < 0]
                self.assertGreater(min(top), max(bottom))  # t grows upwards in the picture
                for (a, b, c), _ in s.triangles(mesh):
                    normal_z = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
                    self.assertLess(normal_z, 0)
                cells.add((round(min(left), 4), round(max(top), 4)))
        self.assertEqual(len(cells), 8)

    def nodes_under(self, index):
        return [index] + [n for c in self.s.objects[index].get("children", ()) for n in self.nodes_under(c)]

    def first_track(self, root, prop):
        """The keyframes of the first track of the property on the root or below it."""
        return next(self.s.tracks(n, prop)[0][0] for n in self.nodes_under(root) if self.s.tracks(n, prop))

    def test_no_root_moves_or_scales_itself(self):
        # The race and the car model place and scale every root themselves (0.1 for the flames,
        # the smoke and the race's effects); a track on the root would undo that once it plays.
        s = self.s
        for index, root in enumerate(s.roots):
            with self.subTest(root=index):
                for prop in (TRANSLATION, ORIENTATION, SCALE):
                    self.assertEqual(s.tracks(root, prop), [])

    def test_race_effects_are_additive_and_play_in_their_rows(self):
        s = self.s
        table = anim3d.ranges()
        # Root: (animation, whether it moves within it).
        for root, anim in {12: 13, 13: 9, 19: 9, 22: 10, 23: 12}.items():
            with self.subTest(root=root):
                self.assertEqual(set(s.blendings(s.roots[root])), {ALPHA_ADD})
                first, last, _ = table[anim]
                moving = [n for n in self.nodes_under(s.roots[root])
                          if s.tracks(n, TRANSLATION) or s.tracks(n, SCALE)]
                self.assertTrue(moving)
                for n in moving:
                    for keys, _ in s.tracks(n, TRANSLATION) + s.tracks(n, SCALE):
                        inside = [v for t, v in keys if first * 40 <= t <= last * 40]
                        self.assertGreater(len({tuple(v) for v in inside}), 1, "it moves within its range")
        # Looping ones join: the same pose at the range's first and last frame.
        for root, anim in {13: 9, 19: 9, 22: 10}.items():
            first, last, _ = table[anim]
            for n in self.nodes_under(s.roots[root]):
                for keys, _ in s.tracks(n, TRANSLATION):
                    at = dict(keys)
                    self.assertEqual(at[first * 40], at[last * 40])
        # Sparks show while their animation plays and hide at its end.
        shown = dict((t, v[0]) for t, v in s.tracks(s.roots[12], VISIBILITY)[0][0])
        first, last, _ = table[13]
        self.assertEqual(shown[first * 40], 1.0)
        self.assertEqual(shown[last * 40], 0.0)

    def test_animations_span_their_rows(self):
        s = self.s
        table = anim3d.ranges()
        for root, (start, loop, stop) in {21: (55, 56, 57), 24: (2, 1, 3), 25: (5, 4, 6)}.items():
            with self.subTest(smoke=root):
                frames = self.first_track(s.roots[root], SCALE)
                size = {t: v[0] for t, v in frames}
                self.assertLess(size[table[start][0] * 40], 0.01)
                self.assertGreater(size[table[start][1] * 40], 0.9)
                self.assertLess(size[table[stop][1] * 40], 0.01)
                self.assertTrue(any(v > 1.05 for t, v in size.items() if table[loop][0] * 40 < t < table[loop][1] * 40))
        health = [t for t in s.objects if t and t["type"] == m3gnodes.SEQUENCE and t["keyframes"][-1][0] == 2000]
        self.assertTrue(health)
        bar = s.roots[9]
        lamps = [m for m in s.meshes_under(bar) if s.tracks(m, VISIBILITY)]
        self.assertEqual(len(lamps), 2)
        first, last, _ = table[0]
        on = [[v[0] for t, v in s.tracks(m, VISIBILITY)[0][0] if first * 40 <= t <= last * 40] for m in lamps]
        self.assertTrue(all(0.0 in o and 1.0 in o for o in on))

    def test_light_bar_sits_on_the_police_roof(self):
        s = self.s
        police = scene("car_cop_mustang.m3g")
        roof = extent(police.points_under(police.node(22)), 1)[1]
        bar = [p for m in s.meshes_under(s.roots[9]) for p in s.positions(m)]
        self.assertAlmostEqual(extent(bar, 1)[0], roof, delta=0.5)


class AnimationRowsTest(unittest.TestCase):
    def test_the_car_rows_and_their_windows(self):
        table = anim3d.ranges()
        for anim in (0, 1, 2, 3, 4, 5, 6, 8, 15, 16, 18, 20, 21, 22, 24, 28, 30, 32, 55, 56, 57, 58, 59):
            first, last, windows = table[anim]
            with self.subTest(anim=anim):
                self.assertTrue(0 < first < last)
                for a, b, _ in windows:
                    self.assertTrue(first <= a <= b <= last)
        for anim in (16, 18, 20, 21, 30, 58, 59):  # crashes brake to a stop
            self.assertTrue(any(f & anim3d.RIG_BRAKE and f & anim3d.RIG_TO_STOP for _, _, f in table[anim][2]))


if __name__ == "__main__":
    unittest.main()
