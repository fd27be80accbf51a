"""The race's skies: the sky domes of skydomes.m3g (one root per district, the merged id the track
table names picks it), their skyline textures, the districts' environment maps (what the cars
reflect) and the storm's lightning: the nodes lightning_A_01.m3g ... lightning_D_02.m3g and their
two textures.

The race textures a dome with its district's skyline, dresses it with library appearance 0, shows
it at 0.25 and moves it to the camera's eye every frame, so a dome of DOME_RADIUS (60 world units)
stays inside the camera's far plane (75). The skyline's lower rows (the city's silhouette) sit
just above the horizon; its bottom row is the district's fog colour, which the road fades into.
The lightning nodes hang under the dome (the same units): bolt k of row A-D faces the eye from
its own direction; _01 is the bolt, _02 its after-image.
"""

import math
import zlib

from PIL import Image, ImageDraw

from . import tracks
from .drawing import vertical_gradient
from .m3g import Group, write_m3g
from .meshkit import StripBuilder

DOME_SCALE = 0.25  # the race shows the dome at this scale
DOME_RADIUS = 60.0 / DOME_SCALE
SEGMENTS = 16
SKYLINE_REPEATS = 4  # the skyline picture goes round the dome this many times
# (elevation in degrees, texture t): the picture's bottom just under the horizon, its silhouettes
# up to about 14 degrees, its top colour overhead.
RINGS = [(-8.0, 0.0), (0.0, 0.12), (6.0, 0.35), (14.0, 0.6), (30.0, 0.8), (55.0, 0.93), (90.0, 1.0)]
SKY_SIZE = (128, 64)
ENVMAP_SIZE = (64, 64)

# Per district: the colour overhead (the horizon takes the fog colour of the track table) and the
# silhouette's colour.
SKY_COLOURS = {
    "causeway": ((70, 110, 170), (60, 70, 90)),
    "sunsethills": ((95, 80, 150), (90, 60, 70)),
    "portcrescent": ((50, 90, 130), (40, 55, 65)),
    "palmharbour": ((40, 130, 210), (90, 120, 130)),
    "downtown": ((25, 30, 55), (20, 22, 35)),
}
LIGHTNING_ROWS = "ABCD"
LIGHTNING_AZIMUTHS = {"A": 20.0, "B": 110.0, "C": 200.0, "D": 290.0}  # degrees from +z towards +x


def _environments():
    return dict(zip(tracks.environment_names(), tracks.game_environments()))


def _fog(district):
    return _environments()[district].fog


def _rgb(value):
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255)


def _rng(*key):
    return (zlib.crc32(repr(key).encode()) % 10007) / 10007


# --- pictures -----------------------------------------------------------------------------------


def skyline_picture(district):
    """A gradient from the colour overhead (top) to the fog colour (bottom) behind a city's
    silhouette with a few lit windows."""
    top, silhouette = SKY_COLOURS[district]
    horizon = _rgb(_fog(district))
    w, h = SKY_SIZE
    image = vertical_gradient((w, h), top, horizon)
    d = ImageDraw.Draw(image)
    x, k = 0, 0
    far = tuple(round(0.5 * a + 0.5 * b) for a, b in zip(silhouette, horizon))
    while x < w:  # two rows of blocks: far ones paler, near ones darker; both wrap at the edges
        for row, colour, tallest in ((0, far, 30), (1, silhouette, 22)):
            bw = 5 + int(_rng(district, row, k) * 9)
            bh = 6 + int(_rng(district, row, k, "h") * tallest)
            left = x + int(_rng(district, row, k, "x") * 4)
            d.rectangle((left, h - 1 - bh, min(w - 1, left + bw), h - 1), fill=colour)
            if row == 1:
                for wy in range(h - bh + 2, h - 3, 4):
                    for wx in range(left + 1, min(w - 1, left + bw) - 1, 3):
                        if _rng(district, k, wx, wy) < 0.25:
                            d.point((wx, wy), fill=(255, 220, 140))
        x += 9
        k += 1
    return image


def envmap_picture(district):
    """A hemisphere map: the sky overhead in the middle, the city's walls around it, the dark
    road at the rim."""
    top, silhouette = SKY_COLOURS[district]
    horizon = _rgb(_fog(district))
    w, h = ENVMAP_SIZE
    image = Image.new("RGB", (w, h))
    px = image.load()
    for y in range(h):
        for x in range(w):
            dx, dy = (x + 0.5) / w * 2 - 1, (y + 0.5) / h * 2 - 1
            r = math.hypot(dx, dy)
            a = math.atan2(dy, dx)
            if r < 0.55:
                t = r / 0.55
                colour = tuple(round(p + (q - p) * t) for p, q in zip(top, horizon))
            elif r < 0.8:
                tall = 0.62 + 0.12 * abs(math.sin(a * 5)) + 0.05 * math.sin(a * 13)
                colour = silhouette if r > tall else horizon
            else:
                colour = (40, 40, 44)
            px[x, y] = colour
    return image


def lightning_picture(which):
    """_01: a white-violet bolt on black (added to the sky); _02: its soft after-glow."""
    w, h = 32, 64
    image = Image.new("RGB", (w, h), (0, 0, 0))
    d = ImageDraw.Draw(image)
    points, x = [], 16.0
    for y in range(0, h + 1, 6):
        points.append((x, y))
        x = max(4.0, min(w - 4.0, x + (_rng("bolt", y) - 0.5) * 10))
    if which == 1:
        d.line(points, fill=(120, 90, 200), width=7)
        d.line(points, fill=(230, 225, 255), width=3)
        d.line(points[5:8] + [(points[7][0] + 7, points[7][1] + 10)], fill=(200, 190, 255), width=2)
    else:
        px = image.load()
        for y in range(h):
            for x in range(w):
                r = min(1.0, math.hypot((x - 15.5) / 16, (y - 31.5) / 32))
                v = (1 - r) ** 2
                px[x, y] = (round(110 * v), round(90 * v), round(170 * v))
    return image


def picture(x):
    """The picture of texture x (texture_(x).m3g), or None when x is not one of the skies'."""
    if x.startswith("skyline_lightning_0"):
        return lightning_picture(int(x[-1]))
    if x.startswith("skyline_") and x[len("skyline_"):] in SKY_COLOURS:
        return skyline_picture(x[len("skyline_"):])
    if x.startswith("envmap_") and x[len("envmap_"):] in SKY_COLOURS:
        return envmap_picture(x[len("envmap_"):])
    return None


# --- scenes -------------------------------------------------------------------------------------


def dome_mesh():
    """A dome of RINGS seen from inside, the skyline repeated SKYLINE_REPEATS times around it."""
    b = StripBuilder()
    b.submesh(None)
    for (e0, t0), (e1, t1) in zip(RINGS, RINGS[1:]):
        points, uvs = [], []
        for k in range(SEGMENTS + 1):
            a = 2 * math.pi * k / SEGMENTS
            for e, t in ((e1, t1), (e0, t0)):
                c = math.cos(math.radians(e))
                points.append((DOME_RADIUS * c * math.sin(a), DOME_RADIUS * math.sin(math.radians(e)),
                               DOME_RADIUS * c * math.cos(a)))
                uvs.append((SKYLINE_REPEATS * k / SEGMENTS, t))
        b.strip(points, uvs, (255, 255, 255))
    return b.mesh(position_scale=1 / 64, texcoord_scale=1 / 1024)


def sky_domes():
    """The roots of skydomes.m3g in merged-id order: each a group (the race hangs the lightning
    under it) holding the dome."""
    order = sorted(((d, e.sky_dome) for d, e in _environments().items()), key=lambda item: item[1])
    assert [dome for _, dome in order] == list(range(len(order)))
    return [Group(user_id=dome + 1, children=[dome_mesh()]) for _, dome in order]


def lightning_node(row, which):
    """A bolt (which 1) or its after-glow (2) standing on the horizon in the row's direction."""
    a = math.radians(LIGHTNING_AZIMUTHS[row])
    r = DOME_RADIUS * 0.8
    half = 28.0 if which == 1 else 40.0
    bottom, top = r * math.sin(math.radians(1)), r * math.sin(math.radians(28))
    cx, cz = r * math.sin(a), r * math.cos(a)
    ux, uz = math.cos(a), -math.sin(a)  # across the view from the centre
    b = StripBuilder()
    b.submesh(None)
    b.quad([(cx - ux * half, bottom, cz - uz * half), (cx + ux * half, bottom, cz + uz * half),
            (cx + ux * half, top, cz + uz * half), (cx - ux * half, top, cz - uz * half)],
           [(0, 0), (1, 0), (1, 1), (0, 1)], (255, 255, 255))
    return Group(user_id=1, children=[b.mesh(position_scale=1 / 64)])


def sky_files():
    files = {"skydomes.m3g": write_m3g(sky_domes(), authoring="respack sky domes")}
    for row in LIGHTNING_ROWS:
        for which in (1, 2):
            name = f"lightning_{row}_{which:02d}.m3g"
            files[name] = write_m3g([lightning_node(row, which)], authoring="respack " + name)
    return files
