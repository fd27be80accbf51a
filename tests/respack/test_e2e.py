"""The e2e folder (tools/respack/e2e.py): the store files against the format, the seeded careers
against what each seed promises, the e2e events as events.bin reads back, and the sample folder
left untouched by the links the e2e folder makes to it."""

import os
import struct
import tempfile
import unittest

from tools.respack import e2e, events, eventsread, names, tracklayout, tracks
from tools.respack.tablereaders import read_layout, read_tracks
from tools.respack.lookups import TRACK_LOOKUPS

FILES = e2e.resource_files()
READ = eventsread.read(FILES["events.bin"])
SAMPLE = eventsread.read(events.event_files()["events.bin"])
CAREERS = e2e.seed_careers()


class StoreFormatTest(unittest.TestCase):
    def test_bytes_of_small_store_files(self):
        # "VRSt", version 1, two records: 01 02 03 with its FNV-1a hash, and an empty one (no hash).
        self.assertEqual(e2e.store_file([b"\x01\x02\x03", b""]).hex(" "),
                         "56 52 53 74 00 00 00 01 00 00 00 02 00 00 00 03 01 02 03 56 cf 37 ab 00 00 00 00")
        self.assertEqual(e2e.fnv1a(b"foobar"), 0xBF9CF968)

    def test_settings_record_of_a_first_start(self):
        # Format 58, volumes 0.7 and 0.5, vibration, car markers and miles on, notice not shown, count 0.
        self.assertEqual(e2e.settings_record().hex(" "), "00 00 00 3a 3f 33 33 33 3f 00 00 00 01 01 01 00 00")

    def test_career_record_head_and_size(self):
        record = CAREERS["no-career"].encode()
        # Format 58, no game, no active car, 25000 cash, then zeros up to the opening count and hints.
        self.assertEqual(record[:13].hex(" "), "00 00 00 3a 00 ff ff ff ff 00 00 61 a8")
        self.assertEqual(record[13:45], bytes(32))
        shape = e2e.shape()
        flags = 10 + sum(1 + sum(slots) for sector in shape["sectors"] for slots in sector)
        levels = sum(len(groups) for groups in shape["upgrade_items"]) * shape["cars"]
        size = (4 + 1 + 4 * 4 + 1 + 3 * 4 + 1 + flags + 4 + 17 * shape["cars"] + 12 * shape["tracks"]
                + 8 * shape["quick_slots"] + 4 * shape["drift_events"] + 4 * levels)
        self.assertEqual(len(record), size)
        self.assertEqual(struct.unpack_from(">i", record, 35 + flags)[0], flags)  # hints included
        for seed in e2e.SEEDS:
            self.assertEqual(len(CAREERS[seed].encode()), size, seed)


class SeedsTest(unittest.TestCase):
    def cleared(self, seed):
        return {(s, e) for s, events_ in enumerate(CAREERS[seed].cleared) for e, done in enumerate(events_) if done}

    def test_each_seed_clears_what_it_promises(self):
        career = {(s, e) for s in range(3) for e in range(8)}
        bonus = {(3, e) for e in range(5)}
        tutorial = {e2e.TUTORIAL}
        cases = [
            ("no-career", set(), None),
            ("one-car", tutorial, (0, 0)),
            ("sector0-last", tutorial | {(0, e) for e in range(7)}, (0, 7)),
            ("sector2-last", tutorial | career - {(2, 7)}, (2, 7)),
            ("bonus-last", tutorial | career | bonus - {(3, 4)}, (3, 4)),
        ]
        for seed, cleared, open_event in cases:
            with self.subTest(seed):
                self.assertEqual(self.cleared(seed), cleared)
                if open_event:
                    self.assertNotIn(open_event, cleared)

    def test_begun_careers_own_the_first_car_and_have_seen_the_opening(self):
        price = e2e.cartable.sample_cars()[0].price
        for seed in e2e.SEEDS[1:]:
            with self.subTest(seed):
                c = CAREERS[seed]
                self.assertTrue(c.game_exists)
                self.assertEqual((c.active_car, c.owned[:2], c.opening_count), (0, [0, -1], 1))
                self.assertNotIn(0, c.for_sale)
                self.assertEqual(c.for_sale[-1], -1)
                self.assertGreaterEqual(c.cash, e2e.NEW_CAREER_CASH - price)
        self.assertEqual(CAREERS["one-car"].cash, e2e.NEW_CAREER_CASH - price)
        fresh = CAREERS["no-career"]
        self.assertEqual((fresh.game_exists, fresh.active_car, fresh.opening_count), (False, -1, 0))

    def test_cleared_events_show_their_story_and_open_ones_do_not(self):
        c = CAREERS["sector0-last"]
        for e in range(7):
            for slot, steps in enumerate(c.shown[0][e]):
                self.assertEqual(all(steps), slot != events.AFTER_LOSS or not steps, (e, slot))
        self.assertFalse(any(any(steps) for steps in c.shown[0][7]))
        # The hints of the cleared races' types: cop takeout, sprint, circuit, hot car, bounty, chasedown.
        shown = {events.COP_TAKEOUT, events.SPRINT, events.CIRCUIT, events.HOT_CAR, events.BOUNTY, events.CHASEDOWN}
        self.assertEqual(c.hints, [t in shown for t in range(10)])


class EventsTest(unittest.TestCase):
    def test_the_cop_takeout_has_a_five_second_limit(self):
        s, e = e2e.COP_TAKEOUT_EVENT
        event = READ[s]["events"][e]
        self.assertEqual((event["type"], event["time_limit"], event["rivals"]), (events.COP_TAKEOUT, 5, []))
        self.assertGreater(event["cop_target"], 0)

    def test_the_timed_chasedown_keeps_the_samples_target_on_a_five_second_limit(self):
        s, e = e2e.TIMED_CHASEDOWN_EVENT
        event, sample = READ[s]["events"][e], SAMPLE[s]["events"][e]
        self.assertEqual((event["type"], event["time_limit"]), (events.CHASEDOWN, 5))
        self.assertEqual({**event, "time_limit": sample["time_limit"]}, sample)
        # A cleared event of the sector0-last seed: it can be raced again and lost there.
        self.assertTrue(CAREERS["sector0-last"].cleared[s][e])

    def test_the_straight_races_are_one_lap_circuits_alone_on_a_short_straight(self):
        track_rows = read_tracks(FILES["tracks.bin"])[1]
        for s, e in e2e.STRAIGHT_EVENTS:
            with self.subTest(sector=s, event=e):
                event = READ[s]["events"][e]
                self.assertEqual((event["type"], event["laps"], event["rivals"]), (events.CIRCUIT, 1, []))
                self.assertEqual((event["max_traffic"], event["traffic_density"]), (0, 0))
                _env, layout_index, flags, length = track_rows[event["track"]]
                self.assertEqual(flags, tracks.TRACK_FLAG_POINT_TO_POINT)
                layout = read_layout(FILES[names.NAMES[TRACK_LOOKUPS[layout_index]]])
                nodes = tracklayout.centre_line(layout, tracks.game_pieces())
                self.assertTrue(all(abs(n[0]) < 1e-6 and n[1] == 0 for n in nodes), "straight along +z")
                self.assertTrue(all(section.flags == 0 for section in layout.sections))
                self.assertAlmostEqual(length / tracks.ONE,
                                       tracklayout.spline_length(nodes, False), places=3)
                kinds = {o.type: o.z / tracks.ONE for o in layout.objects}
                run = kinds[tracklayout.TYPE_FINISH_LINE] - kinds[tracklayout.TYPE_START_LINE]
                self.assertTrue(20 <= run <= 80, run)

    def test_everything_else_stays_the_samples(self):
        changed = {e2e.COP_TAKEOUT_EVENT, e2e.TIMED_CHASEDOWN_EVENT, *e2e.STRAIGHT_EVENTS}
        self.assertEqual([len(s["events"]) for s in READ], [len(s["events"]) for s in SAMPLE])
        for s, sector in enumerate(READ):
            for e, event in enumerate(sector["events"]):
                sample = SAMPLE[s]["events"][e]
                # The story scripts (the career record's shape), titles and quads stay everywhere.
                self.assertEqual((event["scripts"], event["title"], event["quads"]),
                                 (sample["scripts"], sample["title"], sample["quads"]), (s, e))
                if (s, e) not in changed:
                    self.assertEqual(event, sample, (s, e))
        sample_tracks = tracks.table_files()["tracks.bin"]
        self.assertEqual(len(FILES["tracks.bin"]), len(sample_tracks))
        self.assertEqual(sorted(set(FILES) - {"events.bin", "tracks.bin"}), sorted(e2e.straight_layouts()))


class LinksTest(unittest.TestCase):
    def test_the_e2e_files_never_write_through_a_link_into_the_sample(self):
        with tempfile.TemporaryDirectory() as tmp:
            sample, res = os.path.join(tmp, "sample"), os.path.join(tmp, "res")
            os.makedirs(sample)
            os.makedirs(res)
            for name in ("events.bin", "logo.png"):
                with open(os.path.join(sample, name), "wb") as f:
                    f.write(b"sample " + name.encode())
            os.link(os.path.join(sample, "events.bin"), os.path.join(res, "events.bin"))  # an older run's link
            e2e._link_sample(sample, res, {"events.bin"})
            self.assertTrue(e2e._write(os.path.join(res, "events.bin"), b"e2e"))
            self.assertFalse(e2e._write(os.path.join(res, "events.bin"), b"e2e"))
            with open(os.path.join(sample, "events.bin"), "rb") as f:
                self.assertEqual(f.read(), b"sample events.bin")
            self.assertTrue(os.path.samefile(os.path.join(sample, "logo.png"), os.path.join(res, "logo.png")))


if __name__ == "__main__":
    unittest.main()
