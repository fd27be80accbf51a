"""The sample tracks: one course per layout file (resources 433 to 462), from which its layout file
and its lap length in tracks.bin are both written.

A course is a chain of steps (a road piece of tracks.game_pieces() and whether it is mirrored),
laid end to end from the origin heading along +z: each section starts where the previous one's
piece ends, so sections meet without repeating a node. A mirrored section swaps left and right
(a right bend turns left). Circuits are closed: two runs and four right-hand corners twice over,
or all of it mirrored; point-to-point courses wander forwards with bends that keep the heading
within 90 degrees of the start, so they never cross themselves.

Every section is dressed with the district scene's children for its piece
(environments.section_children): asphalt, kerbs, buildings and lights, or on some flat straights an
intersection. Props stand beside the road, police and attackers wait on the tracks of the events
that chase them, and point-to-point tracks carry their start and finish lines (types 45 and 46).
The layout is deterministic: the course of a layout file is drawn from a generator seeded by its
name.
"""

import math
import random
import zlib

from . import environments, names, tracklayout, tracks
from .tracklayout import ONE, FLAG_INTERSECTION, FLAG_MIRRORED, FLAG_NO_CHOPPER, Layout, PlacedObject, Section

STRAIGHTS = {10: 0, 20: 1, 40: 2, 80: 3}  # length: piece index
CREST, DIP = 4, 5

# Piece codes of each part of a section: what the lighting of a car in the section follows.
PART_CODES = {"asphalt": 1, "kerbs": 2, "buildings": 5, "crossing": 7, "corners": 8}
# The lights' code by district (causeway, sunsethills, portcrescent, palmharbour, downtown).
LIGHT_CODES = (112, 536, 389, 143, 92)

PROP_TYPES = tuple(range(19, 42))
TYPE_PLACED_COP = 12
ATTACKER_TYPES = tuple(range(13, 19))
PROP_LATERAL = 1.75  # beyond the road's edge (1.37)
START_DISTANCE = 25.0  # room for the grid behind a point-to-point start line
FINISH_BEFORE_END = 15.0


def bend(rating, degrees, right=True):
    """The piece index of a bend of game_pieces()."""
    return 6 + ((45, 90, 180).index(degrees) * 3 + rating - 1) * 2 + (0 if right else 1)


def _straights(length):
    """Straight pieces adding up to about the length, longest first."""
    out = []
    for size in (80, 40, 20, 10):
        while length >= size:
            out.append(STRAIGHTS[size])
            length -= size
    return out or [STRAIGHTS[10]]


def _run(rng, length, district):
    """A stretch between corners: straights, now and then an S-bend or, in the hills, a crest."""
    steps = [(p, False) for p in _straights(length)]
    if len(steps) > 1 and rng.random() < 0.6:
        rating = rng.randint(2, 3)
        at = rng.randrange(1, len(steps))
        steps[at:at] = [(bend(rating, 45), False), (bend(rating, 45, right=False), False)]
    if district == 1 and len(steps) > 1:
        steps.insert(rng.randrange(len(steps)), (rng.choice((CREST, DIP)), False))
    return steps


def _circuit(rng, target, district):
    rating = rng.randint(1, 3)
    corner = [(bend(rating, 90), False)]
    arc = tracks.BEND_RADII[rating] * math.pi / 2
    side = max(20.0, (target - 4 * arc) / 2)
    a = round(side * rng.uniform(0.55, 0.7) / 10) * 10
    run_a, run_b = _run(rng, a, district), _run(rng, max(10, side - a), district)
    steps = (run_a + corner + run_b + corner) * 2
    if rng.random() < 0.5:  # a left-hand circuit: every section mirrored
        steps = [(p, True) for p, _ in steps]
    return steps


def _point_to_point(rng, target, district):
    pieces = tracks.game_pieces()
    steps, heading, length = [], 0, 0.0
    while length < target:
        run = _run(rng, rng.choice((40, 60, 80, 120)), district)
        degrees = rng.choice((45, 90))
        turn = degrees if heading <= 0 else -degrees
        if abs(heading + turn) > 90:
            turn = -turn
        heading += turn
        corner = (bend(rng.randint(1, 3), degrees), turn < 0)  # a left turn is a mirrored right bend
        steps += run + [corner]
        length += sum(_piece_length(pieces[p]) for p, _ in run + [corner])
    return steps


def _piece_length(piece):
    points = [(x / ONE, y / ONE, z / ONE) for x, y, z, _ in piece.nodes] + [piece.end]
    return sum(math.dist(a, b) for a, b in zip(points, points[1:]))


def _sections(steps, district, rng):
    """Places the steps end to end; each section dressed with its district scene's children."""
    pieces = tracks.game_pieces()
    crossings = set(environments.crossing_pieces())
    sections, x, z, heading = [], 0.0, 0.0, 0
    for p, mirrored in steps:
        flags = FLAG_MIRRORED if mirrored else 0
        intersection = p in crossings and rng.random() < 0.3
        if intersection:
            flags |= FLAG_INTERSECTION
        if p in (CREST, DIP):
            flags |= FLAG_NO_CHOPPER
        parts = environments.section_children(p, intersection)
        codes = [(LIGHT_CODES[district] if part == "lights" else PART_CODES[part], child) for part, child in parts]
        section = Section(x=x, z=z, rotation=-heading if mirrored else heading, flags=flags, spline=p, pieces=codes)
        sections.append(section)
        x, _, z = tracklayout.placement(section)(*pieces[p].end)
        heading += -pieces[p].turn if mirrored else pieces[p].turn
    return sections


def _right_of(nodes, n, closed):
    """The unit vector to the right of the centre line at node n on the ground plane."""
    def unit(a, b):
        d = (b[0] - a[0], b[2] - a[2])
        m = math.hypot(*d)
        return (d[0] / m, d[1] / m) if m else (0.0, 0.0)

    count = len(nodes)
    out = unit(nodes[n], nodes[(n + 1) % count]) if closed or n + 1 < count else (0.0, 0.0)
    back = unit(nodes[n], nodes[n - 1]) if closed or n > 0 else (0.0, 0.0)
    tx, tz = out[0] - back[0], out[1] - back[1]
    m = math.hypot(tx, tz)
    return (-tz / m, tx / m)


def _object_at(nodes, n, lateral, closed, type_, yaw=0):
    rx, rz = _right_of(nodes, n, closed)
    x, _, z = nodes[n][:3]
    return PlacedObject(x=round((x + lateral * rx) * ONE), z=round((z + lateral * rz) * ONE), yaw=yaw, type=type_)


def _node_at(nodes, distance, closed):
    """The first node at or past the distance along the centre line."""
    walked = 0.0
    for n in range(1, len(nodes)):
        walked += math.dist(nodes[n - 1][:3], nodes[n][:3])
        if walked >= distance:
            return n
    return len(nodes) - 1


def _objects(rng, nodes, kind, closed):
    objects = []
    for n in range(2, len(nodes) - 1, 3):
        side = rng.choice((-1, 1))
        objects.append(_object_at(nodes, n, side * PROP_LATERAL, closed, rng.choice(PROP_TYPES), yaw=rng.randrange(360)))
    chasers = {"coptakeout": [TYPE_PLACED_COP], "hotcar": [TYPE_PLACED_COP], "hwybattle": [TYPE_PLACED_COP],
               "bounty": list(ATTACKER_TYPES), "chasedown": list(ATTACKER_TYPES[:2])}.get(kind, [])
    for k, type_ in enumerate(chasers[:4]):
        n = len(nodes) * (k + 1) // (len(chasers[:4]) + 1)
        objects.append(_object_at(nodes, n, 0.6 * (-1) ** k, closed, type_))
    if not closed:
        objects.append(_object_at(nodes, _node_at(nodes, START_DISTANCE, closed), 0.0, closed,
                                  tracklayout.TYPE_START_LINE))
        end = tracklayout.spline_length(nodes, closed) - FINISH_BEFORE_END
        objects.append(_object_at(nodes, _node_at(nodes, end, closed), 0.0, closed, tracklayout.TYPE_FINISH_LINE))
    return objects


def course(layout_name):
    """(layout, closed) of a layout file."""
    district, target, closed = tracks.course_kind(layout_name)
    kind = tracks._layout_kind(layout_name)[1]
    rng = random.Random(zlib.crc32(layout_name.encode()))
    steps = _circuit(rng, target, district) if closed else _point_to_point(rng, target, district)
    sections = _sections(steps, district, rng)
    nodes = tracklayout.centre_line(Layout(sections, []), tracks.game_pieces())
    return Layout(sections, _objects(rng, nodes, kind, closed)), closed


def lap_length(layout_name):
    """The length of the course's spline in world units, closed for a circuit."""
    layout, closed = course(layout_name)
    return tracklayout.spline_length(tracklayout.centre_line(layout, tracks.game_pieces()), closed)


def layout_files():
    """{file name: bytes} of every track layout file."""
    out = {}
    for row in names.TRACK_LAYOUT_ROWS:
        name = names.NAMES[row]
        out[name] = tracklayout.encode(course(name)[0])
    return out
