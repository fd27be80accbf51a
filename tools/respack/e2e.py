"""The e2e folder: the sample resource folder with career events a script can decide, and the saved
stores of a few careers to start from, for runs of the whole program.

OUTDIR/app/native/res/ holds the sample folder (hard links to a folder written by `folder`, which
is brought up to date first) with four files of its own:
  - events.bin: sector 0 event 0 is a cop takeout with a 5 s limit, lost by doing nothing, and
    sector 0 event 5 (a chasedown) has a 5 s limit too, lost the same way; sector 0 event 7, sector 2 event 7 and the last bonus event (sector 3 event 4) are one-lap circuits
    without rivals or traffic on a short straight of their own track, which the player's car wins
    by driving on. Titles, quads, prizes and story scripts stay as the sample has them, so the
    career record keeps its shape (the step count of every cutscene slot).
  - tracks.bin: those three tracks point to point, their lengths those of the straights;
  - their layout files: the straights, each in its own district, with props and start and finish
    lines, and no intersection (no cross traffic).
Every count of every table stays the sample's.

OUTDIR/seeds/<seed>/gamedata and gamesett are record store files as the game's data folder holds
them (see `store_file`), written from the format: the career record (engine/career/CareerRecord.h) and the
settings record (engine/career/SettingsRecord.h). OUTDIR/stores.json describes the career record's shape
(from the tables) and each seed's facts.
"""

import functools
import json
import os
import random
import struct
import zlib

from . import cartable, environments, events, names, tracklayout, trackcourses, tracks, tunershop
from .folder import RES, write_folder

SEEDS = ("no-career", "one-car", "sector0-last", "sector2-last", "bonus-last")

# The e2e events (sector, event).
COP_TAKEOUT_EVENT = (0, 0)
COP_TAKEOUT_SECONDS = 5
COP_TAKEOUT_LAYOUT = "portcrescent_coptakeout.bin"
# A chasedown of the sample (a cleared event of the sector0-last seed) on a clock as short.
TIMED_CHASEDOWN_EVENT = (0, 5)
TIMED_CHASEDOWN_SECONDS = 5
STRAIGHT_EVENTS = ((0, 7), (2, 7), (3, 4))
STRAIGHT_LENGTH = 80  # world units: the start line stands 25 after the start, the finish line 15 before the end

CAREER_SECTORS = 3  # the city sectors; then the bonus (drift) sector 3, the tutorial and the extras
BONUS_SECTOR = 3
TUTORIAL = (4, 0)

# The career record (engine/career/CareerRecord.h).
CAREER_FORMAT = 58
HINTS = 10
SLOTS = events.SLOTS
AFTER_LOSS = events.AFTER_LOSS
RACE_MODE_TUTORIAL, RACE_MODE_CAREER = 0, 2
NEW_CAREER_CASH = 25000
NO_DRIFT_SCORE = -1
FIRST_CAR = 0
STYLE_PER_EVENT = 2000  # the style points of each cleared race in the seeds

# The settings record (engine/career/SettingsRecord.h) as a first start writes it for English.
SETTINGS_FORMAT = 58
SETTINGS = dict(sound=0.7, music=0.5, vibration=True, car_markers=True, miles=True, notice=False, cta=0)

# The record store file (runtime/rms/RecordStore.h).
STORE_MAGIC = 0x56525374
STORE_VERSION = 1


# ---- the events and tracks -----------------------------------------------------------------------

def _straight_layout(sector, event):
    """The layout file of an event's track, which the e2e folder turns into a straight."""
    sample = events.game_sectors()[sector].events[event]
    return names.NAMES[tracks.LAYOUT_LOOKUPS[sample.track]]


def straight_layouts():
    return [_straight_layout(s, e) for s, e in STRAIGHT_EVENTS]


def straight_course(layout_name):
    """The layout of a point-to-point course straight ahead (+z) for STRAIGHT_LENGTH world units in
    the layout's district, dressed as the sample's sections are, without intersections (no cross
    traffic), with props beside the road and its start and finish lines: a car that holds its lane
    reaches the finish by itself."""
    district = tracks.course_kind(layout_name)[0]
    pieces = tracks.game_pieces()
    sections, z = [], 0.0
    for p in trackcourses._straights(STRAIGHT_LENGTH):
        parts = environments.section_children(p, False)
        codes = [(trackcourses.LIGHT_CODES[district] if part == "lights" else trackcourses.PART_CODES[part], child)
                 for part, child in parts]
        section = tracklayout.Section(x=0.0, z=z, rotation=0, flags=0, spline=p, pieces=codes)
        sections.append(section)
        z = tracklayout.placement(section)(*pieces[p].end)[2]
    nodes = tracklayout.centre_line(tracklayout.Layout(sections, []), pieces)
    rng = random.Random(zlib.crc32(b"straight " + layout_name.encode()))
    return tracklayout.Layout(sections, trackcourses._objects(rng, nodes, "sprint", False))


def e2e_sectors():
    sectors = events.game_sectors()
    s, e = COP_TAKEOUT_EVENT
    cop = sectors[s].events[e]
    cop.type = events.COP_TAKEOUT
    cop.track = tracks.track_index(COP_TAKEOUT_LAYOUT)
    cop.laps = 1
    cop.time_limit = COP_TAKEOUT_SECONDS
    cop.cop_target = 4
    cop.rivals = []
    s, e = TIMED_CHASEDOWN_EVENT
    sectors[s].events[e].time_limit = TIMED_CHASEDOWN_SECONDS
    for s, e in STRAIGHT_EVENTS:
        race = sectors[s].events[e]
        race.type = events.CIRCUIT
        race.laps = 1
        race.rivals = []
        race.traffic_density = 0
        race.max_traffic = 0
        race.time_limit = 0
        race.target_score = 0
    return sectors


def e2e_tracks():
    out = tracks.game_tracks()
    pieces = tracks.game_pieces()
    for name in straight_layouts():
        length = tracklayout.spline_length(tracklayout.centre_line(straight_course(name), pieces), False)
        t = tracks.track_index(name)
        out[t] = out[t]._replace(flags=tracks.TRACK_FLAG_POINT_TO_POINT, length=tracks.fixed(length))
    return out


def resource_files():
    """{file name: bytes} of the files the e2e folder holds in place of the sample's."""
    out = {"events.bin": events.encode(e2e_sectors()),
           "tracks.bin": tracks.encode_tracks(tracks.game_environments(), e2e_tracks())}
    for name in straight_layouts():
        out[name] = tracklayout.encode(straight_course(name))
    return out


# ---- the career record ---------------------------------------------------------------------------

def _slot_steps(event):
    """The number of steps of each cutscene slot (a slot named twice keeps its last script)."""
    steps = [0] * SLOTS
    for slot, script in event.scripts:
        steps[slot] = len(script)
    return steps


def shape(sectors=None):
    """The career record's shape as the e2e tables give it."""
    sectors = sectors or e2e_sectors()
    shop = tunershop.game_shop()
    track_count = len(tracks.game_tracks())
    career_events = sum(len(s.events) for s in sectors[:CAREER_SECTORS])
    return {
        "format": CAREER_FORMAT,
        "hints": HINTS,
        "cutscene_slots": SLOTS,
        "sectors": [[_slot_steps(e) for e in s.events] for s in sectors],
        "cars": len(cartable.sample_cars()),
        "tracks": track_count,
        "quick_slots": career_events * track_count * 3,
        "drift_events": len(sectors[BONUS_SECTOR].events),
        "upgrade_items": [[len(g.items) for g in t.groups] for t in shop],
    }


class Career:
    """A career's saved values, shaped by the tables (the defaults: a career not yet begun)."""

    def __init__(self, shape_):
        self.shape = shape_
        cars = shape_["cars"]
        self.game_exists = False
        self.active_car = -1
        self.cash = NEW_CAREER_CASH
        self.style_points = 0
        self.quick_unlock = 0
        self.race_in_progress = False
        self.race_mode = RACE_MODE_TUTORIAL
        self.race = (0, 0)
        self.opening_count = 0
        self.hints = [False] * HINTS
        self.cleared = [[False] * len(s) for s in shape_["sectors"]]
        self.shown = [[[[False] * n for n in slots] for slots in s] for s in shape_["sectors"]]
        self.owned = [-1] * cars
        self.for_sale = list(range(cars))
        self.colours = [_argb(c.colour) for c in cartable.sample_cars()]
        self.track_records = [[0, 0, 0] for _ in range(shape_["tracks"])]  # best lap, race, style
        self.quick = [[0, 0] for _ in range(shape_["quick_slots"])]
        self.drift_scores = [NO_DRIFT_SCORE] * shape_["drift_events"]
        self.levels = [[[0] * cars for _ in groups] for groups in shape_["upgrade_items"]]

    def encode(self):
        out = [struct.pack(">i?iiii?iii", CAREER_FORMAT, self.game_exists, self.active_car, self.cash,
                           self.style_points, self.quick_unlock, self.race_in_progress, self.race_mode,
                           *self.race), struct.pack(">b", self.opening_count)]
        flags = list(reversed(self.hints))
        for s in reversed(range(len(self.cleared))):
            for e in reversed(range(len(self.cleared[s]))):
                flags.append(self.cleared[s][e])
                for slot in self.shown[s][e]:
                    flags += slot
        out.append(bytes(1 if f else 0 for f in flags))
        out.append(struct.pack(">i", len(flags)))
        for car in range(self.shape["cars"]):
            out.append(struct.pack(">ii?ii", self.owned[car], self.colours[car], False, 0, self.for_sale[car]))
        for record in self.track_records:
            out.append(struct.pack(">3i", *record))
        for record in self.quick:
            out.append(struct.pack(">2i", *record))
        out.append(struct.pack(f">{len(self.drift_scores)}i", *reversed(self.drift_scores)))
        for groups in reversed(self.levels):
            for cars in reversed(groups):
                out.append(struct.pack(f">{len(cars)}i", *reversed(cars)))
        return b"".join(out)


@functools.lru_cache(maxsize=None)
def _lap_lengths():
    """Each track's lap length in world units."""
    return tuple(t.length / tracks.ONE for t in e2e_tracks())


def _argb(rgb):
    return struct.unpack(">i", struct.pack(">I", 0xFF000000 | rgb))[0]


def _clear(career, sector, event, e, style):
    """Clears an event as a won race does: the steps of its story shown (all but the story of a
    loss), its track's records kept; but for the tutorial, its purse and a tenth of the style points
    paid and its type's hint shown."""
    career.cleared[sector][event] = True
    for slot, steps in enumerate(career.shown[sector][event]):
        if slot != AFTER_LOSS:
            steps[:] = [True] * len(steps)
    if (sector, event) != TUTORIAL:
        career.cash += e.purse + style // 10
        career.style_points += style
        career.hints[e.type] = True
        career.race_mode = RACE_MODE_CAREER
    career.race = (sector, event)
    if sector == BONUS_SECTOR and e.type == events.DRIFT_MODE:
        career.drift_scores[event] = max(career.drift_scores[event], e.target_score)
    records = career.track_records[e.track]
    if e.type == events.BOUNTY:
        records[1] = max(records[1], e.target_score)
    elif e.type != events.DRIFT_MODE:
        seconds = _lap_lengths()[e.track] / 7.0  # 7 units a second
        lap = round(seconds * 1000)
        records[0] = records[0] or lap
        records[1] = records[1] or lap * max(e.laps, 1)
    records[2] = max(records[2], style)


def seed_careers():
    """{seed: Career} of every seed."""
    sectors = e2e_sectors()
    shape_ = shape(sectors)
    out = {"no-career": Career(shape_)}

    def begun():
        # A first start: the new-career video seen, the tutorial won (it drives a car of its own),
        # then the first car bought and made the active one.
        c = Career(shape_)
        c.game_exists = True
        c.opening_count = 1
        _clear(c, *TUTORIAL, sectors[TUTORIAL[0]].events[TUTORIAL[1]], 0)
        c.cash -= cartable.sample_cars()[FIRST_CAR].price
        c.owned[0] = FIRST_CAR
        c.for_sale = [car for car in c.for_sale if car != FIRST_CAR] + [-1]
        c.active_car = FIRST_CAR
        return c

    def cleared(c, sector, count):
        for e in range(count):
            _clear(c, sector, e, sectors[sector].events[e], STYLE_PER_EVENT)
        return c

    out["one-car"] = begun()
    out["sector0-last"] = cleared(begun(), 0, 7)
    c = cleared(cleared(begun(), 0, 8), 1, 8)
    out["sector2-last"] = cleared(c, 2, 7)
    c = begun()
    for s in range(CAREER_SECTORS):
        cleared(c, s, len(sectors[s].events))
    out["bonus-last"] = cleared(c, BONUS_SECTOR, len(sectors[BONUS_SECTOR].events) - 1)
    return out


def seed_facts(career):
    return {
        "game_exists": career.game_exists,
        "active_car": career.active_car,
        "cash": career.cash,
        "style_points": career.style_points,
        "opening_count": career.opening_count,
        "owned": [car for car in career.owned if car >= 0],
        "cleared": [[s, e] for s, events_ in enumerate(career.cleared) for e, done in enumerate(events_) if done],
    }


# ---- the settings record and the store files -----------------------------------------------------

def settings_record(s=SETTINGS):
    return struct.pack(">iff????b", SETTINGS_FORMAT, s["sound"], s["music"], s["vibration"], s["car_markers"],
                       s["miles"], s["notice"], s["cta"])


def fnv1a(data):
    h = 0x811C9DC5
    for b in data:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def store_file(records):
    """A record store file: "VRSt", version 1, the record count, then per record its length, its
    bytes and (when not empty) the FNV-1a hash of its bytes; integers 32-bit big-endian."""
    out = [struct.pack(">III", STORE_MAGIC, STORE_VERSION, len(records))]
    for r in records:
        out.append(struct.pack(">i", len(r)) + r + (struct.pack(">I", fnv1a(r)) if r else b""))
    return b"".join(out)


def _event_facts():
    """"<sector>/<event>": type, track, laps, purse and time limit of each e2e event."""
    sectors = e2e_sectors()
    out = {}
    for s, e in (COP_TAKEOUT_EVENT, TIMED_CHASEDOWN_EVENT) + STRAIGHT_EVENTS:
        event = sectors[s].events[e]
        out[f"{s}/{e}"] = {"type": event.type, "track": event.track, "laps": event.laps, "purse": event.purse,
                           "time_limit": event.time_limit}
    return out


def _json_lines(doc):
    """JSON with each field of the top-level objects on a line of its own."""
    parts = []
    for key, value in doc.items():
        fields = ",\n".join(f"  {json.dumps(k)}: {json.dumps(v)}" for k, v in value.items())
        parts.append(f" {json.dumps(key)}: {{\n{fields}\n }}")
    return "{\n" + ",\n".join(parts) + "\n}\n"


# ---- the folder ----------------------------------------------------------------------------------

def _write(path, data):
    """Writes the file anew unless it holds these bytes (never through a hard link)."""
    try:
        with open(path, "rb") as f:
            if f.read() == data and os.stat(path).st_nlink == 1:
                return False
    except FileNotFoundError:
        pass
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)
    return True


def _link_sample(sample_res, res, own):
    """Hard links (copies where links fail) of the sample folder's files, except those of `own`."""
    for name in sorted(os.listdir(sample_res)):
        if name in own:
            continue
        src, dst = os.path.join(sample_res, name), os.path.join(res, name)
        if os.path.exists(dst) and os.path.samefile(src, dst):
            continue
        if os.path.lexists(dst):
            os.remove(dst)
        try:
            os.link(src, dst)
        except OSError:
            with open(src, "rb") as f:
                data = f.read()
            _write(dst, data)


def write_e2e(outdir, media_dir=None, sample_dir=None):
    """Writes the e2e folder into OUTDIR; the sample folder is brought up to date in sample_dir
    (default OUTDIR/.respack/sample). Returns the names of the files written."""
    sample_dir = sample_dir or os.path.join(outdir, ".respack", "sample")
    write_folder(sample_dir, media_dir)
    res = os.path.join(outdir, RES)
    os.makedirs(res, exist_ok=True)
    own = resource_files()
    _link_sample(os.path.join(sample_dir, RES), res, own)
    written = [name for name, data in own.items() if _write(os.path.join(res, name), data)]

    careers = seed_careers()
    settings = store_file([settings_record()])
    for seed, career in careers.items():
        folder = os.path.join(outdir, "seeds", seed)
        os.makedirs(folder, exist_ok=True)
        for store, data in (("gamedata", store_file([career.encode()])), ("gamesett", settings)):
            if _write(os.path.join(folder, store), data):
                written.append(f"seeds/{seed}/{store}")
    doc = {"shape": shape(), "seeds": {seed: seed_facts(c) for seed, c in careers.items()},
           "events": {"cop_takeout": list(COP_TAKEOUT_EVENT), "straights": [list(e) for e in STRAIGHT_EVENTS],
                      "cop_takeout_seconds": COP_TAKEOUT_SECONDS,
                      "timed_chasedown": list(TIMED_CHASEDOWN_EVENT), **_event_facts()}}
    if _write(os.path.join(outdir, "stores.json"), _json_lines(doc).encode()):
        written.append("stores.json")
    return written
