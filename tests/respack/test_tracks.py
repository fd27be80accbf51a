"""The track and spline tables (tools/respack/tracks.py): the writers against the format, read back
by the format's own readers (tablereaders.py), and the sample content."""

import math
import unittest

from tools.respack import environments, names, trackcourses, tracklayout, tracks
from tools.respack.lookups import TRACK_LOOKUPS
from tools.respack.tablereaders import read_layout, read_splines, read_tracks
from tools.respack.tracks import ONE, Environment, Piece, Track


class WriterTest(unittest.TestCase):
    def test_bytes_of_small_tables(self):
        data = tracks.encode_tracks([Environment(scene=37, env_map=116, sky_dome=0, sky_texture=365, fog=0x123456)],
                                    [Track(environment=0, layout=439, flags=-1, length=ONE + 1)])
        self.assertEqual(data.hex(" "), "01 00 00 00 03 00 02 00 01 00 12 34 56 01 00 00 14 ff 00 01 00 01")
        data = tracks.encode_splines([Piece(box=(-ONE, 0, ONE, 2 * ONE), nodes=[(1, -2, 3, -2), (0, 0, 0, 3)]),
                                      Piece(box=(0, 0, 0, 0), nodes=[])])
        self.assertEqual(data.hex(" "), "02 ff ff 00 00 00 00 00 00 00 01 00 00 00 02 00 00 02 "
                                        "00 00 00 01 ff ff ff fe 00 00 00 03 fe 00 00 00 00 00 00 00 00 00 00 00 00 03 "
                                        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00")

    def test_values_the_format_or_the_lookups_cannot_hold_are_errors(self):
        env = Environment(scene=37, env_map=116, sky_dome=0, sky_texture=365, fog=0)
        cases = [
            ("scene not in lookups", lambda: tracks.encode_tracks([env._replace(scene=5)], [])),
            ("layout not in lookups", lambda: tracks.encode_tracks([env], [Track(0, 37 + 1000, 1, ONE)])),
            ("environment past the list", lambda: tracks.encode_tracks([env], [Track(1, 439, 1, ONE)])),
            ("128 environments", lambda: tracks.encode_tracks([env] * 128, [])),
            ("128 nodes", lambda: tracks.encode_splines([Piece((0, 0, 0, 0), [(0, 0, 0, 0)] * 128)])),
            ("rating 4", lambda: tracks.encode_splines([Piece((0, 0, 0, 0), [(0, 0, 0, 4)])])),
        ]
        for what, write in cases:
            with self.subTest(what):
                self.assertRaises(ValueError, write)


class SampleTracksTest(unittest.TestCase):
    def setUp(self):
        self.envs, self.tracks = read_tracks(tracks.table_files()["tracks.bin"])

    def test_five_districts_each_with_its_own_files(self):
        self.assertEqual(len(self.envs), 5)
        domes = set()
        for scene, env_map, dome, sky, _fog in self.envs:
            district = names.NAMES[TRACK_LOOKUPS[scene]][:-len(".m3g")]
            self.assertEqual(names.NAMES[TRACK_LOOKUPS[env_map]], f"texture_envmap_{district}.m3g")
            self.assertEqual(names.NAMES[TRACK_LOOKUPS[sky]], f"texture_skyline_{district}.m3g")
            domes.add(TRACK_LOOKUPS[dome])
        self.assertEqual(domes, set(range(5)))

    def test_one_track_per_layout_file_in_its_district(self):
        self.assertEqual(sorted(TRACK_LOOKUPS[t[1]] for t in self.tracks), list(names.TRACK_LAYOUT_ROWS))
        for env, layout, flags, length in self.tracks:
            name = names.NAMES[TRACK_LOOKUPS[layout]]
            scene = names.NAMES[TRACK_LOOKUPS[self.envs[env][0]]]
            with self.subTest(name):
                self.assertTrue(name.startswith(scene[:-len(".m3g")] + "_"))
                point_to_point = any(k in name for k in ("sprint", "hwybattle", "chasedown", "hotcar", "bounty"))
                self.assertEqual(flags, tracks.TRACK_FLAG_POINT_TO_POINT if point_to_point
                                 else tracks.TRACK_FLAG_COUNT_LAPS)
                self.assertGreater(length, 200 * ONE)
                self.assertEqual(tracks.track_index(name), self.tracks.index((env, layout, flags, length)))


class SamplePiecesTest(unittest.TestCase):
    def test_pieces_are_roads(self):
        pieces = read_splines(tracks.table_files()["splines.bin"])
        ratings = set()
        for p, ((x0, z0, x1, z1), nodes) in enumerate(pieces):
            with self.subTest(piece=p):
                self.assertTrue(nodes)
                self.assertEqual(nodes[0][:3], (0, 0, 0))  # every piece starts at its origin
                for x, _y, z, rating in nodes:
                    self.assertTrue(x0 < x < x1 and z0 < z < z1)
                piece_ratings = {n[3] for n in nodes}
                self.assertEqual(len(piece_ratings), 1)
                rating = piece_ratings.pop()
                ratings.add(rating)
                for a, b in zip(nodes, nodes[1:]):
                    step = math.dist(a[:3], b[:3]) / ONE
                    self.assertTrue(0 < step <= tracks.NODE_SPACING + 1e-3)
                if rating == 0:
                    self.assertTrue(all(n[0] == 0 for n in nodes))
                    continue
                # A bend: every node at its rating's radius from a centre to the side its sign names
                # (positive to the right of the +z heading, towards -x).
                radius = tracks.BEND_RADII[abs(rating)]
                centre = -radius if rating > 0 else radius
                for x, y, z, _r in nodes:
                    self.assertEqual(y, 0)
                    self.assertAlmostEqual(math.hypot(x / ONE - centre, z / ONE), radius, delta=1e-4)
        self.assertEqual(ratings, {-3, -2, -1, 0, 1, 2, 3})


class SampleLayoutsTest(unittest.TestCase):
    """Every layout file read back: a road the game's spline can hold, dressed with the district's
    children, its length the one tracks.bin quotes, its objects beside it."""

    def test_layouts_make_the_tracks_of_tracks_bin(self):
        files = tracks.table_files()
        pieces = read_splines(files["splines.bin"])
        pieces = [Piece(box, nodes) for box, nodes in pieces]
        _envs, table = read_tracks(files["tracks.bin"])
        children = len(environments.environment_children())
        layouts = trackcourses.layout_files()
        for env, layout_index, flags, length in table:
            name = names.NAMES[TRACK_LOOKUPS[layout_index]]
            closed = flags == tracks.TRACK_FLAG_COUNT_LAPS
            layout = read_layout(layouts[name])
            with self.subTest(name):
                self.assertLessEqual(len(layout.sections), tracklayout.MAX_SECTIONS)
                for s in layout.sections:
                    self.assertLess(s.spline, len(pieces))
                    self.assertTrue(s.pieces)
                    self.assertTrue(all(0 <= child < children for _code, child in s.pieces))
                    if s.flags & tracklayout.FLAG_INTERSECTION:
                        self.assertIn(s.spline, environments.crossing_pieces())
                        self.assertEqual([c for _k, c in s.pieces], [c for _p, c in environments.section_children(s.spline, True)])
                nodes = tracklayout.centre_line(layout, pieces)
                self.assertLessEqual(len(nodes), tracklayout.MAX_NODES)
                # Sections meet: no node repeats, none is further from the next than a piece's spacing
                # (the seam scale included); a circuit closes the same way.
                ring = nodes + nodes[:1] if closed else nodes
                steps = [math.dist(a[:3], b[:3]) for a, b in zip(ring, ring[1:])]
                self.assertGreater(min(steps), 1.0)
                self.assertLessEqual(max(steps), tracks.NODE_SPACING * tracklayout.SEAM_SCALE + 0.15)
                self.assertAlmostEqual(length / ONE, tracklayout.spline_length(nodes, closed), delta=1e-3)
                # Every object stands in some section's box, beside the road unless it is a car or a line.
                boxes = [_section_box(s, pieces[s.spline]) for s in layout.sections]
                for o in layout.objects:
                    x, z = o.x / ONE, o.z / ONE
                    self.assertTrue(any(x0 <= x <= x1 and z0 <= z <= z1 for x0, z0, x1, z1 in boxes), o)
                lines = [o.type for o in layout.objects if o.type in (45, 46)]
                self.assertEqual(lines, [] if closed else [45, 46])

    def test_some_sections_are_mirrored_and_some_are_intersections(self):
        flags = [s.flags for name, data in trackcourses.layout_files().items()
                 for s in read_layout(data).sections]
        for bit in (tracklayout.FLAG_MIRRORED, tracklayout.FLAG_INTERSECTION, tracklayout.FLAG_NO_CHOPPER):
            self.assertTrue(any(f & bit for f in flags), bit)


def _section_box(section, piece):
    """The world box of a section's piece box, as the loader builds its rectangle."""
    x0, z0, x1, z1 = (v / ONE for v in piece.box)
    t = tracklayout.placement(section)
    corners = [t(x, 0.0, z) for x in (x0, x1) for z in (z0, z1)]
    xs, zs = [c[0] for c in corners], [c[2] for c in corners]
    return min(xs), min(zs), max(xs), max(zs)


if __name__ == "__main__":
    unittest.main()
