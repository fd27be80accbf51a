"""The front end's 2D pictures: the career map of the city, each track's map drawn from its real
centre line, the start-point pins of the map and the sector views, and the map's progress badge.

The pictures hold no words: the game writes every label over them in the player's language.
"""

import functools
import math
import random
import re

from PIL import Image, ImageDraw, ImageFilter

from .careermap import H, SECTOR_RECTS, TRACK_MAP_BOX, TRACK_MAP_SIZE, W
from .drawing import hue_colour

CLEAR = (0, 0, 0, 0)
INK = (240, 244, 250, 255)
SHADOW = (10, 14, 22, 230)

# Each district's colour on the map and on its tracks' maps: harbour, downtown, ridge, drift yard.
DISTRICT_COLOURS = ((60, 170, 255), (255, 170, 40), (120, 220, 90), (230, 80, 200))
MAP_TEXTURE = "menu_levelselect_selectzone_background"
PROGRESS_TEXTURE = "menu_levelselect_selectzone_background_reveal01"
PROGRESS_ROWS = 3  # the badge with one, two and all three city sectors open, one row each

_TRACK_NAME = re.compile(r"(?:QuickRace_)?(grey_)?(sunset_hills|port_crescent|palm_harbor)_(\d\d)_(sprint|circuit)$")
_DISTRICT_BASE = {"sunset_hills": 0, "port_crescent": 8, "palm_harbor": 16}


def track_of_texture(x):
    """(track index 1-24, grey) of a track picture's texture name, or None: the sunset hills
    pictures are tracks 1-8, port crescent 9-16 and palm harbor 17-24."""
    m = _TRACK_NAME.match(x)
    if not m:
        return None
    return _DISTRICT_BASE[m.group(2)] + int(m.group(3)), bool(m.group(1))


@functools.lru_cache(maxsize=None)
def centre_line(track):
    """((x, z) points, closed) of a track's centre line in world units."""
    from . import names, trackcourses, tracklayout, tracks

    name = names.NAMES[tracks.LAYOUT_LOOKUPS[track]]
    layout, closed = trackcourses.course(name)
    nodes = tracklayout.centre_line(layout, tracks.game_pieces())
    return [(n[0], n[2]) for n in nodes], closed


def _fit(points, box):
    """The points turned (a quarter turn when that fits better) and scaled into box, centred."""
    left, top, right, bottom = box
    bw, bh = right - left, bottom - top

    def extent(pts):
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        return min(xs), min(ys), max(xs) - min(xs) or 1, max(ys) - min(ys) or 1

    # Screen y grows downward; the course runs away from the viewer (+z up the picture).
    candidates = [[(x, -z) for x, z in points], [(z, x) for x, z in points]]
    best = max(candidates, key=lambda pts: min(bw / extent(pts)[2], bh / extent(pts)[3]))
    x0, y0, ew, eh = extent(best)
    s = min(bw / ew, bh / eh)
    ox, oy = left + (bw - ew * s) / 2, top + (bh - eh * s) / 2
    return [(ox + (x - x0) * s, oy + (y - y0) * s) for x, y in best]


def track_map(track, grey=False, size=TRACK_MAP_SIZE):
    """A track's map: its centre line as a road with a dark edge on a clear ground, the start as a
    chequered bar and, on a point-to-point course, the finish as a flag-red dot."""
    points, closed = centre_line(track)
    scale = size / TRACK_MAP_SIZE
    box = tuple(v * scale for v in TRACK_MAP_BOX)
    pts = _fit(points, box)
    if closed:
        pts = pts + pts[:1]
    colour = DISTRICT_COLOURS[0 if track > 16 else 1 if track > 8 else 2]
    image = Image.new("RGBA", (size, size), CLEAR)
    glow = Image.new("RGBA", (size, size), CLEAR)
    ImageDraw.Draw(glow).line(pts, fill=colour + (150,), width=round(14 * scale), joint="curve")
    image.alpha_composite(glow.filter(ImageFilter.GaussianBlur(5 * scale)))
    d = ImageDraw.Draw(image)
    d.line(pts, fill=SHADOW, width=round(10 * scale), joint="curve")
    d.line(pts, fill=INK, width=round(6 * scale), joint="curve")
    d.line(pts, fill=colour + (255,), width=max(2, round(3 * scale)), joint="curve")
    # The start: a chequered bar across the road at the first point.
    (x0, y0), (x1, y1) = pts[0], pts[1]
    a = math.atan2(y1 - y0, x1 - x0) + math.pi / 2
    half = 9 * scale
    for k in range(-2, 2):
        cx, cy = x0 + math.cos(a) * half * (k + 0.5) / 2, y0 + math.sin(a) * half * (k + 0.5) / 2
        r = 2.6 * scale
        d.rectangle((cx - r, cy - r, cx + r, cy + r), fill=(20, 20, 20, 255) if k % 2 else (255, 255, 255, 255))
    if not closed:
        fx, fy = pts[-1]
        r = 6 * scale
        d.ellipse((fx - r, fy - r, fx + r, fy + r), fill=(230, 40, 40, 255), outline=INK, width=max(1, round(2 * scale)))
    if grey:
        alpha = image.getchannel("A")
        image = image.convert("L").convert("RGBA")
        image.putalpha(alpha.point(lambda v: v * 3 // 4))
    return image


# --- the career map ------------------------------------------------------------------------------


def _city_base():
    """The city at night in screen pixels: the sea along the left and bottom, land with a street
    grid, a ring road, and hills on the right."""
    image = Image.new("RGB", (W, H), (16, 22, 36))
    d = ImageDraw.Draw(image)
    # City blocks between the streets, lit windows here and there.
    rng = random.Random(7)
    for bx in range(0, W, 32):
        for by in range(0, H, 32):
            if rng.random() < 0.55:
                shade = rng.randrange(26, 44)
                d.rectangle((bx + 5, by + 5, bx + 27, by + 27), fill=(shade, shade + 4, shade + 14))
                if rng.random() < 0.3:
                    wx, wy = bx + rng.randrange(8, 22), by + rng.randrange(8, 22)
                    d.rectangle((wx, wy, wx + 2, wy + 2), fill=(200, 180, 110))
    # The sea: the harbour bay on the left and the bottom edge.
    sea = (18, 48, 90)
    d.polygon([(0, 170), (40, 210), (30, 300), (46, 420), (110, 500), (260, 540), (420, 560), (700, 556), (1024, 570),
               (1024, 600), (0, 600)], fill=sea)
    for k in range(6):  # soft waves
        y = 560 + k * 7
        d.line([(0, y + 4), (1024, y)], fill=(34, 72, 120), width=1)
    # The hills: contour rings on the right.
    for k, (cx, cy) in enumerate(((860, 300), (930, 420), (790, 410))):
        for r in range(110, 10, -22):
            shade = 26 + (110 - r) // 6
            d.ellipse((cx - r * 1.3, cy - r, cx + r * 1.3, cy + r), outline=(shade, shade + 14, shade), width=2)
    # A street grid, finer downtown.
    for x in range(0, W, 32):
        d.line([(x, 0), (x, H)], fill=(24, 32, 48), width=1)
    for y in range(0, H, 32):
        d.line([(0, y), (W, y)], fill=(24, 32, 48), width=1)
    # The ring road and the two highways that join the districts.
    road = (70, 84, 110)
    d.ellipse((150, 120, 900, 560), outline=road, width=5)
    d.line([(0, 140), (1024, 200)], fill=road, width=4)
    d.line([(560, 0), (540, 600)], fill=road, width=4)
    return image


def _district(image, sector, icon):
    """A district on the map: its rectangle lit in its colour with a glowing edge and its emblem in
    a corner."""
    x, y, w, h = SECTOR_RECTS[sector]
    colour = DISTRICT_COLOURS[sector]
    layer = Image.new("RGBA", (W, H), CLEAR)
    d = ImageDraw.Draw(layer)
    d.rounded_rectangle((x, y, x + w, y + h), radius=22, fill=colour + (46,))
    glow = Image.new("RGBA", (W, H), CLEAR)
    ImageDraw.Draw(glow).rounded_rectangle((x, y, x + w, y + h), radius=22, outline=colour + (220,), width=8)
    layer.alpha_composite(glow.filter(ImageFilter.GaussianBlur(6)))
    d = ImageDraw.Draw(layer)
    d.rounded_rectangle((x, y, x + w, y + h), radius=22, outline=colour + (255,), width=3)
    icon(d, (x + 34, y + 34), 20, colour + (255,))
    image.alpha_composite(layer)


def _anchor(d, c, r, fill):
    cx, cy = c
    d.ellipse((cx - r * 0.25, cy - r, cx + r * 0.25, cy - r * 0.5), outline=fill, width=3)
    d.line([(cx, cy - r * 0.5), (cx, cy + r)], fill=fill, width=4)
    d.line([(cx - r * 0.5, cy - r * 0.2), (cx + r * 0.5, cy - r * 0.2)], fill=fill, width=3)
    d.arc((cx - r, cy - r * 0.2, cx + r, cy + r), 20, 160, fill=fill, width=4)


def _towers(d, c, r, fill):
    cx, cy = c
    for dx, top in ((-0.8, -0.3), (-0.3, -1.0), (0.2, -0.6), (0.7, -0.1)):
        d.rectangle((cx + dx * r, cy + top * r, cx + (dx + 0.4) * r, cy + r), fill=fill)


def _peaks(d, c, r, fill):
    cx, cy = c
    d.polygon([(cx - r, cy + r * 0.8), (cx - r * 0.3, cy - r * 0.8), (cx + r * 0.2, cy + r * 0.8)], fill=fill)
    d.polygon([(cx - r * 0.1, cy + r * 0.8), (cx + r * 0.5, cy - r * 0.3), (cx + r, cy + r * 0.8)], fill=fill)



@functools.lru_cache(maxsize=None)
def city_map():
    """The career map: the whole screen's picture, squeezed into a 1024 x 512 texture that the map
    quad stretches back over the screen."""
    image = _city_base().convert("RGBA")
    # The drift yard is drawn by its own badge quad, shown once the bonus sector opens.
    for sector, icon in enumerate((_anchor, _towers, _peaks)):
        _district(image, sector, icon)
    # A vignette that darkens the edges, so the soft keys and the title read over the map.
    shade = Image.new("L", (W, H), 0)
    ImageDraw.Draw(shade).rounded_rectangle((40, 40, W - 40, H - 40), radius=80, fill=255)
    shade = shade.filter(ImageFilter.GaussianBlur(40))
    dark = Image.blend(image, Image.new("RGBA", (W, H), (4, 6, 12, 255)), 0.6)
    image = Image.composite(image, dark, shade)
    return image.convert("RGB").resize((1024, 512), Image.LANCZOS)


def progress_badge():
    """Three rows, one, two and all three districts open: the map's badge of how much of the city
    is open. Each district shows its emblem, in its colour when open, dim under a padlock while
    locked, so that the badge never reads as a row of page dots."""
    from .textures import padlock

    image = Image.new("RGBA", (128, 128), CLEAR)
    d = ImageDraw.Draw(image)
    row_h = 128 // PROGRESS_ROWS
    for row in range(PROGRESS_ROWS):
        top = row * row_h
        d.rounded_rectangle((2, top + 3, 125, top + row_h - 3), radius=8, fill=(10, 14, 24, 210),
                            outline=(120, 140, 170, 255), width=2)
        cy = top + row_h // 2
        for k, emblem in enumerate((_anchor, _towers, _peaks)):
            cx = 24 + k * 40
            if k <= row:
                emblem(d, (cx, cy), 11, DISTRICT_COLOURS[k] + (255,))
            else:
                emblem(d, (cx, cy), 11, (58, 64, 78, 255))
                padlock(d, (cx + 7, cy + 2), 8, (200, 206, 220, 255))
    return image


def district_backdrop(sector):
    """A sector view's backdrop: the city map round the sector, brought close and dimmed so the
    start points and the event window stand out."""
    big = city_map().resize((W, H), Image.LANCZOS)
    x, y, w, h = SECTOR_RECTS[sector]
    cx, cy = x + w / 2, y + h / 2
    cw = max(w + 120, (h + 120) * W / H)
    ch = cw * H / W
    box = (max(0, cx - cw / 2), max(0, cy - ch / 2))
    box = (min(box[0], W - cw), min(box[1], H - ch))
    crop = big.crop((round(box[0]), round(box[1]), round(box[0] + cw), round(box[1] + ch)))
    crop = crop.resize((512, 256), Image.LANCZOS).filter(ImageFilter.GaussianBlur(1.5))
    tint = Image.new("RGB", crop.size, tuple(c // 5 for c in DISTRICT_COLOURS[sector]))
    return Image.blend(crop, tint, 0.45)


# --- panels under the texts the game writes ------------------------------------------------------


def _panel(size, fill, edge, radius=14, edge_width=3, shine=True):
    """A rounded panel; `shine` draws a faint light line along its top edge."""
    image = Image.new("RGBA", size, CLEAR)
    d = ImageDraw.Draw(image)
    w, h = size
    d.rounded_rectangle((1, 1, w - 2, h - 2), radius=radius, fill=fill, outline=edge, width=edge_width)
    if shine:
        d.line((radius, 4, w - radius, 4), fill=(255, 255, 255, 70), width=2)
    return image


def _frame(size, colour):
    """Corner brackets round a clear middle."""
    image = Image.new("RGBA", size, CLEAR)
    d = ImageDraw.Draw(image)
    w, h = size
    k = w // 5
    for (x, y, dx, dy) in ((2, 2, 1, 1), (w - 3, 2, -1, 1), (2, h - 3, 1, -1), (w - 3, h - 3, -1, -1)):
        d.line([(x, y + dy * k), (x, y), (x + dx * k, y)], fill=colour, width=4)
    return image


def _soft_glow(size, colour):
    image = Image.new("RGBA", size, CLEAR)
    w, h = size
    ImageDraw.Draw(image).ellipse((w // 6, h // 6, w - w // 6, h - h // 6), fill=colour)
    return image.filter(ImageFilter.GaussianBlur(w // 8))


def _locked_zone():
    return _panel((256, 128), (40, 44, 52, 210), (90, 96, 110, 255))


def _message_frame():
    """The message window's frame, stretched to every window the game opens (results, help and
    about pages, confirmations, stories): a light bar down each side of a clear dark fill, and no
    line along the top or the bottom, where the pages write their first and last lines close to
    the edge."""
    size, bar = (128, 64), 4
    image = Image.new("RGBA", size, hue_colour("race_message_backing", 0.45, 0.35) + (200,))
    d = ImageDraw.Draw(image)
    w, h = size
    for x0 in (0, w - bar):
        d.rectangle((x0, 0, x0 + bar - 1, h - 1), fill=(200, 210, 230, 255))
    return image


def _name_strip():
    """The car carousel's strip under the cars' names and a locked car's unlock line: its edge
    thin, since the strip is drawn three times as high as the picture."""
    image = Image.new("RGBA", (128, 32), CLEAR)
    ImageDraw.Draw(image).rounded_rectangle((0, 0, 127, 31), radius=6,
                                            fill=hue_colour("menu_main_buttonframe_carnames", 0.5, 0.55) + (255,),
                                            outline=(230, 230, 240, 255), width=1)
    return image


def _car_button():
    """The quick race's car button: a tinted plate with bright ends. Its two lines (the car's make
    and description) fill its height, so it draws no edge along its top or bottom: they stand on
    the car row's strip behind it."""
    size, cap = (128, 32), 4
    image = Image.new("RGBA", size, (200, 110, 40, 110))
    d = ImageDraw.Draw(image)
    w, h = size
    for x0 in (0, w - cap):
        d.rectangle((x0, 0, x0 + cap - 1, h - 1), fill=(255, 200, 120, 255))
    return image


_PANELS = {
    "menu_element_textitemstrip": lambda: _panel((256, 64), (14, 22, 40, 215), (110, 150, 210, 255)),
    "menu_element_textitemstrip_02": lambda: _panel((256, 64), (30, 22, 14, 215), (220, 160, 80, 255)),
    "menu_levelselect_infotext_backing": lambda: _panel((256, 256), (8, 14, 28, 225), (90, 140, 210, 255)),
    "menu_levelselect_frame": lambda: _frame((128, 128), (200, 220, 255, 255)),
    "menu_levelselect_selectzone_attractflash": lambda: _soft_glow((128, 128), (180, 210, 255, 255)),
    "menu_element_playercash_backing": lambda: _panel((256, 64), (12, 28, 20, 225), (120, 210, 140, 255)),
    "menu_element_colourbar_backing": lambda: _panel((32, 256), (6, 8, 14, 235), (150, 160, 180, 255), radius=10),
    "menu_element_carstats_backing": lambda: _panel((256, 128), (10, 16, 30, 220), (110, 150, 210, 255)),
    # The about menu's and the leaderboard's panel: dark enough to read rows of text over a map. Drawn
    # at about the size it shows, so that its edge stays thin: the leaderboard's heading stands
    # just below the top edge.
    "menu_element_about_help_backing": lambda: _panel((512, 256), (8, 12, 24, 240), (110, 150, 210, 255),
                                                      shine=False),
    # The title bar: dark under the light title font, its edge thin, since the titles stand close to
    # its right and bottom edges.
    "menu_element_title_backing": lambda: _panel((512, 64), (10, 16, 30, 225), (110, 150, 210, 255), radius=12,
                                                 shine=False),
    "race_message_backing": _message_frame,
    "menu_main_buttonframe_carnames": _name_strip,
    "QuickRaceSelectionBKGD": lambda: _panel((256, 256), (8, 14, 28, 225), (90, 140, 210, 255)),
    "QuickRaceSelectionButton_Background": lambda: _panel((256, 64), (30, 40, 60, 200), (80, 100, 140, 255), radius=20),
    "QuickRaceSelectionButton_Foreground": lambda: _panel((256, 64), (40, 90, 160, 240), (180, 215, 255, 255),
                                                          radius=20),
    "QuickRaceSelectionHeader": lambda: _panel((128, 64), (20, 40, 80, 230), (120, 170, 240, 255)),
    "TrackSelection_Text_zone": lambda: _panel((256, 128), (16, 30, 56, 220), (100, 160, 230, 255)),
    "TrackSelection_Text_zoneLocked": _locked_zone,
    "TrackSelection_Text_zone_Glow": lambda: _soft_glow((64, 64), (140, 200, 255, 255)),
    "QuickRaceSingleButton": lambda: _panel((128, 32), (30, 70, 130, 240), (170, 210, 255, 255), radius=10),
    "QuickRaceSingleButton_Glow": lambda: _soft_glow((64, 64), (150, 210, 255, 255)),
    "QuickRaceMyCarButton": _car_button,
    "QuickRaceMyCarButton_Glow": lambda: _soft_glow((64, 64), (255, 190, 110, 255)),
}
_BACKDROPS = {"menu_levelselect_palmharbor_background": 0, "menu_levelselect_portcrescent_background": 1,
              "menu_levelselect_sunsethills_background": 2, "menu_levelselect_selectzone_background_reveal02": 3}


# --- start points --------------------------------------------------------------------------------


def _pin(fill, mark, ring=False):
    """A round start point with its mark: a flag (open), a tick (cleared) or a padlock (locked);
    the selected ones carry a white ring."""
    from .textures import _flag, _tick, padlock

    image = Image.new("RGBA", (64, 64), CLEAR)
    d = ImageDraw.Draw(image)
    d.ellipse((4, 6, 62, 64), fill=(0, 0, 0, 110))  # shadow
    d.ellipse((3, 3, 59, 59), fill=fill + (255,), outline=INK if ring else (20, 24, 32, 255), width=5 if ring else 3)
    {"flag": _flag, "tick": _tick, "lock": padlock}[mark](d, (31, 31), 17, INK)
    return image


def _glow_ring(colour):
    image = Image.new("RGBA", (64, 64), CLEAR)
    ImageDraw.Draw(image).ellipse((8, 8, 56, 56), outline=colour + (255,), width=6)
    return image.filter(ImageFilter.GaussianBlur(3))


_START_POINTS = {
    "menu_levelselect_icon_startpoint_pt2": lambda: _pin((230, 90, 40), "flag"),
    "menu_levelselect_icon_replay_startpoint_pt2": lambda: _pin((255, 130, 40), "flag", ring=True),
    "menu_levelselect_icon_completed": lambda: _pin((40, 160, 80), "tick"),
    "menu_levelselect_icon_replay_endpoint": lambda: _pin((60, 200, 100), "tick", ring=True),
    "menu_drift_eventselect_icon_startpoint": lambda: _pin((200, 60, 190), "flag"),
    "menu_drift_eventselect_icon_completed": lambda: _pin((120, 60, 200), "tick"),
    "menu_levelselect_icon_locked": lambda: _pin((90, 96, 110), "lock"),
    "menu_levelselect_icon_startpoint_addglow": lambda: _glow_ring((255, 170, 60)),
    "menu_levelselect_icon_startpoint_completed_addglow": lambda: _glow_ring((90, 230, 120)),
}


# --- the tuner shop's group icons ------------------------------------------------------------------


def _speedo(d, c, r, fill):
    cx, cy = c
    d.arc((cx - r, cy - r, cx + r, cy + r), 150, 390, fill=fill, width=4)
    a = math.radians(-40)
    d.line([(cx, cy), (cx + r * 0.85 * math.cos(a), cy + r * 0.85 * math.sin(a))], fill=fill, width=4)
    d.ellipse((cx - 4, cy - 4, cx + 4, cy + 4), fill=fill)


def _chevrons(d, c, r, fill):
    cx, cy = c
    for dy in (-0.45, 0.15):
        d.line([(cx - r * 0.7, cy + (dy + 0.5) * r), (cx, cy + dy * r), (cx + r * 0.7, cy + (dy + 0.5) * r)],
               fill=fill, width=6, joint="curve")


def _steering_wheel(d, c, r, fill):
    cx, cy = c
    d.ellipse((cx - r, cy - r, cx + r, cy + r), outline=fill, width=4)
    d.ellipse((cx - r * 0.25, cy - r * 0.25, cx + r * 0.25, cy + r * 0.25), fill=fill)
    for a in (200, 340, 90):
        t = math.radians(a)
        d.line([(cx, cy), (cx + r * math.cos(t), cy + r * math.sin(t))], fill=fill, width=4)


def _flame(d, c, r, fill):
    cx, cy = c
    d.polygon([(cx, cy - r), (cx + r * 0.6, cy), (cx + r * 0.45, cy + r * 0.7), (cx, cy + r),
               (cx - r * 0.45, cy + r * 0.7), (cx - r * 0.6, cy), (cx - r * 0.15, cy - r * 0.3)], fill=fill)


def _car_side(d, c, r, fill):
    cx, cy = c
    d.polygon([(cx - r, cy + r * 0.3), (cx - r, cy - r * 0.05), (cx - r * 0.45, cy - r * 0.15),
               (cx - r * 0.2, cy - r * 0.55), (cx + r * 0.45, cy - r * 0.55), (cx + r * 0.7, cy - r * 0.1),
               (cx + r, cy - r * 0.05), (cx + r, cy + r * 0.3)], fill=fill)
    for wx in (-0.55, 0.55):
        d.ellipse((cx + wx * r - r * 0.25, cy + r * 0.1, cx + wx * r + r * 0.25, cy + r * 0.6), fill=(30, 30, 40, 255))


def _body_kit(d, c, r, fill, remove=False):
    _car_side(d, (c[0], c[1] + r * 0.15), r, fill)
    x, y = c[0] + r * 0.55, c[1] - r * 0.75
    d.line([(x - 7, y), (x + 7, y)], fill=fill, width=4)
    if not remove:
        d.line([(x, y - 7), (x, y + 7)], fill=fill, width=4)


def _spray(d, c, r, fill):
    cx, cy = c
    d.rounded_rectangle((cx - r * 0.35, cy - r * 0.3, cx + r * 0.35, cy + r), radius=4, fill=fill)
    d.rectangle((cx - r * 0.15, cy - r * 0.55, cx + r * 0.15, cy - r * 0.3), fill=fill)
    for k, (dx, dy) in enumerate(((0.55, -0.75), (0.8, -0.5), (0.75, -0.95))):
        d.ellipse((cx + dx * r - 2, cy + dy * r - 2, cx + dx * r + 2, cy + dy * r + 2), fill=fill)


def _wing(d, c, r, fill):
    cx, cy = c
    d.polygon([(cx - r, cy - r * 0.35), (cx + r, cy - r * 0.55), (cx + r, cy - r * 0.2), (cx - r, cy - r * 0.05)],
              fill=fill)
    for dx in (-0.5, 0.5):
        d.line([(cx + dx * r, cy - r * 0.2), (cx + dx * r, cy + r * 0.7)], fill=fill, width=4)
    d.line([(cx - r, cy + r * 0.75), (cx + r, cy + r * 0.75)], fill=fill, width=3)


def _spring(d, c, r, fill):
    cx, cy = c
    pts = [(cx + (r * 0.45 if k % 2 else -r * 0.45), cy - r * 0.7 + k * r * 0.28) for k in range(6)]
    d.line(pts, fill=fill, width=4, joint="curve")
    for y, sign in ((cy - r, 1), (cy + r, -1)):
        d.polygon([(cx + r * 0.75, y), (cx + r * 0.55, y + sign * r * 0.3), (cx + r * 0.95, y + sign * r * 0.3)],
                  fill=fill)


def _stripes(d, c, r, fill):
    cx, cy = c
    for k in (-1, 0, 1):
        d.polygon([(cx - r + k * r * 0.55, cy + r * 0.8), (cx - r * 0.6 + k * r * 0.55, cy + r * 0.8),
                   (cx + r * 0.2 + k * r * 0.55, cy - r * 0.8), (cx - r * 0.2 + k * r * 0.55, cy - r * 0.8)],
                  fill=fill)


def _wheel(d, c, r, fill):
    cx, cy = c
    d.ellipse((cx - r, cy - r, cx + r, cy + r), outline=fill, width=5)
    d.ellipse((cx - r * 0.3, cy - r * 0.3, cx + r * 0.3, cy + r * 0.3), fill=fill)
    for k in range(5):
        t = math.radians(k * 72 - 90)
        d.line([(cx + r * 0.3 * math.cos(t), cy + r * 0.3 * math.sin(t)),
                (cx + r * 0.85 * math.cos(t), cy + r * 0.85 * math.sin(t))], fill=fill, width=4)


def _eye(d, c, r, fill):
    cx, cy = c
    d.chord((cx - r, cy - r * 0.9, cx + r, cy + r * 0.9), 200, 340, fill=fill)
    d.chord((cx - r, cy - r * 0.9, cx + r, cy + r * 0.9), 20, 160, fill=fill)
    d.ellipse((cx - r * 0.35, cy - r * 0.35, cx + r * 0.35, cy + r * 0.35), fill=(30, 30, 40, 255))


_TUNER_ICONS = {  # texture: (disc colour, pictogram)
    "menu_button_icon_top_speed": ((200, 60, 60), _speedo),
    "menu_button_icon_accelerator": ((220, 130, 40), _chevrons),
    "menu_button_icon_handling": ((60, 140, 200), _steering_wheel),
    "menu_button_icon_nitro": ((60, 110, 230), _flame),
    "menu_button_icon_bodykit": ((90, 150, 90), _body_kit),
    "menu_button_icon_bodykit_sell": ((150, 90, 80), lambda d, c, r, f: _body_kit(d, c, r, f, remove=True)),
    "menu_button_icon_paint_job": ((190, 70, 160), _spray),
    "menu_button_icon_spoilers": ((110, 110, 130), _wing),
    "menu_button_icon_suspension_height": ((70, 150, 150), _spring),
    "menu_button_icon_decals": ((200, 160, 40), _stripes),
    "menu_button_icon_wheels": ((80, 80, 100), _wheel),
    "menu_button_icon_visuals": ((170, 70, 120), _eye),
}


def tuner_icon(x):
    colour, draw = _TUNER_ICONS[x]
    image = Image.new("RGBA", (64, 64), CLEAR)
    d = ImageDraw.Draw(image)
    d.ellipse((2, 2, 61, 61), fill=colour + (255,), outline=INK, width=3)
    draw(d, (32, 32), 18, INK)
    return image


def _track_map_size(x, track):
    """The track pictures behind the sector views and on the quick race's event page are shown
    large; the track page's maps small; the quick race's other maps are never shown."""
    from .mapquads import TRACK_MAP_MESHES

    if not x.startswith("QuickRace_"):
        return TRACK_MAP_SIZE
    return TRACK_MAP_SIZE // 2 if track in TRACK_MAP_MESHES else TRACK_MAP_SIZE // 4


def picture(x):
    """The picture of texture x, or None when x is not one of the front end's map pictures."""
    if x == MAP_TEXTURE:
        return city_map()
    if x == PROGRESS_TEXTURE:
        return progress_badge()
    if x in _START_POINTS:
        return _START_POINTS[x]()
    if x in _PANELS:
        return _PANELS[x]()
    if x in _TUNER_ICONS:
        return tuner_icon(x)
    if x in _BACKDROPS:
        return district_backdrop(_BACKDROPS[x])
    found = track_of_texture(x)
    if found:
        return track_map(*found, size=_track_map_size(x, found[0]))
    return None

