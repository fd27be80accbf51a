"""Where races take place: "tracks.bin" (environments and tracks) and "splines.bin" (track pieces).

tracks.bin, big-endian: a byte E; E environments of 12 bytes (four unsigned 16-bit indices into
TRACK_LOOKUPS giving the scenery scene, environment map, sky-dome node and sky-dome image ids, then
a 32-bit 0xRRGGBB fog colour); a byte T; T tracks of 8 bytes (unsigned byte environment index,
unsigned 16-bit TRACK_LOOKUPS index of the layout file, signed byte flags, 32-bit 16.16 lap length).

splines.bin, big-endian: a byte S; S pieces, each four 32-bit 16.16 box values (x0, z0, x1, z1), a
byte N and N nodes of 13 bytes (32-bit 16.16 x, y, z and a signed byte corner rating).

Every resource id is written as its index in TRACK_LOOKUPS; an id the table lacks is an error.

The sample content: the five districts in lookup order, one track per layout file in lookup
order (the track index of a layout file is track_index(name)), and road pieces that start at the
origin heading along +z: straights, a crest and a dip (up or down and back to the ground, so
sections placed on the ground plane meet), and bends whose rating says how sharp (1 to 3, radius
BEND_RADII) and whose sign says the direction (positive to the right, towards -x). A piece's nodes
run at most NODE_SPACING apart from its start up to, not including, its end, where the next
piece's first node lies; its box holds the road (ROAD_MARGIN either side of the centre line).
Every track's lap length is that of its course (trackcourses.py), measured as the game's spline
measures it.
"""

import functools
import math
import struct
from collections import namedtuple

from . import names
from .lookups import TRACK_LOOKUPS

ONE = 1 << 16
MAX_COUNT = 127  # counts are stored as signed bytes
MAX_RATING = 3

TRACK_FLAG_COUNT_LAPS = 1  # laps are counted when the distance along the spline wraps
TRACK_FLAG_POINT_TO_POINT = 2  # an open spline with a finish line

BEND_RADII = {1: 33.83, 2: 17.83, 3: 9.83}  # centre-line radius of each corner rating
NODE_SPACING = 5.0
ROAD_MARGIN = 4.0

Environment = namedtuple("Environment", "scene env_map sky_dome sky_texture fog")
Track = namedtuple("Track", "environment layout flags length")  # length in 16.16
# box (x0, z0, x1, z1) and nodes (x, y, z, rating) in 16.16; the end point (x, y, z) in world units
# and the change of heading in degrees (positive to the right) for placing the next piece.
Piece = namedtuple("Piece", "box nodes end turn", defaults=((0.0, 0.0, 0.0), 0))


def fixed(value):
    return int(round(value * ONE))


def _index(value, what):
    try:
        return TRACK_LOOKUPS.index(value)
    except ValueError:
        raise ValueError(f"{what} {value} is not in TRACK_LOOKUPS") from None


def _count(items, what):
    if len(items) > MAX_COUNT:
        raise ValueError(f"{len(items)} {what} (at most {MAX_COUNT})")
    return struct.pack(">B", len(items))


def encode_tracks(environments, tracks):
    out = [_count(environments, "environments")]
    for e in environments:
        ids = (e.scene, e.env_map, e.sky_dome, e.sky_texture)
        what = ("scene", "environment map", "sky dome", "sky texture")
        out.append(struct.pack(">4HI", *(_index(v, w) for v, w in zip(ids, what)), e.fog & 0xFFFFFF))
    out.append(_count(tracks, "tracks"))
    for t in tracks:
        if not 0 <= t.environment < len(environments):
            raise ValueError(f"track environment {t.environment} outside the {len(environments)} environments")
        out.append(struct.pack(">BHbi", t.environment, _index(t.layout, "layout"), t.flags, t.length))
    return b"".join(out)


def encode_splines(pieces):
    out = [_count(pieces, "pieces")]
    for p in pieces:
        out.append(struct.pack(">4i", *p.box) + _count(p.nodes, "nodes"))
        for x, y, z, rating in p.nodes:
            if not -MAX_RATING <= rating <= MAX_RATING:
                raise ValueError(f"corner rating {rating} outside -{MAX_RATING} to {MAX_RATING}")
            out.append(struct.pack(">3ib", x, y, z, rating))
    return b"".join(out)


# --- sample content ----------------------------------------------------------------------------

# The districts in the order of TRACK_LOOKUPS, each with its sky-dome root in the merged sky file
# and its fog colour.
_DISTRICTS = [
    ("causeway", 0, 0x8CA3B8),
    ("sunsethills", 4, 0xE2A06E),
    ("portcrescent", 3, 0x6F98A6),
    ("palmharbour", 2, 0xA9D3E4),
    ("downtown", 1, 0x5E6676),
]
ROWS = {name: row for row, name in names.NAMES.items()}


def environment_names():
    return [d[0] for d in _DISTRICTS]


def game_environments():
    return [Environment(scene=ROWS[f"{d}.m3g"], env_map=ROWS[f"texture_envmap_{d}.m3g"], sky_dome=dome,
                        sky_texture=ROWS[f"texture_skyline_{d}.m3g"], fog=fog)
            for d, dome, fog in _DISTRICTS]


LAYOUT_LOOKUPS = TRACK_LOOKUPS[20:]  # the layout file of every track, in track order

# Lap length in world units by the kind of race the layout is made for, and whether it is a
# circuit (laps counted) or point to point.
_KINDS = {
    "tutorial": (260, True), "driftmode": (300, True), "lapko": (380, True), "circuit": (420, True),
    "coptakeout": (460, True), "bounty": (560, False), "hotcar": (610, False), "chasedown": (650, False),
    "sprint": (700, False), "hwybattle": (820, False),
}


def _layout_kind(name):
    """("causeway", "chasedown") for "causeway_chasedown_hector.bin"."""
    district, rest = name[:-len(".bin")].split("_", 1)
    return district, rest.split("_")[0]


def track_index(layout_name):
    return [names.NAMES[row] for row in LAYOUT_LOOKUPS].index(layout_name)


def game_tracks():
    districts = environment_names()
    from . import trackcourses

    tracks = []
    for row in LAYOUT_LOOKUPS:
        name = names.NAMES[row]
        district, kind = _layout_kind(name)
        _units, circuit = _KINDS[kind]
        flags = TRACK_FLAG_COUNT_LAPS if circuit else TRACK_FLAG_POINT_TO_POINT
        length = fixed(trackcourses.lap_length(name))
        tracks.append(Track(environment=districts.index(district), layout=row, flags=flags, length=length))
    return tracks


def course_kind(layout_name):
    """(district index, the kind's lap length in world units, whether it is a circuit)."""
    district, kind = _layout_kind(layout_name)
    env = environment_names().index(district)
    units, circuit = _KINDS[kind]
    return env, units + 17.5 * env, circuit


def _piece(points, end, turn=0):
    """A piece from its centre-line points (x, y, z, rating) in world units, its end point and its
    change of heading."""
    xs = [p[0] for p in points] + [end[0]]
    zs = [p[2] for p in points] + [end[2]]
    box = (fixed(min(xs) - ROAD_MARGIN), fixed(min(zs) - ROAD_MARGIN),
           fixed(max(xs) + ROAD_MARGIN), fixed(max(zs) + ROAD_MARGIN))
    return Piece(box=box, nodes=[(fixed(x), fixed(y), fixed(z), r) for x, y, z, r in points], end=end, turn=turn)


def straight(length, rise=0.0):
    """A straight; with a rise, a crest (or a dip) that climbs by it halfway and comes back down."""
    n = max(1, math.ceil(length / NODE_SPACING))
    while True:
        points = [(0.0, rise * math.sin(math.pi * i / n), length * i / n, 0) for i in range(n)]
        ends = points + [(0.0, 0.0, length, 0)]
        if all(math.dist(a[:3], b[:3]) <= NODE_SPACING for a, b in zip(ends, ends[1:])):
            return _piece(points, (0.0, 0.0, length))
        n += 1


def bend(rating, degrees):
    """A bend of the rating's radius turning by degrees, right for a positive rating."""
    radius = BEND_RADII[abs(rating)]
    side = -1.0 if rating > 0 else 1.0  # the bend's centre lies at (side * radius, 0, 0)
    angle = math.radians(degrees)
    n = max(1, math.ceil(radius * angle / NODE_SPACING))

    def at(a):
        return (side * (radius - radius * math.cos(a)), 0.0, radius * math.sin(a))

    points = [at(angle * i / n) + (rating,) for i in range(n)]
    return _piece(points, at(angle), degrees if rating > 0 else -degrees)


@functools.lru_cache(maxsize=None)
def game_pieces():
    """The road pieces: straights, a crest and a dip, then every rating at 45, 90 and 180 degrees,
    right before left."""
    pieces = [straight(length) for length in (10.0, 20.0, 40.0, 80.0)]
    pieces += [straight(40.0, 3.0), straight(40.0, -3.0)]
    for degrees in (45, 90, 180):
        for size in (1, 2, 3):
            pieces += [bend(size, degrees), bend(-size, degrees)]
    return tuple(pieces)


def table_files():
    return {
        "tracks.bin": encode_tracks(game_environments(), game_tracks()),
        "splines.bin": encode_splines(game_pieces()),
    }
