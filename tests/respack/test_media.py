"""The music, videos and damaged media files of tools/respack, checked with ffprobe and ffmpeg.

The tests read the build's folders (RESPACK_MEDIA_DIR, RESPACK_MEDIA_FIXTURES_DIR) when the
current generator finished them, and otherwise generate both once into a temporary folder.
"""

import array
import concurrent.futures
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageDraw

from tools.respack import cutscenes, drawing, media, names, texts

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
_tmp = None
MEDIA = FIXTURES = None


def _folder(variable, kind, write, name):
    folder = os.environ.get(variable)
    if folder and media._up_to_date(folder, kind):
        return folder
    folder = os.path.join(_tmp.name, name)
    write(folder)
    return folder


def setUpModule():
    global _tmp, MEDIA, FIXTURES
    _tmp = tempfile.TemporaryDirectory()
    MEDIA = _folder("RESPACK_MEDIA_DIR", "media", media.write_media, "media")
    FIXTURES = _folder("RESPACK_MEDIA_FIXTURES_DIR", "media-fixtures", media.write_fixtures, "media-fixtures")


def tearDownModule():
    _tmp.cleanup()


def manifest(folder):
    with open(os.path.join(folder, "manifest.json")) as f:
        return json.load(f)


def probe(path):
    result = subprocess.run(["ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams",
                             path], capture_output=True, text=True, check=True)
    return json.loads(result.stdout)


def frames_read(path):
    """How many frames ffprobe decodes from the file's streams (0 when it refuses the file)."""
    result = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-print_format", "json", "-show_streams",
                             path], capture_output=True, text=True)
    if result.returncode != 0:
        return 0
    return sum(int(s.get("nb_read_frames", "0")) for s in json.loads(result.stdout).get("streams", []))


def mp3_bitrates(data):
    """The bitrates (kbit/s) of the MPEG-1 Layer III frames after the ID3v2 tag, skipping the first
    frame, which holds the encoder's Xing/Info header."""
    table = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
    at = 0
    if data[:3] == b"ID3":
        at = 10 + ((data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9])
    rates = []
    while at + 4 <= len(data):
        b1, b2 = data[at + 1], data[at + 2]
        if data[at] != 0xFF or (b1 & 0xFE) != 0xFA or b2 >> 4 in (0, 15) or (b2 >> 2) & 3 != 0:
            raise AssertionError(f"no MPEG-1 Layer III 44.1 kHz frame at {at}")
        rate = table[b2 >> 4]
        rates.append(rate)
        at += 144000 * rate // 44100 + ((b2 >> 1) & 1)
    return rates[1:]


class NameTableTest(unittest.TestCase):
    def test_music_and_movie_rows(self):
        self.assertEqual([names.NAMES[r] for r in names.MUSIC_ROWS], list(media.TUNES))
        movies = ["01", "0203", "04", "05", "06", "07", "08", "09", "10", "1113", "12", "14", "15", "16", "17",
                  "18", "19"]
        self.assertEqual([names.NAMES[r] for r in range(645, 662)], [f"Movie{nn}.m4v" for nn in movies])
        self.assertEqual(list(names.MOVIE_ROWS), list(range(645, 662)))

    def test_each_video_tells_the_story_where_it_plays(self):
        # The title names a place of the career (a sector's name, or the whole city); the caption
        # is a line of the story of its own, which fits across the picture; no file name or
        # numbering shows.
        places = {texts.text(0, sector) for sector in (225, 226, 227)} | {"The City"}
        probe = ImageDraw.Draw(Image.new("L", (1, 1)))
        captions = set()
        for row in names.MOVIE_ROWS:
            name = names.NAMES[row]
            with self.subTest(name):
                title, caption = media.movie_title(name), media.movie_caption(name)
                self.assertIn(title, places)
                for words in (title, caption):
                    self.assertNotIn("Cutscene", words)
                    self.assertNotIn("Movie", words)
                    self.assertFalse(any(c.isdigit() for c in words), words)
                left, _, right, _ = probe.textbbox((0, 0), caption, font=drawing.font(cutscenes.CAPTION_SIZE))
                self.assertLess(right - left, cutscenes.WIDTH - 100)
                captions.add(caption)
        self.assertEqual(len(captions), len(names.MOVIE_ROWS))


class MediaTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.doc = manifest(MEDIA)
        cls.entries = {e["name"]: e for e in cls.doc["files"]}
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            cls.probes = dict(zip(cls.entries, pool.map(lambda n: probe(os.path.join(MEDIA, n)), cls.entries)))

    def test_manifest_lists_every_row_and_nothing_is_left_half_written(self):
        rows = [*names.MUSIC_ROWS, *names.MOVIE_ROWS]
        self.assertEqual(list(self.entries), [names.NAMES[r] for r in rows])
        self.assertEqual([n for n in os.listdir(MEDIA) if n.endswith(".part")], [])

    def test_music_matches_the_manifest(self):
        music = [e for e in self.entries.values() if e["kind"] == "music"]
        self.assertEqual(len(music), 4)
        for e in music:
            with self.subTest(e["name"]):
                info = self.probes[e["name"]]
                (stream,) = info["streams"]
                self.assertEqual((stream["codec_name"], int(stream["sample_rate"]), stream["channels"]),
                                 ("mp3", 44100, 2))
                self.assertEqual(e["duration_ms"], round(float(info["format"]["duration"]) * 1000))
                self.assertTrue(30000 <= e["duration_ms"] <= 45000, e["duration_ms"])
                tune = media.TUNES[e["name"]]
                self.assertAlmostEqual(e["duration_ms"], tune.loop_seconds() * tune.repeats * 1000, delta=100)

    def test_tunes_are_melodies_in_time(self):
        for name, tune in media.TUNES.items():
            with self.subTest(name):
                notes = media._melody(tune)
                self.assertTrue(all(a + length <= b for (a, length, _), (b, _, _) in zip(notes, notes[1:])))
                self.assertLessEqual(notes[-1][0] + notes[-1][1], 64)  # eight bars of eight eighths
                self.assertGreaterEqual(len({d for _, _, d in notes}), 5)
                self.assertEqual(notes[-1][2] % 7, 0)  # ends on the root

    def test_tracks_decode_to_audible_unclipped_stereo(self):
        def decode(name):
            result = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", os.path.join(MEDIA, name), "-ar",
                                     "8000", "-f", "s16le", "pipe:1"], capture_output=True, check=True)
            return array.array("h", result.stdout)

        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            decoded = dict(zip(media.TUNES, pool.map(decode, media.TUNES)))
        for name, samples in decoded.items():
            with self.subTest(name):
                rms = math.sqrt(sum(v * v for v in samples) / len(samples)) / 32768
                self.assertTrue(-30 < 20 * math.log10(rms) < -6, rms)
                self.assertLess(max(map(abs, samples)), 32700)
                self.assertNotEqual(samples[0::2], samples[1::2])

    def test_one_track_is_vbr_and_the_others_cbr(self):
        vbr = [n for n, e in self.entries.items() if e["vbr"]]
        self.assertEqual(vbr, [media.VBR_TRACK])
        for name in media.TUNES:
            with self.subTest(name), open(os.path.join(MEDIA, name), "rb") as f:
                rates = set(mp3_bitrates(f.read()))
                if name in vbr:
                    self.assertGreater(len(rates), 2, rates)
                else:
                    self.assertEqual(rates, {128})

    def test_videos_match_the_manifest(self):
        videos = [e for e in self.entries.values() if e["kind"] == "video"]
        self.assertEqual(len(videos), 17)
        for e in videos:
            with self.subTest(e["name"]):
                info = self.probes[e["name"]]
                video = next(s for s in info["streams"] if s["codec_type"] == "video")
                audio = next(s for s in info["streams"] if s["codec_type"] == "audio")
                self.assertEqual((video["codec_name"], video["pix_fmt"], video["width"], video["height"]),
                                 ("h264", "yuv420p", 1024, 600))
                self.assertEqual((e["codec"], e["audio_codec"], e["width"], e["height"]), ("h264", "aac", 1024, 600))
                self.assertEqual((video["avg_frame_rate"], int(video["nb_frames"])), ("24/1", e["frames"]))
                self.assertEqual(audio["codec_name"], "aac")
                self.assertEqual(e["duration_ms"], round(float(info["format"]["duration"]) * 1000))
                self.assertTrue(3000 <= e["duration_ms"] <= 5000, e["duration_ms"])
                self.assertLessEqual(abs(e["duration_ms"] - e["frames"] * 1000 / 24), 1000 / 24)
                self.assertEqual((e["title"], e["caption"]),
                                 (media.movie_title(e["name"]), media.movie_caption(e["name"])))
        with open(os.path.join(MEDIA, "Movie01.m4v"), "rb") as f:
            head = f.read(4096)
        self.assertLess(head.find(b"moov"), head.find(b"mdat") if b"mdat" in head else 4096)  # faststart

    def test_probes_hold_in_every_frame_under_the_title_while_the_street_moves(self):
        videos = [e for e in self.entries.values() if e["kind"] == "video"]
        # The first frame, frame 24 and the last of every video, decoded by one ffmpeg run into
        # consecutive RGB pictures.
        inputs, graph = [], []
        for i, e in enumerate(videos):
            inputs += ["-i", os.path.join(MEDIA, e["name"])]
            graph.append(f"[{i}:v]select='eq(n,0)+eq(n,24)+eq(n,{e['frames'] - 1})',setpts=N/24/TB[v{i}]")
        labels = "".join(f"[v{i}]" for i in range(len(videos)))
        graph.append(f"{labels}concat=n={len(videos)}:v=1:a=0,format=rgb24[out]")
        result = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", *inputs, "-filter_complex", ";".join(graph),
                                 "-map", "[out]", "-fps_mode", "passthrough", "-f", "rawvideo", "pipe:1"],
                                capture_output=True, check=True)
        size = 1024 * 600 * 3
        self.assertEqual(len(result.stdout), 3 * size * len(videos))
        tolerance = self.doc["probe_tolerance"]
        skies = set()
        for i, e in enumerate(videos):
            first, second, last = (result.stdout[(3 * i + k) * size:(3 * i + k + 1) * size] for k in range(3))
            with self.subTest(e["name"]):
                self.assertGreaterEqual(len(e["probes"]), 3)
                for frame, p in ((f, p) for f in (first, second, last) for p in e["probes"]):
                    at = (p["y"] * 1024 + p["x"]) * 3
                    got = list(frame[at:at + 3])
                    self.assertTrue(all(abs(a - b) <= tolerance for a, b in zip(got, p["rgb"])), (p, got))
                # The title, faded in by frame 24: a row through its middle is largely white.
                row = second[240 * 1024 * 3:241 * 1024 * 3]
                white = sum(min(row[x * 3:x * 3 + 3]) > 230 for x in range(1024))
                self.assertGreater(white, 60)
                # The street under it moves: many of its pixels change within a second (a still
                # picture changes none).
                band = slice(400 * 1024 * 3, 600 * 1024 * 3, 7)
                changed = sum(abs(a - b) > 24 for a, b in zip(first[band], second[band]))
                self.assertGreater(changed, len(first[band]) // 8)
            skies.add(tuple(e["probes"][0]["rgb"]))
        self.assertEqual(len(skies), len(videos))


class AnyCoreCountTest(unittest.TestCase):
    # Two short videos and the shortest track, seconds of work; RESPACK_MEDIA_EVERY_FILE=1 takes
    # every file (about half a minute of one core).
    SAMPLE = ["Movie01.m4v", "Movie05.m4v", "bgm_arclight_sunset_run.mp3"]

    def test_files_are_the_same_bytes_on_one_core_and_on_all(self):
        wanted = self.SAMPLE
        if os.environ.get("RESPACK_MEDIA_EVERY_FILE") == "1":
            wanted = [names.NAMES[r] for r in (*names.MUSIC_ROWS, *names.MOVIE_ROWS)]
        cpus = sorted(os.sched_getaffinity(0))
        encode = "import sys; from tools.respack import media; media.encode_files(sys.argv[1], set(sys.argv[2:]))"
        folders = {"the folder": MEDIA}
        for label, cores in (("one core", cpus[:1]), ("all cores", cpus)):
            folders[label] = os.path.join(_tmp.name, label.replace(" ", "-"))
            os.makedirs(folders[label])
            subprocess.run(["taskset", "-c", ",".join(map(str, cores)), sys.executable, "-c", encode, folders[label],
                            *wanted], cwd=ROOT, check=True)
        differing = {}  # name: the sizes of its differing copies
        for name in wanted:
            contents = {}
            for label, folder in folders.items():
                with open(os.path.join(folder, name), "rb") as f:
                    contents[label] = f.read()
            if len(set(contents.values())) > 1:
                differing[name] = {label: len(data) for label, data in contents.items()}
        self.assertEqual(differing, {})


class UpToDateTest(unittest.TestCase):
    def test_a_finished_folder_is_left_alone(self):
        copy = os.path.join(_tmp.name, "media-copy")
        shutil.copytree(MEDIA, copy)
        stamp = os.path.join(copy, media.STAMP)
        for name in os.listdir(copy):
            os.utime(os.path.join(copy, name), (1, 1))
        env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
        result = subprocess.run([sys.executable, "-m", "tools.respack", "media", copy], cwd=ROOT, env=env,
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("up to date", result.stdout)
        self.assertTrue(all(os.stat(os.path.join(copy, n)).st_mtime == 1 for n in os.listdir(copy)))
        with open(stamp) as f:
            self.assertEqual(f.read().strip(), media.generator_hash("media"))

    def test_a_changed_generator_or_a_missing_file_writes_again(self):
        folder = os.path.join(_tmp.name, "fixtures-copy")
        shutil.copytree(FIXTURES, folder)

        def stale_stamp():
            with open(os.path.join(folder, media.STAMP), "w") as f:
                f.write("0" * 64 + "\n")

        cases = [("current", lambda: None, False), ("generator changed", stale_stamp, True),
                 ("file missing", lambda: os.remove(os.path.join(folder, "garbage.m4v")), True),
                 ("stamp missing", lambda: os.remove(os.path.join(folder, media.STAMP)), True)]
        for label, damage, rewrites in cases:
            with self.subTest(label):
                for name in os.listdir(folder):
                    os.utime(os.path.join(folder, name), (1, 1))
                damage()
                written = media.write_fixtures(folder)
                self.assertEqual(bool(written), rewrites)
                touched = os.stat(os.path.join(folder, "truncated.mp3")).st_mtime != 1
                self.assertEqual(touched, rewrites)
                self.assertTrue(media._up_to_date(folder, "media-fixtures"))


class FixturesTest(unittest.TestCase):
    def test_every_damaged_file_is_there_and_yields_no_frame(self):
        entries = manifest(FIXTURES)["files"]
        self.assertEqual([e["name"] for e in entries], ["truncated.mp3", "garbage.mp3", "truncated.m4v", "garbage.m4v"])
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            counts = dict(zip([e["name"] for e in entries],
                              pool.map(lambda e: frames_read(os.path.join(FIXTURES, e["name"])), entries)))
        self.assertEqual(counts, {e["name"]: 0 for e in entries})

    def test_truncated_files_are_prefixes_of_real_ones(self):
        with open(os.path.join(FIXTURES, "truncated.mp3"), "rb") as f:
            data = f.read()
        self.assertEqual((len(data), data[:3]), (2048, b"ID3"))
        with open(os.path.join(FIXTURES, "truncated.m4v"), "rb") as f:
            data = f.read()
        boxes = media._top_boxes(data)
        self.assertEqual([b[0] for b in boxes], ["ftyp"])  # the moov box after it runs past the end
        self.assertEqual(data[boxes[0][2] + 4:boxes[0][2] + 8], b"moov")
        self.assertGreater(int.from_bytes(data[boxes[0][2]:boxes[0][2] + 4], "big"), len(data) - boxes[0][2])


if __name__ == "__main__":
    unittest.main()
