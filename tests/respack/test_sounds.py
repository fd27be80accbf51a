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
                self.assertTrue(0 < len(data) <= 22050 * 1.2)
                self.assertGreater(max(abs(v) for v in data), 3000)

    def test_engine_and_siren_loops_join_without_a_step(self):
        loops = [n for n in self.written if "_cruise_" in n or n.endswith("_loop.wav")]
        self.assertEqual(len(loops), 68)
        for name in loops:
            with self.subTest(name=name):
                data = self.read(name)
                largest = max(abs(a - b) for a, b in zip(data, data[1:]))
                self.assertLessEqual(abs(data[0] - data[-1]), largest)

    def test_kinds_sound_different(self):
        # The same car's layers differ in pitch: count zero crossings.
        def crossings(name):
            data = self.read(name)
            return sum((a < 0) != (b < 0) for a, b in zip(data, data[1:]))

        lo, med, hi = (crossings(f"sfx_911_cruise_{k}.wav") for k in ("lo", "med", "hi"))
        self.assertLess(lo, med)
        self.assertLess(med, hi)
        self.assertNotEqual(self.read("sfx_menu_button.wav"), self.read("sfx_game_collision_crash_0.wav")[:1764])

    def test_rewriting_keeps_unchanged_files(self):
        path = os.path.join(self.folder, "sfx_whoosh.wav")
        os.utime(path, (1, 1))
        sounds.write_sounds(self.folder)
        self.assertEqual(os.stat(path).st_mtime, 1)


if __name__ == "__main__":
    unittest.main()
