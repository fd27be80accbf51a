import json
import os
import subprocess
import sys
import tempfile
import unittest

from tools.respack import m3gframe
from tools.respack import m3g, scenes

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def respack(*args):
    env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
    return subprocess.run([sys.executable, "-m", "tools.respack", *args], cwd=ROOT, env=env, capture_output=True, text=True)


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def path(self, *names):
        return os.path.join(self.tmp.name, *names)

    def test_images_command_writes_the_set_and_manifests(self):
        result = respack("images", self.path("img"))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.path("img", "manifest.json")) as f:
            entries = json.load(f)["images"]
        self.assertTrue(entries)
        for e in entries:
            self.assertTrue(os.path.isfile(self.path("img", e["file"])), e["file"])
        self.assertTrue(os.path.isfile(self.path("img", "manifest.txt")))

    def test_samples_command_writes_scenes_whose_descriptions_rebuild_them(self):
        result = respack("m3g-samples", self.path("scenes"))
        self.assertEqual(result.returncode, 0, result.stderr)
        for name in scenes.SAMPLES:
            with self.subTest(name):
                out = self.path(name + ".m3g")
                result = respack("m3g", self.path("scenes", name + ".json"), out)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(out, "rb") as a, open(self.path("scenes", name + ".m3g"), "rb") as b:
                    data = a.read()
                    self.assertEqual(data, b.read())
                self.assertTrue(all(s.checksum_ok for s in m3gframe.read_sections(data)))

    def test_m3g_command_writes_a_description(self):
        with open(self.path("d.json"), "w") as f:
            json.dump({"objects": [{"id": "g", "type": "Group", "user_id": 3, "children": [{"type": "Mesh"}]}]}, f)
        result = respack("m3g", self.path("d.json"), self.path("d.m3g"))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.path("d.m3g"), "rb") as f:
            data = f.read()
        self.assertEqual(data, m3g.write_m3g([m3g.Group(user_id=3, children=[m3g.Mesh()])]))

    def test_bad_input_fails_with_one_line(self):
        with open(self.path("bad.json"), "w") as f:
            json.dump({"objects": [{"type": "Group", "children": ["missing"]}]}, f)
        for args in [("m3g", self.path("bad.json"), self.path("x.m3g")), ("m3g", self.path("none.json"), self.path("x.m3g"))]:
            with self.subTest(args[1]):
                result = respack(*args)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)
                self.assertFalse(os.path.exists(self.path("x.m3g")))


if __name__ == "__main__":
    unittest.main()
