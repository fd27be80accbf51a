import os
import struct
import tempfile
import unittest
import wave

from tools.respack import names, sounds


class NameTableTest(unittest.TestCase):
    def test_music_effect_and_movie_rows(self):
        rows = [*range(463, 613), *range(645, 662)]
        self.assertTrue(all(r in names.NAMES for r in rows))
        self.assertTrue(all(names.NAMES[r].startswith("bgm_") and names.NAMES[r].endswith(".mp3") for r in range(463, 467)))
        self.assertTrue(all(names.NAMES[r].endswith(".wav") for r in names.SOUND_EFFECT_ROWS))
        self.assertEqual(len({names.NAMES[r] for r in rows}), 167)
        self.assertEqual(sum("_cruise_" in names.NAMES[r] for r in rows), 63)  # 20 cars and the story car
        samples = {467: "sfx3d_police_horn.wav", 472: "sfx3d_police_siren_short_loop.wav",
                   473: "sfx_240sx_cruise_hi.wav", 474: "sfx_240sx_cruise_lo.wav", 479: "sfx_Accept.wav",
                   503: "sfx_game_collision_crash_0.wav", 520: "sfx_game_collision_side_hit_1.wav",
                   527: "sfx_game_skyline_cruise_med.wav", 573: "sfx_menu_upgrade_purchase_vinyl.wav",
                   609: "sfx_whoosh.wav", 612: "sfx_zonda_cruise_med.wav"}
        for row, name in samples.items():
            self.assertEqual(names.NAMES[row], name)


class SoundsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.folder = cls.tmp.name
        cls.written = sounds.write_sounds(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def read(self, name):
        with wave.open(os.path.join(self.folder, name)) as w:
            self.assertEqual((w.getframerate(), w.getnchannels(), w.getsampwidth()), (22050, 1, 2))
            return list(struct.unpack(f"<{w.getnframes()}h", w.readframes(w.getnframes())))

    def test_every_effect_is_a_short_audible_16_bit_mono_file(self):
        self.assertEqual(sorted(self.written), sorted(names.NAMES[r] for r in names.SOUND_EFFECT_ROWS))
        for name in self.written:
            with self.subTest(name=name):
                data = self.read(name)
                # The slipstream's rush alone lasts as long as the wake it swells over.
                longest = sounds.SLIPSTREAM_SECONDS if "slipstream" in name else 1.2
                self.assertTrue(0 < len(data) <= 22050 * longest)
                self.assertGreater(max(abs(v) for v in data), 3000)

    def test_engine_and_siren_loops_join_without_a_step(self):
        loops = [n for n in self.written if "_cruise_" in n or n.endswith("_loop.wav")]
        self.assertEqual(len(loops), 68)
        for name in loops:
            with self.subTest(name=name):
                data = self.read(name)
                largest = max(abs(a - b) for a, b in zip(data, data[1:]))
                self.assertLessEqual(abs(data[0] - data[-1]), largest)

    def test_the_race_loops_of_noise_join_without_a_step(self):
        # Tyres and rotors loop for as long as the race plays them; a step at the seam clicks.
        loops = [n for n in self.written if "_tire_" in n or "rotor" in n or n == "sfx_game_nitro_loop.wav"]
        self.assertEqual(len(loops), 7)
        for name in loops:
            with self.subTest(name=name):
                data = self.read(name)
                steps = sorted(abs(a - b) for a, b in zip(data, data[1:]))
                self.assertLessEqual(abs(data[0] - data[-1]), steps[len(steps) * 99 // 100])
                self.assertGreater(len(data), 22050 // 4)
                # It holds its level: no burst that dies away inside the loop.
                quarter = len(data) // 4
                first, last = (sum(v * v for v in part) / quarter for part in (data[:quarter], data[-quarter:]))
                self.assertLess(max(first, last) / min(first, last), 2.0)

    def test_the_slipstream_rush_holds_up_through_the_wake(self):
        # The race swells it from silence over 3.5 s: it must still sound at the end of that.
        data = self.read("sfx_game_slipstream.wav")
        self.assertGreaterEqual(len(data), 22050 * 3.5)
        late = data[int(22050 * 3.0):int(22050 * 3.4)]
        self.assertGreater(max(abs(v) for v in late), 0.25 * max(abs(v) for v in data))

    def test_each_kind_of_sound_peaks_at_its_level(self):
        cases = [("sfx_911_cruise_lo.wav", sounds.ENGINE_PEAK), ("sfx_game_skyline_idle.wav", sounds.ENGINE_PEAK),
                 ("sfx_game_collision_crash_0.wav", sounds.RACE_PEAK), ("sfx_game_tire_asphalt.wav", sounds.RACE_PEAK),
                 ("sfx_race_win.wav", sounds.RACE_PEAK), ("sfx_menu_button.wav", sounds.MENU_PEAK),
                 ("sfx_menu_upgrade_purchase_accel.wav", sounds.MENU_PEAK), ("sfx_Accept.wav", sounds.MENU_PEAK)]
        for name, level in cases:
            with self.subTest(name=name):
                self.assertEqual(max(abs(v) for v in self.read(name)), round(level * 32767))

    def test_the_loudest_moment_of_a_race_stays_below_full_scale(self):
        # The device adds the channels up. At full effects volume the player's car group plays at
        # 1.0 and the race's other groups at 0.75; each sound at the highest volume the race gives
        # it: the engine's three layers (their volumes add up to 103), the turbo (40), nitro (70)
        # and gear change (25) loops; the tyres on the road (up to 100) and skidding (100), the
        # slipstream's wind, a crash, a HUD chime, a passing car (75) and one sound of an event's
        # own (a siren, a horn or a tunnel at 100). Their peaks added up stay below full scale,
        # whatever their phases.
        car = [(f"sfx_911_cruise_{k}.wav", v) for k, v in (("lo", 35), ("med", 34), ("hi", 34))]
        car += [("sfx_game_skyline_turbo.wav", 40), ("sfx_game_nitro_loop.wav", 70),
                ("sfx_game_skyline_shift_up.wav", 25)]
        race = [("sfx_game_tire_sidewalk.wav", 100), ("sfx_game_tire_skids_01.wav", 100),
                ("sfx_game_slipstream.wav", 100), ("sfx_game_collision_crash_0.wav", 100),
                ("sfx_game_style_points_in.wav", 100), ("sfx_game_car_passing_1.wav", 75),
                ("sfx3d_police_siren_manual_01.wav", 100)]
        peak = lambda name: max(abs(v) for v in self.read(name))
        total = sum(peak(n) * v / 100 for n, v in car) + 0.75 * sum(peak(n) * v / 100 for n, v in race)
        self.assertLess(total, 32767)

    def test_kinds_sound_different(self):
        # The same car's layers differ in pitch: count zero crossings.
        def crossings(name):
            data = self.read(name)
            return sum((a < 0) != (b < 0) for a, b in zip(data, data[1:]))

        lo, med, hi = (crossings(f"sfx_911_cruise_{k}.wav") for k in ("lo", "med", "hi"))
        self.assertLess(lo, med)
        self.assertLess(med, hi)
        self.assertNotEqual(self.read("sfx_menu_button.wav"), self.read("sfx_game_collision_crash_0.wav")[:1764])

    def test_the_interface_sounds_are_short_and_no_two_alike(self):
        # The menus play these on taps, page turns, the map and purchases: each must tell its action.
        ui = [n for n in self.written if n.startswith("sfx_menu_")] + [
            "sfx_Accept.wav", "sfx_fade_in_window.wav", "sfx_fade_out_window.wav", "sfx_event_highlight.wav"]
        self.assertEqual(len(ui), 26)
        seen = {}
        for name in ui:
            with self.subTest(name=name):
                data = tuple(self.read(name))
                self.assertLessEqual(len(data), 22050 * 0.6)
                self.assertNotIn(data, seen, f"sounds like {seen.get(data)}")
                seen[data] = name

    def test_race_sounds_keep_their_timing(self):
        # Bursts: runs of sound parted by at least 20 ms of near silence. The start lights beep once
        # per light, 1225 ms apart; the tally's counting loop ticks; a horn holds its note.
        def bursts(name):
            data = self.read(name)
            peak = max(abs(v) for v in data)
            loud = [abs(v) > 0.075 * peak for v in data]
            runs, quiet, start = [], 0, None
            for i, on in enumerate(loud + [False] * 441):
                if on:
                    start = i if start is None else start
                    quiet = 0
                elif start is not None:
                    quiet += 1
                    if quiet >= 441:
                        runs.append((i - quiet + 1 - start) / 22050)
                        start, quiet = None, 0
            return runs

        cases = [("sfx_game_countdown.wav", 1, 0.1, 0.4), ("sfx_point_count_loop.wav", 9, 0.0, 0.05),
                 *[(f"sfx_game_car_horn_{k}.wav", 1, 0.3, 0.6) for k in (1, 2, 3)],
                 ("sfx_race_win.wav", 1, 0.5, 1.2), ("sfx_race_fail.wav", 1, 0.5, 1.2)]
        for name, count, shortest, longest in cases:
            with self.subTest(name=name):
                runs = bursts(name)
                self.assertEqual(len(runs), count)
                self.assertTrue(all(shortest <= r <= longest for r in runs), runs)
        # The three horns are three different cars: three pitches, the lorry's the lowest.
        def crossings(name):
            data = self.read(name)
            return sum((a < 0) != (b < 0) for a, b in zip(data, data[1:]))

        small, saloon, lorry = (crossings(f"sfx_game_car_horn_{k}.wav") for k in (1, 2, 3))
        self.assertGreater(small, saloon)
        self.assertGreater(saloon, lorry)

    def test_rewriting_keeps_unchanged_files(self):
        path = os.path.join(self.folder, "sfx_whoosh.wav")
        os.utime(path, (1, 1))
        sounds.write_sounds(self.folder)
        self.assertEqual(os.stat(path).st_mtime, 1)


if __name__ == "__main__":
    unittest.main()
