"""The game's music tracks (.mp3) and cutscene videos (.m4v), encoded with the ffmpeg command.

Music: each track is a short tune of eight bars, a melody over a bass line with an arpeggio and
drums, made in Python and repeated whole, so the file loops without a seam: every note that rings
past the end of the eight bars is folded back onto their start. 44.1 kHz stereo MP3; the last
track is VBR, the others CBR.

Videos: 1024 x 600, 24 fps H.264 (yuv420p, BT.601 limited range, tagged so) with AAC sound, 3 to
5 s: a night street in motion under the cutscene's title (where the career's story stands) and a
line of the story, drawn and composed frame by frame by cutscenes.py, whose YUV frames and sound
ffmpeg only encodes.

Every file is the same, byte for byte, whatever the machine's core count and load: each file is
one ffmpeg run of its own with a fixed configuration (one thread for every encoder and filter,
the CPU-independent code paths, bit-exact codecs and muxers, no metadata). Runs go in parallel,
but no run's input or options depend on another's or on the number of workers.

`OUTDIR/manifest.json` lists every file with what ffprobe reports of it and, for videos, probe
pixels in the flat top of the sky, which stays the same in every frame and which a decoder
reproduces within `probe_tolerance`. A stamp (a hash of this generator) marks a finished run; a
run with a matching stamp and every file in place writes nothing.
"""

import array
import concurrent.futures
import hashlib
import json
import math
import os
import random
import subprocess
import sys
import tempfile

from . import cutscenes, names

RATE = 44100
FPS = cutscenes.FPS
PROBE_TOLERANCE = 16  # per channel, 0-255: lossy coding, and a decoder taking BT.709 for BT.601
STAMP = "generator.sha256"
MANIFEST = "manifest.json"
VBR_QUALITY = "4"  # lame -V4, about 165 kbit/s
CBR_BITRATE = "128k"

_SOURCES = [os.path.join(os.path.dirname(os.path.abspath(__file__)), n)
            for n in ("media.py", "cutscenes.py", "names.py", "drawing.py")]

# Settings of every ffmpeg run that keep its output from depending on the machine: the C code paths
# of ffmpeg's own libraries (their SIMD variants are picked by the processor), one filter thread,
# bit-exact codecs and muxers (no version strings), and no metadata copied from the inputs.
_PINNED = ["-cpuflags", "0", "-filter_threads", "1"]
_BITEXACT = ["-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact", "-map_metadata", "-1"]
# The muxer interleaves the streams by time alone, however far one input runs ahead of the other
# (the default lets it write early once they are 10 s apart, which would follow the load).
_INTERLEAVED = ["-max_interleave_delta", "0"]
# The video encoder: one thread (no sliced or lookahead threads either) and x264's algorithms that
# do not depend on the processor.
_X264 = ["-c:v", "libx264", "-preset", "veryfast", "-bf", "0", "-g", str(FPS), "-threads", "1",
         "-x264-params", "threads=1:lookahead-threads=1:sliced-threads=0:cpu-independent=1"]


# ---------------------------------------------------------------------------------------------
# Running ffmpeg and ffprobe


def _ffmpeg(args, stdin=b""):
    """Runs ffmpeg with the pinned settings; stdin (bytes, or an iterable of bytes written as they
    come) is what it reads as "pipe:0"."""
    # -nostdin only stops ffmpeg reading keys; an input "pipe:0" is still read from stdin.
    cmd = ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", *_PINNED, *args]
    with tempfile.TemporaryFile() as errors:
        try:
            process = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=errors)
        except FileNotFoundError as e:
            raise OSError("the ffmpeg command is missing (scripts/setup installs it)") from e
        try:
            with process.stdin:
                for chunk in [stdin] if isinstance(stdin, bytes) else stdin:
                    process.stdin.write(chunk)
        except BrokenPipeError:
            pass  # ffmpeg stopped reading; its message says why
        except BaseException:
            process.kill()
            process.wait()
            raise
        if process.wait() != 0:
            errors.seek(0)
            raise OSError(f"ffmpeg failed: {errors.read().decode(errors='replace').strip()}")


def probe(path):
    """ffprobe's view of a file (format and streams), or None when ffprobe cannot read it."""
    try:
        result = subprocess.run(
            ["ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams", path],
            capture_output=True, text=True)
    except FileNotFoundError as e:
        raise OSError("the ffprobe command is missing (scripts/setup installs ffmpeg)") from e
    if result.returncode != 0:
        return None
    info = json.loads(result.stdout)
    return info if info.get("streams") and "duration" in info.get("format", {}) else None


def _duration_ms(info):
    return round(float(info["format"]["duration"]) * 1000)


# ---------------------------------------------------------------------------------------------
# Music

# Semitones above the key's root of each scale degree, for a major and a natural minor key.
_SCALES = {"major": [0, 2, 4, 5, 7, 9, 11], "minor": [0, 2, 3, 5, 7, 8, 10]}

# One melody rhythm per bar, in eighth notes summing to 8 (0: an eighth of rest).
_RHYTHMS = [[2, 1, 1, 2, 2], [1, 1, 1, 1, 2, 2], [3, 1, 2, 2], [2, 2, 1, 1, 2], [1, 1, 2, 0, 1, 2]]


class Tune:
    """One track: its key (MIDI note of the root), scale, tempo, chord progression (scale degrees
    of the four bars of a phrase, repeated twice), seed of its melody, lead timbre (harmonic
    weights) and how many times the eight bars repeat."""

    def __init__(self, root, scale, bpm, chords, seed, lead, repeats):
        self.root, self.scale, self.bpm, self.chords = root, _SCALES[scale], bpm, chords
        self.seed, self.lead, self.repeats = seed, lead, repeats

    def loop_seconds(self):
        return 8 * 4 * 60 / self.bpm


TUNES = {
    "bgm_lowtide_harbour_lights.mp3": Tune(57, "minor", 100, [0, 5, 2, 6], 11, [1.0, 0.0, 0.3, 0.0, 0.15], 2),
    "bgm_lowtide_night_shift.mp3": Tune(52, "minor", 112, [0, 3, 6, 4], 23, [1.0, 0.5, 0.25, 0.12], 2),
    "bgm_arclight_sunset_run.mp3": Tune(60, "major", 120, [0, 4, 5, 3], 37, [1.0, 0.0, 0.33, 0.0, 0.2, 0.0, 0.14], 2),
    "bgm_arclight_overdrive.mp3": Tune(55, "major", 132, [0, 5, 3, 4], 41, [1.0, 0.5, 0.33, 0.25, 0.2], 3),
}
VBR_TRACK = "bgm_arclight_overdrive.mp3"


def _hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def _pitch(tune, degree, octave=0):
    """MIDI note of a scale degree (any integer; 7 is the root an octave up)."""
    return tune.root + 12 * (octave + degree // 7) + tune.scale[degree % 7]


def _melody(tune):
    """The melody as (start, length) in eighths and a scale degree, over eight bars: a phrase of
    four bars, then the same phrase again with its last bar resolving to the root."""
    rng = random.Random(tune.seed)
    phrase = []
    degree = 7
    for bar, chord in enumerate(tune.chords):
        rhythm = rng.choice(_RHYTHMS)
        at = bar * 8
        for i, length in enumerate(rhythm):
            if length == 0:
                at += 1
                continue
            if i == 0:  # a strong beat: a tone of the bar's chord near the last note
                degree = min((chord + c + 7 * o for c in (0, 2, 4) for o in (0, 1)), key=lambda d: abs(d - degree))
            else:  # a step or a skip of the scale, turning back at the ends of its range
                step = rng.choice([-2, -1, -1, 1, 1, 2])
                degree = degree + step if 2 <= degree + step <= 11 else degree - step
            phrase.append((at, length, degree))
            at += length
    answer = [n for n in phrase if n[0] < 24] + [(24, 2, phrase[-1][2]), (26, 2, 9), (28, 4, 7)]
    return phrase + [(32 + at, length, d) for at, length, d in answer]


def _tone(freq, seconds, weights, attack, decay):
    """A note of harmonics with the given weights: a short linear attack, then exponential decay;
    its last 10 ms fade to silence."""
    n = int(seconds * RATE)
    w = 2 * math.pi * freq / RATE
    a = max(1, int(attack * RATE))
    tail = int(0.01 * RATE)
    total = sum(weights)
    out = [0.0] * n
    for i in range(n):
        level = min(1.0, i / a) * math.exp(-i / (decay * RATE)) * min(1.0, (n - i) / tail)
        out[i] = level * sum(k * math.sin(h * w * i) for h, k in enumerate(weights, 1) if k) / total
    return out


def _kick():
    n = int(0.25 * RATE)
    out, phase = [], 0.0
    for i in range(n):
        phase += 2 * math.pi * (45 + 90 * math.exp(-i / (0.03 * RATE))) / RATE
        out.append(math.sin(phase) * math.exp(-i / (0.08 * RATE)))
    return out


def _noise_hit(rng, seconds, decay, smooth):
    out, last = [], 0.0
    for i in range(int(seconds * RATE)):
        last = smooth * last + (1 - smooth) * rng.uniform(-1, 1)
        out.append(last * math.exp(-i / (decay * RATE)))
    return out


def tune_samples(tune):
    """One loop of the tune (eight bars): left and right channels, floats in -1..1."""
    eighth = 60 / tune.bpm / 2
    n = int(round(tune.loop_seconds() * RATE))
    left, right = [0.0] * n, [0.0] * n
    cache = {}

    def add(wave, start_eighth, gain_l, gain_r):
        start = int(round(start_eighth * eighth * RATE))
        # Notes that ring past the loop's end continue from its start.
        pos, i = start % n, 0
        while i < len(wave):
            count = min(len(wave) - i, n - pos)
            part = wave[i:i + count]
            left[pos:pos + count] = [a + gain_l * b for a, b in zip(left[pos:pos + count], part)]
            right[pos:pos + count] = [a + gain_r * b for a, b in zip(right[pos:pos + count], part)]
            i += count
            pos = 0

    def note(kind, midi, eighths):
        key = (kind, midi, eighths)
        if key not in cache:
            seconds = eighths * eighth
            if kind == "lead":
                cache[key] = _tone(_hz(midi), seconds + 0.15, tune.lead, 0.01, 0.6)
            elif kind == "bass":
                cache[key] = _tone(_hz(midi), seconds + 0.05, [1.0, 0.45, 0.15], 0.005, 0.35)
            else:  # arpeggio
                cache[key] = _tone(_hz(midi), seconds + 0.2, [1.0, 0.2], 0.003, 0.12)
        return cache[key]

    for at, length, degree in _melody(tune):
        add(note("lead", _pitch(tune, degree), length), at, 0.30, 0.22)
    for bar in range(8):
        chord = tune.chords[bar % 4]
        bass = [0, 0, 7, 0, 0, 0, 7, 4]  # eighths: root, root, octave, ..., fifth
        for e, d in enumerate(bass):
            add(note("bass", _pitch(tune, chord + d, -1), 1), bar * 8 + e, 0.32, 0.32)
        for s in range(16):  # sixteenths up and down the chord
            d = chord + [0, 2, 4, 7, 4, 2][s % 6]
            add(note("arp", _pitch(tune, d, 1), 0.5), bar * 8 + s / 2, 0.06, 0.11)
    rng = random.Random(tune.seed + 1)
    kick, snare = _kick(), _noise_hit(rng, 0.18, 0.05, 0.4)
    hats = [_noise_hit(rng, 0.05, 0.012, 0.0) for _ in range(4)]
    for bar in range(8):
        for beat in (0, 2):
            add(kick, bar * 8 + beat * 2, 0.45, 0.45)
        for beat in (1, 3):
            add(snare, bar * 8 + beat * 2, 0.16, 0.20)
        for e in range(8):
            add(hats[e % 4], bar * 8 + e, 0.03, 0.07)
    return left, right


def tune_pcm(tune):
    """The whole track as 16-bit little-endian interleaved stereo, the loop repeated."""
    left, right = tune_samples(tune)
    peak = max(max(map(abs, left)), max(map(abs, right)), 1e-9)
    scale = 0.85 * 32767 / peak
    frames = array.array("h", [0]) * (2 * len(left))
    frames[0::2] = array.array("h", [int(v * scale) for v in left])
    frames[1::2] = array.array("h", [int(v * scale) for v in right])
    if sys.byteorder == "big":
        frames.byteswap()
    return frames.tobytes() * tune.repeats


def encode_track(pcm, path, vbr, comment=None):
    """Encodes the PCM of tune_pcm; a comment goes into the file's ID3v2 tag."""
    quality = ["-q:a", VBR_QUALITY] if vbr else ["-b:a", CBR_BITRATE]
    tags = ["-metadata", f"comment={comment}"] if comment else []
    tmp = path + ".part"
    _ffmpeg(["-f", "s16le", "-ar", str(RATE), "-ac", "2", "-i", "pipe:0",
             "-c:a", "libmp3lame", *quality, "-threads", "1", *_BITEXACT, *tags, "-f", "mp3", tmp], stdin=pcm)
    os.replace(tmp, path)


def _music_entry(name, path):
    info = probe(path)
    if info is None:
        raise OSError(f"{path}: ffprobe cannot read the track just written")
    return {"name": name, "kind": "music", "duration_ms": _duration_ms(info), "vbr": name == VBR_TRACK,
            "codec": "mp3", "sample_rate": RATE, "channels": 2}


# ---------------------------------------------------------------------------------------------
# Videos


# What each video shows over its street: where the story stands, in large letters, and a line of
# the story under it. The career plays each video with the event it belongs to (events.py): the
# first race in the harbour, the sectors' openings, the police events, the chases and the last race.
MOVIE_CAPTIONS = {
    "Movie01.m4v": ("Old Harbour", "Midnight. The crews are waiting."),
    "Movie0203.m4v": ("Old Harbour", "A rival in a tuned coupe calls you out."),
    "Movie04.m4v": ("Downtown", "The new police chief is on patrol."),
    "Movie05.m4v": ("Old Harbour", "The courier is running. Catch him."),
    "Movie06.m4v": ("Old Harbour", "Every lap, the slowest driver is out."),
    "Movie07.m4v": ("Downtown", "Bigger streets, bigger prizes."),
    "Movie08.m4v": ("Downtown", "Police everywhere tonight."),
    "Movie09.m4v": ("Downtown", "A hot car is waiting near City Hall."),
    "Movie10.m4v": ("Downtown", "One more race before sunrise."),
    "Movie1113.m4v": ("Ridge Hills", "Narrow roads and fast corners."),
    "Movie12.m4v": ("Ridge Hills", "A rival takes the summit road."),
    "Movie14.m4v": ("The City", "Word of you travels fast."),
    "Movie15.m4v": ("Ridge Hills", "The observatory road is closed tonight."),
    "Movie16.m4v": ("Ridge Hills", "Three rivals, one finish line."),
    "Movie17.m4v": ("Ridge Hills", "A hot car for the fastest driver."),
    "Movie18.m4v": ("Ridge Hills", "The King of the Hills is waiting."),
    "Movie19.m4v": ("The City", "The whole city saw you win."),
}


def movie_title(name):
    """The large words of a video: where its story stands."""
    return MOVIE_CAPTIONS[name][0]


def movie_caption(name):
    """The line of the story under a video's title."""
    return MOVIE_CAPTIONS[name][1]


def movie_frames(index):
    """3 to 5 s in whole frames, varying by video."""
    return FPS * 3 + (index * 7 % 5) * FPS // 2


def encode_movie(index, name, folder, work):
    """Encodes video `index` into folder/name, its sound passing through a file in `work`."""
    frames = movie_frames(index)
    sound = os.path.join(work, name + ".pcm")
    with open(sound, "wb") as f:
        f.write(cutscenes.soundtrack(index, frames))
    tmp = os.path.join(folder, name + ".part")
    _ffmpeg(["-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", f"{cutscenes.WIDTH}x{cutscenes.HEIGHT}",
             "-framerate", str(FPS), "-i", "pipe:0",
             "-f", "s16le", "-ar", str(cutscenes.AUDIO_RATE), "-ac", "2", "-i", sound,
             "-map", "0:v", "-map", "1:a", *_X264,
             "-colorspace", "smpte170m", "-color_primaries", "smpte170m", "-color_trc", "smpte170m",
             "-color_range", "tv",
             "-c:a", "aac", "-aac_coder", "fast", "-b:a", "64k",
             *_BITEXACT, *_INTERLEAVED, "-movflags", "+faststart", "-f", "mp4", tmp],
            stdin=cutscenes.frames(index, movie_title(name), movie_caption(name), frames))
    os.remove(sound)
    os.replace(tmp, os.path.join(folder, name))


def _movie_entry(index, name, path):
    info = probe(path)
    if info is None:
        raise OSError(f"{path}: ffprobe cannot read the video just written")
    video = next(s for s in info["streams"] if s["codec_type"] == "video")
    return {"name": name, "kind": "video", "duration_ms": _duration_ms(info), "vbr": False,
            "codec": "h264", "audio_codec": "aac", "width": video["width"], "height": video["height"],
            "fps": FPS, "frames": int(video.get("nb_frames", movie_frames(index))), "title": movie_title(name),
            "caption": movie_caption(name),
            "probes": cutscenes.probes(index)}


# ---------------------------------------------------------------------------------------------
# The folder


def generator_hash(kind):
    h = hashlib.sha256(kind.encode())
    for source in _SOURCES:
        with open(source, "rb") as f:
            h.update(f.read())
    return h.hexdigest()


def _up_to_date(folder, kind):
    try:
        with open(os.path.join(folder, STAMP)) as f:
            if f.read().strip() != generator_hash(kind):
                return False
        with open(os.path.join(folder, MANIFEST)) as f:
            entries = json.load(f)["files"]
    except (OSError, ValueError, KeyError, TypeError):
        return False
    return all(isinstance(e, dict) and os.path.isfile(os.path.join(folder, str(e.get("name")))) for e in entries)


def _finish(folder, kind, doc):
    with open(os.path.join(folder, MANIFEST + ".part"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    os.replace(os.path.join(folder, MANIFEST + ".part"), os.path.join(folder, MANIFEST))
    with open(os.path.join(folder, STAMP), "w") as f:
        f.write(generator_hash(kind) + "\n")


def _workers():
    """Parallel ffmpeg runs: the processor cores this process may use, at most four. The number
    changes only how long a run takes, never what it writes."""
    try:
        cores = len(os.sched_getaffinity(0))
    except AttributeError:
        cores = os.cpu_count() or 2
    return max(1, min(4, cores))


def _encode_track(name, folder):
    encode_track(tune_pcm(TUNES[name]), os.path.join(folder, name), name == VBR_TRACK)


def encode_files(folder, wanted):
    """Encodes the music tracks and videos named in `wanted` into the folder, each in a process
    of its own (the pictures and tunes are made in Python), several at once."""
    movies = [(i, n) for i, n in enumerate(names.NAMES[r] for r in names.MOVIE_ROWS) if n in wanted]
    music = [n for n in TUNES if n in wanted]
    with tempfile.TemporaryDirectory() as work, concurrent.futures.ProcessPoolExecutor(_workers()) as pool:
        # The videos first: they take longest.
        jobs = [pool.submit(encode_movie, i, n, folder, work) for i, n in movies]
        jobs += [pool.submit(_encode_track, n, folder) for n in music]
        for job in jobs:
            job.result()


def write_media(folder):
    """Writes the music tracks, the videos and manifest.json into the folder unless a finished run
    of this generator is there. Returns the names written ([] when nothing was to do)."""
    if _up_to_date(folder, "media"):
        return []
    os.makedirs(folder, exist_ok=True)
    stamp = os.path.join(folder, STAMP)
    if os.path.exists(stamp):
        os.remove(stamp)  # the folder is unfinished until the new stamp is written
    music = [names.NAMES[r] for r in names.MUSIC_ROWS]
    movies = list(enumerate(names.NAMES[r] for r in names.MOVIE_ROWS))
    encode_files(folder, set(music) | {n for _, n in movies})
    with concurrent.futures.ThreadPoolExecutor(_workers()) as pool:
        files = list(pool.map(lambda n: _music_entry(n, os.path.join(folder, n)), music))
        files += pool.map(lambda m: _movie_entry(m[0], m[1], os.path.join(folder, m[1])), movies)
    _finish(folder, "media", {"probe_tolerance": PROBE_TOLERANCE, "files": files})
    return music + [name for _, name in movies]


# ---------------------------------------------------------------------------------------------
# Damaged files for the players' tests


def _top_boxes(data):
    """The top-level boxes of an MP4 file: (type, offset, size)."""
    boxes, at = [], 0
    while at + 8 <= len(data):
        size = int.from_bytes(data[at:at + 4], "big")
        if size < 8 or at + size > len(data):
            break
        boxes.append((data[at + 4:at + 8].decode("latin-1"), at, size))
        at += size
    return boxes


FIXTURES = {
    "truncated.mp3": "the first 2048 bytes of a CBR track whose ID3v2 tag is longer: the tag is cut, no audio frame",
    "garbage.mp3": "16384 random bytes (seed 1)",
    "truncated.m4v": "a video cut halfway through its moov box: track headers cut, no sample tables, no mdat",
    "garbage.m4v": "16384 random bytes (seed 2)",
}

# A comment long enough to put the first audio frame beyond 2048 bytes, as a long lyrics or
# cover tag does in many real files.
_LONG_COMMENT = "Sample track written by respack. " * 100


def write_fixtures(folder):
    """Writes the damaged media files and their manifest.json unless a finished run is there.
    None of them holds a frame a decoder can read."""
    if _up_to_date(folder, "media-fixtures"):
        return []
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        track = os.path.join(work, "track.mp3")
        tune = TUNES[names.NAMES[names.MUSIC_ROWS[0]]]
        short = Tune(tune.root, "minor", 240, tune.chords, tune.seed, tune.lead, 1)
        encode_track(tune_pcm(short), track, False, comment=_LONG_COMMENT)
        with open(track, "rb") as f:
            contents = {"truncated.mp3": f.read()[:2048]}
        movie = names.NAMES[names.MOVIE_ROWS[0]]
        encode_movie(0, movie, work, work)
        with open(os.path.join(work, movie), "rb") as f:
            data = f.read()
        moov = next((b for b in _top_boxes(data) if b[0] == "moov"), None)
        if moov is None:
            raise OSError(f"{movie}: no moov box in the video just written")
        contents["truncated.m4v"] = data[:moov[1] + moov[2] // 2]
    contents["garbage.mp3"] = random.Random(1).randbytes(16384)
    contents["garbage.m4v"] = random.Random(2).randbytes(16384)
    for name, data in contents.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    files = [{"name": n, "kind": "music" if n.endswith(".mp3") else "video", "damage": d} for n, d in FIXTURES.items()]
    _finish(folder, "media-fixtures", {"files": files})
    return list(FIXTURES)
