"""The race camera's rig animrig_camera.m3g (resource 4): the scripted shots of the race on one
timeline, whose ranges the 3D animation table names (anim3d.py's "race camera" timeline).

    root group 1
      group 10   the point the camera looks at
      group 11   the camera's eye

The race reads both points relative to the root, scales them by 0.0128 (RIG_UNIT) and turns them
with the track's direction: +z is ahead of the player's car, +y up, +x to its left. Every shot
ends where the chase camera sits (eye 0.72 behind and 0.32 above the car, looking at a point 1.0
ahead), so the race's blend back into the chase camera is short; between shots the rig rests there.

The end shots (race won, lost, busted, police event won) follow the car to its stop (their windows
in anim3d.py do not anchor them along the track) and keep their eye over the road, where nothing of
the street stands: at most END_SHOT_SIDE to either side of the car and END_SHOT_REACH ahead or
behind it, so that even with the car at the edge of the pavement on the tightest bend the eye and
its view of the car stay clear of the street lamps (2.55 beside the centre line) and the walls
(3.0), and at least END_SHOT_HEIGHT up, over the props beside the road. They look past the car, at
a point END_SHOT_TILT degrees above it, so that it shows under the results window that the race
opens in the middle of the screen.
"""

import math

from . import anim3d
from .m3g import AnimationController, AnimationTrack, Group, Keyframe, KeyframeSequence, write_m3g

FILE_NAME = "animrig_camera.m3g"
FRAME_MS = anim3d.FRAME_MS
RIG_UNIT = 838 / 65536  # world units per rig unit
TARGET_ID, EYE_ID = 10, 11
KEY_EVERY = 5  # frames between keyframes

CHASE_EYE = (0.0, 0.32, -0.72)
CHASE_TARGET = (0.0, 0.0, 1.0)
CAR = (0.0, 0.1, 0.0)  # a point on the car (its middle), for shots that look at it

# The end shots' room (world units) and their look past the car (degrees); see above.
END_SHOTS = (23, 25, 31, 33)
END_SHOT_SIDE = 0.4
END_SHOT_REACH = 2.5
END_SHOT_HEIGHT = 0.45
END_SHOT_TILT = 13.0


def past_car(eye, tilt=END_SHOT_TILT):
    """The point an end shot's eye looks at: as far away as the car, in the car's direction turned
    up by tilt degrees, so that the car shows that far below the middle of the picture."""
    v = [c - e for c, e in zip(CAR, eye)]
    across = math.hypot(v[0], v[2])
    distance = math.hypot(across, v[1])
    pitch = math.atan2(v[1], across) + math.radians(tilt)
    flat = distance * math.cos(pitch) / across
    return (eye[0] + v[0] * flat, eye[1] + distance * math.sin(pitch), eye[2] + v[2] * flat)


def _end_shot(eyes):
    """An end shot's eye waypoints and the points they look at; an eye out of its room stops the
    generator."""
    for x, y, z in eyes:
        if abs(x) > END_SHOT_SIDE or abs(z) > END_SHOT_REACH or y < END_SHOT_HEIGHT:
            raise ValueError(f"an end shot's eye {(x, y, z)} leaves the road's room")
    return eyes, [past_car(eye) for eye in eyes]


# Per shot: eye and target waypoints in world units relative to the car, spread evenly over the
# range and eased between; "chase" ends the shot at the chase camera.
SHOTS = {
    14: ([(0.6, 0.2, 2.2), (1.6, 0.4, 0.4), (0.8, 0.35, -1.2), CHASE_EYE], [CAR, CAR, (0.0, 0.1, 0.6), CHASE_TARGET]),
    17: ([(2.2, 0.5, 1.2), (2.4, 0.7, -0.4), (1.6, 0.9, -1.8)], [CAR, CAR, CAR]),
    19: ([(-2.2, 0.5, 1.2), (-2.4, 0.7, -0.4), (-1.6, 0.9, -1.8)], [CAR, CAR, CAR]),
    # Won: in front of the car, rising as it rolls to a stop.
    23: _end_shot([(0.3, 0.45, 1.7), (0.35, 0.7, 2.1), (0.25, 1.05, 2.5)]),
    # Lost: behind the car, rising and falling back as it stops.
    25: _end_shot([(0.0, 0.6, -1.5), (-0.2, 0.9, -2.0), (-0.3, 1.25, -2.5)]),
    26: ([(-3.0, 2.0, 6.0), (-1.6, 1.0, 2.6), (-0.6, 0.5, 0.2), CHASE_EYE], [CAR, CAR, (0.0, 0.1, 0.8), CHASE_TARGET]),
    27: ([(2.6, 0.5, 1.0), (1.8, 0.45, -0.6), (0.6, 0.38, -1.0), CHASE_EYE], [CAR, CAR, (0.0, 0.1, 0.6), CHASE_TARGET]),
    29: ([(1.4, 0.3, 0.0), (0.8, 0.35, -0.6), CHASE_EYE], [CAR, CAR, CHASE_TARGET]),
    # Busted: ahead of the car, craning up over it and the police cars round it.
    31: _end_shot([(0.4, 0.9, 2.2), (0.3, 1.7, 1.9), (0.1, 2.5, 1.2)]),
    # Police event (and bounty) won: sweeping across the front of the car, rising.
    33: _end_shot([(0.4, 0.55, 1.8), (0.0, 0.95, 2.3), (-0.4, 1.3, 1.8)]),
    34: ([(1.5, 0.4, 1.5), (1.5, 0.4, 1.5)], [CAR, CAR]),
    35: ([(-1.5, 0.4, 1.5), (-1.5, 0.4, 1.5)], [CAR, CAR]),
    36: ([(0.0, 0.2, 3.0), (0.9, 0.3, 1.0), (0.6, 0.35, -1.0), CHASE_EYE], [CAR, CAR, (0.0, 0.1, 0.6), CHASE_TARGET]),
    48: ([(0.0, 6.0, -8.0), (1.5, 3.0, -5.0), (0.8, 1.2, -2.4), CHASE_EYE], [(0.0, 0.0, 4.0), (0.0, 0.0, 2.0), CAR, CHASE_TARGET]),
}


def _ease(a):
    return a * a * (3 - 2 * a)


def _along(waypoints, u):
    """The point a fraction u (0..1) along waypoints spread evenly, eased at each waypoint."""
    if len(waypoints) == 1:
        return waypoints[0]
    x = u * (len(waypoints) - 1)
    i = min(int(x), len(waypoints) - 2)
    a = _ease(x - i)
    p, q = waypoints[i], waypoints[i + 1]
    return tuple(pc + (qc - pc) * a for pc, qc in zip(p, q))


def shot_ranges():
    """{shot: (first frame, last frame)} of the rig's timeline."""
    table = anim3d.ranges()
    return {shot: table[shot][:2] for shot in SHOTS}


def _rig(point):
    return tuple(c / RIG_UNIT for c in point)


def keys(which):
    """[(frame, rig point)] of the eye (which 0) or target (1) along the whole timeline: the chase
    position before and after each shot, its waypoints every KEY_EVERY frames inside it."""
    rest = CHASE_EYE if which == 0 else CHASE_TARGET
    out = {0: rest}
    for shot, (first, last) in shot_ranges().items():
        waypoints = SHOTS[shot][which]
        frames = list(range(first, last, KEY_EVERY)) + [last]
        for f in frames:
            out[f] = _along(waypoints, (f - first) / (last - first))
        out[last + anim3d.GAP // 2] = rest
    return [(f, _rig(p)) for f, p in sorted(out.items())]


def rig():
    controller = AnimationController()
    last = keys(0)[-1][0]
    duration = (last + 1) * FRAME_MS

    def node(user_id, which):
        sequence = KeyframeSequence(interpolation=KeyframeSequence.LINEAR, repeat_mode=KeyframeSequence.CONSTANT,
                                    duration=duration,
                                    keyframes=[Keyframe(time=f * FRAME_MS, value=list(p)) for f, p in keys(which)])
        track = AnimationTrack(keyframe_sequence=sequence, animation_controller=controller,
                               property=AnimationTrack.TRANSLATION)
        return Group(user_id=user_id, translation=_rig(CHASE_EYE if which == 0 else CHASE_TARGET),
                     animation_tracks=[track])

    return Group(user_id=1, children=[node(TARGET_ID, 1), node(EYE_ID, 0)])


def rig_files():
    return {FILE_NAME: write_m3g([rig()], authoring="respack race camera rig")}
