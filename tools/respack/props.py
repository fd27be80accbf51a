"""objects.m3g (resource 59): the 25 models the object table names by merged id 0x100 + root: the
roadside props of objecttable.PROPS at roots 0-22, the line marker (start, finish and lap line) at
root 23 and the sparks at root 24.

The race replaces each mesh's texture with the master texture (texture_civilian_and_cop_master
texture, cartextures.MASTER_FX's "prop" swatches), dresses it with the object appearance its
blending picks (none: opaque) and shows it at 0.1 on the road: ten units here are one world unit,
+y up, the object's front towards +z. Props are boxes and prisms on a swatch, coloured by their
vertex colours (the texture modulates them) and shaded by the way each face looks, since the
race draws them unlit.
"""

import math

from . import cartextures, objecttable
from .m3g import Group, write_m3g
from .meshkit import Atlas, StripBuilder

SCALE = 10.0  # units per world unit
LINE_MARKER_ROOT, SPARKS_ROOT = len(objecttable.PROPS), len(objecttable.PROPS) + 1
_MASTER = Atlas(*cartextures.MASTER_SIZE)
TOP, SIDE_A, SIDE_B = 1.0, 0.82, 0.66  # shading of faces looking up and to either side


def _swatch(name):
    left, top, right, bottom = cartextures.MASTER_FX["prop " + name]
    return lambda u, v: _MASTER.st(left + (0.1 + 0.8 * u) * (right - left), bottom - (0.1 + 0.8 * v) * (bottom - top))


def _shade(colour, f):
    return tuple(min(255, round(c * f)) for c in colour)


class Prop:
    """Boxes and prisms in world units (converted to the scene's units), each on a swatch."""

    def __init__(self):
        self.b = StripBuilder()
        self.b.submesh(None)

    def box(self, lo, hi, colour, swatch="white"):
        uv = _swatch(swatch)
        (x0, y0, z0), (x1, y1, z1) = ([c * SCALE for c in p] for p in (lo, hi))
        ring = [(x0, z0), (x1, z0), (x1, z1), (x0, z1)]
        for k in range(4):
            (ax, az), (bx, bz) = ring[k], ring[(k + 1) % 4]
            self.b.quad([(ax, y0, az), (bx, y0, bz), (bx, y1, bz), (ax, y1, az)], [uv(0, 0), uv(1, 0), uv(1, 1), uv(0, 1)],
                        _shade(colour, SIDE_A if k % 2 else SIDE_B))
        self.b.quad([(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)], [uv(0, 0), uv(1, 0), uv(1, 1), uv(0, 1)],
                    _shade(colour, TOP))

    def prism(self, centre, r0, r1, y0, y1, colour, swatch="white", sides=8, cap=True):
        """An upright prism (a frustum when r0 != r1) around centre (x, z)."""
        uv = _swatch(swatch)
        cx, cz = (c * SCALE for c in centre)
        r0, r1, y0, y1 = (c * SCALE for c in (r0, r1, y0, y1))
        points, uvs, colours = [], [], []
        for k in range(sides + 1):
            a = 2 * math.pi * k / sides
            s, c = math.sin(a), math.cos(a)
            f = SIDE_B + (SIDE_A - SIDE_B) * (0.5 + 0.5 * c)
            points += [(cx + r0 * s, y0, cz + r0 * c), (cx + r1 * s, y1, cz + r1 * c)]
            uvs += [uv(k / sides, 0), uv(k / sides, 1)]
            colours += [_shade(colour, f)] * 2
        self.b.strip(points, uvs, colours)
        if cap and r1 > 0:
            ring = []
            for k in range(sides):
                a = 2 * math.pi * k / sides
                ring.append((cx + r1 * math.sin(a), y1, cz + r1 * math.cos(a)))
            order = [ring[0], ring[1], ring[-1]]  # a polygon as a strip: 0, 1, n-1, 2, n-2, ...
            lo, hi = 2, sides - 2
            while lo <= hi:
                order.append(ring[lo])
                lo += 1
                if lo <= hi:
                    order.append(ring[hi])
                    hi -= 1
            self.b.strip(order, [uv(0.5, 0.5)] * len(order), _shade(colour, TOP))

    def quad(self, corners, colour, swatch="white"):
        uv = _swatch(swatch)
        self.b.quad([tuple(c * SCALE for c in p) for p in corners], [uv(0, 0), uv(1, 0), uv(1, 1), uv(0, 1)], colour)

    def root(self, index):
        return Group(user_id=100 * index + 1, children=[self.b.mesh(position_scale=1 / 64)])


GREY, DARK, RED, ORANGE, GREEN, BLUE, YELLOW, WOOD, WHITE = (
    (150, 150, 155), (60, 60, 64), (200, 40, 35), (240, 120, 20), (40, 110, 60), (40, 70, 160), (235, 200, 40),
    (150, 105, 60), (240, 240, 240))


def _road_block(p):
    p.box((-0.35, 0.0, -0.08), (0.35, 0.22, 0.08), WHITE, "stripes")
    for x in (-0.3, 0.3):
        p.box((x - 0.03, 0.0, -0.12), (x + 0.03, 0.06, 0.12), DARK, "dark")


def _barrier(p):
    p.box((-0.5, 0.0, -0.1), (0.5, 0.08, 0.1), GREY)
    p.box((-0.5, 0.08, -0.05), (0.5, 0.3, 0.05), GREY)


def _dumpster(p):
    p.box((-0.3, 0.03, -0.2), (0.3, 0.35, 0.2), GREEN)
    p.box((-0.31, 0.35, -0.21), (0.31, 0.38, 0.21), DARK, "dark")


def _bin(p):
    p.prism((0, 0), 0.09, 0.1, 0.0, 0.28, GREY)
    p.prism((0, 0), 0.105, 0.0, 0.28, 0.32, DARK, "dark")


def _bench(p):
    p.box((-0.3, 0.12, -0.08), (0.3, 0.15, 0.08), WOOD)
    p.box((-0.3, 0.15, -0.09), (0.3, 0.32, -0.07), WOOD)
    for x in (-0.26, 0.26):
        p.box((x - 0.02, 0.0, -0.07), (x + 0.02, 0.12, 0.07), DARK, "dark")


def _hydrant(p):
    p.prism((0, 0), 0.05, 0.05, 0.0, 0.2, RED)
    p.prism((0, 0), 0.055, 0.0, 0.2, 0.25, RED)
    p.box((-0.08, 0.12, -0.025), (0.08, 0.16, 0.025), RED)


def _lamp_post(p):
    p.prism((0, 0), 0.04, 0.03, 0.0, 2.2, DARK, "dark", sides=6)
    p.box((-0.03, 2.15, 0.0), (0.03, 2.2, 0.5), DARK, "dark")
    p.box((-0.06, 2.1, 0.4), (0.06, 2.15, 0.6), YELLOW)


def _sign(p):
    p.prism((0, 0), 0.02, 0.02, 0.0, 0.9, GREY, sides=6)
    p.box((-0.2, 0.7, -0.01), (0.2, 1.0, 0.01), BLUE)
    p.quad([(-0.15, 0.8, 0.012), (0.1, 0.8, 0.012), (0.1, 0.9, 0.012), (-0.15, 0.9, 0.012)], WHITE)


def _palm_tree(p):
    p.prism((0, 0), 0.08, 0.05, 0.0, 2.4, WOOD, sides=6)
    for k in range(6):
        a = 2 * math.pi * k / 6
        s, c = math.sin(a), math.cos(a)
        p.quad([(0.0, 2.4, 0.0), (0.15 * c, 2.45, -0.15 * s), (0.9 * s, 2.1, 0.9 * c), (0.9 * s - 0.15 * c, 2.2, 0.9 * c + 0.15 * s)],
               GREEN)


def _cone(p):
    p.box((-0.08, 0.0, -0.08), (0.08, 0.015, 0.08), ORANGE)
    p.prism((0, 0), 0.06, 0.01, 0.015, 0.2, ORANGE, "stripes")


def _mailbox(p):
    p.prism((0, 0), 0.02, 0.02, 0.0, 0.25, DARK, "dark", sides=6)
    p.box((-0.1, 0.25, -0.08), (0.1, 0.42, 0.08), BLUE)


def _newspaper_box(p):
    p.box((-0.12, 0.0, -0.1), (0.12, 0.35, 0.1), YELLOW)
    p.quad([(-0.09, 0.2, 0.101), (0.09, 0.2, 0.101), (0.09, 0.32, 0.101), (-0.09, 0.32, 0.101)], DARK, "dark")


def _bollard(p):
    p.prism((0, 0), 0.05, 0.05, 0.0, 0.3, GREY)
    p.prism((0, 0), 0.052, 0.052, 0.22, 0.26, YELLOW, cap=False)


def _trash_bags(p):
    for x, z, r in ((-0.08, 0.0, 0.09), (0.07, 0.03, 0.08), (0.0, -0.08, 0.07)):
        p.prism((x, z), r, r * 0.5, 0.0, r * 1.6, DARK, "dark", sides=6)


def _pallet(p):
    for x in (-0.2, 0.0, 0.2):
        p.box((x - 0.04, 0.0, -0.2), (x + 0.04, 0.05, 0.2), WOOD)
    p.box((-0.25, 0.05, -0.2), (0.25, 0.07, 0.2), WOOD)


def _barrel(p):
    p.prism((0, 0), 0.1, 0.1, 0.0, 0.3, ORANGE)
    p.prism((0, 0), 0.102, 0.102, 0.1, 0.14, WHITE, cap=False)


def _tyre_stack(p):
    for k in range(4):
        p.prism((0, 0), 0.14, 0.14, k * 0.07, k * 0.07 + 0.07, DARK, "dark", cap=k == 3)


def _fence(p):
    for x in (-0.6, 0.0, 0.6):
        p.box((x - 0.02, 0.0, -0.02), (x + 0.02, 0.5, 0.02), GREY)
    p.box((-0.6, 0.1, -0.005), (0.6, 0.5, 0.005), (190, 190, 195))


def _phone_booth(p):
    p.box((-0.15, 0.0, -0.15), (0.15, 0.8, 0.15), BLUE)
    p.quad([(-0.1, 0.2, 0.151), (0.1, 0.2, 0.151), (0.1, 0.7, 0.151), (-0.1, 0.7, 0.151)], (140, 170, 200))


def _bus_stop(p):
    for x in (-0.5, 0.5):
        p.box((x - 0.02, 0.0, -0.22), (x + 0.02, 0.8, -0.18), GREY)
    p.box((-0.55, 0.8, -0.3), (0.55, 0.84, 0.2), GREY)
    p.box((-0.5, 0.1, -0.22), (0.5, 0.75, -0.2), (160, 190, 210))
    p.box((-0.4, 0.18, -0.15), (0.4, 0.21, 0.0), WOOD)


def _billboard(p):
    for x in (-0.5, 0.5):
        p.box((x - 0.04, 0.0, -0.04), (x + 0.04, 1.2, 0.04), DARK, "dark")
    p.box((-0.8, 1.2, -0.03), (0.8, 1.9, 0.03), YELLOW)
    p.quad([(-0.7, 1.3, 0.031), (0.7, 1.3, 0.031), (0.7, 1.8, 0.031), (-0.7, 1.8, 0.031)], RED, "stripes")


def _crate(p):
    p.box((-0.15, 0.0, -0.15), (0.15, 0.3, 0.15), WOOD)


def _water_tank(p):
    p.prism((0, 0), 0.25, 0.25, 0.0, 0.6, (90, 140, 190), sides=10)
    p.prism((0, 0), 0.26, 0.0, 0.6, 0.7, GREY, sides=10)


PROP_BUILDERS = {
    "road block": _road_block, "barrier": _barrier, "dumpster": _dumpster, "bin": _bin, "bench": _bench,
    "hydrant": _hydrant, "lamp post": _lamp_post, "sign": _sign, "palm tree": _palm_tree, "cone": _cone,
    "mailbox": _mailbox, "newspaper box": _newspaper_box, "bollard": _bollard, "trash bags": _trash_bags,
    "pallet": _pallet, "barrel": _barrel, "tyre stack": _tyre_stack, "fence": _fence, "phone booth": _phone_booth,
    "bus stop": _bus_stop, "billboard": _billboard, "crate": _crate, "water tank": _water_tank,
}


def line_marker(p):
    """A chequered line across the road (3.0 wide) with posts and a banner over it."""
    p.quad([(-1.5, 0.02, -0.15), (1.5, 0.02, -0.15), (1.5, 0.02, 0.15), (-1.5, 0.02, 0.15)], WHITE, "chequer")
    for x in (-1.75, 1.75):
        p.box((x - 0.05, 0.0, -0.05), (x + 0.05, 1.6, 0.05), GREY)
    p.box((-1.8, 1.4, -0.03), (1.8, 1.7, 0.03), WHITE, "chequer")


def sparks(p):
    for a in (0.0, math.pi / 3, 2 * math.pi / 3):
        s, c = math.sin(a), math.cos(a)
        p.quad([(-0.1 * c, -0.1, -0.1 * s), (0.1 * c, -0.1, 0.1 * s), (0.1 * c, 0.1, 0.1 * s), (-0.1 * c, 0.1, -0.1 * s)],
               (255, 220, 120))


def object_roots():
    """The roots of objects.m3g in merged-id order."""
    roots = []
    for index, (name, *_rest) in enumerate(objecttable.PROPS):
        p = Prop()
        PROP_BUILDERS[name](p)
        roots.append(p.root(index))
    for index, build in ((LINE_MARKER_ROOT, line_marker), (SPARKS_ROOT, sparks)):
        p = Prop()
        build(p)
        roots.append(p.root(index))
    return roots


def object_files():
    return {"objects.m3g": write_m3g(object_roots(), authoring="respack objects")}
