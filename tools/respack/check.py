"""The check of a resource folder (`python3 -m tools.respack check DIR`): every named row of the
resource table present and in its real format, and the tables that name rows coherent with them.

Each file is read with respack's own readers of its format: the .m3g framing (sections, Adler-32
checksums, the header's file size), PNG chunks and their CRCs with the inflated image data of the
header's size, RIFF/WAVE headers with all their samples, MPEG audio frames from the first to the
last byte, the MP4 boxes of a video, the .rff metrics, the text header with every string of every
language and the code pages, and every data table. Then what the tables name: cars.bin's chassis,
textures, wheels and engine sounds; objects.bin's cars and objects.m3g roots; tracks.bin's scenes,
maps, sky domes and layout files, whose sections follow splines.bin's pieces and dress them with
children of their district's scene, with lap lengths the spline measures; events.bin's tracks,
cars, portraits, texts, videos and quads; tunershop.bin's texts, icons, sounds, spoilers and wheels;
quads.bin's images and the regions cut from them; the texts the tables name worded in every
language (two languages at least, not copies of each other); the fonts holding every character
the texts use, their glyphs inside their sheets.

Row 428, ui_garage_anim.m3g, is a model no table names and no code loads: it is checked as any
model file is, for its framing.
"""

import math
import os
import re
import struct
import wave
import zlib

from . import animread, eventsread, m3gframe, m3gnodes, names, pngread, quadread, rffread, tablereaders, textread
from . import lookups, tracklayout, tracks
from .quads import QUAD_TEXTURE

RES = os.path.join("app", "native", "res")

# Sound id s plays row SOUND_ROW + s: ids 0-3 the music, 4-149 the effects.
SOUND_ROW = names.MUSIC_ROWS[0]
ANIMATION_COUNT = 27  # the 2D animations of animdata.bin
SUBIMAGE_COUNT = 59  # the sub-images of image.bin
VIDEO_SPEAKER = 26  # a story step of this speaker plays the movie row its text names
HOT_CAR = 5
FLAG_SHOP_CAR = 1
OBJECTS_M3G = 0x100  # objects.bin meshes: 0x100 + root of objects.m3g
SPOILER_GROUP, WHEEL_GROUP = (1, 2), (1, 5)  # (type, group) of the tuner shop's spoilers and wheels
ONE = 1 << 16
# A language whose worded texts are this share or more the first language's own is a copy, not a
# translation (names of cars and places stay the same in every language: a tenth of them here).
COPY_SHARE = 0.9

# Errors a reader raises on a damaged file.
_READ_ERRORS = (ValueError, struct.error, IndexError, KeyError, EOFError, zlib.error, AssertionError, wave.Error,
                m3gframe.FramingError, pngread.PngError, rffread.RffError, animread.AnimError)


class Folder:
    """The folder under check: file bytes on demand, and the problems found so far."""

    def __init__(self, res):
        self.res = res
        self.problems = []
        self._cache = {}

    def problem(self, name, what):
        self.problems.append(f"{name}: {what}")

    def data(self, name):
        """The file's bytes, or None when it is missing (reported once by the row check)."""
        if name not in self._cache:
            try:
                with open(os.path.join(self.res, name), "rb") as f:
                    self._cache[name] = f.read()
            except OSError:
                self._cache[name] = None
        return self._cache[name]

    def read(self, name, reader):
        """reader(bytes), or None (reported) when the file is missing or the reader refuses it."""
        data = self.data(name)
        if data is None:
            return None
        try:
            return reader(data)
        except _READ_ERRORS as e:
            self.problem(name, f"unreadable: {e}")
            return None


def _row_name(row):
    return names.NAMES.get(row)


def _describe(row):
    name = _row_name(row)
    return f"row {row} ({name})" if name else f"row {row} (no file)"


# --- formats -----------------------------------------------------------------------------------


def m3g_objects(data):
    """[(type, bytes)] of a scene file after checking its framing."""
    sections = m3gframe.read_sections(data)
    if not sections:
        raise ValueError("no sections")
    for i, s in enumerate(sections):
        if not s.checksum_ok:
            raise ValueError(f"section {i}: checksum")
    objects = [o for s in sections for o in s.objects]
    if not objects or objects[0][0] != 0:
        raise ValueError("no header object")
    size = m3gframe.header_fields(objects[0][1])["total_file_size"]
    if size != len(data):
        raise ValueError(f"header says {size} bytes, the file holds {len(data)}")
    return objects


def image2d_size(objects):
    """(width, height) of the first Image2D of a scene file's objects."""
    for kind, data in objects:
        if kind == 10:
            at = 4
            (tracks,) = struct.unpack_from("<I", data, at)
            at += 4 + 4 * tracks
            (params,) = struct.unpack_from("<I", data, at)
            at += 4
            for _ in range(params):
                _, length = struct.unpack_from("<II", data, at)
                at += 8 + length
            _fmt, _mutable, width, height = struct.unpack_from("<BBII", data, at)
            return width, height
    raise ValueError("no image")


def png_size(data):
    """(width, height) of a PNG after checking its chunks and the size of its image data."""
    chunks = pngread.chunks(data)
    kinds = [c[0] for c in chunks]
    if not kinds or kinds[0] != "IHDR" or kinds[-1] != "IEND" or "IDAT" not in kinds:
        raise ValueError(f"chunk order {kinds[:3]}...")
    bad = [k for k, _, ok in chunks if not ok]
    if bad:
        raise ValueError(f"CRC of {bad[0]}")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if colour not in pngread.CHANNELS or not width or not height:
        raise ValueError("header")
    bits = pngread.CHANNELS[colour] * depth
    passes = pngread.PASSES if interlace else [(0, 0, 1, 1)]
    expected = 0
    for x0, y0, dx, dy in passes:
        w, h = max(0, (width - x0 + dx - 1) // dx), max(0, (height - y0 + dy - 1) // dy)
        if w and h:
            expected += h * (1 + (w * bits + 7) // 8)
    raw = zlib.decompress(b"".join(p for k, p, _ in chunks if k == "IDAT"))
    if len(raw) != expected:
        raise ValueError(f"{len(raw)} bytes of image data, the header needs {expected}")
    return width, height


def check_wav(data):
    import io

    with wave.open(io.BytesIO(data)) as w:
        frames = w.getnframes()
        if frames <= 0 or w.getframerate() <= 0:
            raise ValueError("no samples")
        got = len(w.readframes(frames))
        need = frames * w.getsampwidth() * w.getnchannels()
        if got != need:
            raise ValueError(f"{got} bytes of samples, the header says {need}")


_MP3_BITRATES = {  # kbit/s by (MPEG-1?, index) for layer III
    True: (0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320),
    False: (0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160),
}
_MP3_RATES = {3: (44100, 48000, 32000), 2: (22050, 24000, 16000), 0: (11025, 12000, 8000)}


def check_mp3(data):
    """Walks the layer III frames from the first (after an ID3v2 tag) to the end of the file (an
    ID3v1 tag may close it)."""
    at = 0
    if data[:3] == b"ID3" and len(data) >= 10:
        size = (data[6] & 0x7F) << 21 | (data[7] & 0x7F) << 14 | (data[8] & 0x7F) << 7 | (data[9] & 0x7F)
        at = 10 + size + (10 if data[5] & 0x10 else 0)
    end = len(data) - 128 if data[-128:-125] == b"TAG" else len(data)
    frames = 0
    while at < end:
        if at + 4 > end:
            raise ValueError(f"frame header cut off at byte {at}")
        h = int.from_bytes(data[at:at + 4], "big")
        version, layer = (h >> 19) & 3, (h >> 17) & 3
        bitrate, rate, padding = (h >> 12) & 15, (h >> 10) & 3, (h >> 9) & 1
        if h >> 21 != 0x7FF or version == 1 or layer != 1 or bitrate in (0, 15) or rate == 3:
            raise ValueError(f"no layer III frame at byte {at}")
        mpeg1 = version == 3
        length = (144 if mpeg1 else 72) * 1000 * _MP3_BITRATES[mpeg1][bitrate] // _MP3_RATES[version][rate] + padding
        if at + length > end:
            raise ValueError(f"frame {frames} runs past the end")
        at += length
        frames += 1
    if frames < 2:
        raise ValueError("no frames")


def check_mp4(data):
    """The top-level boxes cover the file exactly: ftyp first, moov and mdat among them."""
    at, kinds = 0, []
    while at < len(data):
        if at + 8 > len(data):
            raise ValueError(f"box header cut off at byte {at}")
        size, kind = struct.unpack_from(">I4s", data, at)
        if size == 1:
            (size,) = struct.unpack_from(">Q", data, at + 8)
        elif size == 0:
            size = len(data) - at
        if size < 8 or at + size > len(data):
            raise ValueError(f"box {kind!r} runs past the end")
        kinds.append(kind)
        at += size
    if not kinds or kinds[0] != b"ftyp" or b"moov" not in kinds or b"mdat" not in kinds:
        raise ValueError(f"boxes {kinds}")


def _version(data):
    if len(data) < 2 or data[0] != len(data) - 1:
        raise ValueError("length byte and text disagree")


# Readers of the data tables by file name; the per-event track files use read_layout.
TABLE_READERS = {
    "version.bin": _version,
    "anim3d.bin": animread.read_anim3d,
    "animdata.bin": lambda d: animread.read_animdata(d, ANIMATION_COUNT),
    "image.bin": lambda d: animread.read_subimages(d, SUBIMAGE_COUNT),
    "color.bin": animread.read_palette,
    "events.bin": eventsread.read,
    "quads.bin": quadread.read,
    "cars.bin": tablereaders.read_cars,
    "objects.bin": tablereaders.read_objects,
    "tunershop.bin": tablereaders.read_shop,
    "tracks.bin": tablereaders.read_tracks,
    "splines.bin": tablereaders.read_splines,
}


def _format_reader(row, name):
    ext = os.path.splitext(name)[1]
    if row in names.TRACK_LAYOUT_ROWS:
        return tablereaders.read_layout
    if name in TABLE_READERS:
        return TABLE_READERS[name]
    if ext == ".m3g":
        if row in names.TEXTURE_ROWS:
            return lambda d: image2d_size(m3g_objects(d))
        return m3g_objects
    return {".png": png_size, ".wav": check_wav, ".mp3": check_mp3, ".m4v": check_mp4,
            ".rff": rffread.Font, "": textread.Header}.get(ext)


def check_rows(folder):
    """Every named row present and readable in its format; {name: what its reader gave}."""
    read = {}
    for row, name in sorted(names.NAMES.items()):
        if folder.data(name) is None:
            folder.problem(name, f"missing (row {row})")
            continue
        reader = _format_reader(row, name)
        if reader is None:
            folder.problem(name, f"no reader for row {row}")
            continue
        value = folder.read(name, reader)
        if value is not None:
            read[name] = value
    return read


# --- texts and fonts ---------------------------------------------------------------------------

_PLACEHOLDER = re.compile(r"\\\d")


def read_texts(folder):
    """{"codes": [language code], "texts": [[text of each string id] per language]} through the
    header, the chunk files and the charmap; None (reported) when they cannot be read."""
    if folder.data("hdr") is None:
        return None
    try:
        reader = textread.Reader(folder.res)
    except _READ_ERRORS as e:
        folder.problem("hdr", f"unreadable: {e}")
        return None
    languages = reader.header.languages
    if folder.data("charmap") is None:
        folder.problem("charmap", "missing")
        return None
    out = []
    for lang, (code, *_rest) in enumerate(languages):
        texts = []
        for n in range(reader.total()):
            try:
                texts.append(reader.text(n, lang))
            except OSError as e:
                folder.problem(os.path.basename(e.filename or "hdr"), f"missing (the {code} texts)")
                return None
            except (*_READ_ERRORS, UnicodeError) as e:
                folder.problem("hdr", f"string {n} in {code}: unreadable: {e}")
                return None
        out.append(texts)
    if len(out) < 2:
        folder.problem("hdr", f"{len(out)} language(s), at least two are needed")
    else:
        worded = [n for n, t in enumerate(out[0]) if t]
        for lang in range(1, len(out)):
            same = sum(out[lang][n] == out[0][n] for n in worded)
            if worded and same >= COPY_SHARE * len(worded):
                folder.problem("hdr", f"the {languages[lang][0]} texts copy the {languages[0][0]} texts "
                               f"({same} of {len(worded)} the same)")
    return {"codes": [lang[0] for lang in languages], "texts": out}


def check_worded(folder, texts, owner, what, string_id):
    """A text id a table names must have words in every language."""
    if texts is None:
        return
    for code, strings in zip(texts["codes"], texts["texts"]):
        if not 0 <= string_id < len(strings):
            folder.problem(owner, f"{what}: text {string_id} outside the {len(strings)} texts")
            return
        if not strings[string_id].strip():
            folder.problem(owner, f"{what}: text {string_id} is empty in {code}")


def check_fonts(folder, texts):
    """The text fonts hold every character of the texts; glyph parts lie inside their sheets."""
    from . import fonts

    used = set()
    for strings in texts["texts"] if texts else []:
        for t in strings:
            used |= set(_PLACEHOLDER.sub("", t).replace("|", ""))
    used = {ord(c) for c in used if c >= " "}
    for name, (family, _allcaps) in sorted(fonts.METRICS.items()):
        data = folder.data(name)
        if data is None:
            continue
        try:
            font = rffread.Font(data)
        except rffread.RffError:
            continue  # reported by the row check
        if family in ("small", "med", "large"):
            missing = sorted(used - set(font.glyphs))
            if missing:
                chars = "".join(chr(c) for c in missing[:12])
                folder.problem(name, f"{len(missing)} characters of the texts have no glyph: {chars!r}")
        else:
            missing = sorted(set(map(ord, "0123456789")) - set(font.glyphs))
            if missing:
                folder.problem(name, f"digits without a glyph: {''.join(map(chr, missing))!r}")
        for sheet, (sheet_family, _colour) in sorted(fonts.SHEETS.items()):
            if sheet_family != family or folder.data(sheet) is None:
                continue
            try:
                width, height = png_size(folder.data(sheet))
            except _READ_ERRORS:
                continue
            for code, (_advance, parts) in font.glyphs.items():
                outside = [p for p in parts if p[0] < 0 or p[1] < 0 or p[0] + p[4] > width or p[1] + p[5] > height]
                if outside:
                    folder.problem(name, f"U+{code:04X}: a part lies outside {sheet} ({width} x {height})")
                    break


# --- the tables and what they name ---------------------------------------------------------------


class _Scenes:
    """Roots, user ids and World child counts of scene files, decoded once."""

    def __init__(self, folder):
        self.folder = folder
        self._scenes = {}

    def scene(self, name):
        if name not in self._scenes:
            data = self.folder.data(name)
            try:
                self._scenes[name] = m3gnodes.Scene(data) if data is not None else None
            except _READ_ERRORS:
                self._scenes[name] = None  # reported by the row check
        return self._scenes[name]

    def roots(self, name):
        s = self.scene(name)
        return None if s is None else len(s.roots)

    def has_id(self, name, user_id):
        s = self.scene(name)
        return None if s is None else bool(s.with_id(user_id))

    def world_children(self, name):
        s = self.scene(name)
        if s is None:
            return None
        worlds = [o for o in s.objects[1:] if o["type"] == m3gnodes.WORLD]
        return len(worlds[0]["children"]) if worlds else 0


def _is_row(row, kind):
    name = _row_name(row)
    if name is None:
        return False
    if kind == "texture":
        return row in names.TEXTURE_ROWS
    if kind == "model":
        return name.endswith(".m3g") and row not in names.TEXTURE_ROWS
    if kind == "sound":
        return name.endswith(".wav")
    if kind == "video":
        return name.endswith(".m4v")
    if kind == "layout":
        return row in names.TRACK_LAYOUT_ROWS
    raise ValueError(kind)


def _need_row(folder, owner, what, row, kind):
    if not _is_row(row, kind):
        folder.problem(owner, f"{what}: {_describe(row)} is not a {kind} row")
        return False
    return True


def check_cars(folder, cars, scenes, texts):
    for i, car in enumerate(cars):
        what = f"car {i}"
        if _need_row(folder, "cars.bin", f"{what} chassis", car["chassis"], "model"):
            if not _row_name(car["chassis"]).startswith("car_"):
                folder.problem("cars.bin", f"{what} chassis: {_describe(car['chassis'])} is not a car scene")
        for key in ("texture", "bodykit"):
            _need_row(folder, "cars.bin", f"{what} {key}", car[key], "texture")
        if car["wheels"] >= 0 and scenes.has_id("wheels.m3g", car["wheels"]) is False:
            folder.problem("cars.bin", f"{what} wheels: wheels.m3g has no mesh {car['wheels']}")
        for sound in car["engine"]:
            _need_row(folder, "cars.bin", f"{what} engine sound {sound}", SOUND_ROW + sound, "sound")
        if car["flags"] & FLAG_SHOP_CAR:
            check_worded(folder, texts, "cars.bin", f"{what} make", car["make"])
            check_worded(folder, texts, "cars.bin", f"{what} description", car["description"])


def check_objects(folder, types, cars, scenes):
    roots = scenes.roots("objects.m3g")
    for i, t in enumerate(types):
        if t["car"] != -1 and cars is not None and not 0 <= t["car"] < len(cars):
            folder.problem("objects.bin", f"type {i}: car {t['car']} outside the {len(cars)} cars")
        if t["mesh"] != -1 and roots is not None and not 0 <= t["mesh"] - OBJECTS_M3G < roots:
            folder.problem("objects.bin",
                           f"type {i}: mesh {t['mesh']:#x} is not one of the {roots} roots of objects.m3g")


def check_tracks(folder, tables, scenes):
    """The environments' files, and each track's layout against splines.bin and its scene."""
    envs, track_list = tables["tracks.bin"]
    splines = tables.get("splines.bin")
    pieces = [tracks.Piece(box, nodes) for box, nodes in splines] if splines is not None else None
    track_lookups = lookups.TRACK_LOOKUPS
    env_scenes = []
    for i, (scene, env_map, dome, sky, _fog) in enumerate(envs):
        scene, env_map, dome, sky = (track_lookups[v] if v < len(track_lookups) else -1
                                     for v in (scene, env_map, dome, sky))
        ok = _need_row(folder, "tracks.bin", f"environment {i} scene", scene, "model")
        env_scenes.append(_row_name(scene) if ok else None)
        _need_row(folder, "tracks.bin", f"environment {i} environment map", env_map, "texture")
        _need_row(folder, "tracks.bin", f"environment {i} sky texture", sky, "texture")
        roots = scenes.roots("skydomes.m3g")
        if roots is not None and not 0 <= dome < roots:
            folder.problem("tracks.bin",
                           f"environment {i}: sky dome {dome} is not one of the {roots} roots of skydomes.m3g")
    for i, (env, layout_index, flags, length) in enumerate(track_list):
        if not 0 <= env < len(envs):
            folder.problem("tracks.bin", f"track {i}: environment {env} outside the {len(envs)} environments")
            continue
        row = track_lookups[layout_index] if layout_index < len(track_lookups) else -1
        if not _need_row(folder, "tracks.bin", f"track {i} layout", row, "layout"):
            continue
        layout = tables.get(_row_name(row))
        if layout is None or pieces is None:
            continue
        check_layout(folder, _row_name(row), layout, pieces, env_scenes[env], scenes, flags, length)


def check_layout(folder, name, layout, pieces, env_scene, scenes, flags, length):
    """Sections name pieces of splines.bin and children of the district's scene, meet end to end,
    and measure the lap length tracks.bin gives."""
    children = scenes.world_children(env_scene) if env_scene else None
    if not layout.sections:
        folder.problem(name, "no sections")
        return
    for k, s in enumerate(layout.sections):
        if not 0 <= s.spline < len(pieces):
            folder.problem(name, f"section {k}: piece {s.spline} outside the {len(pieces)} pieces of splines.bin")
            return
        if children is not None:
            bad = [c for _code, c in s.pieces if not 0 <= c < children]
            if bad:
                folder.problem(name, f"section {k}: child {bad[0]} outside the {children} children of {env_scene}")
    nodes = tracklayout.centre_line(layout, pieces)
    closed = flags & tracks.TRACK_FLAG_COUNT_LAPS != 0
    ring = nodes + nodes[:1] if closed else nodes
    limit = tracks.NODE_SPACING * tracklayout.SEAM_SCALE + 0.15
    for a, b in zip(ring, ring[1:]):
        step = math.dist(a[:3], b[:3])
        if step < 1.0 or step > limit:
            folder.problem(name, f"sections {a[4]} and {b[4]}: nodes {step:.2f} apart (the sections do not meet)")
            break
    measured = tracklayout.spline_length(nodes, closed)
    if abs(measured - length / ONE) > 1e-3 * max(1.0, measured):
        folder.problem("tracks.bin", f"{name}: lap length {length / ONE:.3f}, its spline measures {measured:.3f}")


def check_events(folder, sectors, tables, texts):
    cars = tables.get("cars.bin")
    track_table = tables.get("tracks.bin")
    track_list = track_table[1] if track_table else None
    for si, sector in enumerate(sectors):
        if any(q != -1 for q in sector["quads"]):  # on the map, whose event select shows its name
            check_worded(folder, texts, "events.bin", f"sector {si} name", sector["name"])
        for ei, e in enumerate(sector["events"]):
            what = f"sector {si} event {ei}"
            check_worded(folder, texts, "events.bin", f"{what} title", e["title"])
            if track_list is not None and not 0 <= e["track"] < len(track_list):
                folder.problem("events.bin", f"{what}: track {e['track']} outside the {len(track_list)} tracks")
            if cars is not None:
                used = [r["car"] for r in e["rivals"]] + ([e["hot_car"]] if e["type"] == HOT_CAR else [])
                for car in used:
                    if not 0 <= car < len(cars):
                        folder.problem("events.bin", f"{what}: car {car} outside the {len(cars)} cars")
            for slot, steps in e["scripts"]:
                for k, step in enumerate(steps):
                    where = f"{what} story slot {slot} step {k}"
                    for key in ("speaker", "animation"):
                        if not 0 <= step[key] < ANIMATION_COUNT:
                            folder.problem("events.bin", f"{where}: {key} {step[key]} outside the 2D animations")
                    if step["speaker"] == VIDEO_SPEAKER:
                        if _need_row(folder, "events.bin", f"{where} video", step["text"], "video"):
                            if folder.data(_row_name(step["text"])) is None:
                                folder.problem("events.bin", f"{where}: video {_describe(step['text'])} is missing")
                    else:
                        check_worded(folder, texts, "events.bin", f"{where} message", step["text"])


# What each quad id of a sector and of an event names in quads.bin.
SECTOR_QUAD_KINDS = ("groups", "groups", "animations", "animations", "animations", "groups", "groups", "animations",
                     "animations")
EVENT_QUAD_KINDS = ("meshes",) * 4


def check_event_quads(folder, sectors, quads):
    """The career map's and the event screens' quad ids name groups, meshes and animations of quads.bin."""
    for si, sector in enumerate(sectors):
        owners = [(f"sector {si}", sector["quads"], SECTOR_QUAD_KINDS)]
        owners += [(f"sector {si} event {ei}", e["quads"], EVENT_QUAD_KINDS) for ei, e in enumerate(sector["events"])]
        for what, ids, kinds in owners:
            for k, (quad, kind) in enumerate(zip(ids, kinds)):
                if quad != -1 and not 0 <= quad < len(quads[kind]):
                    folder.problem("events.bin", f"{what}: quad {k} names {kind[:-1]} {quad} of the "
                                   f"{len(quads[kind])} of quads.bin")


def check_shop(folder, shop, tables, scenes, regions, texts):
    cars = tables.get("cars.bin") or []
    chassis = sorted({_row_name(c["chassis"]) for c in cars
                      if c["flags"] & FLAG_SHOP_CAR and _is_row(c["chassis"], "model")})
    for ti, (type_name, groups) in enumerate(shop):
        check_worded(folder, texts, "tunershop.bin", f"type {ti} name", type_name)
        for gi, (group_name, icon, sound, items) in enumerate(groups):
            what = f"type {ti} group {gi}"
            check_worded(folder, texts, "tunershop.bin", f"{what} name", group_name)
            if regions is not None and not 0 <= icon < regions:
                folder.problem("tunershop.bin",
                               f"{what}: icon region {icon} outside the {regions} regions of quads.bin")
            _need_row(folder, "tunershop.bin", f"{what} sound {sound}", SOUND_ROW + sound, "sound")
            if not items:
                folder.problem("tunershop.bin", f"{what}: no levels")
            for ii, (item_name, cost, _mult, asset) in enumerate(items):
                check_worded(folder, texts, "tunershop.bin", f"{what} item {ii} name", item_name)
                if cost < 0:
                    folder.problem("tunershop.bin", f"{what} item {ii}: cost {cost}")
                if (ti, gi) == WHEEL_GROUP and asset >= 0 and scenes.has_id("wheels.m3g", asset) is False:
                    folder.problem("tunershop.bin", f"{what} item {ii}: wheels.m3g has no mesh {asset}")
                if (ti, gi) == SPOILER_GROUP:
                    for scene in chassis:
                        if scenes.has_id(scene, asset) is False:
                            folder.problem("tunershop.bin", f"{what} item {ii}: {scene} has no spoiler {asset}")


def check_quads(folder, quads, sizes):
    """Every region cuts an image whose row is a texture present in the folder, within its size."""
    images = quads["images"]
    for i, r in enumerate(quads["regions"]):
        row = QUAD_TEXTURE[images[r["image"]]]
        if not _is_row(row, "texture"):
            folder.problem("quads.bin", f"region {i}: image {r['image']} shows {_describe(row)}, not a texture")
            continue
        size = sizes.get(_row_name(row))
        if size is None:
            continue
        x, y, w, h = r["x"], r["y"], r["width"], r["height"]
        if x < 0 or y < 0 or w < 0 or h < 0 or x + w > size[0] or y + h > size[1]:
            folder.problem("quads.bin",
                           f"region {i}: ({x}, {y}, {w} x {h}) outside {_row_name(row)} ({size[0]} x {size[1]})")


def check_animations(folder, tables):
    """image.bin's sub-images lie inside the animation pictures of their slots; animdata.bin's
    frames name sub-images image.bin holds and colours color.bin holds."""
    from .anim2d import IMAGE_FILES

    subimages = tables.get("image.bin")
    for i, (slot, x, y, w, h) in enumerate(subimages or []):
        if not 0 <= slot < len(IMAGE_FILES):
            folder.problem("image.bin", f"sub-image {i}: image slot {slot} outside the {len(IMAGE_FILES)} slots")
            continue
        size = tables.get(IMAGE_FILES[slot])
        if size is not None and (x + w > size[0] or y + h > size[1]):
            folder.problem("image.bin", f"sub-image {i}: ({x}, {y}, {w} x {h}) outside {IMAGE_FILES[slot]} "
                           f"({size[0]} x {size[1]})")
    anims, palette = tables.get("animdata.bin"), tables.get("color.bin")
    for a, frames in enumerate(anims or []):
        for f, (_duration, prims) in enumerate(frames):
            for kind, *ops in prims:
                if kind in (0, 11) and subimages is not None and not 0 <= ops[2] < len(subimages):
                    folder.problem("animdata.bin", f"animation {a} frame {f}: sub-image {ops[2]} outside image.bin")
                if kind == 10 and palette is not None and not 0 <= ops[0] < len(palette):
                    folder.problem("animdata.bin", f"animation {a} frame {f}: colour {ops[0]} outside color.bin")


def check(res):
    """The problems of the resource folder `res` (app/native/res), one line each."""
    folder = Folder(res)
    tables = check_rows(folder)
    texts = read_texts(folder)
    scenes = _Scenes(folder)
    if "cars.bin" in tables:
        check_cars(folder, tables["cars.bin"], scenes, texts)
    if "objects.bin" in tables:
        check_objects(folder, tables["objects.bin"], tables.get("cars.bin"), scenes)
    if "tracks.bin" in tables:
        check_tracks(folder, tables, scenes)
    if "events.bin" in tables:
        check_events(folder, tables["events.bin"], tables, texts)
    quads = tables.get("quads.bin")
    if quads is not None:
        sizes = {names.NAMES[r]: tables[names.NAMES[r]] for r in names.TEXTURE_ROWS if names.NAMES.get(r) in tables}
        check_quads(folder, quads, sizes)
    if quads is not None and "events.bin" in tables:
        check_event_quads(folder, tables["events.bin"], quads)
    if "tunershop.bin" in tables:
        check_shop(folder, tables["tunershop.bin"], tables, scenes, len(quads["regions"]) if quads else None, texts)
    check_animations(folder, tables)
    check_fonts(folder, texts)
    return folder.problems


def check_dir(outdir):
    """check() of OUTDIR/app/native/res (or of OUTDIR itself when it is the resource folder)."""
    res = os.path.join(outdir, RES)
    return check(res if os.path.isdir(res) else outdir)
