import json
import os
import tempfile
import unittest

from tools.respack.pngread import Decoded, PngError, chunks
from tools.respack import images


class ImageSetTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.folder = cls.tmp.name
        images.write_test_images(cls.folder)
        with open(os.path.join(cls.folder, "manifest.json")) as f:
            cls.manifest = json.load(f)["images"]

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def test_probes_match_the_decoded_files(self):
        for entry in self.manifest:
            if not entry["valid"]:
                continue
            with self.subTest(entry["file"]):
                d = Decoded(self.read(entry["file"]))
                self.assertEqual(
                    (d.width, d.height, d.colour_type, d.depth, bool(d.interlace)),
                    (entry["width"], entry["height"], entry["colour_type"], entry["bit_depth"], entry["interlace"]),
                )
                self.assertTrue(entry["probes"])
                for p in entry["probes"]:
                    decoded = list(d.rgba8(p["x"], p["y"]))
                    self.assertEqual(p["decoded"], decoded, (p["x"], p["y"]))
                    keyed = [0, 0, 0, 0] if decoded[:3] == [255, 0, 255] else decoded
                    self.assertEqual(p["image"], keyed, (p["x"], p["y"]))

    def test_text_manifest_lists_the_same_probes(self):
        with open(os.path.join(self.folder, "manifest.txt")) as f:
            lines = [l.split() for l in f if not l.startswith("#")]
        expected = [
            [e["file"], str(p["x"]), str(p["y"]), bytes(p["decoded"]).hex().upper(), bytes(p["image"]).hex().upper()]
            for e in self.manifest
            for p in e["probes"]
        ]
        self.assertEqual(lines, expected)

    def test_set_covers_what_the_decoder_must_handle(self):
        valid = [e for e in self.manifest if e["valid"]]
        kinds = {(e["colour_type"], e["bit_depth"]) for e in valid}
        for kind in [(0, 8), (0, 16), (2, 8), (2, 16), (3, 8), (3, 4), (4, 8), (6, 8), (6, 16)]:
            self.assertIn(kind, kinds)
        self.assertTrue(any(e["interlace"] for e in valid))
        probes = [p for e in valid for p in e["probes"]]
        self.assertTrue(any(p["decoded"][:3] == [255, 0, 255] and p["decoded"][3] == 255 for p in probes))
        self.assertTrue(any(p["decoded"][:3] == [255, 0, 255] and p["decoded"][3] < 255 for p in probes))
        self.assertTrue(any(p["decoded"][:3] == [255, 1, 255] for p in probes))
        self.assertTrue(any(b"tRNS" in self.read(e["file"]) and e["colour_type"] == 3 for e in valid))
        self.assertTrue(any(e["width"] == 100 and e["height"] == 30 for e in valid))

    def test_damaged_files_are_damaged(self):
        bad_crc = chunks(self.read("bad_crc.png"))
        self.assertEqual([k for k, _, ok in bad_crc if not ok], ["IDAT"])
        with self.assertRaises(PngError):
            chunks(self.read("truncated.png"))
        self.assertEqual({e["file"] for e in self.manifest if not e["valid"]}, {"bad_crc.png", "truncated.png"})

    def test_top_row_comes_first_in_the_file(self):
        d = Decoded(self.read("top_red_bottom_blue.png"))
        self.assertEqual(d.rows, [[(255, 0, 0)] * 2, [(0, 0, 255)] * 2])


if __name__ == "__main__":
    unittest.main()
