"""The game's textures (rows 69-409): texture_(x).m3g files whose only root object is an Image2D
drawn from the texture's name x.

The name says what the picture is: buttons carry their label, icons a pictogram on a disc, bars a
gradient, frames and backings a bordered panel, track thumbnails a road under a sky with the
track's name, car textures a body colour with windows and stripes, skies and environment maps a
gradient over a skyline. Sizes are powers of two (the engine's textures need them); pictures with
transparent parts are RGBA, the others RGB. Rows are stored bottom row first, since the quad layer,
which draws these textures, puts an image's top at t = 1.
"""

import math
import re
import zlib

from PIL import Image, ImageDraw

from . import m3g, names
from .drawing import centred_text, hue_colour, vertical_gradient

# Words of a texture's name that say where it is used rather than what it shows.
_PLAIN_WORDS = {"menu", "button", "icon", "element", "hud", "event", "quickrace", "levelselect", "drift", "main",
                "eventselect", "visual", "option"}
_TRACK = re.compile(r"(palm_harbor|port_crescent|sunset_hills)_(\d\d)_(sprint|circuit)")
WHITE, DARK = (255, 255, 255, 255), (20, 24, 32, 255)


def label(x):
    """The words of a texture's name that name its content, in capitals."""
    words = [w for w in re.split(r"[_]+", x) if w and w.lower() not in _PLAIN_WORDS]
    return " ".join(words).upper() or x.upper()


def _words(x):
    return set(re.split(r"[_]+", x.lower()))


def _kind(x):
    lower = x.lower()
    words = _words(x)
    if x == "321GO":
        return "countdown"
    if _TRACK.search(x):
        return "track"
    if lower.startswith(("car_", "civilian", "chopper", "locked_car")):
        return "car"
    if lower.startswith(("envmap_", "skyline_", "career_complete", "intro_splash", "loadscreen", "zvtqx_title")):
        return "sky"
    if lower.startswith("splash_") or "glow" in words or "addglow" in words or "flash" in words:
        return "glow"
    if "background" in lower or "bkgd" in lower:
        return "panel"
    if ("icon" in words or "marker" in lower or "padlock" in lower or "trophy" in lower or "lock" in words
            or "arrow" in lower or "needle" in words):
        return "icon"
    if lower.startswith(("menu_button_", "quickrace_button")) or "button" in lower:
        return "button"
    if words & {"bar", "fill", "metre", "slider", "tip", "progress", "chronoslipbar", "colourbars", "scaleable"}:
        return "bar"
    if lower.startswith(("rain", "scanline", "lightning")):
        return "effect"
    if lower.startswith(("alley", "garage", "roadtex", "wheels", "vinyls", "spoilers")):
        return "surface"
    return "panel"


# --- pictograms on the icons ----------------------------------------------------------------------


def _arrow(d, c, r, direction, fill):
    cx, cy = c
    s = -1 if direction == "left" else 1
    d.polygon([(cx + s * r * 0.7, cy), (cx - s * r * 0.2, cy - r * 0.6), (cx - s * r * 0.2, cy + r * 0.6)], fill=fill)
    d.rectangle((min(cx - s * r * 0.6, cx - s * r * 0.1), cy - r * 0.2, max(cx - s * r * 0.6, cx - s * r * 0.1), cy + r * 0.2),
                fill=fill)


def _tick(d, c, r, fill):
    cx, cy = c
    d.line([(cx - r * 0.55, cy), (cx - r * 0.15, cy + r * 0.45), (cx + r * 0.6, cy - r * 0.45)], fill=fill,
           width=max(2, int(r * 0.25)), joint="curve")


def _cross(d, c, r, fill):
    cx, cy = c
    w = max(2, int(r * 0.25))
    d.line([(cx - r * 0.5, cy - r * 0.5), (cx + r * 0.5, cy + r * 0.5)], fill=fill, width=w)
    d.line([(cx - r * 0.5, cy + r * 0.5), (cx + r * 0.5, cy - r * 0.5)], fill=fill, width=w)


def padlock(d, c, r, fill, open_=False):
    """A padlock: a shackle over a body with a keyhole."""
    cx, cy = c
    w = max(2, int(r * 0.18))
    lift = r * 0.25 if open_ else 0
    d.arc((cx - r * 0.45, cy - r * 0.85 - lift, cx + r * 0.45, cy + r * 0.05 - lift), 180, 360, fill=fill, width=w)
    d.line([(cx - r * 0.45 + w / 2, cy - r * 0.4 - lift), (cx - r * 0.45 + w / 2, cy - r * 0.05)], fill=fill, width=w)
    if not open_:
        d.line([(cx + r * 0.45 - w / 2, cy - r * 0.4), (cx + r * 0.45 - w / 2, cy - r * 0.05)], fill=fill, width=w)
    d.rounded_rectangle((cx - r * 0.65, cy - r * 0.1, cx + r * 0.65, cy + r * 0.8), radius=r * 0.12, fill=fill)
    d.ellipse((cx - r * 0.12, cy + r * 0.15, cx + r * 0.12, cy + r * 0.4), fill=(0, 0, 0, 0))
    d.rectangle((cx - r * 0.05, cy + r * 0.3, cx + r * 0.05, cy + r * 0.6), fill=(0, 0, 0, 0))


def _trophy(d, c, r, fill):
    cx, cy = c
    d.pieslice((cx - r * 0.55, cy - r * 1.2, cx + r * 0.55, cy + r * 0.2), 0, 180, fill=fill)
    d.rectangle((cx - r * 0.1, cy + r * 0.15, cx + r * 0.1, cy + r * 0.5), fill=fill)
    d.rectangle((cx - r * 0.4, cy + r * 0.5, cx + r * 0.4, cy + r * 0.7), fill=fill)
    d.arc((cx - r * 0.85, cy - r * 0.6, cx - r * 0.35, cy), 90, 270, fill=fill, width=max(1, int(r * 0.1)))
    d.arc((cx + r * 0.35, cy - r * 0.6, cx + r * 0.85, cy), 270, 90, fill=fill, width=max(1, int(r * 0.1)))


def _flag(d, c, r, fill):
    cx, cy = c
    d.line([(cx - r * 0.45, cy - r * 0.7), (cx - r * 0.45, cy + r * 0.7)], fill=fill, width=max(2, int(r * 0.12)))
    for i in range(3):
        for j in range(2):
            if (i + j) % 2 == 0:
                x0, y0 = cx - r * 0.4 + i * r * 0.3, cy - r * 0.7 + j * r * 0.3
                d.rectangle((x0, y0, x0 + r * 0.3, y0 + r * 0.3), fill=fill)
    d.rectangle((cx - r * 0.4, cy - r * 0.7, cx + r * 0.5, cy - r * 0.1), outline=fill, width=1)


def _gear(d, c, r, fill):
    cx, cy = c
    for k in range(8):
        a = k * math.pi / 4
        d.line([(cx, cy), (cx + math.cos(a) * r * 0.75, cy + math.sin(a) * r * 0.75)], fill=fill, width=max(2, int(r * 0.25)))
    d.ellipse((cx - r * 0.55, cy - r * 0.55, cx + r * 0.55, cy + r * 0.55), fill=fill)
    d.ellipse((cx - r * 0.2, cy - r * 0.2, cx + r * 0.2, cy + r * 0.2), fill=(0, 0, 0, 0))


def _speaker(d, c, r, fill):
    cx, cy = c
    d.polygon([(cx - r * 0.6, cy - r * 0.2), (cx - r * 0.3, cy - r * 0.2), (cx, cy - r * 0.55), (cx, cy + r * 0.55),
               (cx - r * 0.3, cy + r * 0.2), (cx - r * 0.6, cy + r * 0.2)], fill=fill)
    for k in (0.3, 0.55):
        d.arc((cx - r * k, cy - r * k, cx + r * k, cy + r * k), 300, 60, fill=fill, width=max(1, int(r * 0.1)))


def _car(d, c, r, fill):
    cx, cy = c
    d.rounded_rectangle((cx - r * 0.8, cy - r * 0.1, cx + r * 0.8, cy + r * 0.35), radius=r * 0.1, fill=fill)
    d.polygon([(cx - r * 0.45, cy - r * 0.1), (cx - r * 0.25, cy - r * 0.45), (cx + r * 0.3, cy - r * 0.45),
               (cx + r * 0.5, cy - r * 0.1)], fill=fill)
    for wx in (-0.45, 0.45):
        d.ellipse((cx + r * wx - r * 0.18, cy + r * 0.2, cx + r * wx + r * 0.18, cy + r * 0.56), fill=(30, 30, 30, 255))


def _restart(d, c, r, fill):
    """A circular arrow: most of a ring with a head at its open end."""
    cx, cy = c
    w = max(2, int(r * 0.22))
    d.arc((cx - r * 0.6, cy - r * 0.6, cx + r * 0.6, cy + r * 0.6), 330, 250, fill=fill, width=w)
    # The head at the ring's end (250 degrees: the upper left), pointing clockwise.
    ex, ey = cx + r * 0.6 * math.cos(math.radians(250)), cy + r * 0.6 * math.sin(math.radians(250))
    d.polygon([(ex + r * 0.45, ey), (ex - r * 0.1, ey - r * 0.35), (ex - r * 0.1, ey + r * 0.35)], fill=fill)


def _marker(d, c, r, fill, crossed):
    """A map pin over a car's roof line; crossed out when the markers are off."""
    cx, cy = c
    d.ellipse((cx - r * 0.4, cy - r * 0.8, cx + r * 0.4, cy), fill=fill)
    d.polygon([(cx - r * 0.33, cy - r * 0.22), (cx + r * 0.33, cy - r * 0.22), (cx, cy + r * 0.35)], fill=fill)
    d.ellipse((cx - r * 0.14, cy - r * 0.54, cx + r * 0.14, cy - r * 0.26), fill=(0, 0, 0, 0))
    d.line([(cx - r * 0.7, cy + r * 0.6), (cx + r * 0.7, cy + r * 0.6)], fill=fill, width=max(2, int(r * 0.15)))
    if crossed:
        d.line([(cx - r * 0.8, cy + r * 0.8), (cx + r * 0.8, cy - r * 0.8)], fill=(20, 20, 20, 255),
               width=max(5, int(r * 0.4)))
        d.line([(cx - r * 0.8, cy + r * 0.8), (cx + r * 0.8, cy - r * 0.8)], fill=fill, width=max(3, int(r * 0.2)))


def _stopwatch(d, c, r, fill):
    """A stopwatch: a ring with a crown and a hand at a quarter past."""
    cx, cy = c
    w = max(2, int(r * 0.16))
    cy += r * 0.12
    d.ellipse((cx - r * 0.68, cy - r * 0.68, cx + r * 0.68, cy + r * 0.68), outline=fill, width=w)
    d.rectangle((cx - r * 0.1, cy - r * 0.95, cx + r * 0.1, cy - r * 0.68), fill=fill)
    d.rectangle((cx - r * 0.28, cy - r * 1.08, cx + r * 0.28, cy - r * 0.9), fill=fill)
    d.line([(cx, cy), (cx, cy - r * 0.45)], fill=fill, width=w)
    d.line([(cx, cy), (cx + r * 0.35, cy + r * 0.12)], fill=fill, width=w)


def _drift(d, c, r, fill):
    """A car tilted into a slide, puffs of tyre smoke behind it."""
    cx, cy = c
    a = math.radians(-18)

    def at(x, y):  # a point of the upright car, turned and moved up and right
        return (cx + r * (0.15 + x * math.cos(a) - y * math.sin(a)), cy + r * (x * math.sin(a) + y * math.cos(a)))

    d.polygon([at(-0.7, -0.05), at(0.7, -0.05), at(0.7, 0.3), at(-0.7, 0.3)], fill=fill)
    d.polygon([at(-0.4, -0.05), at(-0.22, -0.38), at(0.28, -0.38), at(0.45, -0.05)], fill=fill)
    for wx in (-0.4, 0.4):
        x, y = at(wx, 0.34)
        d.ellipse((x - r * 0.16, y - r * 0.16, x + r * 0.16, y + r * 0.16), fill=(30, 30, 30, 255))
    for px, py, pr in ((-0.72, 0.5, 0.2), (-0.88, 0.15, 0.14), (-0.5, 0.72, 0.13)):
        d.ellipse((cx + r * (px - pr), cy + r * (py - pr), cx + r * (px + pr), cy + r * (py + pr)), fill=fill)


def _mortarboard(d, c, r, fill):
    """A graduate's cap: the board, the cap below it and a tassel."""
    cx, cy = c
    d.polygon([(cx, cy - r * 0.75), (cx + r * 0.95, cy - r * 0.3), (cx, cy + r * 0.15), (cx - r * 0.95, cy - r * 0.3)],
              fill=fill)
    d.polygon([(cx - r * 0.5, cy - r * 0.05), (cx + r * 0.5, cy - r * 0.05), (cx + r * 0.5, cy + r * 0.45),
               (cx, cy + r * 0.65), (cx - r * 0.5, cy + r * 0.45)], fill=fill)
    d.line([(cx + r * 0.75, cy - r * 0.35), (cx + r * 0.75, cy + r * 0.4)], fill=fill, width=max(2, int(r * 0.1)))
    d.ellipse((cx + r * 0.62, cy + r * 0.35, cx + r * 0.88, cy + r * 0.62), fill=fill)


def _info(d, c, r, fill):
    """The information sign: a dot over a bar with a foot."""
    cx, cy = c
    d.ellipse((cx - r * 0.17, cy - r * 0.85, cx + r * 0.17, cy - r * 0.51), fill=fill)
    d.rectangle((cx - r * 0.15, cy - r * 0.3, cx + r * 0.15, cy + r * 0.62), fill=fill)
    d.rectangle((cx - r * 0.35, cy - r * 0.3, cx, cy - r * 0.14), fill=fill)
    d.rectangle((cx - r * 0.38, cy + r * 0.56, cx + r * 0.38, cy + r * 0.74), fill=fill)


def _new_page(d, c, r, fill):
    """A blank page with a plus: start afresh."""
    cx, cy = c
    d.polygon([(cx - r * 0.55, cy - r * 0.8), (cx + r * 0.25, cy - r * 0.8), (cx + r * 0.55, cy - r * 0.5),
               (cx + r * 0.55, cy + r * 0.8), (cx - r * 0.55, cy + r * 0.8)], fill=fill)
    hole = (0, 0, 0, 0)
    d.rectangle((cx - r * 0.08, cy - r * 0.45, cx + r * 0.08, cy + r * 0.45), fill=hole)
    d.rectangle((cx - r * 0.35, cy - r * 0.08, cx + r * 0.35, cy + r * 0.08), fill=hole)


def _word(d, c, r, fill, word, height=0.6):
    """A word filling the disc's width, at most height x r above and below the centre."""
    centred_text(d, (c[0] - r * 1.1, c[1] - r * height, c[0] + r * 1.1, c[1] + r * height), word, fill, int(r * 2))


def _pictogram(x, d, c, r, fill):
    lower = x.lower()
    table = [
        (("icon_race",), lambda: _stopwatch(d, c, r, fill)),
        (("drift_events",), lambda: _drift(d, c, r, fill)),
        (("tutorial",), lambda: _mortarboard(d, c, r, fill)),
        (("about",), lambda: _info(d, c, r, fill)),
        (("reset_data",), lambda: _new_page(d, c, r, fill)),
        (("restart",), lambda: _restart(d, c, r, fill)),
        (("markers_on",), lambda: _marker(d, c, r, fill, False)),
        (("markers_off",), lambda: _marker(d, c, r, fill, True)),
        (("option_mph",), lambda: _word(d, c, r, fill, "MPH")),
        (("option_kph",), lambda: _word(d, c, r, fill, "KM/H")),
        (("icon_help",), lambda: _word(d, c, r, fill, "?", 1.0)),
        (("left", "back", "return"), lambda: _arrow(d, c, r, "left", fill)),
        (("right", "next"), lambda: _arrow(d, c, r, "right", fill)),
        (("trophy", "leaderboard"), lambda: _trophy(d, c, r, fill)),
        (("accept", "confirm", "completed"), lambda: _tick(d, c, r, fill)),
        (("cancel", "sell"), lambda: _cross(d, c, r, fill)),
        (("unlocked",), lambda: padlock(d, c, r, fill, open_=True)),
        (("lock",), lambda: padlock(d, c, r, fill)),
        (("point", "race", "endpoint", "marker"), lambda: _flag(d, c, r, fill)),
        (("option", "handling", "suspension", "performance", "upgrade", "reset"), lambda: _gear(d, c, r, fill)),
        (("sound",), lambda: _speaker(d, c, r, fill)),
        (("car", "cop", "opponent", "player"), lambda: _car(d, c, r, fill)),
    ]
    for keys, draw in table:
        if any(k in lower for k in keys):
            draw()
            return
    centred_text(d, (c[0] - r, c[1] - r * 0.7, c[0] + r, c[1] + r * 0.7), _initials(x), fill, int(r))


def _initials(x):
    words = label(x).split()
    return "".join(w[0] for w in words[:3]) if len(words) > 1 else words[0][:3]


# --- the kinds of picture ------------------------------------------------------------------------


# The main menu's icons stand side by side: each its own colour, far from the others'.
_ICON_COLOURS = {"menu_button_icon_race": (230, 120, 40), "menu_levelselect_icon_startpoint": (200, 50, 80),
                 "menu_button_icon_drift_events": (60, 170, 90), "menu_button_icon_mycars": (50, 110, 200),
                 "menu_button_icon_options": (150, 70, 190), "menu_button_icon_help": (200, 165, 40)}


def _icon(x):
    image = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    colour = _ICON_COLOURS.get(x) or hue_colour(x, 0.55, 0.75)
    d.ellipse((2, 2, 61, 61), fill=colour + (255,), outline=WHITE, width=3)
    _pictogram(x, d, (32, 32), 20, WHITE)
    return image


def _button(x):
    image = Image.new("RGBA", (128, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    colour = hue_colour(x, 0.5, 0.55)
    d.rounded_rectangle((1, 1, 126, 30), radius=8, fill=colour + (255,), outline=(230, 230, 240, 255), width=2)
    d.line((8, 5, 119, 5), fill=(255, 255, 255, 90), width=2)
    if x not in PLAIN_BUTTONS:
        centred_text(d, (8, 4, 120, 28), label(x), WHITE, 16)
    return image


def _bar(x):
    image = Image.new("RGBA", (128, 16), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    base = hue_colour(x, 0.8, 0.95)
    frame = "frame" in x or "backing" in x
    if frame:
        # The loading bar's frame lies over its fill, so its inside stays clear; backings lie under.
        inside = (0, 0, 0, 0) if x == "loading_bar_frame" else (20, 24, 32, 160)
        d.rounded_rectangle((0, 0, 127, 15), radius=4, fill=inside, outline=(220, 220, 230, 255), width=2)
    else:
        for px in range(128):
            t = px / 127
            d.line((px, 2, px, 13), fill=tuple(round(c * (0.45 + 0.55 * t)) for c in base) + (255,))
        d.line((0, 3, 127, 3), fill=(255, 255, 255, 110))
    return image


# Panels stretched under text the game draws (the message window's frame and header): no label of
# their own.
# Backings that other text or icons are drawn over: no label of their own.
PLAIN_PANELS = {"race_message_backing", "menu_levelselect_title_backing", "menu_element_title_backing",
                "pause_menu_pause_backingstrip", "menu_element_about_help_backing"}
# The carousel's frame strips carry the car names the game writes over them.
PLAIN_BUTTONS = {"menu_element_frame_buttons", "menu_element_frame_back_button", "menu_button_chrome_scaleable",
                 "menu_main_buttonframe_carnames", "menu_main_buttonframe_carnames_part2"}


def _panel(x):
    size = (128, 128) if "background" in x.lower() or "bkgd" in x.lower() else (128, 64)
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    colour = hue_colour(x, 0.45, 0.35)
    w, h = size
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=10, fill=colour + (200,), outline=(200, 210, 230, 255), width=3)
    if h == 128:  # map and selection backgrounds: a faint street grid
        for k in range(16, 128, 16):
            d.line((k, 6, k, 121), fill=(255, 255, 255, 40))
            d.line((6, k, 121, k), fill=(255, 255, 255, 40))
    if x not in PLAIN_PANELS:
        centred_text(d, (8, 8, w - 8, min(h - 8, 40)), label(x), (235, 240, 250, 255), 14)
    return image


def _track(x):
    match = _TRACK.search(x)
    district, number, kind = match.group(1), match.group(2), match.group(3)
    seed = zlib.crc32(x.replace("grey_", "").encode())
    sky = {"palm_harbor": ((70, 150, 230), (250, 200, 140)), "port_crescent": ((30, 40, 90), (120, 90, 160)),
           "sunset_hills": ((240, 120, 60), (250, 210, 120))}[district]
    image = vertical_gradient((128, 64), sky[0], sky[1])
    d = ImageDraw.Draw(image)
    d.rectangle((0, 34, 127, 63), fill=(60, 110, 60) if district != "port_crescent" else (70, 70, 80))
    # The road: wide at the bottom, narrowing to a point on the horizon that the track number moves.
    vanish = 40 + (seed % 7) * 8
    d.polygon([(8, 63), (72, 63), (vanish + 2, 34), (vanish - 2, 34)], fill=(50, 50, 55))
    d.line([(40, 63), (vanish, 34)], fill=(240, 220, 90), width=1)
    if kind == "circuit":
        d.ellipse((80, 38, 120, 60), outline=(255, 255, 255), width=2)
    else:
        d.line((84, 58, 120, 40), fill=(255, 255, 255), width=2)
    centred_text(d, (2, 2, 126, 18), district.replace("_", " ").upper(), (255, 255, 255), 11, outline=(0, 0, 0))
    centred_text(d, (70, 20, 126, 34), f"{number} {kind.upper()}", (255, 255, 255), 10, outline=(0, 0, 0))
    if "grey" in x.lower():
        image = image.convert("L").convert("RGB")
    return image


def _car_body(x):
    image = Image.new("RGB", (128, 128), hue_colour(x.replace("_bodykit", ""), 0.75, 0.8))
    d = ImageDraw.Draw(image)
    d.rectangle((0, 20, 127, 44), fill=(30, 40, 60))  # windows
    d.line((0, 20, 127, 20), fill=(200, 200, 210), width=2)
    for k in (52, 60):  # racing stripes
        d.line((0, k, 127, k), fill=(240, 240, 240), width=3)
    if "bodykit" in x:
        d.rectangle((0, 100, 127, 127), fill=(25, 25, 25))
        for k in range(0, 128, 16):
            d.polygon([(k, 127), (k + 8, 100), (k + 16, 127)], fill=(60, 60, 60))
    for wx in (24, 104):  # wheel arches
        d.ellipse((wx - 14, 90, wx + 14, 118), fill=(15, 15, 15))
    centred_text(d, (4, 68, 124, 86), label(x), (255, 255, 255), 12, outline=(0, 0, 0))
    return image


def _sky(x):
    seed = zlib.crc32(x.encode())
    top = hue_colour(x, 0.6, 0.5)
    image = vertical_gradient((128, 64), top, (250, 190, 120))
    d = ImageDraw.Draw(image)
    at = 0
    while at < 128:  # a skyline of blocks of varied height
        w = 6 + seed % 9
        h = 10 + (seed >> 4) % 26
        d.rectangle((at, 63 - h, at + w, 63), fill=(25, 25, 40))
        seed = seed * 1103515245 + 12345 & 0x7FFFFFFF
        at += w + 1
    if x.lower().startswith(("career", "intro", "loadscreen", "zvtqx")):
        centred_text(d, (4, 4, 124, 28), label(x), (255, 255, 255), 14, outline=(0, 0, 0))
    return image


def _glow(x):
    image = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    colour = (60, 120, 255) if "blue" in x else (255, 60, 40) if "red" in x else hue_colour(x, 0.4, 1.0)
    px = image.load()
    for y in range(64):
        for xx in range(64):
            r = math.hypot(xx - 31.5, y - 31.5) / 32
            px[xx, y] = colour + (max(0, round(255 * (1 - r) ** 2)),)
    return image


def _effect(x):
    image = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    seed = zlib.crc32(x.encode())
    if x.startswith("lightning"):
        points, at = [], 32
        for y in range(0, 65, 8):
            points.append((at, y))
            seed = seed * 1103515245 + 12345 & 0x7FFFFFFF
            at = max(4, min(60, at + seed % 17 - 8))
        d.line(points, fill=(220, 230, 255, 255), width=3)
    elif x.startswith("scanline"):
        for y in range(0, 64, 4):
            d.line((0, y, 63, y), fill=(60, 140, 255, 160), width=2)
    else:  # rain streaks
        for _ in range(40):
            seed = seed * 1103515245 + 12345 & 0x7FFFFFFF
            sx, sy = seed % 64, (seed >> 8) % 64
            d.line((sx, sy, sx - 2, sy + 8), fill=(200, 210, 230, 150), width=1)
    return image


def _surface(x):
    lower = x.lower()
    image = Image.new("RGB", (64, 64), hue_colour(x, 0.2, 0.45))
    d = ImageDraw.Draw(image)
    if lower.startswith("wheels"):
        d.rectangle((0, 0, 63, 63), fill=(30, 30, 30))
        d.ellipse((6, 6, 57, 57), fill=(190, 190, 200))
        for k in range(5):
            a = k * 2 * math.pi / 5
            d.line((32, 32, 32 + 22 * math.cos(a), 32 + 22 * math.sin(a)), fill=(90, 90, 100), width=5)
        d.ellipse((26, 26, 38, 38), fill=(60, 60, 70))
    elif lower.startswith("roadtex"):
        d.rectangle((0, 0, 63, 63), fill=(55, 55, 60))
        d.rectangle((30, 0, 33, 27), fill=(240, 220, 80))
        d.rectangle((30, 40, 33, 63), fill=(240, 220, 80))
    elif lower.startswith(("vinyls", "spoilers")):
        d.polygon([(0, 63), (63, 0), (63, 20), (20, 63)], fill=hue_colour(x, 0.8, 0.9))
        centred_text(d, (2, 2, 62, 20), label(x), (255, 255, 255), 11, outline=(0, 0, 0))
    else:  # walls and floors: bricks
        for row, y in enumerate(range(0, 64, 8)):
            for xx in range(-8 if row % 2 else 0, 64, 16):
                d.rectangle((xx + 1, y + 1, xx + 15, y + 7), fill=hue_colour(x, 0.3, 0.6))
    return image


def _countdown(x):
    image = Image.new("RGBA", (256, 64), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    for i, (text, colour) in enumerate([("3", (255, 80, 60)), ("2", (255, 200, 40)), ("1", (255, 240, 90)),
                                        ("GO", (80, 230, 90))]):
        centred_text(d, (i * 64 + 2, 2, i * 64 + 62, 62), text, colour + (255,), 48, outline=(0, 0, 0, 255))
    return image


_DRAW = {"icon": _icon, "button": _button, "bar": _bar, "panel": _panel, "track": _track, "car": _car_body,
         "sky": _sky, "glow": _glow, "effect": _effect, "surface": _surface, "countdown": _countdown}


def texture_name(row):
    """x of row's "texture_(x).m3g"."""
    return names.NAMES[row][len("texture_"):-len(".m3g")]


def texture_image(x):
    """The PIL image of texture x: the car's textures (cartextures.py), the skies (skies.py), the
    helicopter and rain (raceeffects.py), the race HUD (hudart.py), the front end's art
    (menuart.py), the intro's title and sky (pictures.py) and the front end's garage and alley
    (garage.py, alley.py) fit their meshes."""
    from . import alley, cartextures, garage, hudart, menuart, pictures, raceeffects, skies

    for module in (cartextures, skies, raceeffects, hudart, menuart, pictures, garage, alley):
        picture = module.picture(x)
        if picture is not None:
            return picture
    return _DRAW[_kind(x)](x)


def image2d(image, user_id=0):
    """An m3g Image2D of a PIL image: RGBA when it has transparent pixels, else RGB."""
    if image.mode == "RGBA" and image.getextrema()[3][0] < 255:
        return m3g.Image2D(user_id=user_id, format=m3g.Image2D.RGBA, width=image.width, height=image.height,
                           pixels=image.tobytes())
    rgb = image.convert("RGB")
    return m3g.Image2D(user_id=user_id, format=m3g.Image2D.RGB, width=rgb.width, height=rgb.height, pixels=rgb.tobytes())


def texture_object(row):
    """The Image2D of a texture row: its picture stored bottom row first (the quad layer shows an
    image's last stored row at its top)."""
    picture = texture_image(texture_name(row)).transpose(Image.FLIP_TOP_BOTTOM)
    return image2d(picture, user_id=row)


def texture_files():
    """{file name: bytes} of every texture row."""
    files = {}
    for row in names.TEXTURE_ROWS:
        if row in names.RESERVED_ROWS:
            continue
        files[names.NAMES[row]] = m3g.write_m3g([texture_object(row)], authoring="respack texture " + texture_name(row))
    return files
