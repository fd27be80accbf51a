"""The race's scenery as written (decoded by the file format, m3gnodes): the district scenes follow
the road pieces of splines.bin, the props fit the object table and the master texture, the sky
domes fit the camera and the track table's fog, the camera rig's shots fit the 3D animation table
and end at the chase camera, the countdown follows the race's beeps."""

import math
import unittest

from tools.respack import m3gnodes
from tools.respack import (anim3d, cartextures, environments, models, objecttable, props, racecamera, raceeffects,
                           skies, tracks)

TRANSLATION, ORIENTATION, VISIBILITY = 275, 268, 276
ALPHA_ADD = 65
ONE = 65536.0

FILES = models.scenery_files()


def scene(name):
    return m3gnodes.Scene(FILES[name])


def polyline(piece):
    """The piece's nodes in world units, (x, y, z)."""
    return [(x / ONE, y / ONE, z / ONE) for x, y, z, _ in piece.nodes]


def distance_to(points, p):
    """Distance in the ground plane from p to the polyline through points."""
    best = math.inf
    for (ax, _, az), (bx, _, bz) in zip(points, points[1:]):
        dx, dz = bx - ax, bz - az
        t = max(0.0, min(1.0, ((p[0] - ax) * dx + (p[2] - az) * dz) / (dx * dx + dz * dz)))
        best = min(best, math.hypot(p[0] - ax - t * dx, p[2] - az - t * dz))
    return best


class DistrictSceneTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scenes = {d: scene(f"{d}.m3g") for d in tracks.environment_names()}
        cls.pieces = tracks.game_pieces()
        cls.lines = [environments.CentreLine(p) for p in cls.pieces]

    def world_children(self, s):
        (root,) = s.roots
        self.assertEqual(s.objects[root]["type"], m3gnodes.WORLD)
        return s.objects[root]["children"]

    def part_points(self, s, piece, part):
        """World-unit vertices of a part's mesh, as the race shows it (0.1)."""
        child = self.world_children(s)[environments.child_index(piece, part)]
        mesh = s.objects[child]["children"][0]
        self.assertEqual(s.objects[mesh]["type"], m3gnodes.MESH)
        return [tuple(c / environments.SCALE for c in p) for p in s.positions(mesh)]

    def test_child_order_is_the_same_in_every_district_and_each_child_is_a_group_with_a_mesh(self):
        order = environments.environment_children()
        self.assertEqual(order[:4], [(0, "asphalt"), (0, "kerbs"), (0, "buildings"), (0, "lights")])
        self.assertEqual(len(order), 4 * len(self.pieces) + 2 * len(environments.crossing_pieces()))
        for district, s in self.scenes.items():
            with self.subTest(district=district):
                children = self.world_children(s)
                self.assertEqual(len(children), len(order))
                for child in children:
                    self.assertEqual(s.objects[child]["type"], m3gnodes.GROUP)
                    self.assertEqual(s.objects[s.objects[child]["children"][0]]["type"], m3gnodes.MESH)

    def test_section_children(self):
        for piece, intersection, parts in ((0, False, ["asphalt", "kerbs", "buildings", "lights"]),
                                           (3, True, ["asphalt", "crossing", "corners", "lights"]),
                                           (23, False, ["asphalt", "kerbs", "buildings", "lights"])):
            with self.subTest(piece=piece, intersection=intersection):
                got = environments.section_children(piece, intersection)
                self.assertEqual([p for p, _ in got], parts)
                order = environments.environment_children()
                self.assertEqual([order[i] for _, i in got], [(piece, p) for p in parts])
        self.assertEqual(environments.crossing_pieces(), [0, 1, 2, 3])
        with self.assertRaises(ValueError):
            environments.section_children(12, intersection=True)  # a bend has no crossing

    def test_asphalt_follows_each_piece_from_its_start_to_its_end(self):
        s = self.scenes["downtown"]
        for index, piece in enumerate(self.pieces):
            with self.subTest(piece=index):
                nodes = polyline(piece)
                points = self.part_points(s, index, "asphalt")
                centres = [tuple((a + b) / 2 for a, b in zip(p, q)) for p, q in zip(points[::2], points[1::2])]
                self.assertLess(math.dist(centres[0], (0.0, 0.0, 0.0)), 0.01)
                step = math.dist(nodes[0], nodes[1])
                self.assertAlmostEqual(math.dist(centres[-1], nodes[-1]), step, delta=0.02)
                for node in nodes:  # the road runs through every node, at its height
                    nearest = min(centres, key=lambda c: math.dist(c, node))
                    self.assertLess(distance_to(centres, node), 0.35)
                    self.assertLess(abs(nearest[1] - node[1]), 0.5)
                for p in points:  # and is as wide as the four lanes
                    self.assertLess(distance_to(nodes + [centres[-1]], p), environments.ROAD_HALF_WIDTH + 0.35)

    def test_blocks_stand_off_the_road_and_lights_add(self):
        s = self.scenes["palmharbour"]
        for index, piece in enumerate(self.pieces):
            with self.subTest(piece=index):
                path = polyline(piece) + [self.lines[index].at(self.lines[index].length)[0]]
                for p in self.part_points(s, index, "buildings"):
                    self.assertGreater(distance_to(path, p), environments.ROAD_HALF_WIDTH + 0.5)
                child = self.world_children(s)[environments.child_index(index, "lights")]
                self.assertEqual(set(s.blendings(child)), {ALPHA_ADD})
                for part in ("asphalt", "kerbs", "buildings"):
                    child = self.world_children(s)[environments.child_index(index, part)]
                    self.assertEqual(set(s.blendings(child)), {None})

    def test_corners_leave_the_cross_street_open(self):
        s = self.scenes["causeway"]
        gap = environments.CROSSING_GAP
        for piece in environments.crossing_pieces():
            with self.subTest(piece=piece):
                crossing = self.part_points(s, piece, "crossing")
                self.assertGreater(max(abs(p[0]) for p in crossing), environments.BUILDING_BACK)
                for p in self.part_points(s, piece, "corners"):
                    self.assertFalse(gap[0] + 0.01 < p[2] < gap[1] - 0.01, p)

    def test_files_stay_small(self):
        for district in tracks.environment_names():
            self.assertLess(len(FILES[f"{district}.m3g"]), 220_000)


class PropsTest(unittest.TestCase):
    def test_one_root_per_merged_id_of_the_object_table(self):
        s = scene("objects.m3g")
        self.assertEqual(len(s.roots), models.MERGED_ROOTS)
        meshes = {t.mesh for t in objecttable.sample_types() if t.mesh != objecttable.NO_MESH}
        self.assertEqual(meshes, {objecttable.OBJECTS_M3G + i for i in range(len(s.roots))})
        swatches = [cartextures.MASTER_FX[k] for k in cartextures.MASTER_FX if k.startswith("prop ")]
        w, h = cartextures.MASTER_SIZE
        heights = {}
        for index, root in enumerate(s.roots):
            self.assertEqual(s.objects[root]["type"], m3gnodes.GROUP)
            (mesh,) = s.meshes_under(root)
            for st in s.texcoords(mesh):  # on the master texture's prop swatches
                px, py = st[0] * w, (1 - st[1]) * h
                self.assertTrue(any(l <= px <= r and t <= py <= b for l, t, r, b in swatches), (index, st))
            heights[index] = max(p[1] for p in s.positions(mesh)) / props.SCALE
        names = [p[0] for p in objecttable.PROPS]
        self.assertLess(heights[names.index("cone")], 0.3)
        self.assertGreater(heights[names.index("lamp post")], 2.0)
        self.assertGreater(heights[props.LINE_MARKER_ROOT], 1.0)


class SkyTest(unittest.TestCase):
    def test_domes_sit_inside_the_far_plane_in_the_track_tables_order(self):
        s = scene("skydomes.m3g")
        self.assertEqual(len(s.roots), len(tracks.environment_names()))
        for root in s.roots:
            points = s.points_under(root)
            radii = [math.dist(p, (0, 0, 0)) * skies.DOME_SCALE for p in points]
            self.assertLess(max(radii), 75.0)
            self.assertGreater(min(radii), 55.0)
            self.assertGreater(max(p[1] for p in points), 0.99 * skies.DOME_RADIUS)

    def test_skylines_meet_the_fog_at_the_horizon(self):
        for district, env in zip(tracks.environment_names(), tracks.game_environments()):
            with self.subTest(district=district):
                picture = skies.skyline_picture(district)
                fog = ((env.fog >> 16) & 255, (env.fog >> 8) & 255, env.fog & 255)
                bottom = [picture.getpixel((x, picture.height - 1)) for x in range(picture.width)]
                self.assertIn(fog, bottom)
                self.assertNotEqual(picture.getpixel((0, 0)), fog)

    def test_lightning_nodes(self):
        for row in skies.LIGHTNING_ROWS:
            for which in (1, 2):
                s = scene(f"lightning_{row}_{which:02d}.m3g")
                (root,) = s.roots
                self.assertEqual(len(s.meshes_under(root)), 1)
                self.assertLess(max(math.dist(p, (0, 0, 0)) for p in s.points_under(root)), skies.DOME_RADIUS)


class CameraRigTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = scene(racecamera.FILE_NAME)

    def node_keys(self, user_id):
        node = self.s.node(user_id)
        (track,) = self.s.tracks(node, TRANSLATION)
        return track[0]

    def test_shots_are_the_race_camera_timeline(self):
        timeline = [index for index, _, _ in anim3d.TIMELINES["race camera"]]
        self.assertEqual(sorted(racecamera.SHOTS), sorted(timeline))
        (root,) = self.s.roots
        self.assertEqual(sorted(self.s.objects[c]["user_id"] for c in self.s.objects[root]["children"]), [10, 11])

    def test_every_shot_ends_at_the_chase_camera_or_holds_away_from_the_car(self):
        eye = {t: v for t, v in self.node_keys(racecamera.EYE_ID)}
        target = {t: v for t, v in self.node_keys(racecamera.TARGET_ID)}
        chase_eye = tuple(c / racecamera.RIG_UNIT for c in racecamera.CHASE_EYE)
        for shot, (first, last) in racecamera.shot_ranges().items():
            with self.subTest(shot=shot):
                t0, t1 = first * anim3d.FRAME_MS, last * anim3d.FRAME_MS
                self.assertIn(t0, eye)
                self.assertIn(t1, eye)
                if shot in (14, 26, 27, 29, 36, 48):  # the race blends these into the chase camera
                    self.assertLess(math.dist(eye[t1], chase_eye), 0.5)
                    self.assertGreater(math.dist(eye[t0], chase_eye), 30)
                for t in range(t0, t1 + 1, anim3d.FRAME_MS * racecamera.KEY_EVERY):
                    if t in eye:  # the eye never sits on the point it looks at
                        self.assertGreater(math.dist(eye[t], target[t]) * racecamera.RIG_UNIT, 0.8)


    def test_end_shots_stay_over_the_road_and_show_the_car_under_the_results_window(self):
        # The race turns a shot's points with the track's direction at the car: on the tightest
        # bend a point `z` ahead or behind lies z^2 / 2r off the road's curve. With the car at the
        # pavement's edge (lateral 1.77 at most) the eye must stay short of the street lamps and
        # the walls, above the props, and look past the car so that it shows under the window in
        # the middle of the screen (rows 233 to 352 of 600, at the 52-degree view of a finished race).
        eye = {t: tuple(c * racecamera.RIG_UNIT for c in v) for t, v in self.node_keys(racecamera.EYE_ID)}
        target = {t: tuple(c * racecamera.RIG_UNIT for c in v) for t, v in self.node_keys(racecamera.TARGET_ID)}
        tightest = min(tracks.BEND_RADII.values())
        lamps = environments.LAMP_LATERAL - 0.05  # the posts' near face
        half_view = math.tan(math.radians(26.0))
        for shot in racecamera.END_SHOTS:
            first, last = racecamera.shot_ranges()[shot]
            for t in range(first * anim3d.FRAME_MS, last * anim3d.FRAME_MS + 1, anim3d.FRAME_MS):
                if t not in eye:
                    continue
                with self.subTest(shot=shot, frame=t // anim3d.FRAME_MS):
                    x, y, z = eye[t]
                    self.assertLess(1.77 + abs(x) + z * z / (2 * tightest), lamps)
                    self.assertGreater(y, 0.4)
                    # The row of the car's middle in the picture.
                    ahead = [(b - a) / math.dist(eye[t], target[t]) for a, b in zip(eye[t], target[t])]
                    side = (ahead[2], 0.0, -ahead[0])  # the view's horizontal, across it
                    up = (ahead[1] * side[2] - ahead[2] * side[1], ahead[2] * side[0] - ahead[0] * side[2],
                          ahead[0] * side[1] - ahead[1] * side[0])
                    up = [c / math.hypot(*up) for c in up]
                    to_car = [b - a for a, b in zip(eye[t], racecamera.CAR)]
                    depth = sum(a * b for a, b in zip(ahead, to_car))
                    height = sum(a * b for a, b in zip(up, to_car))
                    self.assertGreater(depth, 0)
                    row = 300 - 300 * height / depth / half_view
                    self.assertTrue(380 < row < 540, row)


class CountdownTest(unittest.TestCase):
    def test_one_digit_from_each_beep_until_the_range_ends(self):
        s = scene("321go_add.m3g")
        (root,) = s.roots
        digits = s.objects[root]["children"]
        self.assertEqual(len(digits), 4)
        first, last, _ = anim3d.ranges()[47]
        start = first * anim3d.FRAME_MS

        def visible(digit, t):
            (mesh,) = s.meshes_under(digit)
            (track,) = s.tracks(mesh, VISIBILITY)
            value = track[0][0][1][0]
            for time, v in track[0]:
                if time <= t:
                    value = v[0]
            return value > 0.5

        for k, beep in enumerate(raceeffects.COUNTDOWN_BEEPS_MS):
            self.assertEqual([visible(d, start + beep + 50) for d in digits], [i == k for i in range(4)])
        self.assertEqual([visible(d, last * anim3d.FRAME_MS) for d in digits], [False, False, False, True])
        self.assertGreater((last - first) * anim3d.FRAME_MS - raceeffects.COUNTDOWN_BEEPS_MS[3], 800)


class HelicopterTest(unittest.TestCase):
    def test_rotors_spin_and_the_flights_fill_their_ranges(self):
        s = scene("chopper.m3g")
        for rotor in (raceeffects.MAIN_ROTOR_ID, raceeffects.TAIL_ROTOR_ID):
            node = s.node(rotor)
            self.assertIsNotNone(node)
            (track,) = s.tracks(node, ORIENTATION)
            self.assertEqual(track[1]["repeat"], 193)  # LOOP
        (root,) = s.roots
        (flying,) = s.objects[root]["children"]  # the race scales the root: the flight is under it
        (flight,) = s.tracks(flying, TRANSLATION)
        times = [t for t, _ in flight[0]]
        for index in raceeffects.FLIGHTS:
            first, last, _ = anim3d.ranges()[index]
            self.assertIn(first * anim3d.FRAME_MS, times)


if __name__ == "__main__":
    unittest.main()
