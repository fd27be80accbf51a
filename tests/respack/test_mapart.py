"""The map screens' sample data (careermap.py, mapquads.py, menuart.py): the career map's picture,
touch rectangles and quads agree with each other and with what the front end loads, each track's
map follows its course, and the quick race's pages slide and place as the game expects."""

import unittest

from tools.respack import eventsread
from tools.respack import quadread
from tools.respack import careermap, events, mapquads, menuart, quadlayout, quads, textures
from tools.respack.careermap import SECTOR_RECTS

GAME, _ = quadlayout.game_quads()
TABLES = quadread.read(quads.encode(GAME))
RESOLVED = [quads.resolve(m) for m in GAME.meshes]
SECTORS = eventsread.read(events.event_files()["events.bin"])
# The groups the front end loads: its smooth-loaded groups, then group 16, each with its subtree.
FRONT_END_LOADS = (48, 49, 50, 37, 40, 16)


def centre(mesh):
    r = RESOLVED[mesh]
    return r["x"] // quads.ONE, r["y"] // quads.ONE


def subtree(group):
    out, pending = set(), [group]
    while pending:
        g = pending.pop()
        out.add(g)
        rec = TABLES["groups"][g]
        pending += range(rec["first_child"], rec["first_child"] + rec["child_count"])
    return out


def ancestors(group):
    out = []
    while group != -1:
        out.append(group)
        group = TABLES["groups"][group]["parent"]
    return out


def inside(point, rect, margin=0):
    x, y, w, h = rect
    return x + margin <= point[0] <= x + w - margin and y + margin <= point[1] <= y + h - margin


class CareerMapTest(unittest.TestCase):
    def test_the_picture_lights_each_touch_rectangle_in_its_sector_colour(self):
        big = menuart.city_map().resize((careermap.W, careermap.H))
        for s in range(careermap.CITY_SECTORS):
            with self.subTest(sector=s):
                x, y, w, h = SECTOR_RECTS[s]
                r, g, b = menuart.DISTRICT_COLOURS[s]
                # The rectangle's edge is drawn in the sector's colour; just outside it is not.
                edge = big.getpixel((x + w // 2, y + 1))
                outside = big.getpixel((x + w // 2, y - 14))
                dominant = max(range(3), key=lambda k: (r, g, b)[k])
                self.assertGreater(edge[dominant], 150, edge)
                self.assertLess(outside[dominant], edge[dominant] - 60, outside)

    def test_sectors_and_events_read_back_as_the_map_lays_them_out(self):
        for s, sector in enumerate(SECTORS[:4]):
            with self.subTest(sector=s):
                self.assertEqual(tuple(sector["rect"]), SECTOR_RECTS[s])
                self.assertEqual(tuple(sector["quads"]), mapquads.sector_quads(s))
                for e, event in enumerate(sector["events"]):
                    map_point, preview, view_point, selected = event["quads"]
                    if map_point != -1:
                        self.assertTrue(inside(centre(map_point), SECTOR_RECTS[s], 20), (e, centre(map_point)))
                    self.assertNotEqual(view_point, -1)  # the tap target of the event select
                    self.assertEqual(selected, -1)  # the marker groups mark the selected event
                    if preview != -1:
                        region = TABLES["meshes"][preview]["region"]
                        self.assertEqual(region, mapquads.TRACK_MAP_REGIONS[event["track"]])
        rects = SECTOR_RECTS[:careermap.CITY_SECTORS]
        for i, a in enumerate(rects):  # a tap finds one sector at most
            for b in rects[i + 1:]:
                self.assertTrue(a[0] + a[2] < b[0] or b[0] + b[2] < a[0] or a[1] + a[3] < b[1] or b[1] + b[3] < a[1])

    def test_sector_view_tap_targets_are_apart_and_clear_of_the_soft_keys(self):
        keys = [RESOLVED[m] for m in (383, 387)]  # the back key (top left) and the action key (bottom right)
        for s in range(4):
            points = [centre(m) for m in mapquads.VIEW_START_POINTS[s]]
            with self.subTest(sector=s):
                for i, p in enumerate(points):
                    self.assertTrue(inside(p, (30, 100, careermap.W - 60, careermap.H - 160)), p)
                    for q in points[i + 1:]:  # the event select takes the first within 25 px on both axes
                        self.assertTrue(abs(p[0] - q[0]) >= 50 or abs(p[1] - q[1]) >= 50, (p, q))
                    for k in keys:
                        half_w, half_h = k["width"] // 2 // quads.ONE + 25, k["height"] // 2 // quads.ONE + 25
                        kx, ky = k["x"] // quads.ONE, k["y"] // quads.ONE
                        self.assertFalse(abs(p[0] - kx) < half_w and abs(p[1] - ky) < half_h, (p, kx, ky))

    def test_every_group_the_map_names_is_loaded_and_shows_only_on_its_screen(self):
        loaded = set().union(*(subtree(g) for g in FRONT_END_LOADS))
        for s, sector in enumerate(SECTORS[:4]):
            map_group, select_group, *_ = sector["quads"]
            uncleared, cleared = sector["quads"][5:7]
            with self.subTest(sector=s):
                for g in (map_group, select_group, uncleared, cleared):
                    self.assertIn(g, loaded)
                self.assertIn(37, ancestors(map_group))  # hidden with the map while a sector view shows
                self.assertIn(38, ancestors(select_group))
                for e, event in enumerate(sector["events"]):
                    map_point, preview, view_point, _ = event["quads"]
                    if map_point != -1:
                        self.assertEqual(TABLES["meshes"][map_point]["group"], map_group)
                    self.assertIn(select_group, ancestors(TABLES["meshes"][view_point]["group"]))
                    if preview != -1:
                        self.assertIn(TABLES["meshes"][preview]["group"], loaded)
        # Drawn in one pass with the leaderboard's panel, which covers them: the start points and
        # markers of the map and of the views; the marker and the locks, which stay shown under a
        # sector view, lie below the view's backdrop.
        panel = TABLES["meshes"][438]["layer"]
        backdrop = min(TABLES["meshes"][m]["layer"] for m in range(265, 281, 4))
        for m in [*mapquads.MAP_START_POINTS[0], *mapquads.VIEW_START_POINTS[3], 298, 299, 321, 322, 238, 239, 240]:
            self.assertEqual(TABLES["meshes"][m]["scope"], quadlayout.SCOPE_SCREEN, m)
            self.assertLess(TABLES["meshes"][m]["layer"], panel, m)
        for m in (238, 239, 240):
            self.assertLess(TABLES["meshes"][m]["layer"], backdrop, m)

    def test_the_sector_animations_play_and_the_map_fade_returns(self):
        for s in range(3):
            zoom, second, intro = mapquads.SECTOR_ANIMS[s]
            with self.subTest(sector=s):
                for a in (zoom, second, intro):
                    self.assertGreater(len(TABLES["animations"][a]["durations"]), 1)
                fade = TABLES["animations"][second]
                alphas = [k[0] for k in fade["values"]]
                self.assertEqual((alphas[0], alphas[-1]), (0, quads.ONE))  # played backward it uncovers the map
                self.assertEqual(fade["attributes"][0]["mesh"], mapquads.MAP_FADE)
        self.assertIn(37, ancestors(TABLES["meshes"][mapquads.MAP_FADE]["group"]))

    def test_state_pictures_are_whole_start_point_pictures(self):
        for region, texture in mapquads.START_POINT_REGIONS.items():
            with self.subTest(region=region):
                r = TABLES["regions"][region]
                row = quads.QUAD_TEXTURE[TABLES["images"][r["image"]]]
                self.assertEqual(textures.texture_name(row), texture)
                self.assertEqual((r["x"], r["y"]), (0, 0))


class TrackMapTest(unittest.TestCase):
    def test_each_map_follows_its_course(self):
        for track in (1, 3, 11, 20, 24):
            with self.subTest(track=track):
                image = menuart.track_map(track)
                points, closed = menuart.centre_line(track)
                fitted = menuart._fit(points, careermap.TRACK_MAP_BOX)
                for x, y in fitted[::7]:
                    self.assertGreater(image.getpixel((round(x), round(y)))[3], 200, (x, y))
                self.assertEqual(image.getpixel((4, 4))[3], 0)  # clear above the course
                xs, ys = [p[0] for p in fitted], [p[1] for p in fitted]
                left, top, right, bottom = careermap.TRACK_MAP_BOX
                self.assertTrue(left - 1 <= min(xs) and max(xs) <= right + 1 and top - 1 <= min(ys)
                                and max(ys) <= bottom + 1)

    def test_the_quick_race_regions_and_quads_show_the_right_track(self):
        for track, region in mapquads.TRACK_MAP_REGIONS.items():
            with self.subTest(track=track):
                r = TABLES["regions"][region]
                name = textures.texture_name(quads.QUAD_TEXTURE[TABLES["images"][r["image"]]])
                self.assertEqual(menuart.track_of_texture(name), (track, False))
        for track, meshes in mapquads.TRACK_MAP_MESHES.items():
            for mesh, grey in zip(meshes, (False, True)):
                with self.subTest(track=track, mesh=mesh):
                    r = TABLES["regions"][TABLES["meshes"][mesh]["region"]]
                    name = textures.texture_name(quads.QUAD_TEXTURE[TABLES["images"][r["image"]]])
                    self.assertEqual(menuart.track_of_texture(name), (track, grey))
                    self.assertEqual(TABLES["meshes"][mesh]["group"], 4)


class QuickRacePagesTest(unittest.TestCase):
    def offsets(self, a, mesh):
        anim = TABLES["animations"][a]
        k = [at["mesh"] for at in anim["attributes"]].index(mesh)
        return [v[k] // quads.ONE for v in anim["values"]]

    def test_the_slides_move_every_slot_by_a_column_and_end_as_the_game_expects(self):
        step = mapquads.COLUMN_STEP
        for mesh in [*range(54, 60), *range(64, 70), *range(74, 80), *range(60, 64)]:
            with self.subTest(mesh=mesh):
                left = self.offsets(26, mesh)
                self.assertIn(step, left)
                self.assertEqual(left[-1], 0)  # the slide ends at rest, where the list moves by two
                self.assertEqual(self.offsets(27, mesh), [step, 0])
        # At rest the slots of the left column wait off screen, the others on it.
        for s in range(6):
            x = centre(54 + s)[0]
            half = mapquads.SLOT_SIZE[0] // 2
            self.assertEqual(x + half < 0, s < 2, s)
            if s >= 2:
                self.assertLessEqual(x + half, careermap.W)
                self.assertEqual(centre(60 + s - 2), centre(54 + s))  # highlights sit on their slots

    def test_the_track_map_stands_below_the_event_facts(self):
        # The game centres a 350-pixel map at (centre x of mesh 44, 208 / 320 of the height) and
        # writes the facts from y 85 / 320 down four rows of 16 / 320.
        h = careermap.H
        map_y, last_row = 208 * h // 320, 85 * h // 320 + 5 * (16 * h // 320)
        course_top = map_y - 175 + careermap.TRACK_MAP_BOX[1] * 350 // careermap.TRACK_MAP_SIZE
        course_bottom = map_y - 175 + careermap.TRACK_MAP_BOX[3] * 350 // careermap.TRACK_MAP_SIZE
        self.assertGreater(course_top, last_row)
        self.assertLess(course_bottom, RESOLVED[387]["y"] // quads.ONE - 20)  # above the race key


if __name__ == "__main__":
    unittest.main()
