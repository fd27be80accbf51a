"""The car's animation rig animrig_car.m3g (resource 5): the canned motions of a car (spins,
rolls, the race's end) on one timeline, whose ranges the 3D animation table names (anim3d.py's
"car rig" timeline).

    root group 10
      group 11   the car: yaw, roll and lift of the whole car (the model hangs its wheels here)
        group 12   the body: its own pitch and roll on the springs; a translation track that the
                   model removes (it sets the ride height there itself)
          group 14   a point on the roof
      group 13   the shadow: follows the car's yaw and stays on the ground

Rig units: the model shows the rig at 0.128 inside a car group of 0.128, and the body 7.8125 times
larger again, so one rig unit is 1.28 chassis units.
"""

import math

from . import anim3d, carshapes
from .m3g import AnimationController, AnimationTrack, Group, Keyframe, KeyframeSequence, write_m3g

FRAME_MS = anim3d.FRAME_MS
FILE_NAME = "animrig_car.m3g"


def _smooth(a):
    a = min(1.0, max(0.0, a))
    return a * a * (3 - 2 * a)


def _bump(f, start, end):
    """0 at start, 1 halfway, 0 at end; 0 outside."""
    if f <= start or f >= end:
        return 0.0
    return math.sin(math.pi * (f - start) / (end - start))


# Per animation: f, the frame within the range, and n, its length, give the car's yaw, roll and
# lift (node 11) and the body's pitch and roll (node 12), degrees and rig units.
def _launch(f, n):
    return dict(body_pitch=-4.0 * _bump(f, 0, 30))


def _roll(direction):
    def motion(f, n):
        a = _smooth((f - 4) / 46)
        return dict(roll=direction * 360.0 * a, lift=12.0 * _bump(f, 4, 50), yaw=direction * 25.0 * a)

    return motion


def _spin(direction, turns=1.0, until=40):
    def motion(f, n):
        a = 1 - (1 - min(1.0, f / until)) ** 2  # fast, then slowing down
        return dict(yaw=direction * 360.0 * turns * a, body_roll=-direction * 5.0 * _bump(f, 0, until))

    return motion


def _stop_sideways(angle, until):
    def motion(f, n):
        return dict(yaw=angle * _smooth(f / until), body_roll=-math.copysign(4.0, angle) * _bump(f, 0, until))

    return motion


def _nose_dip(f, n):
    return dict(body_pitch=3.0 * _bump(f, 0, 40))


def _wobble(f, n):
    return dict(body_roll=3.0 * math.sin(f / 3.0) * _bump(f, 0, n - 1))


def _police_crash(direction):
    def motion(f, n):
        a = _smooth(f / 45)
        return dict(yaw=direction * 200.0 * a, roll=direction * 35.0 * _bump(f, 0, 45), lift=3.0 * _bump(f, 0, 30))

    return motion


MOTIONS = {
    15: _launch,
    16: _roll(1),
    18: _roll(-1),
    20: _spin(1),
    21: _spin(-1),
    22: _stop_sideways(90.0, 80),
    24: _nose_dip,
    28: _wobble,
    30: _stop_sideways(-90.0, 70),
    32: _spin(1, 0.5, 80),
    58: _police_crash(1),
    59: _police_crash(-1),
}
# Ranges whose last pose the race keeps (it does not reset the rig after them).
HELD = (22, 24, 30, 32)


def rig_ranges():
    """{animation index: (first frame, last frame)} of the rig's timeline."""
    table = anim3d.ranges()
    return {index: table[index][:2] for index in MOTIONS}


def poses():
    """[(frame, pose)] along the whole timeline: rest before each range, every other frame of its
    motion, and back to rest in the gap after it."""
    keys = [(0, {})]
    for index, (first, last) in sorted(rig_ranges().items(), key=lambda item: item[1]):
        motion, n = MOTIONS[index], last - first + 1
        keys.append((first, {}))
        for f in range(0, n, 2):
            keys.append((first + f, motion(f, n)))
        keys.append((last, motion(n - 1, n)))
        keys.append((last + anim3d.GAP // 2, {}))
    out = {}
    for frame, pose in keys:
        out[frame] = pose  # a later key at the same frame wins
    return sorted(out.items())


def quaternion(yaw=0.0, pitch=0.0, roll=0.0):
    """(x, y, z, w) of a rotation by roll about z, then pitch about x, then yaw about y."""
    def axis(angle, v):
        h = math.radians(angle) / 2
        return (v[0] * math.sin(h), v[1] * math.sin(h), v[2] * math.sin(h), math.cos(h))

    def mul(a, b):
        ax, ay, az, aw = a
        bx, by, bz, bw = b
        return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)

    return mul(mul(axis(yaw, (0, 1, 0)), axis(pitch, (1, 0, 0))), axis(roll, (0, 0, 1)))


def _continuous(quaternions):
    """The same rotations, each on the side of the one before (q and -q are one rotation), so that
    every step between keys is the short one."""
    out = []
    for q in quaternions:
        if out and sum(a * b for a, b in zip(out[-1], q)) < 0:
            q = tuple(-c for c in q)
        out.append(q)
    return out


def _track(controller, prop, keys, interpolation, duration):
    sequence = KeyframeSequence(interpolation=interpolation, repeat_mode=KeyframeSequence.CONSTANT, duration=duration,
                                keyframes=[Keyframe(time=frame * FRAME_MS, value=list(v)) for frame, v in keys])
    return AnimationTrack(keyframe_sequence=sequence, animation_controller=controller, property=prop)


def rig():
    keys = poses()
    duration = (keys[-1][0] + 1) * FRAME_MS
    controller = AnimationController()
    slerp, linear = KeyframeSequence.SLERP, KeyframeSequence.LINEAR
    orientation, translation = AnimationTrack.ORIENTATION, AnimationTrack.TRANSLATION

    def track(prop, value, interpolation):
        values = [value(p) for _, p in keys]
        if prop == orientation:
            values = _continuous(values)
        return _track(controller, prop, list(zip((f for f, _ in keys), values)), interpolation, duration)

    car = track(orientation, lambda p: quaternion(p.get("yaw", 0.0), 0.0, p.get("roll", 0.0)), slerp)
    lift = track(translation, lambda p: (0.0, p.get("lift", 0.0), 0.0), linear)
    body = track(orientation, lambda p: quaternion(0.0, p.get("body_pitch", 0.0), p.get("body_roll", 0.0)), slerp)
    body_translation = _track(controller, translation, [(0, (0.0, 0.0, 0.0)), (keys[-1][0], (0.0, 0.0, 0.0))], linear,
                              duration)
    shadow = track(orientation, lambda p: quaternion(p.get("yaw", 0.0)), slerp)
    roof = Group(user_id=14, translation=(0.0, 16.0 * carshapes.CAR_SCALE, 0.0))
    node12 = Group(user_id=12, animation_tracks=[body_translation, body], children=[roof])
    node11 = Group(user_id=11, animation_tracks=[car, lift], children=[node12])
    node13 = Group(user_id=13, animation_tracks=[shadow])
    return Group(user_id=10, children=[node11, node13])


def rig_files():
    return {FILE_NAME: write_m3g([rig()], authoring="respack car rig")}
