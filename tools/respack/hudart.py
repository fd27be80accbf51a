"""The race HUD's pictures: the tachometer with the nitro gauge's frame, the nitro fills, the
labelled frames of the event bars and their fills, the counters' panels, the message strip and
its header tab, the knock-out icons and the tutorial's steering pictures.

Frames carry their label in a band along the top and a trough below it (FRAME_TROUGH), clear inside
wherever a fill is drawn before the frame in a pass of its own; the layout (quadlayout.py) lays
the fills over the trough. Fills are even along the way they grow, so they read the same whether
the race clips them or cuts their quad to the clip. The game draws every number and most words over these pictures, so
they hold only what never changes.
"""

import math

from PIL import Image, ImageDraw

from .drawing import centred_text

CLEAR = (0, 0, 0, 0)
INK = (240, 244, 250, 255)
DARK = (16, 20, 30, 190)
EDGE = (200, 210, 230, 255)

# A frame picture and its trough (left, top, right, bottom) in pixels of the picture.
FRAME_SIZE = (256, 64)
FRAME_TROUGH = (10, 30, 246, 58)
# The tachometer's picture: the dial on the left square, the nitro gauge's frame on the right.
TACHO_SIZE = (256, 128)
TACHO_DIAL = (0, 0, 128, 128)
NITRO_FRAME = (136, 0, 64, 128)  # x, y, width, height; apart from the dial, so neither bleeds into the other
NITRO_BAND = (8, 12, 56, 108)  # the band the fills light, in the frame's own pixels
# The needle's sweep on the dial: the angle (degrees anticlockwise from 3 o'clock) at rest and at
# the top of the gear.
NEEDLE_REST, NEEDLE_TOP = 210, -30
# The drift gauge's picture (the tutorial's drift texture): the dial on top, the needle in a strip
# below it. The needle turns about the dial's pivot through DRIFT_SWEEP degrees either way of
# straight up (degrees anticlockwise from 3 o'clock): at 90 + DRIFT_SWEEP for the needle's limit of
# +1.0 (the car's nose to the left), at 90 - DRIFT_SWEEP for -1.0; the marks stand at both limits.
DRIFT_GAUGE_SIZE = (256, 128)
DRIFT_DIAL = (0, 0, 256, 108)  # x, y, width, height
DRIFT_PIVOT = (128, 98)  # in the dial
DRIFT_RADIUS = 90
DRIFT_SWEEP = 60
DRIFT_NEEDLE = (0, 112, 128, 16)  # x, y, width, height: from the strip's middle (the pivot) rightwards
DRIFT_MARK = (255, 60, 50)
# The message strip's picture: the strip over its header tab.
INFOBANNER_SIZE = (256, 64)
STRIP = (0, 0, 256, 40)  # x, y, width, height
TAB = (0, 40, 160, 24)
STRIP_CLEAR_TOP = 5  # transparent rows above the strip's band
# The nitro fill of each upgrade level, one column each.
NITRO_LEVEL_COLOURS = [(255, 140, 30), (255, 190, 40), (120, 230, 60), (230, 70, 220), (250, 250, 255)]
NITRO_LEVEL_COLUMN = 25
NITRO_LEVEL_CUT = (2, 21)  # the part of each column its region cuts (x in the column, width): no neighbour bleeds in


def _frame(label, colour, clear_trough=True):
    """A dark panel with `label` along its top and a trough below, clear inside when a fill is drawn
    over it in a later pass, dark when the fill is drawn first."""
    image = Image.new("RGBA", FRAME_SIZE, CLEAR)
    d = ImageDraw.Draw(image)
    w, h = FRAME_SIZE
    l, t, r, b = FRAME_TROUGH
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=10, fill=DARK, outline=colour + (255,), width=2)
    if label:
        centred_text(d, (12, 3, w - 12, t - 4), label, INK, 20, outline=(0, 0, 0, 255))
    d.rectangle((l, t, r, b), fill=CLEAR if clear_trough else (0, 0, 0, 200))
    d.rectangle((l - 2, t - 2, r + 2, b + 2), outline=EDGE, width=2)
    return image


def _fill(top, bottom, size=(128, 16), stripes=False):
    """A bar's fill: a vertical gradient from `top` to `bottom`, with a highlight line and, when
    asked, dark diagonal stripes."""
    w, h = size
    image = Image.new("RGBA", size, CLEAR)
    d = ImageDraw.Draw(image)
    for y in range(h):
        a = y / max(1, h - 1)
        d.line((0, y, w - 1, y), fill=tuple(round(p + (q - p) * a) for p, q in zip(top, bottom)) + (255,))
    d.line((0, 2, w - 1, 2), fill=(255, 255, 255, 120))
    if stripes:
        for x in range(-h, w, 12):
            d.line((x, h - 1, x + h, 0), fill=(0, 0, 0, 70), width=4)
    return image


def _vertical_fill(colour, size=(32, 128)):
    """A vertical gauge's fill: brighter at the top, a highlight down its left side."""
    w, h = size
    image = Image.new("RGBA", size, CLEAR)
    d = ImageDraw.Draw(image)
    for y in range(h):
        k = 1.0 - 0.45 * y / (h - 1)
        d.line((0, y, w - 1, y), fill=tuple(min(255, round(c * k)) for c in colour) + (255,))
    d.line((3, 0, 3, h - 1), fill=(255, 255, 255, 130), width=2)
    return image


def _dial_point(c, r, degrees):
    a = math.radians(degrees)
    return c[0] + r * math.cos(a), c[1] - r * math.sin(a)


def tachometer():
    """The dial (ticks along the needle's sweep, the red zone at its end, a dark well under the
    speed the game writes) and, beside it, the nitro gauge's frame."""
    image = Image.new("RGBA", TACHO_SIZE, CLEAR)
    d = ImageDraw.Draw(image)
    c, r = (64, 64), 62
    d.ellipse((c[0] - r, c[1] - r, c[0] + r, c[1] + r), fill=DARK, outline=EDGE, width=2)
    sweep = NEEDLE_REST - NEEDLE_TOP
    red = NEEDLE_TOP + sweep * 0.18
    for k in range(0, 41):
        deg = NEEDLE_REST - sweep * k / 40
        major = k % 5 == 0
        colour = (255, 60, 50, 255) if deg <= red else INK
        d.line([_dial_point(c, r - (13 if major else 7), deg), _dial_point(c, r - 3, deg)], fill=colour,
               width=3 if major else 1)
    for k in range(9):  # thousands of revs
        deg = NEEDLE_REST - sweep * k / 8
        x, y = _dial_point(c, r - 22, deg)
        centred_text(d, (x - 7, y - 6, x + 7, y + 6), str(k), INK, 11)
    # PIL's angles run clockwise on the picture: the red zone from `red` down to the sweep's end.
    d.arc((c[0] - r + 4, c[1] - r + 4, c[0] + r - 4, c[1] + r - 4), -red, -NEEDLE_TOP, fill=(255, 60, 50, 255), width=4)
    centred_text(d, (c[0] - 22, c[1] - 28, c[0] + 22, c[1] - 16), "RPM", (170, 180, 200, 255), 10)
    d.rounded_rectangle((c[0] - 40, c[1] + 8, c[0] + 40, c[1] + 52), radius=6, fill=(0, 0, 0, 170))

    x0, y0, w, h = NITRO_FRAME
    d.rounded_rectangle((x0, y0, x0 + w - 1, y0 + h - 1), radius=8, fill=DARK, outline=EDGE, width=2)
    l, t, rr, b = NITRO_BAND
    d.rectangle((x0 + l - 2, y0 + t - 2, x0 + rr + 1, y0 + b + 1), outline=EDGE, width=2)
    d.rectangle((x0 + l, y0 + t, x0 + rr - 1, y0 + b - 1), fill=(0, 0, 0, 200))
    d.line((x0 + l, y0 + (t + b) // 2, x0 + rr - 1, y0 + (t + b) // 2), fill=(255, 255, 255, 90))  # the half mark
    centred_text(d, (x0 + 4, y0 + b + 2, x0 + w - 4, y0 + h - 3), "NOS", INK, 13)
    return image


def needle():
    """The needle: from the middle of the picture (the dial's centre) to its right end, with a hub."""
    image = Image.new("RGBA", (128, 16), CLEAR)
    d = ImageDraw.Draw(image)
    d.polygon([(56, 5), (124, 7), (124, 8), (56, 10)], fill=(255, 70, 40, 255))
    d.ellipse((57, 1, 71, 14), fill=(230, 230, 235, 255), outline=(40, 40, 40, 255))
    return image


def drift_gauge():
    """The drift gauge: a half dial whose band brightens from its middle towards the limits, where
    a red mark stands at either end of the needle's sweep; and the needle, in a strip below."""
    image = Image.new("RGBA", DRIFT_GAUGE_SIZE, CLEAR)
    d = ImageDraw.Draw(image)
    x0, y0, w, h = DRIFT_DIAL
    c = (x0 + DRIFT_PIVOT[0], y0 + DRIFT_PIVOT[1])
    r = DRIFT_RADIUS
    lo, hi = 90 - DRIFT_SWEEP, 90 + DRIFT_SWEEP
    # A dark backing under the sweep, a little beyond the marks.
    d.pieslice((c[0] - r - 6, c[1] - r - 6, c[0] + r + 6, c[1] + r + 6), -(hi + 8), -(lo - 8), fill=DARK)
    # The band: the further from the middle, the more the drift pays; one-degree steps.
    for deg in range(lo, hi):
        k = abs(deg + 0.5 - 90) / DRIFT_SWEEP
        colour = (round(70 + 80 * k), round(90 + 150 * k), round(110 - 40 * k), 255)
        d.arc((c[0] - r, c[1] - r, c[0] + r, c[1] + r), -(deg + 1), -deg, fill=colour, width=12)
    d.arc((c[0] - r - 1, c[1] - r - 1, c[0] + r + 1, c[1] + r + 1), -hi, -lo, fill=EDGE, width=2)
    d.line([_dial_point(c, r - 16, 90), _dial_point(c, r + 2, 90)], fill=INK, width=2)  # the middle
    for deg in (lo, hi):  # the limits
        d.line([_dial_point(c, r - 22, deg), _dial_point(c, r + 6, deg)], fill=DRIFT_MARK + (255,), width=7)
    centred_text(d, (c[0] - 30, c[1] - 40, c[0] + 30, c[1] - 22), "DRIFT", INK, 15, outline=(0, 0, 0, 255))

    nx, ny, nw, nh = DRIFT_NEEDLE
    mid = ny + nh // 2
    d.polygon([(nx + nw // 2, mid - 5), (nx + nw - 2, mid - 1), (nx + nw - 2, mid), (nx + nw // 2, mid + 4)],
              fill=(255, 230, 60, 255))
    d.ellipse((nx + nw // 2 - 7, mid - 7, nx + nw // 2 + 7, mid + 6), fill=(230, 230, 235, 255),
              outline=(40, 40, 40, 255))
    return image


def nitro_levels():
    """The nitro's second-half fill, one column per upgrade level."""
    image = Image.new("RGBA", (128, 128), CLEAR)
    for i, colour in enumerate(NITRO_LEVEL_COLOURS):
        image.paste(_vertical_fill(colour, (NITRO_LEVEL_COLUMN, 128)), (i * NITRO_LEVEL_COLUMN, 0))
    return image


def _panel(size=(128, 32), colour=EDGE[:3]):
    image = Image.new("RGBA", size, CLEAR)
    d = ImageDraw.Draw(image)
    d.rounded_rectangle((0, 0, size[0] - 1, size[1] - 1), radius=min(8, size[1] // 3), fill=DARK,
                        outline=colour + (255,), width=2)
    return image, d


def chronoslip_gauge():
    """The Chronoslip gauge: its name on the left (the first 130/480 of the width), the trough, a
    clock on the right (the last 94/480)."""
    image, d = _panel((256, 32), (120, 200, 255))
    left, right = 256 * 130 // 480, 256 - 256 * 94 // 480
    centred_text(d, (6, 4, left - 4, 28), "CHRONOSLIP", INK, 14)
    d.rectangle((left, 7, right, 24), fill=(0, 0, 0, 210), outline=EDGE)
    cx, cy = (right + 256) // 2, 16
    d.ellipse((cx - 11, cy - 11, cx + 11, cy + 11), outline=INK, width=2)
    d.line((cx, cy, cx, cy - 7), fill=INK, width=2)
    d.line((cx, cy, cx + 6, cy + 2), fill=INK, width=2)
    return image


def chronoslip_fill():
    """The Chronoslip fill, even across its whole picture: the race shows it through a clip of the
    gauge's trough, or stretches it over that clip."""
    return _fill((150, 230, 255), (40, 110, 255), (256, 32))


def counter(label, icon, colour):
    """A counter's panel: the game writes the value at its upper left; the label sits below it and
    an icon on the right."""
    image, d = _panel(FRAME_SIZE, colour)
    centred_text(d, (6, 38, 180, 60), label, (190, 200, 220, 255), 15)
    cx, cy = 218, 32
    d.ellipse((cx - 26, cy - 26, cx + 26, cy + 26), fill=colour + (255,), outline=INK, width=2)
    icon(d, (cx, cy), 18)
    return image


def _car_icon(d, c, r, fill=INK):
    cx, cy = c
    d.rounded_rectangle((cx - r, cy - r * 0.1, cx + r, cy + r * 0.45), radius=r * 0.15, fill=fill)
    d.polygon([(cx - r * 0.55, cy - r * 0.1), (cx - r * 0.3, cy - r * 0.55), (cx + r * 0.35, cy - r * 0.55),
               (cx + r * 0.6, cy - r * 0.1)], fill=fill)
    for wx in (-0.55, 0.55):
        d.ellipse((cx + r * wx - r * 0.22, cy + r * 0.25, cx + r * wx + r * 0.22, cy + r * 0.7), fill=(20, 20, 20, 255))


def _cop_icon(d, c, r):
    _car_icon(d, c, r)
    d.rectangle((c[0] - r * 0.3, c[1] - r * 0.8, c[0] - 1, c[1] - r * 0.55), fill=(255, 40, 40, 255))
    d.rectangle((c[0] + 1, c[1] - r * 0.8, c[0] + r * 0.3, c[1] - r * 0.55), fill=(40, 90, 255, 255))


def _done_icon(d, c, r):
    cx, cy = c
    d.line([(cx - r * 0.6, cy), (cx - r * 0.15, cy + r * 0.5), (cx + r * 0.65, cy - r * 0.5)], fill=INK,
           width=max(3, int(r * 0.3)), joint="curve")


def _clock_icon(d, c, r):
    cx, cy = c
    d.ellipse((cx - r * 0.8, cy - r * 0.8, cx + r * 0.8, cy + r * 0.8), outline=INK, width=3)
    d.line((cx, cy, cx, cy - r * 0.55), fill=INK, width=3)
    d.line((cx, cy, cx + r * 0.4, cy + r * 0.2), fill=INK, width=3)


def _coin_icon(d, c, r):
    cx, cy = c
    d.ellipse((cx - r * 0.8, cy - r * 0.8, cx + r * 0.8, cy + r * 0.8), fill=(250, 200, 40, 255),
              outline=(120, 80, 0, 255), width=2)
    centred_text(d, (cx - r * 0.6, cy - r * 0.6, cx + r * 0.6, cy + r * 0.6), "$", (90, 60, 0, 255), int(r))


def bounty_title():
    """The bounty's banner: the game writes the target on its left; a coin on the right."""
    image, d = _panel((256, 32), (250, 200, 40))
    _coin_icon(d, (238, 16), 15)
    return image


def bounty_trough():
    image, d = _panel((256, 32), (250, 200, 40))
    d.rectangle((4, 4, 251, 11), fill=(0, 0, 0, 220))
    return image


def lap_ko_icon(kind):
    """A knock-out place: a dark plate (the game writes the place on its left quarter) with a car,
    gold for the leader, white for the places still racing, red and struck out for those about to
    be knocked out."""
    colour = {"first": (250, 200, 40), "middle": (235, 240, 250), "losing": (255, 70, 60)}[kind]
    image, d = _panel((128, 32), colour)
    d.line((34, 4, 34, 27), fill=(255, 255, 255, 60))
    _car_icon(d, (80, 15), 22, colour + (255,))
    if kind == "losing":
        d.line((58, 5, 102, 27), fill=(255, 70, 60, 255), width=3)
    return image


def lap_ko_marker():
    """The player's place: a bright outline round the place's car with a YOU tag at its right end."""
    image = Image.new("RGBA", (128, 32), CLEAR)
    d = ImageDraw.Draw(image)
    # The race lays the outline over the right 87 px of the place's icon; the tag sticks out beyond.
    d.rounded_rectangle((1, 1, 90, 30), radius=6, outline=(80, 220, 255, 255), width=3)
    d.rounded_rectangle((90, 3, 126, 28), radius=4, fill=(80, 220, 255, 255))
    centred_text(d, (92, 5, 124, 26), "YOU", (10, 30, 50, 255), 12)
    return image


def progress_metre():
    """The hot car's way to the finish: a track line from a start post to a chequered flag."""
    image = _frame("TO THE FINISH", (255, 150, 30), clear_trough=False)
    d = ImageDraw.Draw(image)
    l, t, r, b = FRAME_TROUGH
    mid = (t + b) // 2
    d.line((l + 4, mid, r - 16, mid), fill=(200, 200, 210, 255), width=3)
    for i in range(3):
        for j in range(3):
            if (i + j) % 2 == 0:
                d.rectangle((r - 14 + 4 * i, t + 4 + 6 * j, r - 10 + 4 * i, t + 9 + 6 * j), fill=INK)
    return image


def marker():
    image = Image.new("RGBA", (32, 32), CLEAR)
    d = ImageDraw.Draw(image)
    d.ellipse((2, 2, 29, 29), fill=(255, 150, 30, 255), outline=INK, width=2)
    _car_icon(d, (16, 16), 9)
    return image


def flash(colour, size=(128, 32)):
    """A soft band of light (drawn additively): brightest along its middle, fading to its edges."""
    w, h = size
    image = Image.new("RGBA", size, CLEAR)
    px = image.load()
    for y in range(h):
        for x in range(w):
            ex = min(x, w - 1 - x) / (w / 6)
            ey = 1 - abs(y - (h - 1) / 2) / (h / 2)
            px[x, y] = colour + (round(255 * max(0.0, min(1.0, ex)) * max(0.0, ey) ** 1.5),)
    return image


def drift_panel():
    """The drift event's panel: its title on top; the game writes three lines below."""
    image, d = _panel((256, 128), (230, 70, 220))
    d.rectangle((2, 2, 253, 26), fill=(230, 70, 220, 120))
    centred_text(d, (8, 3, 248, 25), "DRIFT EVENT", INK, 18)
    return image


def infobanner():
    """The message strip (dark, edged above and below) over the header tab: black, where the
    header's faint font shows best (font 14 with colour and cover at 35 %, which adds a dim grey
    to what lies under it)."""
    image = Image.new("RGBA", INFOBANNER_SIZE, CLEAR)
    d = ImageDraw.Draw(image)
    x, y, w, h = STRIP
    # The band starts a few rows below the strip's top: the windows' heading stands on that top
    # edge (its baseline there), clear of the band.
    top = y + STRIP_CLEAR_TOP
    d.rectangle((x, top + 2, x + w - 1, y + h - 4), fill=(10, 14, 24, 200))
    for edge in (top, y + h - 3):
        d.rectangle((x, edge, x + w - 1, edge + 1), fill=(255, 150, 30, 255))
    x, y, w, h = TAB
    d.rounded_rectangle((x + 1, y + 1, x + w - 2, y + h + 8), radius=8, fill=(0, 0, 0, 255),
                        outline=(255, 150, 30, 255), width=2)
    return image


def steering(side, small=False):
    """The tutorial's steering picture: a tablet tipped to one side with an arrow round it, or held
    level with arrows to both sides."""
    image = Image.new("RGBA", (128, 128), CLEAR)
    tablet = Image.new("RGBA", (96, 60), CLEAR)
    t = ImageDraw.Draw(tablet)
    t.rounded_rectangle((1, 1, 94, 58), radius=8, fill=(30, 34, 44, 255), outline=INK, width=3)
    t.rectangle((12, 10, 83, 49), fill=(70, 130, 200, 255))
    tilt = {"left": 18, "level": 0, "right": -18}[side]
    tablet = tablet.rotate(tilt, expand=True, resample=Image.BICUBIC)
    image.alpha_composite(tablet, ((128 - tablet.width) // 2, 64 - tablet.height // 2 + 8))
    d = ImageDraw.Draw(image)
    if side in ("left", "level"):
        d.arc((14, 6, 114, 80), 200, 300 if side == "left" else 250, fill=(255, 210, 60, 255), width=5)
        d.polygon([(6, 44), (26, 42), (14, 58)], fill=(255, 210, 60, 255))
    if side in ("right", "level"):
        d.arc((14, 6, 114, 80), 240 if side == "right" else 290, 340, fill=(255, 210, 60, 255), width=5)
        d.polygon([(122, 44), (102, 42), (114, 58)], fill=(255, 210, 60, 255))
    return image


def _hud_pictures():
    blue, red = (60, 140, 255), (255, 60, 50)
    return {
        "hud_element_tacho_main": tachometer,
        "hud_element_tacho_needle": needle,
        "hud_element_nitro_locked": lambda: _vertical_fill((150, 150, 160)),
        "hud_element_nitro_unlocked": lambda: _vertical_fill((70, 190, 255)),
        "hud_element_nitro_fill_upgrades": nitro_levels,
        "hud_element_nitro_flash": lambda: flash((120, 220, 255), (32, 128)),
        "hud_element_pos_backing": lambda: _panel()[0],
        "hud_element_chronoslipbar": chronoslip_gauge,
        "hud_element_chronoslipbar_fill": chronoslip_fill,
        "hud_event_bounty_bar": bounty_trough,
        "hud_event_bounty_title": bounty_title,
        "hud_event_infobanner": infobanner,
        "hud_event_chasedown_car_defeated": lambda: counter("TARGET DOWN", _done_icon, (60, 190, 90)),
        "hud_event_chasedown_car_viable": lambda: counter("TAKEDOWNS", _car_icon, (255, 120, 40)),
        "hud_event_coptakeout_cop_defeated": lambda: counter("ALL COPS DOWN", _done_icon, (60, 190, 90)),
        "hud_event_coptakeout_cop_viable": lambda: counter("COPS WRECKED", _cop_icon, (60, 110, 255)),
        "hud_event_coptakeout_timer": lambda: counter("TIME LEFT", _clock_icon, (255, 190, 40)),
        "hud_busted_metre_frame": lambda: _frame("BUSTED", (255, 60, 50)),
        "hud_busted_metre_fill": lambda: _fill((255, 90, 80), (150, 10, 20), stripes=True),
        "hud_busted_metre_flash": lambda: flash((255, 240, 240)),
        "hud_event_highwaybattle_bar": highway_battle_frame,
        "hud_event_highwaybattle_marker_opponent": lambda: _fill((255, 110, 90), red),
        "hud_event_highwaybattle_marker_player": lambda: _fill((130, 200, 255), blue),
        "hud_hotcar_progress_metre": progress_metre,
        "hud_hotcar_progress_metre_marker": marker,
        "hud_hotcar_health_metre_frame": lambda: _frame("CAR HEALTH", (60, 200, 90), clear_trough=False),
        "hud_hotcar_health_metre_fill": lambda: _fill((120, 240, 120), (20, 150, 50)),
        "hud_hotcar_health_metre_flash": lambda: flash(red, (128, 64)),
        "hud_event_lap_ko_car_first_position": lambda: lap_ko_icon("first"),
        "hud_event_lap_ko_car_middle_positions": lambda: lap_ko_icon("middle"),
        "hud_event_lap_ko_car_losing_position": lambda: lap_ko_icon("losing"),
        "hud_event_lap_ko_marker_player": lap_ko_marker,
        "menu_drift_event_infotext_backing": drift_panel,
        "tutorial_steering_01": lambda: steering("left"),
        "tutorial_steering_02": lambda: steering("right"),
        "visual_tutorial_drift": drift_gauge,
        "visual_tutorial_steering_01": lambda: steering("level"),
        "visual_tutorial_steering_02": lambda: steering("right"),
    }


def highway_battle_frame():
    """The highway battle's tug of war: YOU on the left, RIVAL on the right, over a dark trough that
    the two fills share."""
    image = _frame("", (255, 150, 30), clear_trough=False)
    d = ImageDraw.Draw(image)
    l, t, r, b = FRAME_TROUGH
    centred_text(d, (14, 3, 110, t - 4), "YOU", (130, 200, 255, 255), 20, outline=(0, 0, 0, 255))
    centred_text(d, (146, 3, 242, t - 4), "RIVAL", (255, 120, 100, 255), 20, outline=(0, 0, 0, 255))
    return image


def picture(x):
    """The picture of texture x, or None when x is not one of the HUD's."""
    make = _hud_pictures().get(x)
    return make() if make else None
