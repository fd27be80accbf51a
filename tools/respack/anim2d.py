"""The 2D frame animations: "animdata.bin" (27 animations of frames of drawing primitives),
"image.bin" (59 source rectangles cut from the 14 animation images) and "color.bin" (246 RGB
palette entries). All three are big-endian without a header.

animdata.bin: per animation an unsigned frame count, then per frame a signed 16-bit duration in
milliseconds, an unsigned primitive count and the primitives: an unsigned type byte and its
operands (images: sub-image, x, y; clip, shapes, collision box, line, triangle: four values; fire
point: two values; colour: one unsigned palette byte). A primitive here is a tuple of its type and
its operands in drawing order (x, y, sub-image for images), as the game stores them.
"""

import json
import struct

from .pictures import CHARACTERS, SCREEN

ANIMATION_COUNT = 27
FRAME_CAPACITY = 192  # frames of all animations together
SLOT_CAPACITY = 1507  # primitive slots of all frames together
SUBIMAGE_COUNT = 59
IMAGE_SLOT_COUNT = 14
PALETTE_SIZE = 246

IMAGE, CLIP, COLLISION_BOX, RECT, FILL_RECT, ELLIPSE, FILL_ELLIPSE, FIRE_POINT, LINE = range(9)
COLOUR, IMAGE_MIRRORED, FILL_TRIANGLE = 10, 11, 12

# Operand count of each type (the slots a primitive takes are one more).
OPERANDS = {IMAGE: 3, CLIP: 4, COLLISION_BOX: 4, RECT: 4, FILL_RECT: 4, ELLIPSE: 4, FILL_ELLIPSE: 4,
            FIRE_POINT: 2, LINE: 4, COLOUR: 1, IMAGE_MIRRORED: 3, FILL_TRIANGLE: 4}


def slots(primitive):
    return 1 + OPERANDS.get(primitive[0], 0)


# --- writers ------------------------------------------------------------------------------------

def _primitive_bytes(p):
    kind = p[0]
    if kind in (IMAGE, IMAGE_MIRRORED):
        x, y, sub = p[1:]
        return struct.pack(">Bhhh", kind, sub, x, y)  # the file puts the sub-image first
    if kind == COLOUR:
        return struct.pack(">BB", kind, p[1])
    if kind in OPERANDS:
        return struct.pack(">B" + "h" * OPERANDS[kind], kind, *p[1:])
    return struct.pack(">B", kind)


def animdata_bytes(animations):
    """animations: 27 lists of frames (duration ms, [primitive tuples])."""
    assert len(animations) == ANIMATION_COUNT
    out = bytearray()
    for frames in animations:
        out += struct.pack(">B", len(frames))
        for duration, prims in frames:
            out += struct.pack(">hB", duration, len(prims))
            for p in prims:
                out += _primitive_bytes(p)
    return bytes(out)


def image_bin_bytes(subimages):
    """subimages: 59 (image slot, x, y, width, height) records."""
    assert len(subimages) == SUBIMAGE_COUNT
    return b"".join(struct.pack(">5H", *r) for r in subimages)


def color_bin_bytes(palette):
    return b"".join(bytes(rgb) for rgb in palette)


# --- palette ------------------------------------------------------------------------------------

SKINS = [(240, 200, 170), (200, 150, 110), (150, 100, 70), (110, 75, 50)]  # as the portraits

# Named entries first (entry 0 black: the scenes clear the screen with it), then a 6 x 6 x 6
# colour cube and greys up to 246 entries.
BLACK, WHITE, DARK_GREY, GREY, LIGHT_GREY, RED, DARK_RED, YELLOW, ORANGE, BLUE, NAVY, GREEN, CYAN, \
    MOUTH, EYE, SKIN0, SKIN1, SKIN2, SKIN3, LOADING_GROUND = range(20)
_NAMED = [(0, 0, 0), (255, 255, 255), (40, 40, 48), (128, 128, 128), (200, 200, 200), (220, 40, 40),
          (60, 8, 12), (250, 200, 40), (250, 140, 70), (40, 90, 200), (20, 24, 60), (40, 120, 60),
          (60, 220, 220), (90, 20, 30), (30, 30, 40)] + SKINS + [(31, 38, 71)]


def palette():
    steps = [0, 51, 102, 153, 204, 255]
    cube = [(r, g, b) for r in steps for g in steps for b in steps]
    greys = PALETTE_SIZE - len(_NAMED) - len(cube)
    return _NAMED + cube + [(v, v, v) for v in (round(255 * (i + 1) / (greys + 1)) for i in range(greys))]


# --- images and sub-images ----------------------------------------------------------------------

# The image in each slot (the resource ids of the slots are the resource table's) and its size.
IMAGE_FILES = ["RAvovar.png", "title.png", "padlock.png"] + \
    [f"ui_character_{c}.png" for c in ("carmen", "chase", "boss", "gmac", "nickel", "rose", "speak", "zack")] + \
    ["loading.png", "ResError.png", "titlekorean.png"]
IMAGE_SIZES = [(128, 128), SCREEN, (64, 64)] + [(256, 256)] * 8 + [SCREEN, SCREEN, SCREEN]
PORTRAIT_SLOT = {f[len("ui_character_"):-4]: s for s, f in enumerate(IMAGE_FILES) if f.startswith("ui_")}

_W, _H = SCREEN
_SUBIMAGES = {  # name: (slot, x, y, width, height), in file order
    "logo": (0, 0, 0, 128, 128), "logo_top": (0, 0, 0, 128, 64), "logo_bottom": (0, 0, 64, 128, 64),
    "logo_left": (0, 0, 0, 64, 128), "logo_right": (0, 64, 0, 64, 128),
    "title": (1, 0, 0, _W, _H), "title_letters": (1, 112, 60, 800, 200), "title_touch": (1, 312, 520, 400, 50),
    "title_sky": (1, 0, 0, _W, 372),
    "padlock": (2, 0, 0, 64, 64), "padlock_shackle": (2, 0, 0, 64, 32),
}
for _slot in range(3, 11):
    _c = IMAGE_FILES[_slot][len("ui_character_"):-4]
    _SUBIMAGES.update({f"{_c}": (_slot, 0, 0, 256, 256), f"{_c}_head": (_slot, 0, 0, 256, 212),
                       f"{_c}_name": (_slot, 0, 212, 256, 44), f"{_c}_eyes": (_slot, 96, 86, 64, 20),
                       f"{_c}_mouth": (_slot, 104, 108, 48, 36)})
_SUBIMAGES.update({
    "loading": (11, 0, 0, _W, _H), "loading_title": (11, 262, 120, 500, 110), "loading_text": (11, 312, 400, 400, 50),
    "error": (12, 0, 0, _W, _H), "error_sign": (12, 412, 120, 201, 181), "error_text": (12, 212, 340, 600, 60),
    "title_korean": (13, 0, 0, _W, _H), "title_korean_badge": (13, 24, 24, 121, 81),
})
SUBIMAGE_NAMES = list(_SUBIMAGES)
SUB = {name: i for i, name in enumerate(SUBIMAGE_NAMES)}


def subimages():
    return [_SUBIMAGES[n] for n in SUBIMAGE_NAMES]


# --- animations ---------------------------------------------------------------------------------

def img(sub, x, y):
    return (IMAGE, x, y, SUB[sub])


def mirrored(sub, x, y):
    return (IMAGE_MIRRORED, x, y, SUB[sub])


def colour(entry):
    return (COLOUR, entry)


def platform_logo():
    """Animation 0, drawn with its origin at the screen's centre: the badge on a blue disc in a
    framed panel with yellow corner marks and a rule below."""
    return [(1000, [
        colour(NAVY), (FILL_RECT, -160, -120, 320, 240),
        colour(WHITE), (RECT, -160, -120, 320, 240),
        colour(BLUE), (FILL_ELLIPSE, -90, -90, 180, 180),
        colour(CYAN), (ELLIPSE, -100, -100, 200, 200),
        img("logo", -64, -64),
        colour(YELLOW), (FILL_TRIANGLE, -150, -110, -110, -70), (FILL_TRIANGLE, 150, 110, 110, 70),
        colour(WHITE), (LINE, -140, 100, 140, 100),
    ])]


def full_screen(sub, duration=3000):
    """A whole screen picture with its origin at the screen's centre."""
    return [(duration, [img(sub, -_W // 2, -_H // 2)])]


def padlock():
    """A bouncing padlock with its hit box and the point above it where a sparkle goes."""
    return [(d, [img("padlock", -32, -32 + dy), (COLLISION_BOX, -28, -28 + dy, 56, 60), (FIRE_POINT, 0, -40 + dy)])
            for d, dy in ((300, 0), (80, -4), (80, -6), (80, -4))]


def spinner():
    """A grey ring with a white dot running round it, eight steps."""
    points = [(0, -20), (14, -14), (20, 0), (14, 14), (0, 20), (-14, 14), (-20, 0), (-14, -14)]
    return [(80, [colour(GREY), (ELLIPSE, -24, -24, 48, 48), colour(WHITE), (FILL_ELLIPSE, x - 4, y - 4, 8, 8)])
            for x, y in points]


def loading_dots():
    """Three dots lighting up in turn (the loading screen spaces its bar by their height)."""
    dots = [(FILL_ELLIPSE, x, 0, 16, 16) for x in (-32, -8, 16)]
    return [(250, [colour(GREY)] + dots + [colour(WHITE), dots[k]]) for k in range(3)]


def loading_screen():
    """The loading picture with its "LOADING" caption blinking."""
    return [(600, [img("loading", -_W // 2, -_H // 2)]),
            (400, [img("loading", -_W // 2, -_H // 2), colour(LOADING_GROUND), (FILL_RECT, -200, 100, 400, 50)])]


def touch_prompt():
    """The title's "TOUCH TO START" line blinking: every other frame is empty."""
    return [(700, [img("title_touch", -200, 220)]), (400, [])]


def resource_error():
    """The resource-error picture with its warning sign blinking."""
    return [(700, [img("error", -_W // 2, -_H // 2)]),
            (300, [img("error", -_W // 2, -_H // 2), colour(DARK_RED), (FILL_RECT, -100, -180, 201, 181)])]


def video_marker():
    """A play sign: a framed red panel with a white arrow made of two right triangles."""
    return [(1000, [colour(WHITE), (RECT, -40, -30, 80, 60), colour(RED), (FILL_RECT, -38, -28, 77, 57),
                    colour(WHITE), (FILL_TRIANGLE, -12, -18, 18, 0), (FILL_TRIANGLE, -12, 18, 18, 0)])]


def portrait_switch(arriving):
    """The portrait frame opening (arriving) or closing (leaving): a dark panel growing from a
    bright line across the middle of the 256 x 256 portrait box."""
    frames = []
    for h in (2, 16, 48, 96, 160, 256):
        top = 128 - h // 2
        frames.append((50, [(CLIP, 0, 0, 256, 256), colour(DARK_GREY), (FILL_RECT, 0, top, 256, h),
                            colour(WHITE), (LINE, 0, 128, 255, 128), (RECT, 0, top, 256, h)]))
    return frames if arriving else frames[::-1]


def talking(character):
    """A character's portrait with its mouth opening and closing (origin at its top-left)."""
    whole = img(character, 0, 0)
    return [(250, [whole]), (150, [whole, colour(MOUTH), (FILL_ELLIPSE, 114, 114, 28, 20)]),
            (200, [whole]), (150, [whole, colour(MOUTH), (FILL_ELLIPSE, 118, 118, 20, 12)])]


def idle(character):
    """A character's portrait blinking, then looking the other way for a moment."""
    whole = img(character, 0, 0)
    skin = SKIN0 + len(character) % 4
    blink = [whole, colour(skin), (FILL_RECT, 98, 88, 60, 16), colour(EYE), (LINE, 100, 97, 116, 97),
             (LINE, 140, 97, 156, 97)]
    return [(1500, [whole]), (120, blink), (1200, [whole]),
            (800, [mirrored(f"{character}_head", 0, 0), img(f"{character}_name", 0, 212)])]


# The speaker animations the story scripts name, with the portraits they show.
TALKING = {5: "boss", 6: "carmen", 7: "chase", 8: "gmac", 9: "nickel", 10: "rose", 11: "speak", 12: "zack"}
IDLE = {13: "boss", 14: "carmen", 15: "chase", 16: "gmac", 20: "nickel", 21: "rose", 4: "speak"}
SPEAKERS = {**TALKING, **IDLE}
assert set(SPEAKERS.values()) == set(CHARACTERS)


def animations():
    """The 27 animations, by number."""
    anims = {0: platform_logo(), 1: full_screen("title"), 2: full_screen("title_korean"), 3: padlock(),
             17: spinner(), 18: portrait_switch(False), 19: portrait_switch(True), 22: loading_dots(),
             23: loading_screen(), 24: touch_prompt(), 25: resource_error(), 26: video_marker()}
    anims.update({a: talking(c) for a, c in TALKING.items()})
    anims.update({a: idle(c) for a, c in IDLE.items()})
    assert sorted(anims) == list(range(ANIMATION_COUNT))
    return [anims[a] for a in range(ANIMATION_COUNT)]


def anim_files():
    """{file name: bytes} of the three 2D animation files."""
    return {"animdata.bin": animdata_bytes(animations()), "image.bin": image_bin_bytes(subimages()),
            "color.bin": color_bin_bytes(palette())}


# --- a description of animation 0 for picture tests ---------------------------------------------

_NAMES = {IMAGE: "image", CLIP: "clip", COLLISION_BOX: "collision_box", RECT: "rect", FILL_RECT: "fill_rect",
          ELLIPSE: "ellipse", FILL_ELLIPSE: "fill_ellipse", FIRE_POINT: "fire_point", LINE: "line",
          COLOUR: "colour", IMAGE_MIRRORED: "image_mirrored", FILL_TRIANGLE: "fill_triangle"}


def describe_frame(anim, frame, origin):
    """Animation anim's frame drawn at origin: every primitive with its operands, the colour in
    effect, and where it lands on the screen (x, y, width, height; for lines and triangles the
    points), plus probe pixels where a single primitive is the top one."""
    pal = palette()
    subs = subimages()
    ox, oy = origin
    current = None
    prims = []
    for p in animations()[anim][frame][1]:
        entry = {"type": p[0], "name": _NAMES[p[0]], "operands": list(p[1:])}
        if p[0] == COLOUR:
            current = list(pal[p[1]])
            entry["rgb"] = current
        elif p[0] in (IMAGE, IMAGE_MIRRORED):
            slot, sx, sy, w, h = subs[p[3]]
            entry.update(image=IMAGE_FILES[slot], image_slot=slot, source=[sx, sy, w, h],
                         screen=[ox + p[1], oy + p[2], w, h])
        elif p[0] == LINE:
            entry.update(rgb=current, points=[[ox + p[1], oy + p[2]], [ox + p[3], oy + p[4]]])
        elif p[0] == FILL_TRIANGLE:
            entry.update(rgb=current, points=[[ox + p[1], oy + p[2]], [ox + p[3], oy + p[4]], [ox + p[1], oy + p[4]]])
        else:
            entry.update(rgb=current, screen=[ox + p[1], oy + p[2], p[3], p[4]])
        prims.append(entry)
    return {"animation": anim, "frame": frame, "coordinates": "screen pixels, origin top-left, y down",
            "origin": [ox, oy], "primitives": prims}


def animation0_description():
    doc = describe_frame(0, 0, (_W // 2, _H // 2))
    cx, cy = _W // 2, _H // 2
    green = [40, 120, 60]  # the badge's disc in RAvovar.png
    doc["probes"] = [
        {"x": cx, "y": cy - 40, "rgb": green, "what": "RAvovar.png's disc above its letters"},
        {"x": cx, "y": cy - 80, "rgb": list(palette()[BLUE]), "what": "filled ellipse above the image"},
        {"x": cx - 140, "y": cy, "rgb": list(palette()[NAVY]), "what": "filled panel left of the ellipses"},
        {"x": cx - 145, "y": cy - 75, "rgb": list(palette()[YELLOW]), "what": "top-left filled triangle"},
        {"x": cx + 145, "y": cy + 75, "rgb": list(palette()[YELLOW]), "what": "bottom-right filled triangle"},
        {"x": cx - 200, "y": cy, "rgb": None, "what": "outside the frame: whatever was there before"},
    ]
    return doc


def description_json(doc):
    """The description as JSON with one primitive or probe a line."""
    head = ",\n".join(f" {json.dumps(k)}: {json.dumps(v)}" for k, v in doc.items() if k not in ("primitives", "probes"))
    lists = [f' {json.dumps(k)}: [\n' + ",\n".join("  " + json.dumps(o) for o in doc[k]) + "\n ]"
             for k in ("primitives", "probes")]
    return "{\n" + ",\n".join([head] + lists) + "\n}\n"
