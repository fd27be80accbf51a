"""The car's objects of the merged effects scene fx.m3g, whose root objects a merged id picks by
index (merged id 512 + index). Sizes are in chassis scene units: the model and the race show each
of these at the scale of a car's parts. What sits on or beside the car (the lights' glows, the light
bar, the nitro flames, the shadow and the tyre smoke) is drawn to the car's drawn size and written at
carshapes.CAR_SCALE, as the car is; the markers and the health bar keep their size.

    0          brake light glow (faces backwards)      master texture, additive
    1-8        car markers: a numbered arrow           texture_health_bar.m3g (124)
    9          police light bar, flashing over animation 0, sitting on the police car's roof
    10         headlight glow (faces forwards)         master texture, additive
    11         health bar: a frame and a fill that an animation empties from 0 to 2000 ms
    14-18      nitro flames of the five nitro levels, flickering along the effects timeline
    20         the car's shadow, a soft rectangle on the ground
    21, 24, 25 tyre smoke: side, rear and extra, each growing, billowing and fading over its
               start, loop and stop animations
The other roots (12, 13, 19, 22, 23: sparks, speed lines, wake and slipstream boost) are the race's
(racefx.py).
"""

import math

from . import anim3d, cartextures, racefx
from .carshapes import CAR_SCALE, CarShape
from .m3g import AnimationController, AnimationTrack, CompositingMode, Group, Keyframe, KeyframeSequence, PolygonMode
from .meshkit import Atlas, MeshBuilder, plain_appearance

FX_ROOTS = 26
FRAME_MS = anim3d.FRAME_MS

_MASTER = Atlas(*cartextures.MASTER_SIZE)
_HEALTH = Atlas(*cartextures.HEALTH_BAR_SIZE)
ADD, ALPHA = CompositingMode.ALPHA_ADD, CompositingMode.ALPHA


def _region(atlas, box):
    left, top, right, bottom = box
    return lambda u, v: atlas.st(left + u * (right - left), bottom - v * (bottom - top))


def _quad_z(b, region, x0, x1, y0, y1, z, facing):
    """A quad in the plane z, facing +z (facing 1) or -z (-1); region maps (u, v) in 0..1."""
    quad = [(x0, y0, z), (x1, y0, z), (x1, y1, z), (x0, y1, z)]
    uv = [region(0, 0), region(1, 0), region(1, 1), region(0, 1)]
    b.face(quad, uv, inside=(0.0, (y0 + y1) / 2, z - facing))


def _mesh(build, blending, layer=2, scale=CAR_SCALE):
    b = MeshBuilder()
    build(b)
    return b.mesh(appearance=plain_appearance(blending, PolygonMode.CULL_NONE, layer), scale=scale)


def _sequence_track(prop, keys, interpolation=KeyframeSequence.LINEAR, repeat=KeyframeSequence.CONSTANT, duration=None):
    duration = duration if duration is not None else keys[-1][0] + 1
    sequence = KeyframeSequence(interpolation=interpolation, repeat_mode=repeat, duration=duration,
                                keyframes=[Keyframe(time=t, value=list(v)) for t, v in keys])
    return AnimationTrack(keyframe_sequence=sequence, animation_controller=AnimationController(), property=prop)


def glow(facing, box, size):
    region = _region(_MASTER, box)
    w, h = size
    return Group(children=[_mesh(lambda b: _quad_z(b, region, -w / 2, w / 2, -h / 2, h / 2, 0.0, facing), ADD)])


def marker(k):
    """Car marker k: its numbered arrow on a quad facing -z, read from behind the car, where the
    chase camera sees it over a rival's roof. Seen from there +x is on the viewer's left, so the
    picture's left edge lies on +x. The race turns the same node half a turn about y where it shows
    it on the screen's quad layer, which is seen from +z."""
    cell = _region(_HEALTH, cartextures.marker_box(k))
    region = lambda u, v: cell(1.0 - u, v)  # noqa: E731
    return Group(children=[_mesh(lambda b: _quad_z(b, region, -4.0, 4.0, -4.0, 4.0, 0.0, -1), ALPHA, 1, 1.0)])


def light_bar():
    """A dark base with a red and a blue lamp, flashing in turn through animation 0 (looped)."""
    shape = CarShape("cop_mustang")
    roof = shape.style.roof
    zc = (shape.cabin[1] + shape.cabin[2]) / 2
    first, last = anim3d.ranges()[0][:2]
    base_uv = _region(_MASTER, cartextures.MASTER_FX["bar base"])

    def lamp(name, x0, x1):
        region = _region(_MASTER, cartextures.MASTER_FX[name])
        b = MeshBuilder()
        b.box((x0, roof + 0.8, zc - 1.2), (x1, roof + 2.6, zc + 1.2), lambda p, n: region(0.5, 0.5))
        return b

    base = MeshBuilder()
    base.box((-9.0, roof, zc - 1.6), (9.0, roof + 0.8, zc + 1.6), lambda p, n: base_uv(0.5, 0.5))
    meshes = [base.mesh(appearance=plain_appearance(None), scale=CAR_SCALE)]
    for name, (x0, x1), phase in (("bar red", (-8.5, -0.5), 0), ("bar blue", (0.5, 8.5), 1)):
        keys = []
        for f in range(first, last + 1, 3):
            keys.append((f * FRAME_MS, (1.0 if ((f - first) // 3 + phase) % 2 == 0 else 0.0,)))
        keys.append(((last + 1) * FRAME_MS, keys[-1][1]))
        track = _sequence_track(AnimationTrack.VISIBILITY, [(0, (1.0,))] + keys, KeyframeSequence.STEP)
        mesh = lamp(name, x0, x1).mesh(appearance=plain_appearance(None), scale=CAR_SCALE)
        mesh.animation_tracks = [track]
        meshes.append(mesh)
    return Group(children=meshes)


def health_bar():
    """A 30-unit frame and a fill on its left edge whose x scale runs from 1 at time 0 to 0 at
    2000 ms (the model animates to 2000 - 20 x health in percent)."""
    frame_region = _region(_HEALTH, cartextures.HEALTH_FRAME_BOX)
    fill_region = _region(_HEALTH, cartextures.HEALTH_FILL_BOX)
    frame = _mesh(lambda b: _quad_z(b, frame_region, -15.0, 15.0, -1.8, 1.8, 0.0, -1), ALPHA, 1, 1.0)
    fill = _mesh(lambda b: _quad_z(b, fill_region, 0.0, 29.0, -1.3, 1.3, -0.05, -1), ALPHA, 2, 1.0)
    emptying = _sequence_track(AnimationTrack.SCALE, [(0, (1.0, 1.0, 1.0)), (2000, (0.0, 1.0, 1.0))])
    holder = Group(translation=(-14.5, 0.0, 0.0), animation_tracks=[emptying], children=[fill])
    return Group(children=[frame, holder])


def flame(level):
    """Crossed quads pointing backwards from the exhaust, longer and wider with the nitro level,
    and a bluish glow facing backwards, rising from the exhaust: the part the chase camera, close
    above and behind the car, sees; flickering every other frame along the effects timeline."""
    region = _region(_MASTER, cartextures.MASTER_FX["flame"])
    glow_region = _region(_MASTER, cartextures.MASTER_FX["white glow"])
    # Short enough to stay well clear of the chase camera behind the bumper.
    length, width = 5.0 + level, 3.0 + 0.4 * level
    # The glow's half width; it rises to 2.2 times that, so that it shows over the bumper in the
    # chase view.
    radius = 6.0 + 0.6 * level

    def build(b):
        b.face([(0.0, -width / 2, 0.0), (0.0, width / 2, 0.0), (0.0, width / 2, -length), (0.0, -width / 2, -length)],
               [region(0, 0), region(0, 1), region(1, 1), region(1, 0)], inside=(-1.0, 0.0, -length / 2))
        b.face([(-width / 2, 0.0, 0.0), (width / 2, 0.0, 0.0), (width / 2, 0.0, -length), (-width / 2, 0.0, -length)],
               [region(0, 0), region(0, 1), region(1, 1), region(1, 0)], inside=(0.0, -1.0, -length / 2))

    def build_glow(b):
        _quad_z(b, glow_region, -radius, radius, -0.5 * radius, 2.2 * radius, -0.5, -1)

    last = max(anim3d.ranges()[i][1] for i in (7, 8))
    keys = [(f * FRAME_MS, (1.0, 1.0, 1.0) if f % 2 == 0 else (0.85, 0.85, 1.25)) for f in range(0, last + 2)]
    mesh = _mesh(build, ADD)
    b = MeshBuilder()
    build_glow(b)
    glow_mesh = b.mesh(appearance=plain_appearance(ADD, PolygonMode.CULL_NONE, 2), default_color=0xFF8CB4FF,
                       scale=CAR_SCALE)
    # The flicker scales a group below the root: the car model scales the root itself.
    return Group(children=[Group(animation_tracks=[_sequence_track(AnimationTrack.SCALE, keys)],
                                 children=[mesh, glow_mesh])])


def shadow():
    region = _region(_MASTER, cartextures.MASTER_FX["shadow"])
    w, l = 22.0, 44.0

    def build(b):
        quad = [(-w, 0.15, -l), (w, 0.15, -l), (w, 0.15, l), (-w, 0.15, l)]
        b.face(quad, [region(0, 0), region(1, 0), region(1, 1), region(0, 1)], inside=(0.0, -1.0, 0.0))

    return Group(children=[_mesh(build, ALPHA, 1)])


SMOKE_ANIMATIONS = {21: (55, 56, 57), 24: (2, 1, 3), 25: (5, 4, 6)}  # start, loop, stop
SMOKE_SIZE = {21: 3.0, 24: 4.0, 25: 6.0}


def smoke(index):
    """Three crossed puffs that grow over the start animation, billow through the loop and fade
    (shrink) over the stop animation; rest size 0 outside them."""
    left, top, right, bottom = cartextures.MASTER_FX["smoke"]
    inset = cartextures.SMOKE_INSET
    region = _region(_MASTER, (left + inset, top + inset, right - inset, bottom - inset))
    size = SMOKE_SIZE[index]
    table = anim3d.ranges()
    start, loop, stop = (table[a][:2] for a in SMOKE_ANIMATIONS[index])

    def build(b):
        for k, (dz, dy) in enumerate(((0.0, 0.0), (-size * 0.9, size * 0.4), (-size * 1.8, size * 0.9))):
            s = size * (0.7 + 0.25 * k)
            _quad_z(b, region, -s, s, dy, dy + 2 * s, dz, -1)
            b.face([(0.0, dy, dz - s), (0.0, dy, dz + s), (0.0, dy + 2 * s, dz + s), (0.0, dy + 2 * s, dz - s)],
                   [region(0, 0), region(1, 0), region(1, 1), region(0, 1)], inside=(-1.0, dy + s, dz))

    zero, one = (0.001, 0.001, 0.001), (1.0, 1.0, 1.0)
    keys = [(0, zero), (start[0] * FRAME_MS, zero), (start[1] * FRAME_MS, one), (loop[0] * FRAME_MS, one)]
    for f in range(loop[0] + 3, loop[1], 3):
        grow = 1.0 + 0.25 * math.sin(math.pi * (f - loop[0]) / 6)
        keys.append((f * FRAME_MS, (grow, grow, grow)))
    keys += [(loop[1] * FRAME_MS, one), (stop[0] * FRAME_MS, one), (stop[1] * FRAME_MS, zero)]
    track = _sequence_track(AnimationTrack.SCALE, sorted(dict(keys).items()))
    # The puffs' size is a group below the root: the race scales the root itself.
    return Group(children=[Group(animation_tracks=[track], children=[_mesh(build, ALPHA, 2)])])


def fx_roots():
    """The FX_ROOTS root objects of fx.m3g in index order."""
    roots = []
    race = racefx.race_roots()
    for i in range(FX_ROOTS):
        if i in race:
            root = race[i]
        elif i == 0:
            root = glow(-1, cartextures.MASTER_FX["red glow"], (4.5, 3.0))
        elif 1 <= i <= 8:
            root = marker(i)
        elif i == 9:
            root = light_bar()
        elif i == 10:
            root = glow(1, cartextures.MASTER_FX["white glow"], (6.0, 4.0))
        elif i == 11:
            root = health_bar()
        elif 14 <= i <= 18:
            root = flame(i - 14)
        elif i == 20:
            root = shadow()
        else:
            root = smoke(i)
        root.user_id = 100 * i + 1
        roots.append(root)
    return roots
