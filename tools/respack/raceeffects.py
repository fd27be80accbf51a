"""The scenes the race hangs on the player's car: the countdown 321go_add.m3g, the police helicopter
chopper.m3g with its lights chopper_add.m3g, the tutorial's rain rain_add.m3g, and the pictures
they are textured with (texture_chopper, texture_rain; texture_321GO is textures.py's strip of
four 64-pixel cells: 3, 2, 1, GO).

The race shows each at 0.1 under the car's group (0.128), so one unit here is EFFECT_UNIT (0.0128)
world units, in the car's frame: +z ahead, +y up, +x to the car's left. Each plays a range of
anim3d.py's timelines: the countdown 47, the helicopter 49 and 51-54, the rain 50. The race
replaces each mesh's texture with the named picture and dresses it from the appearance library
(countdown 12, helicopter 9, its rotors (user ids 200 and 201) 10, its lights 11, rain 4).
"""

import math

from PIL import Image, ImageDraw

from . import anim3d
from .m3g import AnimationController, AnimationTrack, Group, Keyframe, KeyframeSequence, write_m3g
from .meshkit import Atlas, StripBuilder

EFFECT_UNIT = 0.0128
FRAME_MS = anim3d.FRAME_MS
MAIN_ROTOR_ID, TAIL_ROTOR_ID = 200, 201
WHITE = (255, 255, 255)


def _u(v):
    """World units to effect units."""
    return v / EFFECT_UNIT


def _range(index):
    first, last, _ = anim3d.ranges()[index]
    return first, last


def _track(controller, prop, keys, interpolation=KeyframeSequence.LINEAR, repeat=KeyframeSequence.CONSTANT,
           duration=None):
    """keys: [(time in ms, value)]."""
    duration = duration if duration is not None else keys[-1][0] + FRAME_MS
    sequence = KeyframeSequence(interpolation=interpolation, repeat_mode=repeat, duration=duration,
                                keyframes=[Keyframe(time=t, value=list(v)) for t, v in keys])
    return AnimationTrack(keyframe_sequence=sequence, animation_controller=controller, property=prop)


def _mesh(build, texcoord_scale=1 / 4096):
    b = StripBuilder()
    b.submesh(None)
    build(b)
    return b.mesh(position_scale=1 / 8, texcoord_scale=texcoord_scale)


def _region(atlas, box):
    left, top, right, bottom = box
    return lambda u, v: atlas.st(left + u * (right - left), bottom - v * (bottom - top))


def _quad_uv(region):
    return [region(0, 0), region(1, 0), region(1, 1), region(0, 1)]


# --- the countdown -------------------------------------------------------------------------------

COUNTDOWN_SIZE = (256, 64)
COUNTDOWN_BEEPS_MS = (150, 1375, 2600, 3825)  # when the race beeps for 3, 2, 1 and GO
COUNTDOWN_AT = (0.0, 0.55, 1.8)  # world units from the car: in the chase camera's view
COUNTDOWN_HALF = 0.3


def countdown():
    """Four quads facing the chase camera, 3, 2, 1 and GO, each shown from its beep to the next
    and popping from 1.4 times its size."""
    atlas = Atlas(*COUNTDOWN_SIZE)
    controller = AnimationController()
    first, last = _range(47)
    start, end = first * FRAME_MS, (last + 1) * FRAME_MS
    x, y, z = (_u(c) for c in COUNTDOWN_AT)
    h = _u(COUNTDOWN_HALF)
    digits = []
    for k in range(4):
        region = _region(atlas, (64 * k, 0, 64 * k + 64, 64))
        # Facing -z, towards the camera behind the car: +x (the car's left) is the picture's right.
        mesh = _mesh(lambda b: b.quad([(h, -h, 0.0), (-h, -h, 0.0), (-h, h, 0.0), (h, h, 0.0)], _quad_uv(region), WHITE))
        shown = start + COUNTDOWN_BEEPS_MS[k]
        hidden = start + COUNTDOWN_BEEPS_MS[k + 1] if k < 3 else end
        visibility = _track(controller, AnimationTrack.VISIBILITY,
                            [(0, (0.0,)), (shown, (1.0,)), (hidden, (0.0,))], KeyframeSequence.STEP, duration=end + FRAME_MS)
        pop = _track(controller, AnimationTrack.SCALE,
                     [(0, (1.4, 1.4, 1.4)), (shown, (1.4, 1.4, 1.4)), (shown + 200, (1.0, 1.0, 1.0))], duration=end + FRAME_MS)
        mesh.animation_tracks = [visibility]
        digits.append(Group(translation=(x, y, z), animation_tracks=[pop], children=[mesh]))
    return Group(user_id=1, children=digits)


# --- the helicopter ------------------------------------------------------------------------------

CHOPPER_SIZE = (128, 128)
CHOPPER_BOXES = {
    "livery": (0, 0, 64, 64),  # dark blue with a white band across the middle
    "windows": (64, 0, 128, 32),
    "dark": (64, 32, 128, 48),
    "rotor": (64, 48, 128, 64),  # a translucent blur
    "glow": (0, 64, 64, 128),  # a white glow on black, for the additive lights
    "beacon": (64, 64, 128, 128),  # a red glow on black
}
_CHOPPER = Atlas(*CHOPPER_SIZE)

# World-unit waypoints of the helicopter relative to the car, spread over each range.
FLIGHTS = {
    49: [(3.0, 3.5, -12.0), (1.0, 2.2, 0.0), (-1.0, 1.9, 8.0), (-4.0, 2.6, 18.0)],
    51: [(0.0, 1.7, 6.0), (0.6, 1.8, 6.6), (0.0, 1.7, 6.0)],
    52: [(9.0, 2.6, -2.0), (0.0, 1.8, 5.0), (-10.0, 2.6, 10.0)],
    53: [(0.0, 2.6, 20.0), (0.0, 1.9, 4.0), (0.0, 3.0, -8.0)],
    54: [(-9.0, 2.6, -2.0), (0.0, 1.8, 5.0), (10.0, 2.6, 10.0)],
}


def chopper_picture():
    image = Image.new("RGBA", CHOPPER_SIZE, (0, 0, 0, 255))
    d = ImageDraw.Draw(image)
    left, top, right, bottom = CHOPPER_BOXES["livery"]
    d.rectangle((left, top, right - 1, bottom - 1), fill=(22, 34, 70, 255))
    d.rectangle((left, top + 26, right - 1, top + 37), fill=(235, 235, 240, 255))
    left, top, right, bottom = CHOPPER_BOXES["windows"]
    d.rectangle((left, top, right - 1, bottom - 1), fill=(40, 60, 85, 255))
    d.line((left, top + 6, right - 1, top + 2), fill=(120, 150, 180, 255), width=3)
    left, top, right, bottom = CHOPPER_BOXES["dark"]
    d.rectangle((left, top, right - 1, bottom - 1), fill=(30, 30, 34, 255))
    left, top, right, bottom = CHOPPER_BOXES["rotor"]
    d.rectangle((left, top, right - 1, bottom - 1), fill=(40, 40, 45, 90))
    px = image.load()
    for name, colour in (("glow", (255, 250, 225)), ("beacon", (255, 40, 30))):
        left, top, right, bottom = CHOPPER_BOXES[name]
        for y in range(top, bottom):
            for x in range(left, right):
                r = min(1.0, math.hypot((x + 0.5 - left) / (right - left) - 0.5, (y + 0.5 - top) / (bottom - top) - 0.5) * 2)
                px[x, y] = tuple(round(c * (1 - r) ** 2) for c in colour) + (255,)
    return image


def _box(b, lo, hi, region_name, colour=WHITE):
    """An axis-aligned box as four strips (sides, top and bottom), all on one region of the
    helicopter's texture."""
    region = _region(_CHOPPER, CHOPPER_BOXES[region_name])
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    ring = [(x0, z0), (x1, z0), (x1, z1), (x0, z1), (x0, z0)]
    points, uvs = [], []
    for k, (x, z) in enumerate(ring):
        points += [(x, y0, z), (x, y1, z)]
        uvs += [region(k / 4, 0), region(k / 4, 1)]
    b.strip(points, uvs, colour)
    for y in (y0, y1):
        b.quad([(x0, y, z0), (x1, y, z0), (x1, y, z1), (x0, y, z1)], _quad_uv(region), colour)


def _spin(controller, axis, period_ms):
    """An orientation track turning once about the axis every period, for ever."""
    keys = []
    for k in range(5):
        a = math.pi * k / 4  # quaternions: half angles, a whole turn in four steps
        keys.append((period_ms * k // 4, tuple(c * math.sin(a) for c in axis) + (math.cos(a),)))
    return _track(controller, AnimationTrack.ORIENTATION, keys, KeyframeSequence.SLERP, KeyframeSequence.LOOP, period_ms)


def _flight_keys():
    """[(time ms, position, heading yaw in degrees)] of the whole helicopter timeline."""
    keys = []
    for index, waypoints in sorted(FLIGHTS.items(), key=lambda item: _range(item[0])):
        first, last = _range(index)
        for f in range(first, last + 1, 5):
            u = (f - first) / (last - first) * (len(waypoints) - 1)
            i = min(int(u), len(waypoints) - 2)
            a = u - i
            p = tuple(c0 + (c1 - c0) * a for c0, c1 in zip(waypoints[i], waypoints[i + 1]))
            dx, dz = waypoints[i + 1][0] - waypoints[i][0], waypoints[i + 1][2] - waypoints[i][2]
            yaw = math.degrees(math.atan2(dx, dz)) if (dx or dz) else 0.0
            keys.append((f * FRAME_MS, p, yaw))
    return keys


def chopper():
    """The helicopter: body, tail and skids (chopper texture), main rotor (200) and tail rotor
    (201) spinning, flown along FLIGHTS."""
    controller = AnimationController()

    def body(b):
        _box(b, (-16, 0, -22), (16, 28, 26), "livery")
        _box(b, (-14, 6, 26), (14, 24, 40), "windows")
        _box(b, (-4, 14, -90), (4, 22, -22), "livery")
        _box(b, (-1, 14, -96), (1, 42, -86), "livery")
        for x in (-14, 14):
            _box(b, (x - 1.5, -10, -24), (x + 1.5, -7, 34), "dark")
            _box(b, (x - 1, -7, 0), (x + 1, 0, 3), "dark")
        _box(b, (-2, 28, 3), (2, 34, 7), "dark")

    def main_rotor(b):
        region = _region(_CHOPPER, CHOPPER_BOXES["rotor"])
        r = 75.0
        n = 12
        points, uvs = [], []
        for k in range(n + 1):  # a thin disc: the blades' blur
            a = 2 * math.pi * k / n
            points += [(0.0, 0.0, 0.0), (r * math.sin(a), 0.0, r * math.cos(a))]
            uvs += [region(0.5, 0.5), region(0.5 + 0.5 * math.sin(a), 0.5 + 0.5 * math.cos(a))]
        b.strip(points, uvs, WHITE)
        for a in (0.0, math.pi / 2):  # two blades across it
            c, s = math.cos(a), math.sin(a)
            w = 3.0
            b.quad([(-r * s - w * c, 0.5, -r * c + w * s), (r * s - w * c, 0.5, r * c + w * s),
                    (r * s + w * c, 0.5, r * c - w * s), (-r * s + w * c, 0.5, -r * c - w * s)],
                   [_region(_CHOPPER, CHOPPER_BOXES["dark"])(0.5, 0.5)] * 4, WHITE)

    def tail_rotor(b):
        region = _region(_CHOPPER, CHOPPER_BOXES["rotor"])
        r = 14.0
        b.quad([(0, -r, -r), (0, -r, r), (0, r, r), (0, r, -r)], _quad_uv(region), WHITE)

    main = Group(user_id=MAIN_ROTOR_ID, translation=(0.0, 35.0, 5.0),
                 animation_tracks=[_spin(controller, (0.0, 1.0, 0.0), 160)], children=[_mesh(main_rotor)])
    tail = Group(user_id=TAIL_ROTOR_ID, translation=(3.0, 28.0, -91.0),
                 animation_tracks=[_spin(controller, (1.0, 0.0, 0.0), 120)], children=[_mesh(tail_rotor)])
    keys = _flight_keys()
    flight = [_track(controller, AnimationTrack.TRANSLATION, [(t, tuple(_u(c) for c in p)) for t, p, _ in keys]),
              _track(controller, AnimationTrack.ORIENTATION,
                     [(t, _yaw_pitch(yaw, 8.0)) for t, _, yaw in keys], KeyframeSequence.SLERP)]
    # The flight moves a group under the root: the race scales the root itself, and a node's own
    # translation is not scaled by its own scale.
    return Group(user_id=1, children=[Group(animation_tracks=flight, children=[_mesh(body), main, tail])])


def _yaw_pitch(yaw, pitch):
    """(x, y, z, w): nose down by pitch degrees, then turned by yaw about y."""
    hy, hp = math.radians(yaw) / 2, math.radians(pitch) / 2
    qy = (0.0, math.sin(hy), 0.0, math.cos(hy))
    qp = (math.sin(hp), 0.0, 0.0, math.cos(hp))
    x1, y1, z1, w1 = qy
    x2, y2, z2, w2 = qp
    return (w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2, w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2,
            w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2, w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2)


def chopper_lights():
    """The helicopter's additive lights: a searchlight's beam ahead and below, a glow under the
    nose and a red beacon blinking on the tail."""
    controller = AnimationController()
    glow = _region(_CHOPPER, CHOPPER_BOXES["glow"])
    beacon = _region(_CHOPPER, CHOPPER_BOXES["beacon"])

    def beam(b):
        b.quad([(-6, -2, 40), (6, -2, 40), (40, -150, 200), (-40, -150, 200)], _quad_uv(glow), (150, 150, 140))
        b.quad([(0, 4, 40), (0, -8, 40), (40, -150, 200), (-40, -150, 200)], _quad_uv(glow), (110, 110, 100))
        b.quad([(-12, -6, 34), (12, -6, 34), (12, 12, 46), (-12, 12, 46)], _quad_uv(glow), WHITE)

    def light(b):
        b.quad([(0, 36, -96), (0, 36, -84), (0, 48, -84), (0, 48, -96)], _quad_uv(beacon), WHITE)
        b.quad([(-6, 36, -90), (6, 36, -90), (6, 48, -90), (-6, 48, -90)], _quad_uv(beacon), WHITE)

    blink = _track(controller, AnimationTrack.VISIBILITY, [(0, (1.0,)), (200, (0.0,)), (800, (1.0,))],
                   KeyframeSequence.STEP, KeyframeSequence.LOOP, 800)
    beacon_mesh = _mesh(light)
    beacon_mesh.animation_tracks = [blink]
    return Group(user_id=1, children=[_mesh(beam), beacon_mesh])


# --- the rain ------------------------------------------------------------------------------------

RAIN_SIZE = (64, 64)
RAIN_FALL_MS = 400  # the sheets fall one picture height in this time, for ever


def rain_picture():
    image = Image.new("RGBA", RAIN_SIZE, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    seed = 12345
    for _ in range(28):
        seed = seed * 1103515245 + 12345 & 0x7FFFFFFF
        x, y = seed % 64, (seed >> 8) % 64
        for dy in (0, -64):  # wrapped, so the picture tiles upwards
            d.line((x, y + dy, x - 1, y + dy + 7), fill=(205, 215, 235, 130), width=1)
    return image


RAIN_REPEAT = 0.75  # world units of one picture repeat
RAIN_REPEATS_UP = 4  # a sheet's height in repeats (it falls by one)


def rain():
    """Sheets of falling streaks across the view ahead of the chase camera, moving down one picture
    repeat every RAIN_FALL_MS."""
    controller = AnimationController()
    repeat = _u(RAIN_REPEAT)
    up = RAIN_REPEATS_UP

    def sheets(b):
        for z, half in ((0.5, 1.4), (1.5, 2.2), (3.0, 3.2), (5.0, 4.6)):
            zz = _u(z)
            w = 2 * half / RAIN_REPEAT
            b.quad([(_u(-half), 0.0, zz), (_u(half), 0.0, zz), (_u(half), up * repeat, zz), (_u(-half), up * repeat, zz)],
                   [(0.0, 0.0), (w, 0.0), (w, up), (0.0, up)], WHITE)

    fall = _track(controller, AnimationTrack.TRANSLATION, [(0, (0.0, 0.0, 0.0)), (RAIN_FALL_MS, (0.0, -repeat, 0.0))],
                  repeat=KeyframeSequence.LOOP, duration=RAIN_FALL_MS)
    return Group(user_id=1, children=[Group(animation_tracks=[fall], children=[_mesh(sheets, 1 / 1024)])])


def picture(x):
    """The picture of texture x (texture_(x).m3g), or None when x is not one of these scenes'."""
    return {"chopper": chopper_picture, "rain": rain_picture}.get(x, lambda: None)()


def effect_files():
    return {
        "321go_add.m3g": write_m3g([countdown()], authoring="respack countdown"),
        "chopper.m3g": write_m3g([chopper()], authoring="respack police helicopter"),
        "chopper_add.m3g": write_m3g([chopper_lights()], authoring="respack police helicopter lights"),
        "rain_add.m3g": write_m3g([rain()], authoring="respack rain"),
    }
