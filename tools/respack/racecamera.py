"""The race camera's rig animrig_camera.m3g (resource 4): the scripted shots of the race on one
timeline, whose ranges the 3D animation table names (anim3d.py's "race camera" timeline).

    root group 1
      group 10   the point the camera looks at
      group 11   the camera's eye

The race reads both points relative to the root, scales them by 0.0128 (RIG_UNIT) and turns them
with the track's direction: +z is ahead of the player's car, +y up, +x to its left. Every shot
ends where the chase camera sits (eye 0.72 behind and 0.32 above the car, looking at a point 1.0
ahead), so the race's blend back into the chase camera is short; between shots the rig rests there.
"""

from . import anim3d
from .m3g import AnimationController, AnimationTrack, Group, Keyframe, KeyframeSequence, write_m3g

FILE_NAME = "animrig_camera.m3g"
FRAME_MS = anim3d.FRAME_MS
RIG_UNIT = 838 / 65536  # world units per rig unit
TARGET_ID, EYE_ID = 10, 11
KEY_EVERY = 5  # frames between keyframes

CHASE_EYE = (0.0, 0.32, -0.72)
CHASE_TARGET = (0.0, 0.0, 1.0)
CAR = (0.0, 0.15, 0.0)  # a point on the car, for shots that look at it

# Per shot: eye and target waypoints in world units relative to the car, spread evenly over the
# range and eased between; "chase" ends the shot at the chase camera.
SHOTS = {
    14: ([(0.6, 0.2, 2.2), (1.6, 0.4, 0.4), (0.8, 0.35, -1.2), CHASE_EYE], [CAR, CAR, (0.0, 0.1, 0.6), CHASE_TARGET]),
    17: ([(2.2, 0.5, 1.2), (2.4, 0.7, -0.4), (1.6, 0.9, -1.8)], [CAR, CAR, CAR]),
    19: ([(-2.2, 0.5, 1.2), (-2.4, 0.7, -0.4), (-1.6, 0.9, -1.8)], [CAR, CAR, CAR]),
    23: ([(0.5, 0.3, 2.4), (1.2, 0.5, 3.2), (1.8, 0.9, 4.2)], [CAR, CAR, CAR]),
    25: ([(0.0, 0.6, -1.8), (-0.8, 1.0, -2.8), (-1.2, 1.5, -3.8)], [CAR, CAR, (0.0, 0.0, 1.0)]),
    26: ([(-3.0, 2.0, 6.0), (-1.6, 1.0, 2.6), (-0.6, 0.5, 0.2), CHASE_EYE], [CAR, CAR, (0.0, 0.1, 0.8), CHASE_TARGET]),
    27: ([(2.6, 0.5, 1.0), (1.8, 0.45, -0.6), (0.6, 0.38, -1.0), CHASE_EYE], [CAR, CAR, (0.0, 0.1, 0.6), CHASE_TARGET]),
    29: ([(1.4, 0.3, 0.0), (0.8, 0.35, -0.6), CHASE_EYE], [CAR, CAR, CHASE_TARGET]),
    31: ([(2.0, 1.4, 3.0), (1.0, 2.2, 2.0), (0.2, 3.0, 1.0)], [CAR, CAR, CAR]),
    33: ([(2.0, 0.5, 0.0), (0.0, 0.6, 2.5), (-2.0, 0.8, 0.0)], [CAR, CAR, CAR]),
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
