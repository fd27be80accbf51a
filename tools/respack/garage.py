"""The front end's 3D garage: the room (ui_garage.m3g), its furniture (ui_garage_accessories.m3g),
the animated set pieces (ui_garage_add*.m3g, ui_garage_anims*.m3g), their two textures and the
environment map the car reflects.

The front end loads the room and the furniture, textures them (texture_garagetexture.m3g,
texture_garageAccessories.m3g), dresses them with library appearances (appearances.py: 6 the room,
17 the furniture), shows them at 0.1 under the car's render group and hangs the set pieces under
them, each played by its 3D animation (anim3d.py's "garage" timeline). The room's floor is three
meshes with user ids 54 (the painted bay under the car), 55 (the drive lane before and behind it)
and 56 (the rest): they get library appearance 7, a glossy floor drawn see-through over what lies
under it: the car's mirrored copy and the room mirrored in the floor (Stage.mirror), so the floor
shows both as reflections. Units as stagekit.py says: ten to a unit of the car's render group.

    425 ceiling fan         main texture, appearance 8   under the room       animation 37
    426 neon sign           main texture, appearance 16  under the room       animation 40
    427 door beacon beams   main texture, appearance 16  under the room       animation 44
    429 swinging lamp       furniture texture, 17        under the furniture  animation 41
    430 wheel balancer      furniture texture, 17        under the furniture  animation 45
    431 wall fan            furniture texture, 17        under the room       animation 39
"""

import math

from PIL import Image, ImageDraw

from . import anim3d, m3g
from .drawing import centred_text
from .stagekit import Stage, glow_falloff, orientation_sequence, scaled, spin_track, track

HALF = 120.0  # the room: x and z from -HALF to HALF
HEIGHT = 65.0
WAINSCOT = 25.0
BAY = (35.0, 60.0)  # half width and half length of the painted bay
FLOOR_IDS = (54, 55, 56)
FLOOR_ALPHA = 190  # the glossy floor: a quarter of what lies under it shows through
TILE = 20.0

MAIN_SIZE = (256, 128)
MAIN = {
    "bay": (0, 0, 64, 128),
    "floor": (64, 0, 96, 32),
    "wall low": (96, 0, 128, 32),
    "wall high": (128, 0, 160, 32),
    "ceiling": (160, 0, 192, 32),
    "tube": (192, 0, 208, 16),
    "metal": (208, 0, 224, 16),
    "beam": (224, 0, 240, 16),
    "amber": (240, 0, 256, 16),
    "hazard": (192, 16, 256, 32),
    "door": (64, 32, 128, 96),
    "pegboard": (128, 32, 192, 64),
    "map": (192, 32, 256, 96),
    "beacon": (128, 64, 160, 96),
    "poster": (160, 64, 192, 96),
    "window": (64, 96, 128, 128),
    "neon": (128, 96, 256, 128),
}
PARTS_SIZE = (128, 128)
PARTS = {
    "chest front": (0, 0, 32, 32),
    "chest side": (32, 0, 48, 32),
    "rubber": (48, 0, 64, 16),
    "steel": (48, 16, 64, 32),
    "tread": (64, 0, 96, 16),
    "sidewall": (96, 0, 128, 32),
    "wood": (64, 16, 96, 32),
    "drum": (0, 32, 32, 64),
    "drum top": (32, 32, 48, 48),
    "shade": (48, 32, 64, 48),
    "bulb": (32, 48, 48, 64),
    "black": (48, 48, 64, 64),
    "blade": (64, 32, 96, 48),
    "grille": (96, 32, 128, 64),
    "jack": (64, 48, 96, 64),
    "rim": (0, 64, 32, 96),
    "box": (32, 64, 64, 96),
}

# Ceiling lights (x, z) at the ceiling; the one over the bay is the strongest.
LAMPS = [(-55.0, -60.0), (-55.0, 0.0), (-55.0, 60.0), (55.0, -60.0), (55.0, 0.0), (55.0, 60.0)]
BAY_LAMP = (0.0, 0.0)
PAINTER = (0.0, 20.0, 0.0)  # the camera orbits about here: the furniture is drawn far to near


def light(point):
    """Cool white light pooling under the ceiling lamps, darker into the corners and low down."""
    x, y, z = point
    level = 0.34
    for lx, lz in LAMPS:
        level += 0.36 * glow_falloff((x, 0.0, z), (lx, 0.0, lz), 55.0)
    level += 0.45 * glow_falloff((x, 0.0, z), (BAY_LAMP[0], 0.0, BAY_LAMP[1]), 55.0)
    if y > HEIGHT - 12:  # the ceiling around a lamp
        level += 0.25 * max(glow_falloff((x, 0.0, z), (lx, 0.0, lz), 25.0) for lx, lz in LAMPS)
    level *= 0.8 + 0.2 * min(1.0, abs(y) / 15.0)
    corner = max(abs(x), abs(z)) / HALF
    level *= 1.0 - 0.25 * max(0.0, corner - 0.7) / 0.3
    return scaled((250, 252, 255), min(1.0, level))


# --- the room ------------------------------------------------------------------------------------

def _wall(s, p0, p1, y0, y1, region, toward, tile_w):
    """A wall strip from floor point p0 to p1 (x, z) between two heights, tiled every tile_w."""
    (x0, z0), (x1, z1) = p0, p1
    length = math.hypot(x1 - x0, z1 - z0)
    s.quad([(x0, y0, z0), (x1, y0, z1), (x1, y1, z1), (x0, y1, z0)], region, toward,
           tiles=(max(1, round(length / tile_w)), 1))


def _room(s):
    centre = (0.0, HEIGHT / 2, 0.0)
    corners = [(-HALF, -HALF), (HALF, -HALF), (HALF, HALF), (-HALF, HALF)]
    for k in range(4):
        a, b = corners[k], corners[(k + 1) % 4]
        _wall(s, a, b, 0.0, WAINSCOT, "wall low", centre, TILE)
        _wall(s, a, b, WAINSCOT, HEIGHT, "wall high", centre, TILE)
    # The ceiling, with beams across x and the tube lamps hanging under it.
    s.quad([(-HALF, HEIGHT, -HALF), (HALF, HEIGHT, -HALF), (HALF, HEIGHT, HALF), (-HALF, HEIGHT, HALF)], "ceiling",
           centre, tiles=(12, 12))
    for z in (-90.0, -30.0, 30.0, 90.0):
        s.box((-HALF, HEIGHT - 5, z - 2.5), (HALF, HEIGHT, z + 2.5), "beam")
    for lx, lz in LAMPS:
        s.box((lx - 3, HEIGHT - 8, lz - 16), (lx + 3, HEIGHT - 7, lz + 16), "metal")
        s.box((lx - 2, HEIGHT - 9.5, lz - 15), (lx + 2, HEIGHT - 8, lz + 15), "tube", bottom=True)
    s.box((-12, HEIGHT - 10, -4), (12, HEIGHT - 9, 4), "metal")
    s.box((-10, HEIGHT - 11.5, -2.5), (10, HEIGHT - 10, 2.5), "tube", bottom=True)


def _dressing(s):
    """What hangs on the walls: the roll-up door (+z), the pegboard and a poster (-z), the map
    board and the safety rails (+x), high windows (-x)."""
    inside = 0.6
    # +z: the roll-up door in a hazard-striped frame, a beacon box over it.
    z = HALF - inside
    s.quad([(-45, 0, z), (45, 0, z), (45, 48, z), (-45, 48, z)], "door", (0, 30, 0))
    for x0 in (-50.0, 45.0):
        s.box((x0, 0, HALF - 3), (x0 + 5, 52, HALF), {"top": "metal", "x": "hazard", "z": "hazard"})
    s.box((-50, 48, HALF - 3), (50, 53, HALF), {"top": "metal", "x": "metal", "z": "hazard"})
    s.box((-3, 53, HALF - 5), (3, 57, HALF), "amber")
    # -z: the pegboard over the workbench, a poster by the door side.
    z = -HALF + inside
    s.quad([(-100, 22, z), (-20, 22, z), (-20, 46, z), (-100, 46, z)], "pegboard", (0, 30, 0), tiles=(3, 1))
    s.quad([(40, 22, z), (60, 22, z), (60, 48, z), (40, 48, z)], "poster", (0, 30, 0))
    # +x: the map board (where the career map camera looks) and a rail along the wall.
    x = HALF - inside
    s.quad([(x, 12, 14), (x, 12, 54), (x, 40, 54), (x, 40, 14)], "map", (0, 30, 0))
    s.box((HALF - 2.5, 11, 12), (HALF, 42, 14), "beam")
    s.box((HALF - 2.5, 11, 54), (HALF, 42, 56), "beam")
    s.box((HALF - 2, 8, -HALF), (HALF, 10, -60), "hazard")
    # -x: a row of high windows, dark blue night behind the panes.
    x = -HALF + inside
    for z0 in (-100.0, -60.0, -20.0, 20.0, 60.0):
        s.quad([(x, 42, z0), (x, 42, z0 + 30), (x, 58, z0 + 30), (x, 58, z0)], "window", (0, 30, 0))


def room():
    """The room's root group: walls, ceiling and dressing as one mesh, mirrored under the floor,
    and the three floor meshes."""
    s = Stage(MAIN_SIZE, MAIN, light)
    _room(s)
    _dressing(s)
    s.mirror(0.8)
    bx, bz = BAY
    floors = []
    for user_id, pieces in zip(FLOOR_IDS, _floor_pieces(bx, bz)):
        f = Stage(MAIN_SIZE, MAIN, light)
        for (x0, z0, x1, z1), region in pieces:
            tiles = (1, 1) if region == "bay" else (max(1, round((x1 - x0) / TILE)), max(1, round((z1 - z0) / TILE)))
            f.quad([(x0, 0, z0), (x1, 0, z0), (x1, 0, z1), (x0, 0, z1)], region, (0, 100, 0), tiles=tiles)
        floors.append(f.mesh(user_id=user_id))
    return m3g.Group(user_id=1, children=[s.mesh(user_id=50)] + floors)


def _floor_pieces(bx, bz):
    bay = [((-bx, -bz, bx, bz), "bay")]
    lane = [((-bx, bz, bx, HALF), "floor"), ((-bx, -HALF, bx, -bz), "floor")]
    rest = [((-HALF, -HALF, -bx, HALF), "floor"), ((bx, -HALF, HALF, HALF), "floor")]
    return bay, lane, rest


# --- the furniture -------------------------------------------------------------------------------

def _tool_chest(s, x, z):
    """A rolling tool chest with a top box, drawers on both long faces."""
    w, d = 7.0, 5.0
    s.box((x - w, 1.5, z - d), (x + w, 13, z + d), {"top": "rubber", "x": "chest side", "z": "chest front"})
    s.box((x - w + 0.5, 13, z - d + 0.5), (x + w - 0.5, 20, z + d - 0.5),
          {"top": "steel", "x": "chest side", "z": "chest front"})
    for cx in (x - w + 1, x + w - 2.5):
        for cz in (z - d + 1, z + d - 2.5):
            s.box((cx, 0, cz), (cx + 1.5, 1.5, cz + 1.5), "black")


def _tyre_stack(s, x, z, count):
    for k in range(count):
        y = 2.3 + 4.7 * k
        s.cylinder((x, y, z), 6.5, 4.6, "y", "tread", sides=14, caps="sidewall")


def _workbench(s, x0, x1, z0, z1):
    s.box((x0, 17, z0), (x1, 19, z1), {"top": "wood", "x": "wood", "z": "wood"})
    for x in (x0 + 1, x1 - 3):
        for z in (z0 + 1, z1 - 3):
            s.box((x, 0, z), (x + 2, 17, z + 2), "steel")
    s.box((x0 + 2, 4, z0 + 2), (x1 - 2, 5.5, z1 - 2), "steel")
    s.box((x0 + 8, 19, z0 + 3), (x0 + 18, 23, z0 + 9), "box")  # a parts box
    s.box((x1 - 16, 19, z0 + 2), (x1 - 8, 24, z0 + 7), "chest side")  # a small red case


def _drum(s, x, z):
    s.cylinder((x, 9, z), 6.0, 18.0, "y", "drum", sides=12, caps="drum top")


def _floor_lamp(s, x, z):
    s.box((x - 4, 0, z - 4), (x + 4, 1, z + 4), "black")
    s.box((x - 0.6, 1, z - 0.6), (x + 0.6, 28, z + 0.6), "steel")
    s.box((x - 3.5, 26, z - 2.5), (x + 3.5, 31, z + 2.5), {"top": "shade", "x": "shade", "z": "bulb"})


def _jack(s, x, z):
    s.box((x - 3, 1.2, z - 8), (x + 3, 4, z + 6), "jack")
    s.box((x - 0.6, 3, z + 6), (x + 0.6, 14, z + 7.2), "steel")
    s.box((x - 2.5, 2.5, z - 8), (x + 2.5, 5.5, z - 6), "jack")
    for cx in (x - 3.6, x + 3):
        s.cylinder((cx + 0.3, 1.2, z + 3), 1.2, 0.9, "x", "black", sides=8)


def furniture():
    """ui_garage_accessories.m3g: tool chests, tyre stacks, the workbench, oil drums, a work lamp
    and a jack, along the walls out of the camera's orbit."""
    s = Stage(PARTS_SIZE, PARTS, light)
    _tool_chest(s, 22, -HALF + 11)
    _tool_chest(s, -HALF + 14, -72)
    _workbench(s, -98, -22, -HALF + 1, -HALF + 22)
    for z, n in ((40.0, 4), (64.0, 3), (88.0, 5)):
        _tyre_stack(s, -HALF + 12, z, n)
    _drum(s, -HALF + 12, HALF - 12)
    _drum(s, -HALF + 30, HALF - 10)
    _drum(s, HALF - 12, -HALF + 12)
    _floor_lamp(s, HALF - 12, -40)
    _jack(s, 70, HALF - 16)
    return m3g.Group(user_id=2, children=[s.mesh(user_id=60, painter=PAINTER)])


# --- the set pieces ------------------------------------------------------------------------------

FRAME_MS = anim3d.FRAME_MS
SLERP, LINEAR, STEP = m3g.KeyframeSequence.SLERP, m3g.KeyframeSequence.LINEAR, m3g.KeyframeSequence.STEP


def _range(animation):
    first, last, _ = anim3d.ranges()[animation]
    return first, last


def _spinning(pivot, axis, turns, animation, moving, still=None):
    """A root group holding a group at pivot that turns `turns` times about axis over the
    animation's range (the moving mesh) and, beside it, the still mesh."""
    first, last = _range(animation)
    keys = orientation_sequence(spin_track(axis, turns, first, last, FRAME_MS))
    turning = m3g.Group(translation=pivot, animation_tracks=[track(m3g.AnimationTrack.ORIENTATION, keys, SLERP)],
                        children=[moving])
    return m3g.Group(children=[turning] + ([still] if still is not None else []))


def ceiling_fan():
    """425: a four-blade fan under the ceiling, one turn over its range."""
    s = Stage(MAIN_SIZE, MAIN, light)
    s.box((-1, -8, -1), (1, 0, 1), "metal")
    s.cylinder((0, -9, 0), 3.5, 3.0, "y", "metal", sides=8, caps="metal")
    for k in range(4):
        a = math.pi / 2 * k
        c, d = math.cos(a), math.sin(a)
        along = lambda r, w: (c * r - d * w, -9.5, d * r + c * w)  # noqa: E731
        s.quad([along(3, -2.5), along(24, -3.2), along(24, 3.2), along(3, 2.5)], "metal", (0, -100, 0))
    pivot = (-60.0, HEIGHT, 55.0)
    return _spinning(pivot, (0, 1, 0), 1, 37, s.mesh())


def neon_sign():
    """426: the garage's name in neon tubes on the wall behind the car, flickering now and then."""
    s = Stage(MAIN_SIZE, MAIN, lambda p: (255, 255, 255))
    x = HALF - 1.2
    s.quad([(x, 44, -32), (x, 44, 32), (x, 60, 32), (x, 60, -32)], "neon", (0, 50, 0))
    first, last = _range(40)
    on, off = (1.0,), (0.15,)
    at = lambda f: round((first + f) * FRAME_MS)  # noqa: E731
    keys = [(at(0), on), (at(31), off), (at(33), on), (at(36), off), (at(37), on), (at(78), off), (at(80), on),
            (round(last * FRAME_MS), on)]
    mesh = s.mesh()
    mesh.animation_tracks = [track(m3g.AnimationTrack.ALPHA, keys, STEP)]
    return m3g.Group(children=[mesh])


def door_beacon():
    """427: two amber beams sweeping round from the beacon over the roll-up door."""
    s = Stage(MAIN_SIZE, MAIN, lambda p: (255, 255, 255))
    for sign in (1, -1):
        s.quad([(0, -5, 0), (0, -5, sign * 45), (0, 7, sign * 45), (0, 7, 0)], "beacon", (100, 0, 0),
               uv=((0.0, 0.0), (1.0, 1.0)) if sign > 0 else ((1.0, 0.0), (0.0, 1.0)))
    return _spinning((0.0, 55.0, HALF - 2.5), (0, 1, 0), 2, 44, s.mesh())


def swinging_lamp():
    """429: a shaded lamp on a cable over the workbench, swinging to and fro."""
    s = Stage(PARTS_SIZE, PARTS, light)
    s.box((-0.3, -26, -0.3), (0.3, 0, 0.3), "black")
    s.cylinder((0, -28, 0), 4.0, 4.0, "y", "shade", sides=10, caps="bulb")
    first, last = _range(41)
    keys = []
    for k in range(21):
        angle = 14.0 * math.sin(2 * math.pi * 2 * k / 20)
        h = math.radians(angle) / 2
        keys.append((round((first + (last - first) * k / 20) * FRAME_MS), (math.sin(h), 0.0, 0.0, math.cos(h))))
    swing = m3g.Group(translation=(-60.0, HEIGHT, -HALF + 14), children=[s.mesh()],
                      animation_tracks=[track(m3g.AnimationTrack.ORIENTATION, orientation_sequence(keys), SLERP)])
    return m3g.Group(children=[swing])


def wheel_balancer():
    """430: a wheel balancer by the door with a wheel spinning on its shaft."""
    body = Stage(PARTS_SIZE, PARTS, light)
    x, z = HALF - 16, HALF - 40
    body.box((x - 7, 0, z - 6), (x + 7, 16, z + 6), {"top": "steel", "x": "jack", "z": "jack"})
    body.box((x - 9, 18, z - 1), (x - 7, 22, z + 1), "steel")
    wheel = Stage(PARTS_SIZE, PARTS, light)
    wheel.cylinder((0, 0, 0), 6.5, 4.5, "x", "tread", sides=14, caps="rim")
    return _spinning((x - 12, 20.0, z), (1, 0, 0), 3, 45, wheel.mesh(), still=body.mesh())


def wall_fan():
    """431: an extractor fan high on the -x wall, its blades turning behind a grille frame."""
    frame = Stage(PARTS_SIZE, PARTS, light)
    x = -HALF
    frame.box((x, 28, -56), (x + 2, 29.5, -24), "steel")
    frame.box((x, 46.5, -56), (x + 2, 48, -24), "steel")
    frame.box((x, 28, -57.5), (x + 2, 48, -56), "steel")
    frame.box((x, 28, -24), (x + 2, 48, -22.5), "steel")
    frame.quad([(x + 0.3, 29.5, -56), (x + 0.3, 29.5, -24), (x + 0.3, 46.5, -24), (x + 0.3, 46.5, -56)], "black",
               (0, 50, 0))
    blades = Stage(PARTS_SIZE, PARTS, light)
    for k in range(5):
        a = 2 * math.pi * k / 5
        c, d = math.cos(a), math.sin(a)
        at = lambda r, w: (0.0, c * r - d * w, d * r + c * w)  # noqa: E731
        blades.quad([at(1.5, -1.5), at(8, -3.2), at(8, 3.2), at(1.5, 1.5)], "blade", (100, 0, 0))
    blades.cylinder((0, 0, 0), 1.8, 1.0, "x", "steel", sides=8, caps="steel")
    return _spinning((x + 1.2, 38.0, -40.0), (1, 0, 0), 4, 39, blades.mesh(), still=frame.mesh())


SCENES = {
    "ui_garage.m3g": room,
    "ui_garage_accessories.m3g": furniture,
    "ui_garage_add.m3g": ceiling_fan,
    "ui_garage_add02.m3g": neon_sign,
    "ui_garage_add03.m3g": door_beacon,
    "ui_garage_anims.m3g": swinging_lamp,
    "ui_garage_anims02.m3g": wheel_balancer,
    "ui_garage_anims03.m3g": wall_fan,
}


def scene_files():
    return {name: m3g.write_m3g([build()], authoring="respack garage " + name)
            for name, build in SCENES.items()}


# --- the textures --------------------------------------------------------------------------------

def _box(regions, name):
    left, top, right, bottom = regions[name]
    return left, top, right - 1, bottom - 1


def _speckle(d, box, base, spread, seed, count):
    left, top, right, bottom = box
    d.rectangle(box, fill=base)
    x = seed
    for _ in range(count):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        px, py = left + x % (right - left + 1), top + (x >> 8) % (bottom - top + 1)
        f = 1 + spread * (((x >> 16) % 200) / 100 - 1)
        d.point((px, py), fill=tuple(min(255, round(c * f)) for c in base[:3]) + base[3:])


def main_picture():
    """texture_garagetexture.m3g: the room's atlas (RGBA: the floor regions see-through)."""
    image = Image.new("RGBA", MAIN_SIZE, (0, 0, 0, 255))
    d = ImageDraw.Draw(image)
    box = lambda n: _box(MAIN, n)  # noqa: E731
    floor = (150, 152, 158, FLOOR_ALPHA)
    # The bay: epoxy grey, yellow lines down both sides and across the ends, wheel stops.
    l, t, r, b = box("bay")
    _speckle(d, (l, t, r, b), (118, 122, 130, FLOOR_ALPHA), 0.08, 11, 900)
    yellow = (236, 190, 40, 255)
    d.rectangle((l, t, l + 2, b), fill=yellow)
    d.rectangle((r - 2, t, r, b), fill=yellow)
    d.rectangle((l, t, r, t + 2), fill=yellow)
    d.rectangle((l, b - 2, r, b), fill=yellow)
    for y in range(t + 10, b - 8, 12):  # chevrons down the middle
        d.line((l + 24, y + 4, l + 32, y), fill=(200, 200, 205, FLOOR_ALPHA), width=2)
        d.line((l + 32, y, l + 40, y + 4), fill=(200, 200, 205, FLOOR_ALPHA), width=2)
    # The rest of the floor: concrete slabs with a dark seam.
    l, t, r, b = box("floor")
    _speckle(d, (l, t, r, b), floor, 0.1, 23, 300)
    d.rectangle((l, t, r, t), fill=(80, 80, 86, FLOOR_ALPHA))
    d.rectangle((l, t, l, b), fill=(80, 80, 86, FLOOR_ALPHA))
    # Walls: painted block below with a red stripe on top, ribbed metal above.
    l, t, r, b = box("wall low")
    d.rectangle((l, t, r, b), fill=(58, 84, 96, 255))
    for row, y in enumerate(range(t + 4, b + 1, 7)):
        d.line((l, y, r, y), fill=(44, 66, 76, 255))
        for x in range(l + (8 if row % 2 else 0), r + 1, 16):
            d.line((x, y - 6, x, y), fill=(44, 66, 76, 255))
    d.rectangle((l, t, r, t + 3), fill=(190, 40, 40, 255))
    l, t, r, b = box("wall high")
    d.rectangle((l, t, r, b), fill=(176, 180, 184, 255))
    for x in range(l, r + 1, 6):
        d.line((x, t, x, b), fill=(140, 144, 150, 255))
        d.line((x + 1, t, x + 1, b), fill=(206, 210, 214, 255))
    l, t, r, b = box("ceiling")
    _speckle(d, (l, t, r, b), (70, 72, 78, 255), 0.15, 5, 200)
    d.rectangle((l, t, r, t), fill=(50, 52, 58, 255))
    d.rectangle((l, t, l, b), fill=(50, 52, 58, 255))
    d.rectangle(box("tube"), fill=(255, 255, 250, 255))
    _speckle(d, box("metal"), (96, 100, 108, 255), 0.1, 7, 60)
    d.rectangle(box("beam"), fill=(150, 60, 40, 255))
    d.rectangle(box("amber"), fill=(255, 170, 30, 255))
    l, t, r, b = box("hazard")
    d.rectangle((l, t, r, b), fill=(30, 30, 30, 255))
    for x in range(l - 16, r + 1, 8):
        d.polygon([(x, b), (x + 4, b), (x + 4 + 16, t), (x + 16, t)], fill=(240, 196, 30, 255))
    # The roll-up door: horizontal slats, a handle at the bottom.
    l, t, r, b = box("door")
    d.rectangle((l, t, r, b), fill=(150, 156, 162, 255))
    for y in range(t, b + 1, 4):
        d.line((l, y, r, y), fill=(112, 118, 126, 255))
        d.line((l, y + 1, r, y + 1), fill=(186, 190, 196, 255))
    d.rectangle((l + 26, b - 5, l + 37, b - 3), fill=(40, 40, 44, 255))
    # The pegboard with tool outlines.
    l, t, r, b = box("pegboard")
    d.rectangle((l, t, r, b), fill=(170, 130, 90, 255))
    for y in range(t + 2, b, 4):
        for x in range(l + 2, r, 4):
            d.point((x, y), fill=(100, 76, 50, 255))
    tools = (40, 44, 52, 255)
    d.rectangle((l + 4, t + 6, l + 6, t + 26), fill=tools)  # screwdrivers
    d.rectangle((l + 9, t + 6, l + 11, t + 24), fill=tools)
    d.ellipse((l + 15, t + 5, l + 23, t + 13), outline=tools, width=2)  # a spanner's ring
    d.line((l + 19, t + 13, l + 19, t + 28), fill=tools, width=2)
    d.rectangle((l + 28, t + 8, l + 40, t + 12), fill=(200, 40, 40, 255))  # a hammer
    d.rectangle((l + 33, t + 12, l + 35, t + 27), fill=(120, 80, 40, 255))
    d.arc((l + 44, t + 6, l + 60, t + 22), 200, 340, fill=tools, width=3)  # a coiled hose
    d.rectangle((l + 46, t + 22, l + 58, t + 28), fill=(220, 180, 40, 255))
    # The map board: a city plan with a few pins.
    l, t, r, b = box("map")
    d.rectangle((l, t, r, b), fill=(60, 40, 28, 255))
    d.rectangle((l + 3, t + 3, r - 3, b - 3), fill=(222, 214, 190, 255))
    d.polygon([(l + 3, b - 18), (l + 20, b - 24), (l + 34, b - 12), (l + 3, b - 3)], fill=(120, 170, 210, 255))
    for k in range(6):
        d.line((l + 3 + 10 * k, t + 3, l + 8 + 10 * k, b - 3), fill=(170, 160, 140, 255))
        d.line((l + 3, t + 8 + 9 * k, r - 3, t + 4 + 9 * k), fill=(170, 160, 140, 255))
    d.line((l + 6, t + 50, l + 30, t + 30, r - 8, t + 12), fill=(200, 50, 40, 255), width=2)
    for px, py, c in ((l + 12, t + 14, (220, 40, 40)), (l + 40, t + 24, (40, 120, 220)), (l + 30, t + 44, (40, 180, 60))):
        d.ellipse((px - 2, py - 2, px + 2, py + 2), fill=c + (255,))
    # The beacon's beam: amber fading away from the lamp (left) and toward the edges.
    l, t, r, b = box("beacon")
    px = image.load()
    for y in range(t, b + 1):
        for x in range(l, r + 1):
            u, v = (x - l) / (r - l), abs((y - t) / (b - t) - 0.5) * 2
            f = max(0.0, 1 - u) ** 1.5 * max(0.0, 1 - v * v)
            px[x, y] = (round(255 * f), round(150 * f), round(20 * f), 255)
    # A poster: a car's silhouette under a sunset.
    l, t, r, b = box("poster")
    for y in range(t, b + 1):
        k = (y - t) / (b - t)
        d.line((l, y, r, y), fill=(round(250 - 120 * k), round(120 - 60 * k), round(60 + 80 * k), 255))
    d.ellipse((l + 10, t + 6, l + 22, t + 18), fill=(255, 220, 120, 255))
    d.polygon([(l + 3, b - 8), (l + 9, b - 14), (l + 21, b - 15), (l + 28, b - 9), (l + 28, b - 5), (l + 3, b - 5)],
              fill=(20, 20, 30, 255))
    d.rectangle((l, t, r, b), outline=(240, 240, 240, 255))
    # High windows: night blue glass behind a frame with a cross bar.
    l, t, r, b = box("window")
    for y in range(t, b + 1):
        k = (y - t) / (b - t)
        d.line((l, y, r, y), fill=(round(30 + 20 * k), round(45 + 30 * k), round(90 + 40 * k), 255))
    d.rectangle((l, t, r, b), outline=(90, 94, 100, 255), width=2)
    d.line(((l + r) // 2, t, (l + r) // 2, b), fill=(90, 94, 100, 255), width=2)
    # The neon sign: pink letters in a cyan frame on black (the sign is added to the wall).
    l, t, r, b = box("neon")
    d.rectangle((l, t, r, b), fill=(0, 0, 0, 255))
    d.rounded_rectangle((l + 2, t + 2, r - 2, b - 2), radius=6, outline=(40, 200, 255, 255), width=2)
    centred_text(d, (l + 6, t + 4, r - 6, b - 4), "VOSKET GARAGE", (255, 70, 190, 255), 20, outline=(120, 20, 90, 255))
    return image


def parts_picture():
    """texture_garageAccessories.m3g: the furniture's atlas."""
    image = Image.new("RGB", PARTS_SIZE, (0, 0, 0))
    d = ImageDraw.Draw(image)
    box = lambda n: _box(PARTS, n)  # noqa: E731
    red, dark_red = (200, 30, 30), (130, 16, 16)
    l, t, r, b = box("chest front")
    d.rectangle((l, t, r, b), fill=red)
    for y in range(t + 2, b - 1, 6):
        d.rectangle((l + 2, y, r - 2, y + 4), fill=dark_red)
        d.rectangle((l + 10, y + 1, r - 10, y + 2), fill=(200, 200, 206))
    d.rectangle(box("chest side"), fill=red)
    d.rectangle(box("rubber"), fill=(36, 36, 38))
    _speckle(d, box("steel"), (160, 164, 170), 0.08, 3, 40)
    l, t, r, b = box("tread")
    d.rectangle((l, t, r, b), fill=(30, 30, 32))
    for x in range(l, r, 4):
        d.line((x, t, x + 2, b), fill=(56, 56, 60), width=1)
    l, t, r, b = box("sidewall")
    d.rectangle((l, t, r, b), fill=(34, 34, 36))
    d.ellipse((l + 6, t + 6, r - 6, b - 6), fill=(20, 20, 22))
    d.ellipse((l + 12, t + 12, r - 12, b - 12), fill=(120, 120, 126))
    l, t, r, b = box("wood")
    d.rectangle((l, t, r, b), fill=(168, 120, 72))
    for y in range(t + 2, b, 3):
        d.line((l, y, r, y + 1), fill=(140, 96, 56))
    l, t, r, b = box("drum")
    d.rectangle((l, t, r, b), fill=(30, 80, 170))
    for y in (t + 6, b - 6):
        d.rectangle((l, y, r, y + 1), fill=(20, 50, 110))
    d.rectangle((l + 8, t + 12, r - 8, b - 12), fill=(230, 230, 230))
    d.rectangle((l + 10, t + 14, r - 10, t + 16), fill=(200, 40, 40))
    l, t, r, b = box("drum top")
    d.rectangle((l, t, r, b), fill=(24, 64, 140))
    d.ellipse((l + 3, t + 3, l + 6, t + 6), fill=(10, 10, 10))
    d.rectangle(box("shade"), fill=(230, 180, 30))
    d.rectangle(box("bulb"), fill=(255, 250, 210))
    d.rectangle(box("black"), fill=(26, 26, 28))
    l, t, r, b = box("blade")
    d.rectangle((l, t, r, b), fill=(120, 124, 130))
    d.line((l, (t + b) // 2, r, (t + b) // 2), fill=(90, 94, 100))
    l, t, r, b = box("grille")
    d.rectangle((l, t, r, b), fill=(40, 40, 44))
    for x in range(l, r, 3):
        d.line((x, t, x, b), fill=(110, 110, 116))
    l, t, r, b = box("jack")
    d.rectangle((l, t, r, b), fill=(210, 50, 30))
    d.rectangle((l, b - 3, r, b), fill=(40, 40, 40))
    l, t, r, b = box("rim")
    d.rectangle((l, t, r, b), fill=(30, 30, 32))
    d.ellipse((l + 5, t + 5, r - 5, b - 5), fill=(190, 190, 200))
    for k in range(5):
        a = 2 * math.pi * k / 5
        cx, cy = (l + r) / 2, (t + b) / 2
        d.line((cx, cy, cx + 9 * math.cos(a), cy + 9 * math.sin(a)), fill=(100, 100, 110), width=3)
    l, t, r, b = box("box")
    d.rectangle((l, t, r, b), fill=(190, 150, 90))
    d.line((l, (t + b) // 2, r, (t + b) // 2), fill=(150, 110, 60), width=2)
    return image


def envmap_picture():
    """texture_envmap_garage.m3g: what the car's paint reflects, a hemisphere map: the ceiling's
    lamps in the middle, the walls round it with the neon's pink, the dark floor at the rim."""
    w, h = 64, 64
    image = Image.new("RGB", (w, h))
    px = image.load()
    for y in range(h):
        for x in range(w):
            dx, dy = (x + 0.5) / w * 2 - 1, (y + 0.5) / h * 2 - 1
            r = math.hypot(dx, dy)
            a = math.atan2(dy, dx)
            if r < 0.6:
                colour = (44, 46, 52)
                if abs(dx) < 0.5 and min(abs(dy - 0.3), abs(dy + 0.3)) < 0.06:  # two tube lamps
                    colour = (200, 200, 196)
                elif abs(dx) < 0.2 and abs(dy) < 0.05:
                    colour = (230, 230, 226)
            elif r < 0.85:
                colour = (70, 76, 84)
                if abs(math.sin(a * 3)) > 0.93 and r < 0.72:
                    colour = (150, 40, 110)
            else:
                colour = (26, 26, 30)
            px[x, y] = colour
    return image


def picture(x):
    """The picture of texture x, or None when x is not one of the garage's."""
    return {"garagetexture": main_picture, "garageAccessories": parts_picture,
            "envmap_garage": envmap_picture}.get(x, lambda: None)()
