"""The five district scenes (causeway.m3g, downtown.m3g, palmharbour.m3g, portcrescent.m3g,
sunsethills.m3g): one World whose children are the meshes a track file's pieces copy.

A track file's section names a road piece of splines.bin (tracks.game_pieces()) and lists the
world's children that dress it: the race copies child k's first child (a mesh), scales it by 0.1
and places it with the section's transform, the same transform that carries the piece's centre
line. So every mesh here follows its piece's centre line from the origin heading along +z, in
units ten times the world's.

Child order, the same in every district: for each piece in game_pieces() order its PARTS, then,
for each flat straight (crossing_pieces()), its CROSSING_PARTS. section_children() gives the child
indices of a section.

    asphalt     the road surface with its lane lines
    kerbs       kerbs and pavements on both sides
    buildings   blocks along both sides, with street lamps
    lights      the lamps' light pools on the road (additive)
    crossing    a cross street's surface across the piece at CROSSING_DISTANCE (intersections)
    corners     kerbs, pavements and blocks on both sides, open where the cross street runs
"""

import math
import zlib

from PIL import Image, ImageDraw

from . import m3g, tracks
from .meshkit import StripBuilder
from .textures import image2d

PARTS = ("asphalt", "kerbs", "buildings", "lights")
CROSSING_PARTS = ("crossing", "corners")
# An intersection section uses these in place of PARTS.
INTERSECTION_PARTS = ("asphalt", "crossing", "corners", "lights")

# Where the cross street's centre line crosses an intersection piece, in world units from its
# start (between the two spawn points of cross traffic, 5.5 and 7.0).
CROSSING_DISTANCE = 6.25


def crossing_pieces():
    """Indices of the flat straights in game_pieces(): the pieces that can hold an intersection."""
    out = []
    for i, piece in enumerate(tracks.game_pieces()):
        xs = {n[0] for n in piece.nodes}
        ys = {n[1] for n in piece.nodes}
        if xs == {0} and ys == {0} and all(n[3] == 0 for n in piece.nodes):
            out.append(i)
    return out


def environment_children():
    """[(piece index, part)] of the environment world's children, in child order."""
    pieces = len(tracks.game_pieces())
    order = [(p, part) for p in range(pieces) for part in PARTS]
    order += [(p, part) for p in crossing_pieces() for part in CROSSING_PARTS]
    return order


def child_index(piece, part):
    """The world's child index of one part of a piece; ValueError when the piece has no such part."""
    try:
        return environment_children().index((piece, part))
    except ValueError:
        raise ValueError(f"piece {piece} has no {part} child") from None


def section_children(piece, intersection=False):
    """[(part, child index)] that dress a section of the piece, in drawing order; an intersection
    (only on crossing_pieces()) opens the sides for a cross street."""
    parts = INTERSECTION_PARTS if intersection else PARTS
    return [(part, child_index(piece, part)) for part in parts]


# --- the centre line of a piece ------------------------------------------------------------------

SCALE = 10.0  # mesh units per world unit: the race shows the meshes at 0.1
POSITION_SCALE = 1 / 16
TEXCOORD_SCALE = 1 / 512


class CentreLine:
    """A piece's centre line: a straight from the origin along +z to the piece's end, rising and
    falling through its nodes' heights (crests and dips), or an arc of the rating's radius turning
    by the piece's turn. Distances are measured in the ground plane."""

    def __init__(self, piece):
        nodes = [(x / tracks.ONE, y / tracks.ONE, z / tracks.ONE, r) for x, y, z, r in piece.nodes]
        self.rating = nodes[0][3]
        self.bend = piece.turn != 0
        if not self.bend:
            self.end = tuple(piece.end)
            self.length = math.hypot(self.end[0], self.end[2])
            # (distance, height) through the nodes to the end.
            self.heights = [(math.hypot(x, z), y) for x, y, z, _ in nodes] + [(self.length, self.end[1])]
        else:
            self.radius = tracks.BEND_RADII[abs(self.rating)]
            self.side = -1.0 if piece.turn > 0 else 1.0
            self.angle = math.radians(abs(piece.turn))
            self.length = self.radius * self.angle

    def _height(self, s):
        for (s0, y0), (s1, y1) in zip(self.heights, self.heights[1:]):
            if s <= s1:
                return y0 + (y1 - y0) * (s - s0) / (s1 - s0) if s1 > s0 else y1
        return self.heights[-1][1]

    def at(self, s):
        """(point, (dx, dz) heading) at distance s along the piece."""
        if not self.bend:
            dx, dz = self.end[0] / self.length, self.end[2] / self.length
            return (dx * s, self._height(s), dz * s), (dx, dz)
        a = s / self.radius
        point = (self.side * (self.radius - self.radius * math.cos(a)), 0.0, self.radius * math.sin(a))
        return point, (self.side * math.sin(a), math.cos(a))

    def point(self, s, lateral, height=0.0):
        """The point `lateral` to the right of the centre line at s (right of the direction of travel),
        `height` above the road, in mesh units."""
        (x, y, z), (dx, dz) = self.at(s)
        return ((x - dz * lateral) * SCALE, (y + height) * SCALE, (z + dx * lateral) * SCALE)

    def stations(self, s0=0.0, s1=None, step=None):
        """Distances from s0 to s1 (the end) at most `step` apart (finer on tight bends), and every
        node between them where the road's height turns."""
        s1 = self.length if s1 is None else s1
        if step is None:
            step = min(4.0, self.radius * math.radians(15)) if self.bend else 8.0
        n = max(1, math.ceil((s1 - s0) / step - 1e-9))
        out = {s0 + (s1 - s0) * i / n for i in range(n + 1)}
        if not self.bend and any(y for _, y in self.heights):
            out |= {d for d, _ in self.heights if s0 < d < s1}
        return sorted(out)


# --- the districts -------------------------------------------------------------------------------

# Per district: the wall colours of its blocks, their height range (world units), the lamps' light
# colour and whether kerbs are red and white.
DISTRICT_STYLES = {
    "causeway": dict(walls=[(150, 170, 190), (120, 140, 160), (190, 200, 205)], heights=(1.5, 3.0),
                     light=(255, 190, 110), racing_kerbs=True),
    "sunsethills": dict(walls=[(225, 200, 160), (235, 215, 185), (200, 160, 130)], heights=(1.2, 2.5),
                        light=(255, 200, 120), racing_kerbs=False),
    "portcrescent": dict(walls=[(200, 110, 60), (60, 130, 140), (170, 170, 175)], heights=(1.8, 3.5),
                         light=(255, 220, 160), racing_kerbs=True),
    "palmharbour": dict(walls=[(245, 225, 200), (200, 230, 225), (250, 205, 190)], heights=(2.0, 4.0),
                        light=(255, 235, 190), racing_kerbs=False),
    "downtown": dict(walls=[(130, 140, 160), (100, 110, 130), (170, 175, 185)], heights=(4.0, 9.0),
                     light=(200, 220, 255), racing_kerbs=False),
}

ROAD_HALF_WIDTH = 1.5  # four lanes of 0.6 and a shoulder
KERB_WIDTH, KERB_HEIGHT = 0.15, 0.06
PAVEMENT_OUTER = 2.8
BUILDING_FRONT, BUILDING_BACK = 3.0, 5.5
LAMP_LATERAL, LAMP_HEIGHT, LAMP_SPACING = 2.55, 2.2, 16.0
CROSSING_HALF_WIDTH = ROAD_HALF_WIDTH
ROAD_TEXTURE_LENGTH = 6.0  # world units of road one repeat of the road texture covers
FACADE_BAY, FACADE_STOREY = 2.0, 1.5  # world units of a window bay and a storey
CROSSING_GAP = (CROSSING_DISTANCE - CROSSING_HALF_WIDTH - KERB_WIDTH,
                CROSSING_DISTANCE + CROSSING_HALF_WIDTH + KERB_WIDTH)


def _rng(*key):
    """A number in 0..1 from a key, the same every run."""
    return (zlib.crc32(repr(key).encode()) % 10007) / 10007


def _shade(colour, factor):
    return tuple(max(0, min(255, round(c * factor))) for c in colour)


# --- textures ------------------------------------------------------------------------------------


def _texture(picture, blending=m3g.Texture2D.FUNC_MODULATE, image_filter=m3g.Texture2D.FILTER_LINEAR):
    return m3g.Texture2D(image=image2d(picture.transpose(Image.FLIP_TOP_BOTTOM)), blending=blending,
                         image_filter=image_filter)


def road_picture():
    """One repeat of the road, 3.0 units across (s) and 6.0 along (t): asphalt grain, solid edge lines,
    a double yellow centre line and dashed lane lines."""
    w, h = 64, 64
    image = Image.new("RGB", (w, h), (78, 78, 82))
    px = image.load()
    for y in range(h):
        for x in range(w):
            g = int(_rng("grain", x, y) * 18) - 9
            px[x, y] = (78 + g, 78 + g, 82 + g)
    d = ImageDraw.Draw(image)
    px_per_unit = w / (2 * ROAD_HALF_WIDTH)

    def column(lateral):
        return (lateral + ROAD_HALF_WIDTH) * px_per_unit

    for lateral in (-1.42, 1.42):  # edge lines
        x = column(lateral)
        d.rectangle((x - 1, 0, x, h - 1), fill=(235, 235, 230))
    for lateral in (-0.05, 0.05):  # double yellow centre line
        x = column(lateral)
        d.rectangle((round(x) - 1, 0, round(x), h - 1), fill=(235, 195, 50))
    for lateral in (-0.6, 0.6):  # dashed lane lines
        x = column(lateral)
        d.rectangle((round(x) - 1, 0, round(x), h // 2 - 1), fill=(235, 235, 230))
    return image


def kerb_picture(racing):
    """The band from the road's edge to the pavement's outer edge (s 0..1): the kerb (red and white
    blocks or grey stone), then paving slabs; t along the road, one repeat per 2.0 units."""
    image = Image.new("RGB", (64, 32), (170, 168, 160))
    d = ImageDraw.Draw(image)
    kerb = round(64 * KERB_WIDTH / (PAVEMENT_OUTER - ROAD_HALF_WIDTH))
    for y in range(0, 32, 8):
        for x in range(kerb, 64, 12):
            d.rectangle((x + 1, y + 1, x + 11, y + 7), fill=(186, 184, 176))
    for y in range(0, 32, 8):
        colour = ((215, 40, 35) if (y // 8) % 2 else (240, 240, 240)) if racing else (140, 140, 138)
        d.rectangle((0, y, kerb - 1, y + 7), fill=colour)
    return image


def facade_picture():
    """Two bays of two storeys of a wall (near white: the blocks' colours modulate it) with windows,
    some lit. The top-left pixel is plain wall, for surfaces without windows."""
    image = Image.new("RGB", (64, 64), (235, 235, 235))
    d = ImageDraw.Draw(image)
    for storey in range(2):
        for bay in range(2):
            x0, y0 = bay * 32 + 7, storey * 32 + 8
            lit = (storey + bay) % 3 == 0
            d.rectangle((x0, y0, x0 + 17, y0 + 15), fill=(255, 230, 150) if lit else (60, 75, 100))
            d.line((x0 + 9, y0, x0 + 9, y0 + 15), fill=(200, 200, 200))
    return image


def glow_picture():
    image = Image.new("RGB", (32, 32), (0, 0, 0))
    px = image.load()
    for y in range(32):
        for x in range(32):
            r = min(1.0, math.hypot(x - 15.5, y - 15.5) / 16)
            v = round(255 * (1 - r) ** 2)
            px[x, y] = (v, v, v)
    return image


WALL_TEXEL = (0.5 / 64, 1 - 0.5 / 64)  # (s, t) of the facade's plain top-left pixel


def _appearance(texture, blending=None, layer=0):
    mode = m3g.CompositingMode(blending=blending, depth_write_enabled=blending is None) if blending else None
    return m3g.Appearance(layer=layer, compositing_mode=mode, polygon_mode=m3g.PolygonMode(culling=m3g.PolygonMode.CULL_NONE),
                          textures=[texture])


class DistrictLook:
    """The appearances every piece of one district shares."""

    def __init__(self, district):
        self.style = DISTRICT_STYLES[district]
        self.road = _appearance(_texture(road_picture()))
        self.kerb = _appearance(_texture(kerb_picture(self.style["racing_kerbs"])))
        self.facade = _appearance(_texture(facade_picture()))
        self.glow = _appearance(_texture(glow_picture()), m3g.CompositingMode.ALPHA_ADD, layer=10)


# --- the parts -----------------------------------------------------------------------------------

WHITE = (255, 255, 255)


def _ribbon(b, line, lat0, lat1, h0, h1, u0, u1, stations, t_of, colour):
    """A strip along the centre line between two (lateral, height) edges."""
    points, uvs = [], []
    for s in stations:
        points += [line.point(s, lat0, h0), line.point(s, lat1, h1)]
        t = t_of(s)
        uvs += [(u0, t), (u1, t)]
    b.strip(points, uvs, colour)


def _spans(line, gap):
    """The stretches of the piece outside the gap (s0, s1), or all of it without one."""
    if gap is None:
        return [(0.0, line.length)]
    return [(0.0, gap[0]), (gap[1], line.length)]


def asphalt(line, look):
    b = StripBuilder()
    b.submesh(look.road)
    _ribbon(b, line, -ROAD_HALF_WIDTH, ROAD_HALF_WIDTH, 0, 0, 0.0, 1.0, line.stations(), lambda s: s / ROAD_TEXTURE_LENGTH,
            WHITE)
    return b


def _kerbs_into(b, line, look, gap=None):
    b.submesh(look.kerb)
    for s0, s1 in _spans(line, gap):
        stations = line.stations(s0, s1)
        for side in (-1, 1):  # one band from the road's edge, rising to the pavement's height
            _ribbon(b, line, side * ROAD_HALF_WIDTH, side * PAVEMENT_OUTER, 0, KERB_HEIGHT, 0.0, 1.0, stations,
                    lambda s: s / 2, WHITE)


def kerbs(line, look):
    b = StripBuilder()
    _kerbs_into(b, line, look)
    return b


def _blocks(line, s0, s1, side, key):
    """(start, end) of the blocks along one side of a stretch: 6 to 13 units long, 0.6 apart."""
    out, s = [], s0 + 0.3
    while s1 - s > 2.0:
        length = min(s1 - 0.3 - s, 6.0 + 7.0 * _rng(key, side, round(s, 2)))
        if s1 - 0.3 - (s + length) < 2.0:
            length = s1 - 0.3 - s
        out.append((s, s + length))
        s += length + 0.6
    return out


def _buildings_into(b, line, look, key, gap=None):
    style = look.style
    b.submesh(look.facade)
    low, high = style["heights"]
    for s0, s1 in _spans(line, gap):
        for side in (-1, 1):
            for k, (a, z) in enumerate(_blocks(line, s0, s1, side, key)):
                pick = _rng(key, side, k, "block")
                colour = style["walls"][int(pick * len(style["walls"])) % len(style["walls"])]
                height = low + (high - low) * _rng(key, side, k, "height")
                stations = line.stations(a, z)
                front, back = side * BUILDING_FRONT, side * BUILDING_BACK
                rows = height / FACADE_STOREY

                def along(s, a=a):
                    return (s - a) / (2 * FACADE_BAY)

                points, uvs = [], []
                for s in stations:  # the facade facing the road
                    points += [line.point(s, front, 0), line.point(s, front, height)]
                    uvs += [(along(s), 0.0), (along(s), rows / 2)]
                b.strip(points, uvs, colour)
                _ribbon(b, line, front, back, height, height, WALL_TEXEL[0], WALL_TEXEL[0], stations, lambda s: WALL_TEXEL[1],
                        _shade(colour, 0.55))  # the roof
                for s in (a, z):  # the ends
                    depth = (BUILDING_BACK - BUILDING_FRONT) / (2 * FACADE_BAY)
                    b.quad([line.point(s, front, 0), line.point(s, back, 0), line.point(s, back, height),
                            line.point(s, front, height)],
                           [(0.0, 0.0), (depth, 0.0), (depth, rows / 2), (0.0, rows / 2)], _shade(colour, 0.75))
    for s, side in _lamps(line, gap):  # lamp posts: a slim box on the pavement
        r = 0.05
        lat = side * LAMP_LATERAL
        corners = [(s - r, lat - r), (s + r, lat - r), (s + r, lat + r), (s - r, lat + r), (s - r, lat - r)]
        points, uvs = [], []
        for cs, cl in corners:
            points += [line.point(cs, cl, 0), line.point(cs, cl, LAMP_HEIGHT)]
            uvs += [WALL_TEXEL, WALL_TEXEL]
        b.strip(points, uvs, (55, 58, 62))


def buildings(line, look, key):
    b = StripBuilder()
    _buildings_into(b, line, look, key)
    return b


def _lamps(line, gap=None):
    """(distance, side) of the street lamps: every LAMP_SPACING, sides taking turns, none in the gap."""
    out = []
    s, side = LAMP_SPACING / 4, 1
    while s < line.length - 0.5:
        if gap is None or not gap[0] - 0.5 <= s <= gap[1] + 0.5:
            out.append((s, side))
        s += LAMP_SPACING / 2
        side = -side
    return out


def lights(line, look, gap=None):
    """Additive light: a pool on the road under each lamp and a glow at its head."""
    b = StripBuilder()
    b.submesh(look.glow)
    colour = look.style["light"]
    for s, side in _lamps(line, gap):
        lat = side * LAMP_LATERAL
        pool = side * (LAMP_LATERAL - 1.1)
        b.quad([line.point(s - 1.3, pool - 1.3, 0.08), line.point(s + 1.3, pool - 1.3, 0.08),
                line.point(s + 1.3, pool + 1.3, 0.08), line.point(s - 1.3, pool + 1.3, 0.08)],
               [(0, 0), (1, 0), (1, 1), (0, 1)], _shade(colour, 0.55))
        for ds, dl in ((0.35, 0.0), (0.0, 0.35)):  # two crossed quads around the lamp head
            b.quad([line.point(s - ds, lat - dl, LAMP_HEIGHT - 0.35), line.point(s + ds, lat + dl, LAMP_HEIGHT - 0.35),
                    line.point(s + ds, lat + dl, LAMP_HEIGHT + 0.35), line.point(s - ds, lat - dl, LAMP_HEIGHT + 0.35)],
                   [(0, 0), (1, 0), (1, 1), (0, 1)], colour)
    if b.empty():  # a piece too short for a lamp still has its child: one faint pool
        s = line.length / 2
        b.quad([line.point(s - 1, -1, 0.08), line.point(s + 1, -1, 0.08), line.point(s + 1, 1, 0.08),
                line.point(s - 1, 1, 0.08)], [(0, 0), (1, 0), (1, 1), (0, 1)], _shade(colour, 0.2))
    return b


def crossing(line, look):
    """The cross street's surface, just above the road, reaching past the blocks on both sides."""
    b = StripBuilder()
    b.submesh(look.road)
    c = CROSSING_DISTANCE
    reach = BUILDING_BACK + 1.5
    lats = [-reach + 2 * reach * i / 6 for i in range(7)]
    points, uvs = [], []
    for lat in lats:
        points += [line.point(c - CROSSING_HALF_WIDTH, lat, 0.01), line.point(c + CROSSING_HALF_WIDTH, lat, 0.01)]
        uvs += [(0.0, lat / ROAD_TEXTURE_LENGTH), (1.0, lat / ROAD_TEXTURE_LENGTH)]
    b.strip(points, uvs, WHITE)
    return b


def corners(line, look, key):
    """Kerbs, pavements and blocks on both sides, open where the cross street runs."""
    b = StripBuilder()
    _kerbs_into(b, line, look, CROSSING_GAP)
    _buildings_into(b, line, look, key + ("corners",), CROSSING_GAP)
    return b


# --- the scene -----------------------------------------------------------------------------------


def _part(line, look, piece, part):
    key = (piece, part)
    if part == "asphalt":
        return asphalt(line, look)
    if part == "kerbs":
        return kerbs(line, look)
    if part == "buildings":
        return buildings(line, look, key)
    if part == "lights":
        return lights(line, look)
    if part == "crossing":
        return crossing(line, look)
    if part == "corners":
        return corners(line, look, key)
    raise ValueError(f"unknown part {part}")


def environment_world(district):
    """The district's World: its children in environment_children() order, each a group holding
    the part's mesh."""
    look = DistrictLook(district)
    lines = [CentreLine(p) for p in tracks.game_pieces()]
    children = []
    for piece, part in environment_children():
        mesh = _part(lines[piece], look, piece, part).mesh(position_scale=POSITION_SCALE, texcoord_scale=TEXCOORD_SCALE)
        children.append(m3g.Group(children=[mesh]))
    return m3g.World(children=children)


def environment_files():
    """{file name: bytes} of the five district scenes."""
    return {f"{d}.m3g": m3g.write_m3g([environment_world(d)], authoring="respack district " + d)
            for d in tracks.environment_names()}
