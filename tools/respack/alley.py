"""The front end's second set: a back alley at night (ui_alley.m3g), its texture
(texture_alleytexture.m3g) and the environment map the car reflects there (texture_envmap_alley.m3g).

Wet asphalt between two tall brick buildings with a few lit windows, a dumpster, bags and
crates, pipes and a fire escape; warm lamps over the back doors pool their light on the ground;
one end of the alley is closed by a wall, the other opens on the city's lights. The front end
dresses the whole node with library appearance 5 (opaque) and shows it at 0.1 under the car's
render group. Units as stagekit.py says: ten to a unit of the car's render group.
"""

import math
import zlib

from PIL import Image, ImageDraw

from . import m3g
from .drawing import centred_text
from .stagekit import Stage, glow_falloff, scaled

HALF_WIDTH = 110.0  # the facades at x = -110 and 110
LENGTH = 300.0  # the ground from z = -300 (the street end) to 300 (the closing wall)
TOP = 200.0  # the facades' height; the night sky lies over them
STOREY, BAY = 35.0, 30.0  # a window cell of the facades

SIZE = (256, 128)
REGIONS = {
    "asphalt": (0, 0, 64, 64),
    "brick": (64, 0, 96, 32),
    "window dark": (96, 0, 128, 32),
    "window lit": (128, 0, 160, 32),
    "window blue": (160, 0, 192, 32),
    "door": (192, 0, 224, 32),
    "shutter": (224, 0, 256, 32),
    "dumpster": (64, 32, 96, 64),
    "lid": (96, 32, 112, 48),
    "metal": (112, 32, 128, 48),
    "lamp": (96, 48, 112, 64),
    "crate": (112, 48, 128, 64),
    "bag": (128, 32, 144, 48),
    "concrete": (128, 48, 144, 64),
    "rust": (144, 32, 160, 64),
    "neon": (160, 32, 256, 64),
    "sky": (0, 64, 64, 128),
    "skyline": (64, 64, 192, 128),
    "graffiti": (192, 64, 256, 128),
}

# Lamps over the back doors: (x, y, z); the street's glow comes in at the open end.
LAMPS = [(-HALF_WIDTH, 45.0, -130.0), (HALF_WIDTH, 45.0, -20.0), (-HALF_WIDTH, 45.0, 90.0), (HALF_WIDTH, 45.0, 210.0)]
DOORS = [(-1, -130.0), (1, -20.0), (-1, 90.0), (1, 210.0)]


def light(point):
    """Dim blue night, warm pools under the door lamps, the street's orange glow at z = -300."""
    x, y, z = point
    night = (64, 74, 104)
    warm = 0.0
    for lamp in LAMPS:
        warm += glow_falloff(point, lamp, 75.0)
    street = max(0.0, (-z - 150.0) / 150.0) ** 2
    r = night[0] + 230 * warm + 120 * street
    g = night[1] + 170 * warm + 70 * street
    b = night[2] + 90 * warm + 30 * street
    return tuple(max(0, min(255, round(c))) for c in (r, g, b))


def _cell_kind(side, column, row):
    """Which window a facade cell shows: mostly dark, some lit warm, a few blue."""
    k = zlib.crc32(f"{side} {column} {row}".encode()) % 100
    return "window lit" if k < 18 else "window blue" if k < 24 else "brick" if k < 40 else "window dark"


def _facades(s):
    centre = (0.0, 50.0, 0.0)
    rows = int(TOP // STOREY)
    for side in (-1, 1):
        x = side * HALF_WIDTH
        facing = ((0, 0), (1, 1)) if side > 0 else ((1, 0), (0, 1))  # pictures read left to right
        columns = int(2 * LENGTH // BAY)
        for c in range(columns):
            z0 = -LENGTH + c * BAY
            door = any(ds == side and z0 <= dz < z0 + BAY for ds, dz in DOORS)
            for r in range(rows):
                y0 = r * STOREY
                if r == 0:
                    kind = "door" if door else "graffiti" if (c * 7 + side) % 9 == 0 else \
                        "shutter" if (c * 5 + side) % 11 == 0 else "brick"
                else:
                    kind = _cell_kind(side, c, r)
                s.quad([(x, y0, z0), (x, y0, z0 + BAY), (x, y0 + STOREY, z0 + BAY), (x, y0 + STOREY, z0)], kind, centre,
                       uv=facing)
            y_last = rows * STOREY
            if y_last < TOP:
                s.quad([(x, y_last, z0), (x, y_last, z0 + BAY), (x, TOP, z0 + BAY), (x, TOP, z0)], "brick", centre,
                       uv=((0, 0), (1, (TOP - y_last) / STOREY)))
    # The closing wall with a lit sign, and the open end with the city beyond.
    s.quad([(-HALF_WIDTH, 0, LENGTH), (HALF_WIDTH, 0, LENGTH), (HALF_WIDTH, TOP, LENGTH), (-HALF_WIDTH, TOP, LENGTH)],
           "brick", centre, tiles=(7, 6))
    s.quad([(40, 60, LENGTH - 1), (-40, 60, LENGTH - 1), (-40, 85, LENGTH - 1), (40, 85, LENGTH - 1)], "neon", centre)
    s.quad([(-HALF_WIDTH, 0, -LENGTH), (HALF_WIDTH, 0, -LENGTH), (HALF_WIDTH, TOP, -LENGTH), (-HALF_WIDTH, TOP, -LENGTH)],
           "skyline", centre)
    s.quad([(-HALF_WIDTH, TOP, -LENGTH), (HALF_WIDTH, TOP, -LENGTH), (HALF_WIDTH, TOP, LENGTH), (-HALF_WIDTH, TOP, LENGTH)],
           "sky", centre, tiles=(2, 6))


def _ground(s):
    s.quad([(-HALF_WIDTH, 0, -LENGTH), (HALF_WIDTH, 0, -LENGTH), (HALF_WIDTH, 0, LENGTH), (-HALF_WIDTH, 0, LENGTH)],
           "asphalt", (0, 100, 0), tiles=(11, 30))
    for side in (-1, 1):  # a kerb of concrete along each facade
        x0, x1 = sorted((side * HALF_WIDTH, side * (HALF_WIDTH - 8)))
        s.box((x0, 0, -LENGTH), (x1, 2, LENGTH), "concrete")


def _props(s):
    # A dumpster with its lid, bags and crates beside it.
    s.box((-106, 2, 30), (-80, 26, 66), {"top": "lid", "x": "dumpster", "z": "dumpster"})
    s.box((-108, 26, 29), (-78, 28, 67), "lid")
    for cx in (-104, -84):
        for cz in (32, 62):
            s.box((cx, 0, cz), (cx + 3, 2, cz + 3), "metal")
    for x, z, size in ((-100, 72, 8), (-92, 76, 7), (-104, 80, 6)):
        s.box((x - size, 0, z - size), (x + size, size * 1.3, z + size), "bag")
    for x, z, y in ((94, 120, 0), (94, 120, 14), (90, 138, 0)):
        s.box((x - 8, y, z - 8), (x + 8, y + 14, z + 8), "crate")
    # Door lamps: a bright box over each back door with a metal arm.
    for (side, z), (lx, ly, lz) in zip(DOORS, LAMPS):
        x = side * (HALF_WIDTH - 4)
        s.box((min(x, side * HALF_WIDTH), ly, lz - 1), (max(x, side * HALF_WIDTH), ly + 1.5, lz + 1), "metal")
        s.box((x - 2.5, ly - 3, lz - 3), (x + 2.5, ly, lz + 3), "lamp", bottom=True)
    # Drain pipes and a fire escape on the +x facade.
    for side, z in ((-1, -60.0), (1, 60.0), (-1, 170.0)):
        x = side * (HALF_WIDTH - 1.5)
        s.box((x - 1.5, 0, z - 1.5), (x + 1.5, TOP, z + 1.5), "rust")
    for y in (70.0, 105.0, 140.0):
        s.box((HALF_WIDTH - 14, y, 150), (HALF_WIDTH, y + 1.5, 190), "metal")
        s.box((HALF_WIDTH - 14, y + 1.5, 150), (HALF_WIDTH - 13, y + 10, 190), "rust")
    for k in range(3):
        y = 70.0 + 35 * k
        s.box((HALF_WIDTH - 12, y - 35, 152 + 10 * k), (HALF_WIDTH - 10, y, 156 + 10 * k), "rust")


def alley():
    s = Stage(SIZE, REGIONS, light)
    _ground(s)
    _facades(s)
    _props(s)
    return m3g.Group(user_id=1, children=[s.mesh(user_id=50)])


def scene_files():
    return {"ui_alley.m3g": m3g.write_m3g([alley()], authoring="respack alley")}


# --- the textures --------------------------------------------------------------------------------

def _rng(*key):
    return (zlib.crc32(repr(key).encode()) % 10007) / 10007


def _bricks(d, box, base=(110, 52, 40), mortar=(60, 50, 48)):
    l, t, r, b = box
    d.rectangle(box, fill=mortar)
    for row, y in enumerate(range(t, b + 1, 4)):
        for x in range(l - (4 if row % 2 else 0), r + 1, 8):
            f = 0.85 + 0.3 * _rng(x, y)
            d.rectangle((max(l, x), y, min(r, x + 6), min(b, y + 2)), fill=scaled(base, f))


def _window(d, box, glass, frame=(40, 34, 32)):
    l, t, r, b = box
    d.rectangle((l + 7, t + 5, r - 7, b - 7), fill=frame)
    d.rectangle((l + 9, t + 7, r - 9, b - 9), fill=glass)
    d.line(((l + r) // 2, t + 7, (l + r) // 2, b - 9), fill=frame, width=1)
    d.rectangle((l + 6, b - 7, r - 6, b - 5), fill=(120, 110, 100))  # the sill


def alley_picture():
    """texture_alleytexture.m3g."""
    image = Image.new("RGB", SIZE, (0, 0, 0))
    d = ImageDraw.Draw(image)

    def box(name):
        l, t, r, b = REGIONS[name]
        return l, t, r - 1, b - 1

    # Wet asphalt: dark grain, puddles catching a bluish sheen, a crack.
    l, t, r, b = box("asphalt")
    px = image.load()
    for y in range(t, b + 1):
        for x in range(l, r + 1):
            v = 42 + round(16 * _rng("a", x, y))
            px[x, y] = (v, v, v + 4)
    for cx, cy, rx, ry in ((20, 18, 12, 6), (46, 44, 9, 5), (14, 50, 6, 3)):
        d.ellipse((l + cx - rx, t + cy - ry, l + cx + rx, t + cy + ry), fill=(70, 80, 100))
        d.ellipse((l + cx - rx + 3, t + cy - ry + 2, l + cx + rx - 5, t + cy), fill=(110, 120, 140))
    d.line((l + 30, t, l + 34, t + 20, l + 29, t + 40), fill=(28, 28, 30), width=1)
    for name in ("brick", "window dark", "window lit", "window blue", "door", "shutter", "graffiti"):
        _bricks(d, box(name))
    _window(d, box("window dark"), (22, 26, 36))
    _window(d, box("window lit"), (255, 200, 110))
    _window(d, box("window blue"), (110, 150, 255))
    l, t, r, b = box("door")
    d.rectangle((l + 7, t + 6, r - 7, b), fill=(60, 70, 64))
    d.rectangle((l + 9, t + 8, r - 9, b), fill=(76, 88, 80))
    d.rectangle((r - 12, t + 18, r - 10, t + 20), fill=(200, 200, 190))
    l, t, r, b = box("shutter")
    d.rectangle((l + 2, t + 6, r - 2, b), fill=(120, 124, 130))
    for y in range(t + 6, b, 3):
        d.line((l + 2, y, r - 2, y), fill=(90, 94, 100))
    d.text((l + 5, t + 14), "ZX", fill=(230, 60, 160))
    l, t, r, b = box("graffiti")
    for k, colour in enumerate(((240, 70, 170), (60, 200, 255), (250, 220, 60))):
        d.arc((l + 6 + 12 * k, t + 14, l + 34 + 12 * k, t + 50), 180 + 30 * k, 360 + 30 * k, fill=colour, width=4)
    centred_text(d, (l + 4, t + 22, r - 4, t + 46), "VOSK", (250, 250, 250), 16, outline=(30, 30, 30))
    l, t, r, b = box("dumpster")
    d.rectangle((l, t, r, b), fill=(40, 96, 60))
    for x in range(l + 2, r, 5):
        d.line((x, t, x, b), fill=(30, 74, 46))
    d.rectangle((l + 6, t + 10, r - 6, t + 18), fill=(220, 220, 210))
    d.rectangle(box("lid"), fill=(26, 64, 40))
    d.rectangle(box("metal"), fill=(70, 72, 78))
    d.rectangle(box("lamp"), fill=(255, 236, 180))
    l, t, r, b = box("crate")
    d.rectangle((l, t, r, b), fill=(150, 110, 64))
    d.rectangle((l, t, r, b), outline=(100, 70, 40))
    d.line((l, t, r, b), fill=(100, 70, 40))
    d.rectangle(box("bag"), fill=(24, 24, 28))
    d.line((REGIONS["bag"][0] + 3, REGIONS["bag"][1] + 4, REGIONS["bag"][0] + 10, REGIONS["bag"][1] + 6),
           fill=(70, 70, 80))
    for name, base in (("concrete", (120, 120, 118)), ("rust", (110, 60, 36))):
        left, top, right, bottom = box(name)
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                px[x, y] = scaled(base, 0.8 + 0.4 * _rng(x, y))
    # A neon sign on dark brick.
    l, t, r, b = box("neon")
    _bricks(d, (l, t, r, b), base=(60, 30, 26), mortar=(30, 24, 24))
    d.rounded_rectangle((l + 4, t + 4, r - 4, b - 4), radius=5, outline=(60, 220, 255), width=2)
    centred_text(d, (l + 8, t + 6, r - 8, b - 6), "NIGHT SHIFT", (255, 80, 200), 18, outline=(110, 20, 80))
    # The sky: deep blue to a city-lit haze, a few stars.
    l, t, r, b = box("sky")
    for y in range(t, b + 1):
        k = (y - t) / (b - t)
        d.line((l, y, r, y), fill=(round(10 + 20 * k), round(12 + 20 * k), round(30 + 30 * k)))
    for k in range(24):
        d.point((l + round(_rng("s", k) * 63), t + round(_rng("t", k) * 63)), fill=(200, 210, 240))
    # The open end: towers against an orange glow, lit windows, a street lamp's haze.
    l, t, r, b = box("skyline")
    for y in range(t, b + 1):
        k = (y - t) / (b - t)
        d.line((l, y, r, y), fill=(round(20 + 170 * k * k), round(22 + 80 * k * k), round(44 + 20 * k)))
    x = l
    while x < r:
        w = 8 + round(_rng("w", x) * 14)
        h = 20 + round(_rng("h", x) * 36)
        d.rectangle((x, b - h, min(r, x + w), b), fill=(18, 18, 28))
        for wy in range(b - h + 3, b - 2, 4):
            for wx in range(x + 2, min(r, x + w) - 1, 3):
                if _rng("l", wx, wy) < 0.3:
                    d.point((wx, wy), fill=(255, 210, 130))
        x += w + 2
    d.rectangle((l, b - 4, r, b), fill=(60, 56, 60))
    return image


def envmap_picture():
    """texture_envmap_alley.m3g: a hemisphere map of the night: dark sky in the middle, brick walls
    with warm windows and a pink neon round it, wet asphalt with lamp glints at the rim."""
    w, h = 64, 64
    image = Image.new("RGB", (w, h))
    px = image.load()
    for y in range(h):
        for x in range(w):
            dx, dy = (x + 0.5) / w * 2 - 1, (y + 0.5) / h * 2 - 1
            r = math.hypot(dx, dy)
            a = math.atan2(dy, dx)
            if r < 0.5:
                colour = (14, 18, 36)
            elif r < 0.82:
                colour = (52, 30, 28)
                if _rng("win", round(a * 8), round(r * 12)) < 0.25:
                    colour = (200, 150, 80)
                if abs(a - 1.0) < 0.15 and r < 0.7:
                    colour = (210, 60, 160)
            else:
                colour = (30, 32, 38)
                if abs(math.sin(a * 2)) > 0.97:
                    colour = (150, 130, 100)
            px[x, y] = colour
    return image


def picture(x):
    """The picture of texture x, or None when x is not one of the alley's."""
    return {"alleytexture": alley_picture, "envmap_alley": envmap_picture}.get(x, lambda: None)()
