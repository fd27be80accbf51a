"""The track and spline tables (tools/respack/tracks.py): the writers against the format, read back
by a reader written here from the format alone, and the sample content."""

import math
import struct
import unittest

from tools.respack import names, tracks
from tools.respack.lookups import TRACK_LOOKUPS
from tools.respack.tracks import ONE, Environment, Piece, Track


def read_tracks(data):
    """(environments, tracks) as tuples of stored values; fails on a short or long file."""
    at = 0

    def take(fmt):
        nonlocal at
        values = struct.unpack_from(fmt, data, at)
        at += struct.calcsize(fmt)
        return values

    (e,) = take(">b")
    envs = [take(">4Hi") for _ in range(e)]
    (t,) = take(">b")
    tracks_ = [take(">BHbi") for _ in range(t)]
    assert at == len(data), f"{len(data) - at} bytes left over"
    return envs, tracks_


def read_splines(data):
    """[(box, [(x, y, z, rating)])]; fails on a short or long file."""
    at = 0

    def take(fmt):
        nonlocal at
        values = struct.unpack_from(fmt, data, at)
        at += struct.calcsize(fmt)
        return values

    (s,) = take(">b")
    pieces = []
    for _ in range(s):
        box = take(">4i")
        (n,) = take(">b")
        pieces.append((box, [take(">3ib") for _ in range(n)]))
    assert at == len(data), f"{len(data) - at} bytes left over"
    return pieces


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


if __name__ == "__main__":
    unittest.main()
