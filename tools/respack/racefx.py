"""The race's own objects of the merged effects scene fx.m3g (carfx.py holds the car's):

    12   sparks: a spray of glowing streaks, animation 13 (once); the race shows copies at 0.01
         under a spark object placed where two cars scrape
    13   speed lines, dense: the second speed effect, shown near top speed, animation 9 (looping)
    19   speed lines: the first speed effect, animation 9 (looping)
    22   wake: wind lines streaming past the car while it rides another's wake, animation 10
         (looping)
    23   slipstream boost: a burst of bright streaks around the car, animation 12 (once, 3 s)

All are additive, unlit and textured from the master texture (texture_civilian_and_cop_
mastertexture: cartextures.MASTER_FX's "streak", "wind" and "spark" cells), coloured by their
vertex colours. The race hangs 13, 19, 22 and 23 under the player's chassis node at 0.1, 0.1, 0.1
and 0.2. The chassis node counts in tenths of the car (0.128 world units; its chassis scene hangs
in it at 0.1), so one unit of 13, 19 and 22 is one chassis unit (0.0128 world units, +z ahead, +y
up, the car's middle at the origin) and one unit of 23 two. The race moves 13 by (0, -2, -12) and
23 by (0, -2, 0) of the chassis node's units, and sets each root's own scale and translation: the
contents make up for those moves, and the animated transforms sit on groups below the roots;
only the spark root carries a track of its own (visibility: shown while its animation plays).
"""

import math

from . import anim3d, cartextures
from .m3g import AnimationController, AnimationTrack, CompositingMode, Group, Keyframe, KeyframeSequence, PolygonMode
from .meshkit import Atlas, StripBuilder, plain_appearance

FRAME_MS = anim3d.FRAME_MS
CHASSIS_UNIT = 0.0128  # world units per chassis unit

SPEED_ANIM, WAKE_ANIM, BOOST_ANIM, SPARK_ANIM = 9, 10, 12, 13

# The chase camera, in chassis units from the car: 0.72 behind, 0.32 above, looking at a point
# 1.0 ahead on the ground.
EYE = (0.0, 0.32 / CHASSIS_UNIT, -0.72 / CHASSIS_UNIT)
LOOK = (0.0, 0.0, 1.0 / CHASSIS_UNIT)

_MASTER = Atlas(*cartextures.MASTER_SIZE)


def _cell(name):
    left, top, right, bottom = cartextures.MASTER_FX[name]
    return lambda u, v: _MASTER.st(left + u * (right - left), bottom - v * (bottom - top))


def _mesh(build, position_scale):
    b = StripBuilder()
    b.submesh(plain_appearance(CompositingMode.ALPHA_ADD, PolygonMode.CULL_NONE, 2))
    build(b)
    return b.mesh(position_scale=position_scale)


def _track(prop, keys, interpolation=KeyframeSequence.LINEAR):
    """keys: [(time ms, value tuple)] in time order; held before the first and after the last."""
    sequence = KeyframeSequence(interpolation=interpolation, repeat_mode=KeyframeSequence.CONSTANT,
                                duration=keys[-1][0] + 1, keyframes=[Keyframe(time=t, value=list(v)) for t, v in keys])
    return AnimationTrack(keyframe_sequence=sequence, animation_controller=AnimationController(), property=prop)


def _range_ms(anim):
    first, last, _ = anim3d.ranges()[anim]
    return first * FRAME_MS, last * FRAME_MS


def _sawtooth(anim, phase, cycles, start, end):
    """Keys of a value that runs from start to end `cycles` times over the animation's range, offset
    by `phase` (0..1) of a cycle, jumping back to start at once; the value at the range's last frame
    equals the one at its first, so a looping player wraps without a jump."""
    t0, t1 = _range_ms(anim)
    period = (t1 - t0) / cycles

    def value(t):
        a = ((t - t0) / period + phase) % 1.0
        return tuple(s + (e - s) * a for s, e in zip(start, end))

    keys = {t0: value(t0), t1: value(t1)}
    for k in range(cycles + 1):
        wrap = math.ceil(t0 + (k + 1 - phase) * period)  # the first millisecond after reaching `end`
        if t0 + 1 < wrap <= t1:
            keys[wrap - 1] = value(wrap - 1)
            keys[wrap] = value(wrap)
    return sorted(keys.items())


def _radial_streak(b, cell, angle, inner, outer, half_width, colour):
    """A streak in the plane z = const of a ring seen along +z, from radius inner to outer at the
    angle, as a quad facing the ring's axis; the inner end fades to black (nothing when added)."""
    (ri, zi), (ro, zo) = inner, outer
    c, s = math.cos(angle), math.sin(angle)
    tx, ty = -s, c
    wi, wo = half_width * zi / zo, half_width
    points = [(ri * c - wi * tx, ri * s - wi * ty, zi), (ri * c + wi * tx, ri * s + wi * ty, zi),
              (ro * c + wo * tx, ro * s + wo * ty, zo), (ro * c - wo * tx, ro * s - wo * ty, zo)]
    uvs = [cell(0.0, 0.0), cell(0.0, 1.0), cell(1.0, 1.0), cell(1.0, 0.0)]
    b.quad(points, uvs, [(0, 0, 0), (0, 0, 0), colour, colour])


def _camera_frame():
    """(translation, orientation) of a group whose +z looks from the chase camera's eye at its
    target: pitched down about x."""
    dy, dz = LOOK[1] - EYE[1], LOOK[2] - EYE[2]
    pitch = math.degrees(math.atan2(-dy, dz))
    return EYE, (pitch, 1.0, 0.0, 0.0)


# --- speed lines (13, 19) ------------------------------------------------------------------------

# Streaks about the chase camera's line of sight, in chassis units in the camera's frame: each
# runs from off the screen's edge towards its middle, where it fades out.
SPEED_SCREEN = (0.83, 0.49)  # tan of the half field of view at 52 degrees, across and up, 1024 x 600


def speed_lines(count, reach, phases, cycles, colour, seed, moved=(0.0, 0.0, 0.0)):
    """`count` streaks in `phases` groups, each group rushing towards the camera `cycles` times per
    loop of animation 9, a phase apart. reach: how far into the picture the streaks' inner ends
    come (fraction of the half screen); moved: where the race puts the node, in chassis units."""
    cell = _cell("streak")
    rng = seed
    groups = []
    eye, orientation = _camera_frame()
    z_far, z_near = 48.0, 14.0  # chassis units ahead of the eye
    for p in range(phases):
        def build(b, p=p):
            nonlocal rng
            for k in range(p, count, phases):
                rng = (rng * 1103515245 + 12345) & 0x7FFFFFFF
                jitter = (rng % 1000) / 1000
                a = 2 * math.pi * (k + 0.5 * jitter) / count
                if math.sin(a) < -0.55:  # none over the car, below the middle of the picture
                    continue
                sx, sy = SPEED_SCREEN[0] * math.cos(a), SPEED_SCREEN[1] * math.sin(a)
                edge = math.hypot(sx, sy)
                r_in = edge * (reach + 0.15 * jitter) * z_far
                r_out = edge * 1.6 * z_near
                _radial_streak(b, cell, a, (r_in, z_far), (r_out, z_near), 0.006 * z_near, colour)

        travel = _sawtooth(SPEED_ANIM, p / phases, cycles, (0.0, 0.0, 0.0), (0.0, 0.0, -(z_far - z_near) * 0.5))
        groups.append(Group(animation_tracks=[_track(AnimationTrack.TRANSLATION, travel)],
                            children=[_mesh(build, 1 / 16)]))
    return Group(children=[Group(translation=tuple(e - m for e, m in zip(eye, moved)), orientation=orientation,
                                 children=groups)])


# --- wake (22) ----------------------------------------------------------------------------------

WAKE_UNIT = 1.0  # chassis units per unit
# (x, y) of the wind lines about the car, in chassis units: over the roof, along the shoulders
# and low along the sides.
WAKE_LINES = [(-6.0, 25.0), (6.0, 25.0), (-15.0, 31.0), (15.0, 31.0), (-22.0, 18.0), (22.0, 18.0),
              (-24.0, 9.0), (24.0, 9.0), (-29.0, 26.0), (29.0, 26.0), (-33.0, 13.0), (33.0, 13.0)]
WAKE_FROM, WAKE_TO, WAKE_DASH, WAKE_SPACING = 40.0, -90.0, 22.0, 32.0  # chassis units along z


def wake():
    """Dashes of wind along lines over and beside the car, streaming backwards by one dash spacing
    over each loop of animation 10."""
    cell = _cell("wind")
    u = 1 / WAKE_UNIT

    def build(b):
        for i, (x, y) in enumerate(WAKE_LINES):
            z = WAKE_FROM + (i % 3) * WAKE_SPACING / 3
            while z - WAKE_DASH > WAKE_TO:
                # Brightest beside the car, fading where the lines start and end.
                a = (WAKE_FROM - z) / (WAKE_FROM - WAKE_TO)
                level = math.sin(math.pi * min(1.0, max(0.0, a)))
                colour = tuple(round(c * level) for c in (190, 215, 250))
                w = 0.9 if abs(x) < 12 else 1.2
                flat = abs(x) < 12  # the roof lines lie flat, the side lines stand up
                if flat:
                    corners = [(x - w, y, z), (x + w, y, z), (x + w, y, z - WAKE_DASH), (x - w, y, z - WAKE_DASH)]
                else:
                    corners = [(x, y - w, z), (x, y + w, z), (x, y + w, z - WAKE_DASH), (x, y - w, z - WAKE_DASH)]
                b.quad([tuple(c * u for c in p) for p in corners],
                       [cell(0.0, 0.0), cell(0.0, 1.0), cell(1.0, 1.0), cell(1.0, 0.0)], colour)
                z -= WAKE_SPACING

    travel = _sawtooth(WAKE_ANIM, 0.0, 1, (0.0, 0.0, 0.0), (0.0, 0.0, -WAKE_SPACING * u))
    return Group(children=[Group(animation_tracks=[_track(AnimationTrack.TRANSLATION, travel)],
                                 children=[_mesh(build, 1 / 8)])])


# --- slipstream boost (23) -----------------------------------------------------------------------

BOOST_UNIT = 2.0  # chassis units per unit
BOOST_MOVED_Y = -20.0  # where the race puts the node, chassis units
BOOST_STREAKS = 18
BOOST_RADIUS = (20.0, 27.0)  # chassis units from the car's middle (0, 10, 0), across and up
BOOST_CENTRE_Y = 10.0


def boost_burst():
    """Bright warm streaks in a ring about the car, racing backwards through the three seconds of
    animation 12: the ring opens from half its size in the first 0.25 s, and widens and vanishes
    in the last 0.4 s."""
    cell = _cell("streak")
    u = 1 / BOOST_UNIT

    def build(b):
        for k in range(BOOST_STREAKS):
            a = 2 * math.pi * (k + 0.5) / BOOST_STREAKS
            if math.sin(a) < -0.5:  # none under the road
                continue
            # About the ring's centre, which the scale below draws in and out.
            x, y = BOOST_RADIUS[0] * math.cos(a), max(BOOST_RADIUS[1] * math.sin(a), 1.0 - BOOST_CENTRE_Y)
            z0 = 30.0 - 12.0 * (k % 3)
            length = 45.0 + 10.0 * (k % 2)
            w = 1.0
            # Facing the car's length axis: the streak's width runs around the ring.
            tx, ty = -math.sin(a), math.cos(a)
            corners = [(x - w * tx, y - w * ty, z0 - length), (x + w * tx, y + w * ty, z0 - length),
                       (x + w * tx, y + w * ty, z0), (x - w * tx, y - w * ty, z0)]
            colours = [(0, 0, 0), (0, 0, 0), (255, 214, 140), (255, 214, 140)]
            b.quad([tuple(c * u for c in p) for p in corners],
                   [cell(0.0, 0.0), cell(0.0, 1.0), cell(1.0, 1.0), cell(1.0, 0.0)], colours)

    t0, t1 = _range_ms(BOOST_ANIM)
    rush = _sawtooth(BOOST_ANIM, 0.0, 12, (0.0, 0.0, 0.0), (0.0, 0.0, -30.0 * u))
    size = [(0, (0.5, 0.5, 1.0)), (t0, (0.5, 0.5, 1.0)), (t0 + 250, (1.0, 1.0, 1.0)), (t1 - 400, (1.0, 1.0, 1.0)),
            (t1 - 40, (1.6, 1.6, 1.2)), (t1, (0.001, 0.001, 0.001))]
    mesh = _mesh(build, 1 / 8)
    inner = Group(animation_tracks=[_track(AnimationTrack.TRANSLATION, rush)], children=[mesh])
    centre = (0.0, (BOOST_CENTRE_Y - BOOST_MOVED_Y) * u, 0.0)
    return Group(children=[Group(translation=centre, animation_tracks=[_track(AnimationTrack.SCALE, size)],
                                 children=[inner])])


# --- sparks (12) ---------------------------------------------------------------------------------

SPARK_UNIT = 0.01  # world units per unit: the race shows the sparks at 0.01 in the world
SPARKS = 14


def sparks():
    """A spray of short glowing streaks flung up, out and backwards from the point of contact,
    opening over the 0.6 s of animation 13 and falling as it ends; hidden outside the range."""
    cell = _cell("spark")
    seed = 977

    def build(b):
        nonlocal seed
        for k in range(SPARKS):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            r = (seed % 1000) / 1000
            yaw = 2 * math.pi * k / SPARKS + 0.3 * r
            up = 0.25 + 0.9 * r
            d = (math.cos(yaw) * math.cos(up), math.sin(up), math.sin(yaw) * math.cos(up) - 0.6)
            n = math.sqrt(sum(c * c for c in d))
            d = tuple(c / n for c in d)
            near, far = 2.0 + 3.0 * r, 9.0 + 8.0 * r
            # Two crossed quads so the streak shows from any side.
            side = (d[2], 0.0, -d[0]) if abs(d[1]) < 0.95 else (1.0, 0.0, 0.0)
            sn = math.sqrt(sum(c * c for c in side)) or 1.0
            side = tuple(c / sn for c in side)
            other = (d[1] * side[2] - d[2] * side[1], d[2] * side[0] - d[0] * side[2], d[0] * side[1] - d[1] * side[0])
            hot, cool = (255, 236, 170), (255, 120, 30)
            for across in (side, other):
                w = 0.35
                p0 = tuple(near * c for c in d)
                p1 = tuple(far * c for c in d)
                corners = [tuple(p - w * a for p, a in zip(p0, across)), tuple(p + w * a for p, a in zip(p0, across)),
                           tuple(p + w * a for p, a in zip(p1, across)), tuple(p - w * a for p, a in zip(p1, across))]
                b.quad(corners, [cell(0.0, 0.0), cell(0.0, 1.0), cell(1.0, 1.0), cell(1.0, 0.0)], [hot, hot, cool, cool])

    t0, t1 = _range_ms(SPARK_ANIM)
    spread = [(0, (0.2, 0.2, 0.2)), (t0, (0.2, 0.2, 0.2)), (t0 + 120, (1.0, 1.0, 1.0)), (t1, (1.7, 1.4, 1.7))]
    fall = [(0, (0.0, 0.0, 0.0)), (t0 + 160, (0.0, 0.0, 0.0)), (t1, (0.0, -6.0, 0.0))]
    shown = [(0, (0.0,)), (t0, (1.0,)), (t1, (0.0,))]
    mesh = _mesh(build, 1 / 256)
    spray = Group(animation_tracks=[_track(AnimationTrack.SCALE, spread), _track(AnimationTrack.TRANSLATION, fall)],
                  children=[mesh])
    return Group(animation_tracks=[_track(AnimationTrack.VISIBILITY, shown, KeyframeSequence.STEP)], children=[spray])


def race_roots():
    """{fx.m3g root index: the race's effect root}."""
    return {
        12: sparks(),
        13: speed_lines(count=30, reach=0.55, phases=3, cycles=2, colour=(230, 238, 255), seed=31,
                        moved=(0.0, -20.0, -120.0)),
        19: speed_lines(count=18, reach=0.7, phases=3, cycles=1, colour=(150, 175, 215), seed=7),
        22: wake(),
        23: boost_burst(),
    }
