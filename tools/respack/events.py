"""events.bin: the career's sectors, their events and the events' story scripts.

The description holds the values the game works with (text ids, track and car indices, quad ids,
movie resource ids); `encode` maps each back to its index in the lookup table the game reads it
through, and refuses a value the table lacks, a track or car past the sample tables, and a count
or number that does not fit its field.

The sample career: three city sectors of eight events (0 to 2), the drift sector of five (3), the
tutorial (sector 4, event 0) and a small sector of two extra races (5). Every track is used, each
event on the track whose layout is made for its type, so every event type appears; the rivals and
hot cars are shop cars, faster from sector to sector.

The quick race lists the events titled QUICK_RACE_TITLES for each of its types (circuit, sprint,
lap knock-out) and runs them with their laps: those events lie on circuits (tracks that count laps).
Its three difficulties race the opponents of QUICK_RACE_PRESETS, three rivals or more each (the
medium one's third is replaced).
"""

import struct
from dataclasses import dataclass, field

from . import cartable, careermap, lookups, mapquads, tracks

ONE = 65536  # 1.0 in 16.16

# The sample track and car tables: events name tracks and cars below these.
TRACK_COUNT = len(tracks.game_tracks())
CAR_COUNT = len(cartable.sample_cars())

CIRCUIT, SPRINT, LAP_KO, COP_TAKEOUT, CHASEDOWN, HOT_CAR, BOUNTY, HWY_BATTLE, DRIFT_MODE, TUTORIAL = range(10)

# The events every type of the quick race lists (by title), and the events whose opponents race its
# easy, medium and hard quick races (sector, event).
QUICK_RACE_TITLES = (384, 386, 393, 398, 401, 403)
QUICK_RACE_PRESETS = ((0, 0), (1, 6), (2, 3))

# Cutscene slots.
BEFORE, AFTER, AFTER_WIN, AFTER_LOSS, NEXT_EVENT, VIDEO, POST_RACE_WIN = 0, 1, 2, 3, 5, 6, 7
SLOTS = 8

# The speaker of a video step, and the step animation that starts nothing.
VIDEO_SPEAKER = 26
NO_ANIMATION = 4

# The talking portrait of each character and the idle one the window shows after the message.
TALKING = {"boss": 5, "carmen": 6, "chase": 7, "gmac": 8, "nickel": 9, "rose": 10, "speak": 11, "zack": 12}
IDLE = {"boss": 13, "carmen": 14, "chase": 15, "gmac": 16, "nickel": 20, "rose": 21, "speak": NO_ANIMATION,
        "zack": NO_ANIMATION}


@dataclass
class Step:
    speaker: int
    animation: int
    text: int  # text id, or the movie resource id of a video step


def say(character, *texts):
    """Message steps of one character, one per text id."""
    return [Step(TALKING[character], IDLE[character], t) for t in texts]


def video(movie):
    return [Step(VIDEO_SPEAKER, NO_ANIMATION, movie)]


@dataclass
class Rival:
    car: int
    colour: int
    spoiler: int  # negative: none


@dataclass
class Event:
    title: int
    type: int
    track: int
    laps: int = 1
    purse: int = 0
    skill_min: int = 0  # 16.16
    skill_max: int = 0
    traffic_density: int = 0  # 16.16
    max_traffic: int = 0
    traffic_flags: int = 0
    hot_health_limit: int = 0  # 16.16 percentage
    hot_car: int = 0  # stored for every event; only hot-car events drive it
    hot_colour: int = 0
    target_score: int = 0
    time_limit: int = 0
    hostile_skill: int = 0  # 16.16
    cop_target: int = 0
    quads: tuple = (-1, -1, -1, -1)
    scripts: list = field(default_factory=list)  # (slot, [Step]) in file order
    rivals: list = field(default_factory=list)


@dataclass
class Sector:
    name: int
    quads: tuple
    rect: tuple = (0, 0, 0, 0)  # x, y, width, height on the career map
    events: list = field(default_factory=list)


class _Out:
    def __init__(self):
        self.parts = []

    def put(self, fmt, *values, what):
        try:
            self.parts.append(struct.pack(">" + fmt, *values))
        except struct.error:
            raise ValueError(f"{what} {values} does not fit its field") from None

    def index(self, table, value, fmt="b"):
        self.put(fmt, lookups.index_of(table, value), what=table)

    def count(self, items, what):
        self.put("b", len(items), what=f"{what} count")


def _check(ok, what):
    if not ok:
        raise ValueError(what)


def _event(out, event):
    _check(CIRCUIT <= event.type <= TUTORIAL, f"event type {event.type}")
    _check(0 <= event.track < TRACK_COUNT, f"track {event.track} is not below {TRACK_COUNT}")
    if event.type == HOT_CAR:
        _check(0 <= event.hot_car < CAR_COUNT, f"hot car {event.hot_car} is not below {CAR_COUNT}")
    out.index("STRING_EVENT_TITLES", event.title, "h")
    out.put("b", event.type, what="type")
    out.index("EVENTS_LOOKUPS", event.track)
    out.put("b", event.laps, what="laps")
    out.put("4i", event.purse, event.skill_min, event.skill_max, event.traffic_density, what="purse and skills")
    out.put("bbi", event.max_traffic, event.traffic_flags, event.hot_health_limit, what="traffic and health")
    out.index("EVENTS_LOOKUPS", event.hot_car)
    out.put("iihih", event.hot_colour, event.target_score, event.time_limit, event.hostile_skill, event.cop_target,
            what="hot colour to cop target")
    _check(len(event.quads) == 4, "an event has 4 quad ids")
    for q in event.quads:
        out.index("EVENTS_QUAD_LOOKUPS", q)
    out.count(event.scripts, "script")
    for slot, steps in event.scripts:
        _check(0 <= slot < SLOTS, f"cutscene slot {slot}")
        out.put("b", slot, what="slot")
        out.count(steps, "step")
        for s in steps:
            out.index("CUTSCENE_ANIMS", s.speaker)
            out.index("CUTSCENE_ANIMS", s.animation)
            out.index("CUTSCENE_STRINGS", s.text)
    out.count(event.rivals, "rival")
    for r in event.rivals:
        _check(0 <= r.car < CAR_COUNT, f"rival car {r.car} is not below {CAR_COUNT}")
        out.index("EVENT_OPPONENTS", r.car)
        out.put("ib", r.colour, r.spoiler, what="rival colour and spoiler")


def encode(sectors):
    """The bytes of events.bin for a list of Sector."""
    out = _Out()
    out.count(sectors, "sector")
    for sector in sectors:
        out.index("EVENTS_LOOKUPS", sector.name)
        _check(len(sector.quads) == 9, "a sector has 9 quad ids")
        for q in sector.quads:
            out.index("EVENTS_QUAD_LOOKUPS", q)
        out.put("4h", *sector.rect, what="map rectangle")
        out.count(sector.events, "event")
        for event in sector.events:
            _event(out, event)
    return b"".join(out.parts)


# ---- The sample career ----

def _fx(value):
    return round(value * ONE)


def _argb(rgb):
    return -0x1000000 | rgb  # opaque, as a signed int


def _track(layout):
    """The track of a layout file, "portcrescent_sprint" for portcrescent_sprint.bin."""
    return tracks.track_index(layout + ".bin")


# Per event type: the time limit in seconds and whether rivals race it.
_TIMED = {COP_TAKEOUT: 150, CHASEDOWN: 90, HOT_CAR: 150, BOUNTY: 120}


def _race(title, kind, layout, purse, skill, rivals=(), laps=1, scripts=(), quads=(-1, -1, -1, -1), **extra):
    """An event on a layout's track; skill is the weakest rival's (and the police's), the strongest
    rival is 0.2 above."""
    fields = dict(title=title, type=kind, track=_track(layout), laps=laps, purse=purse, skill_min=_fx(skill),
                  skill_max=_fx(min(skill + 0.2, 1.0)), traffic_density=_fx(0.5), max_traffic=6,
                  time_limit=_TIMED.get(kind, 0), hostile_skill=_fx(skill), quads=quads, scripts=list(scripts),
                  rivals=list(rivals))
    fields.update(extra)
    return Event(**fields)


def _hot(title, layout, purse, skill, car, colour, health, **extra):
    return _race(title, HOT_CAR, layout, purse, skill, hot_car=car, hot_colour=_argb(colour),
                 hot_health_limit=_fx(health), **extra)


_COLOURS = (0xC01818, 0x1850C0, 0xE0C020, 0x20A040, 0xF0F0F0, 0x202020, 0xE06010, 0x8020A0)


def _rivals(*cars):
    return [Rival(car, _argb(_COLOURS[(car + i) % len(_COLOURS)]), (car % 4) - 1) for i, car in enumerate(cars)]


def _quads(sector):
    """The quad ids of a sector's events: e -> (map start point, preview, view start point, -1)."""
    return lambda e: mapquads.event_quads(sector, e)


def _sector(sector, name, events):
    """A career sector with its quads and its rectangle on the map."""
    return Sector(name=name, quads=mapquads.sector_quads(sector), rect=careermap.SECTOR_RECTS[sector], events=events)


def _harbour():
    q = _quads(0)
    return _sector(0, 225, [
        _race(384, CIRCUIT, "palmharbour_circuit", 1000, 0.20, _rivals(2, 6, 4), laps=3, quads=q(0), scripts=[
            (NEXT_EVENT, say("boss", 313)), (BEFORE, say("boss", 310, 311)), (VIDEO, video(645)),
            (AFTER, say("boss", 312))]),
        _race(385, SPRINT, "portcrescent_sprint", 1200, 0.22, _rivals(3, 4, 5), quads=q(1),
              scripts=[(NEXT_EVENT, say("carmen", 315)), (BEFORE, say("carmen", 316)), (VIDEO, video(646))]),
        _race(386, CIRCUIT, "portcrescent_circuit", 1500, 0.25, _rivals(5, 8, 7), laps=3, quads=q(2),
              scripts=[(AFTER_WIN, say("chase", 317)), (AFTER_LOSS, say("chase", 318))]),
        _hot(387, "portcrescent_hotcar_decoy", 1800, 0.25, 6, 0xC01818, 40.0, quads=q(3),
             scripts=[(BEFORE, say("speak", 356))]),
        _race(388, BOUNTY, "portcrescent_bounty", 2000, 0.28, target_score=20000, quads=q(4),
              scripts=[(NEXT_EVENT, say("boss", 351)), (BEFORE, say("gmac", 329, 330))]),
        _race(389, CHASEDOWN, "palmharbour_chasedown_nickel", 2400, 0.30, _rivals(13), quads=q(5),
              scripts=[(BEFORE, say("nickel", 336)), (AFTER_WIN, say("nickel", 338)),
                       (AFTER_LOSS, say("nickel", 339)), (VIDEO, video(648))]),
        _hot(390, "portcrescent_hotcar_versus", 2700, 0.30, 9, 0x1850C0, 50.0, quads=q(6),
             scripts=[(BEFORE, say("speak", 322)), (AFTER_WIN, say("speak", 323)),
                      (AFTER_LOSS, say("speak", 324))]),
        _race(391, LAP_KO, "portcrescent_lapko", 3000, 0.32, _rivals(12, 9, 14, 10), laps=4, quads=q(7),
              scripts=[(BEFORE, say("carmen", 333)), (VIDEO, video(649)), (POST_RACE_WIN, say("boss", 334))]),
    ])


def _downtown():
    q = _quads(1)
    return _sector(1, 226, [
        _hot(392, "palmharbour_hotcar_betrayed", 3200, 0.35, 14, 0x202020, 65.0, quads=q(0),
             scripts=[(NEXT_EVENT, say("boss", 320)), (BEFORE, say("boss", 321)), (VIDEO, video(650))]),
        _race(393, COP_TAKEOUT, "portcrescent_coptakeout", 3500, 0.36, cop_target=4, quads=q(1),
              scripts=[(BEFORE, say("rose", 319)), (VIDEO, video(647))]),
        _race(394, CHASEDOWN, "causeway_chasedown_hector", 3800, 0.38, _rivals(10), quads=q(2),
              scripts=[(BEFORE, say("gmac", 352)), (VIDEO, video(651))]),
        _race(395, CHASEDOWN, "downtown_chasedown_gmac", 4000, 0.40, _rivals(14), quads=q(3),
              scripts=[(BEFORE, say("gmac", 349))]),
        _hot(396, "palmharbour_hotcar_hornet", 4400, 0.40, 12, 0xF0F0F0, 60.0, quads=q(4),
             scripts=[(BEFORE, say("rose", 322)), (VIDEO, video(652))]),
        _race(397, HWY_BATTLE, "causeway_hwybattle", 4800, 0.42, _rivals(16), quads=q(5),
              scripts=[(BEFORE, say("zack", 325, 326)), (AFTER_WIN, say("zack", 327)),
                       (AFTER_LOSS, say("zack", 328))]),
        _race(398, LAP_KO, "downtown_lapko", 5200, 0.45, _rivals(11, 17, 16, 18), laps=4, quads=q(6),
              scripts=[(BEFORE, say("nickel", 350)), (VIDEO, video(653))]),
        _race(399, BOUNTY, "palmharbour_bounty", 5600, 0.45, target_score=35000, quads=q(7),
              scripts=[(BEFORE, say("carmen", 329, 330)), (POST_RACE_WIN, say("boss", 357))]),
    ])


def _ridge():
    q = _quads(2)
    return _sector(2, 227, [
        _race(400, SPRINT, "sunsethills_sprint", 6000, 0.50, _rivals(13, 17, 18), quads=q(0),
              scripts=[(NEXT_EVENT, say("boss", 331)), (BEFORE, say("boss", 332)), (VIDEO, video(654))]),
        _race(401, COP_TAKEOUT, "sunsethills_coptakeout", 6500, 0.52, cop_target=6, quads=q(1),
              scripts=[(BEFORE, say("rose", 335, 353)), (AFTER_WIN, say("rose", 354)),
                       (AFTER_LOSS, say("rose", 355))]),
        _race(402, CHASEDOWN, "palmharbour_chasedown_chase", 7000, 0.55, _rivals(17), quads=q(2),
              scripts=[(BEFORE, say("chase", 336)), (AFTER_WIN, say("chase", 334)), (VIDEO, video(655))]),
        _race(403, CIRCUIT, "sunsethills_circuit", 7500, 0.58, _rivals(12, 16, 11), laps=3, quads=q(3),
              scripts=[(BEFORE, say("speak", 342, 343))]),
        _race(404, HWY_BATTLE, "sunsethills_hwybattle", 8000, 0.60, _rivals(18), quads=q(4),
              scripts=[(BEFORE, say("speak", 345)), (VIDEO, video(657))]),
        _race(405, CHASEDOWN, "sunsethills_chasedown_zack", 9000, 0.62, _rivals(16), quads=q(5),
              scripts=[(BEFORE, say("zack", 346)), (VIDEO, video(658))]),
        _hot(406, "sunsethills_hotcar_chop", 10000, 0.65, 17, 0xE0C020, 70.0, quads=q(6),
             scripts=[(BEFORE, say("nickel", 347)), (VIDEO, video(659))]),
        _hot(407, "sunsethills_hotcar_mint", 12000, 0.70, 19, 0x8020A0, 75.0, quads=q(7),
             scripts=[(BEFORE, say("boss", 340, 341)), (VIDEO, video(660)), (AFTER_WIN, say("boss", 348)),
                      (POST_RACE_WIN, say("boss", 358) + video(661))]),
    ])


def _drift():
    def drift(n, layout, purse, target):
        return Event(title=480 + n, type=DRIFT_MODE, track=_track(layout), purse=purse, target_score=target,
                     time_limit=90 + 15 * n, traffic_flags=3, quads=mapquads.event_quads(3, n),
                     scripts=[(BEFORE, say("speak", 344))] if n == 0 else [])

    return _sector(3, 477, [
        drift(0, "palmharbour_driftmode", 2000, 15000), drift(1, "downtown_driftmode", 3000, 25000),
        drift(2, "sunsethills_driftmode", 4000, 35000), drift(3, "portcrescent_driftmode", 5000, 45000),
        drift(4, "causeway_driftmode", 6000, 60000)])


def _tutorial():
    # The traffic stays off (flags 3) until the traffic lesson turns it on.
    event = _race(41, TUTORIAL, "downtown_tutorial", 0, 0.10, _rivals(3, 4, 5), laps=2, max_traffic=2,
                  traffic_flags=3,
                  scripts=[(BEFORE, say("speak", 408)), (AFTER, say("speak", 420, 421))])
    return Sector(name=2, quads=(-1,) * 9, events=[event])


def _extras():
    return Sector(name=2, quads=(-1,) * 9, events=[
        _race(385, CIRCUIT, "palmharbour_circuit", 1500, 0.40, _rivals(2, 3, 4), laps=2),
        _race(400, SPRINT, "sunsethills_sprint", 1500, 0.40, _rivals(5, 6, 7))])


def game_sectors():
    return [_harbour(), _downtown(), _ridge(), _drift(), _tutorial(), _extras()]


def event_files():
    return {"events.bin": encode(game_sectors())}
