"""The track layout writer (tools/respack/tracklayout.py) against the format, and the placement the
loader applies."""

import math
import unittest

from tools.respack import tracklayout, tracks
from tools.respack.tracklayout import ONE, Layout, PlacedObject, Section


class WriterTest(unittest.TestCase):
    def test_bytes_of_a_small_layout(self):
        layout = Layout(sections=[Section(x=1.5, z=-2.0, rotation=-90, flags=3, spline=4, pieces=[(6, 2), (92, 0x102)])],
                        objects=[PlacedObject(x=-ONE, z=2 * ONE + 1, yaw=-3, type=45)])
        # Kinds are file identifiers: spline 4 is entry 5, code 6 entry 7, code 92 entry 96, type 45
        # entry 48 of TRACK_SECTION_LOOKUPS.
        self.assertEqual(tracklayout.encode(layout).hex(" "),
                         "01 3f c0 00 00 c0 00 00 00 ff a6 00 03 00 05 02 00 07 00 02 00 60 01 02 "
                         "00 01 ff ff 00 00 00 02 00 01 ff fd 00 30")
        self.assertEqual(tracklayout.encode(Layout([], [])).hex(" "), "00 00 00")

    def test_values_the_format_or_the_lookups_cannot_hold_are_errors(self):
        s = Section(0.0, 0.0, 0, 0, 0, [])
        cases = [
            ("128 sections", Layout([s] * 128, [])),
            ("256 pieces", Layout([s._replace(pieces=[(0, 0)] * 256)], [])),
            ("spline past the lookups", Layout([s._replace(spline=646)], [])),
            ("piece code past the lookups", Layout([s._replace(pieces=[(700, 0)])], [])),
            ("object type past the lookups", Layout([], [PlacedObject(0, 0, 0, -1)])),
        ]
        for what, layout in cases:
            with self.subTest(what):
                self.assertRaises(ValueError, tracklayout.encode, layout)


class PlacementTest(unittest.TestCase):
    def test_rotation_turns_right_and_mirroring_swaps_sides(self):
        s = 1.001
        cases = [  # (rotation, flags, piece point, world point)
            (0, 0, (1, 0, 2), (11 + s, 0, 20 + 2 * s)),
            (90, 0, (0, 0, 1), (11 - s, 0, 20)),  # heading +z turns right, to -x
            (-90, 0, (0, 0, 1), (11 + s, 0, 20)),
            (0, 1, (1, 5, 2), (11 - s, 5, 20 + 2 * s)),
            (90, 1, (1, 0, 0), (11, 0, 20 + s)),  # mirrored in world x after turning: heading -90
        ]
        for rotation, flags, point, world in cases:
            with self.subTest(rotation=rotation, flags=flags, point=point):
                t = tracklayout.placement(Section(11.0, 20.0, rotation, flags, 0, []))
                for got, want in zip(t(*point), world):
                    self.assertAlmostEqual(got, want, places=5)

    def test_centre_line_and_its_length(self):
        pieces = tracks.game_pieces()
        bend = next(i for i, p in enumerate(pieces) if p.nodes[0][3] == 1)  # a right bend of rating 1
        layout = Layout([Section(0.0, 0.0, 0, 0, 0, []), Section(0.0, 10.01, 0, 1, bend, [])], [])
        nodes = tracklayout.centre_line(layout, pieces)
        self.assertEqual(len(nodes), len(pieces[0].nodes) + len(pieces[bend].nodes))
        self.assertEqual(nodes[len(pieces[0].nodes)][3:], (-1, 1))  # mirrored: rating negated, section 1
        self.assertGreater(nodes[-1][0], 0)  # the mirrored right bend turns left, towards +x
        open_length = tracklayout.spline_length(nodes, closed=False)
        self.assertAlmostEqual(tracklayout.spline_length(nodes, closed=True) - open_length,
                               math.dist(nodes[-1][:3], nodes[0][:3]))


if __name__ == "__main__":
    unittest.main()
