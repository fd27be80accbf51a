"""The career table (tools/respack/events.py): the writer against the format through an
independent reader, the sample career against what the game's rules index."""

import dataclasses
import struct
import unittest
from unittest import mock

from tools.respack import eventsread
from tools.respack import cartable, events, names, texts, tracks
from tools.respack.events import Event, Rival, Sector, Step

SECTORS = events.game_sectors()
DATA = events.event_files()["events.bin"]
READ = eventsread.read(DATA)


# The layout kind of each event type's tracks (causeway_chasedown_hector.bin: chasedown).
_KINDS = ("circuit", "sprint", "lapko", "coptakeout", "chasedown", "hotcar", "bounty", "hwybattle", "driftmode",
          "tutorial")


def _all_events():
    return [(s, e, event) for s, sector in enumerate(READ) for e, event in enumerate(sector["events"])]


def _one_event(**fields):
    """A table of one sector holding one event: the tutorial, changed by the fields given."""
    return [Sector(name=2, quads=(-1,) * 9, events=[Event(**{"title": 41, "type": 9, "track": 0, **fields})])]


class WriterTest(unittest.TestCase):
    def test_bytes_of_a_small_file(self):
        data = events.encode([Sector(name=226, quads=(89,) + (-1,) * 8, rect=(1, -2, 300, 40), events=[
            Event(title=385, type=5, track=29, laps=2, purse=7, skill_min=1, skill_max=2, traffic_density=3,
                  max_traffic=4, traffic_flags=1, hot_health_limit=5, hot_car=20, hot_colour=-1, target_score=6,
                  time_limit=90, hostile_skill=8, cop_target=9, quads=(241, 281, -1, 85),
                  scripts=[(6, [Step(26, 4, 661)]), (0, [])], rivals=[Rival(18, 0x123456, -1)])])])
        expected = (b"\x01" + b"\x15" + b"\x1c" + b"\x03" * 8 + struct.pack(">4h", 1, -2, 300, 40) + b"\x01"
                    + struct.pack(">hbbb4ibbi", 1, 5, 37, 2, 7, 1, 2, 3, 4, 1, 5) + b"\x1a"
                    + struct.pack(">iihih", -1, 6, 90, 8, 9) + bytes([1, 2, 3, 110])
                    + b"\x02" + b"\x06\x01" + bytes([0, 1, 62]) + b"\x00\x00"
                    + b"\x01" + b"\x0f" + struct.pack(">ib", 0x123456, -1))
        self.assertEqual(data, expected)

    def test_sample_reads_back_as_described(self):
        self.assertEqual(READ, [dataclasses.asdict(s) for s in SECTORS])

    def test_values_outside_their_tables_or_fields_are_writer_errors(self):
        cases = {
            "sector name": [Sector(name=999, quads=(-1,) * 9)],
            "sector quad": [Sector(name=2, quads=(1,) * 9)],
            "map rectangle": [Sector(name=2, quads=(-1,) * 9, rect=(40000, 0, 0, 0))],
            "title": _one_event(title=408),
            "track past the tracks": _one_event(track=30),
            "hot car past the cars": _one_event(type=events.HOT_CAR, hot_car=events.CAR_COUNT),
            "speaker": _one_event(scripts=[(0, [Step(3, 4, 310)])]),
            "movie missing from the strings": _one_event(scripts=[(6, [Step(26, 4, 656)])]),
            "slot": _one_event(scripts=[(8, [])]),
            "rival missing from the opponents": _one_event(rivals=[Rival(15, 0, 0)]),
            "event quad": _one_event(quads=(1, -1, -1, -1)),
            "event count": [Sector(name=2, quads=(-1,) * 9, events=_one_event()[0].events * 128)],
            "laps": _one_event(laps=200),
            "type": _one_event(type=10),
        }
        for what, sectors in cases.items():
            with self.subTest(what), self.assertRaises(ValueError):
                events.encode(sectors)
        with mock.patch.object(events, "CAR_COUNT", 18), self.assertRaises(ValueError):
            events.encode(_one_event(rivals=[Rival(18, 0, 0)]))


class SampleCareerTest(unittest.TestCase):
    def test_sector_shape_the_rules_index(self):
        self.assertEqual([len(s["events"]) for s in READ], [8, 8, 8, 5, 1, 2])
        self.assertEqual(READ[4]["events"][0]["type"], events.TUTORIAL)
        self.assertEqual([s["name"] for s in READ[:4]], [225, 226, 227, 477])
        for s in READ[:4]:
            self.assertTrue(s["rect"][2] > 0 and s["rect"][3] > 0)

    def test_events_race_shop_cars_on_tracks_made_for_their_type(self):
        found = _all_events()
        self.assertEqual({e["type"] for _, _, e in found}, set(range(10)))
        self.assertEqual({e["track"] for _, _, e in found}, set(range(events.TRACK_COUNT)))
        shop = {n for n, car in enumerate(cartable.sample_cars()) if car.flags & cartable.FLAG_SHOP}
        layouts = tracks.game_tracks()
        for s, n, e in found:
            with self.subTest(sector=s, event=n):
                track = layouts[e["track"]]
                self.assertEqual(names.NAMES[track.layout][:-len(".bin")].split("_")[1], _KINDS[e["type"]])
                if e["laps"] > 1:
                    self.assertTrue(track.flags & tracks.TRACK_FLAG_COUNT_LAPS)
                for r in e["rivals"]:
                    self.assertIn(r["car"], shop)
                if e["type"] == events.HOT_CAR:
                    self.assertIn(e["hot_car"], shop)
                    self.assertGreater(e["hot_health_limit"], 0)
                if e["type"] in (events.BOUNTY, events.DRIFT_MODE):
                    self.assertGreater(e["target_score"], 0)
                if e["type"] == events.COP_TAKEOUT:
                    self.assertGreater(e["cop_target"], 0)
                self.assertLessEqual(e["skill_min"], e["skill_max"])
                self.assertTrue(texts.text(0, e["title"]))

    def test_quick_races_run_their_laps_against_rivals(self):
        # Every event a quick race of a lap type may take lies on a circuit, so its laps are raced;
        # each difficulty's opponents are three rivals or more (the medium one's third is replaced).
        layouts = tracks.game_tracks()
        for s, n, e in _all_events()[:sum(len(sector["events"]) for sector in READ[:3])]:
            if e["title"] in events.QUICK_RACE_TITLES or e["type"] in (events.CIRCUIT, events.LAP_KO):
                with self.subTest(sector=s, event=n):
                    self.assertTrue(layouts[e["track"]].flags & tracks.TRACK_FLAG_COUNT_LAPS)
        self.assertEqual({e["title"] for _, _, e in _all_events()} & set(events.QUICK_RACE_TITLES),
                         set(events.QUICK_RACE_TITLES))
        for s, n in events.QUICK_RACE_PRESETS:
            with self.subTest(preset=(s, n)):
                self.assertGreaterEqual(len(READ[s]["events"][n]["rivals"]), 3)

    def test_the_tutorial_holds_what_its_lessons_use(self):
        tutorial = READ[4]["events"][0]
        self.assertTrue(tutorial["rivals"], "the slipstream lesson's rival is the first opponent")
        self.assertGreater(tutorial["max_traffic"], 0, "the traffic lesson has cars to weave through")
        self.assertGreater(tutorial["traffic_density"], 0)
        self.assertEqual(tutorial["traffic_flags"] & 1, 1, "no traffic before its lesson")
        scripts = dict(tutorial["scripts"])
        self.assertTrue(scripts[events.BEFORE] and scripts[events.AFTER], "the story before and after")

    def test_story_steps_show_real_texts_and_videos(self):
        movies = set(names.MOVIE_ROWS)
        videos = 0
        for s, n, e in _all_events():
            for slot, steps in e["scripts"]:
                for step in steps:
                    with self.subTest(sector=s, event=n, slot=slot):
                        if step["speaker"] == events.VIDEO_SPEAKER:
                            self.assertIn(step["text"], movies)
                            videos += 1
                        else:
                            self.assertTrue(texts.text(0, step["text"]))
                if slot == events.VIDEO:
                    self.assertTrue(all(step["speaker"] == events.VIDEO_SPEAKER for step in steps))
        self.assertGreaterEqual(videos, 16)

    def test_the_map_speaks_of_the_next_race_once_a_sector_opens(self):
        # The map shows the next-race message (slot 5) of the current sector's first uncleared event:
        # each city sector's first event has one, in every language, and no such message stands on
        # a sector's last event, where it would speak too early of what clearing it opens.
        for s in range(3):
            with self.subTest(sector=s):
                first, last = READ[s]["events"][0], READ[s]["events"][-1]
                steps = dict(first["scripts"]).get(events.NEXT_EVENT, [])
                said = [step["text"] for step in steps if step["speaker"] != events.VIDEO_SPEAKER]
                self.assertTrue(said)
                for language in range(len(texts.LANGUAGES)):
                    self.assertTrue(all(texts.text(language, t) for t in said), language)
                self.assertNotIn(events.NEXT_EVENT, dict(last["scripts"]))


if __name__ == "__main__":
    unittest.main()
