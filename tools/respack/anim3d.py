"""The 3D animation table "anim3d.bin": named frame ranges on the keyframe timelines of the game's
animated scenes (40 ms a frame), each with frame windows that carry a flag byte.

Format, big-endian without a header: a signed 16-bit range count, then per range its signed
16-bit first and last frame and window count, then per window its signed 16-bit first and last
frame and a signed flag byte.

Every scene file holds its animations back to back on one timeline. The ranges of one file are
laid out here from frame 10 on with 10 frames between them (a range never starts at frame 0,
which the table reads as "no duration").
"""

import struct

FRAME_MS = 40

# Window flags of car rigs: the car's speed follows the window (0x08 slow start, 0x10 to a stop,
# 0x20 to full speed) and its brake lights show (0x40).
RIG_SLOW, RIG_TO_STOP, RIG_TO_FAST, RIG_BRAKE = 0x08, 0x10, 0x20, 0x40
# Window flags of race camera shots: a fade out of white (0x01) or to black at the end (0x02),
# and a stretch where the shot moves on along the track (0x04).
CAM_FADE_IN, CAM_FADE_OUT, CAM_ALONG_TRACK = 0x01, 0x02, 0x04

# Per scene timeline: (animation index, length in frames, windows as (first, last, flags) with
# frames counted from the range's start). Indices named by the game's code are commented with
# what plays them; the others are spare ranges of the same files.
TIMELINES = {
    "car rig": [
        (15, 90, [(0, 30, RIG_BRAKE), (31, 89, RIG_TO_FAST)]),  # intro launch (camera 14)
        (16, 75, [(0, 50, RIG_TO_STOP | RIG_BRAKE)]),  # dramatic crash, roll to the left
        (18, 75, [(0, 50, RIG_TO_STOP | RIG_BRAKE)]),  # dramatic crash, roll to the right
        (20, 45, [(0, 40, RIG_TO_STOP | RIG_BRAKE)]),  # spin-out to one side
        (21, 45, [(0, 40, RIG_TO_STOP | RIG_BRAKE)]),  # spin-out to the other side
        (22, 100, [(0, 40, RIG_SLOW), (41, 90, RIG_SLOW | RIG_TO_STOP | RIG_BRAKE)]),  # won race
        (24, 80, [(0, 60, RIG_TO_STOP | RIG_BRAKE)]),  # lost race
        (28, 60, [(0, 44, RIG_TO_FAST), (45, 59, RIG_BRAKE)]),  # drive past (camera 27)
        (30, 90, [(0, 70, RIG_TO_STOP | RIG_BRAKE)]),  # busted
        (32, 90, [(0, 30, RIG_SLOW), (31, 80, RIG_SLOW | RIG_TO_STOP | RIG_BRAKE)]),  # bounty won
        (58, 60, [(0, 45, RIG_TO_STOP | RIG_BRAKE)]),  # police crash, one way
        (59, 60, [(0, 45, RIG_TO_STOP | RIG_BRAKE)]),  # police crash, the other way
    ],
    "race camera": [
        (14, 110, [(0, 12, CAM_FADE_IN), (20, 100, CAM_ALONG_TRACK)]),  # intro, chasedown and drift
        (17, 90, [(0, 80, CAM_ALONG_TRACK)]),  # dramatic crash
        (19, 90, [(0, 80, CAM_ALONG_TRACK)]),  # dramatic crash, other side
        # The end shots follow the car to its stop (racecamera.py).
        (23, 120, [(105, 119, CAM_FADE_OUT)]),  # race won
        (25, 100, [(85, 99, CAM_FADE_OUT)]),  # race lost
        (26, 110, [(0, 12, CAM_FADE_IN), (15, 100, CAM_ALONG_TRACK)]),  # intro of races
        (27, 100, [(0, 12, CAM_FADE_IN), (15, 90, CAM_ALONG_TRACK)]),  # intro, police events
        (29, 60, [(0, 59, CAM_ALONG_TRACK)]),
        (31, 110, [(95, 109, CAM_FADE_OUT)]),  # busted
        (33, 120, [(105, 119, CAM_FADE_OUT)]),  # police event won
        (34, 60, []),
        (35, 60, []),
        (36, 110, [(0, 12, CAM_FADE_IN), (15, 100, CAM_ALONG_TRACK)]),  # intro, highway battle
        (48, 150, [(0, 12, CAM_FADE_IN), (20, 140, CAM_ALONG_TRACK)]),  # intro of the tutorial
    ],
    "police light bar": [(0, 25, [])],
    "tyre smoke": [
        (2, 10, []), (1, 25, []), (3, 15, []),  # rear: start, loop, stop
        (5, 10, []), (4, 25, []), (6, 15, []),  # extra: start, loop, stop
        (55, 10, []), (56, 25, []), (57, 15, []),  # side: start, loop, stop
    ],
    "effects": [
        (7, 20, []),
        (8, 20, []),  # nitro flames, looping (the player car's boost player)
        (9, 25, []),  # speed lines, looping
        (10, 30, []),  # wake, looping while the player rides another car's wake
        (11, 30, []),
        (12, 75, []),  # slipstream boost, once: as long as the boost (3 s)
        (13, 15, []),  # sparks, once
    ],
    "countdown": [(47, 125, [])],  # 3, 2, 1 and GO from the beeps at 150, 1375, 2600 and 3825 ms
    "police helicopter": [
        (49, 150, []),  # with the tutorial's intro shot
        (51, 100, []),
        (52, 125, []),  # fly-by from the left
        (53, 100, []),
        (54, 125, []),  # fly-by from the right
    ],
    "rain": [(50, 50, [])],
    "garage": [(a, 100, []) for a in (37, 38, 39, 40, 41, 42, 43, 44, 45, 46)],  # set pieces, looping
}

FIRST_FRAME = 10
GAP = 10


def ranges():
    """[(first frame, last frame, [(first, last, flags)])] by animation index, windows in frames
    of the timeline."""
    table = {}
    for entries in TIMELINES.values():
        frame = FIRST_FRAME
        for index, length, windows in entries:
            assert index not in table, index
            table[index] = (frame, frame + length - 1, [(frame + a, frame + b, f) for a, b, f in windows])
            frame += length + GAP
    assert sorted(table) == list(range(len(table)))
    return [table[i] for i in range(len(table))]


def anim3d_bytes(table):
    out = bytearray(struct.pack(">h", len(table)))
    for first, last, windows in table:
        out += struct.pack(">hhh", first, last, len(windows))
        for a, b, flags in windows:
            out += struct.pack(">hhb", a, b, flags)
    return bytes(out)


def anim3d_files():
    return {"anim3d.bin": anim3d_bytes(ranges())}
