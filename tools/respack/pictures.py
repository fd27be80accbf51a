"""The game's pictures (.png rows): the title "VOSKET" with its highlight and the Korean-market
variant, the loading and resource-error screens, the loading bar and its notch, a padlock, the
logos and the icon, and the story characters' portraits with their names. Full-screen pictures
are 1024 x 600, the tablet's screen."""

import math

from PIL import Image, ImageDraw, ImageFilter

from .drawing import centred_text, font, hue_colour, png_bytes, vertical_gradient
from .textures import padlock

SCREEN = (1024, 600)
TITLE = "VOSKET"
CHARACTERS = ["boss", "carmen", "chase", "gmac", "nickel", "rose", "speak", "zack"]
# The name on each portrait: the character's own, which the file's name only abbreviates.
CHARACTER_NAMES = {"boss": "Boss", "carmen": "Carmen", "chase": "Chase", "gmac": "Mack", "nickel": "Nickel",
                   "rose": "Rose", "speak": "Skip", "zack": "Zack"}


def _road_scene(size):
    """A dusk sky over a road running to the horizon."""
    w, h = size
    image = vertical_gradient(size, (30, 20, 70), (250, 140, 70))
    d = ImageDraw.Draw(image)
    horizon = h * 62 // 100
    d.ellipse((w // 2 - 90, horizon - 110, w // 2 + 90, horizon + 70), fill=(255, 200, 90))
    d.rectangle((0, horizon, w, h), fill=(25, 20, 35))
    d.polygon([(w // 2 - 14, horizon), (w // 2 + 14, horizon), (w * 0.85, h), (w * 0.15, h)], fill=(50, 48, 60))
    for k in range(8):  # the centre line, nearer dashes longer
        t0, t1 = (k / 8) ** 2, ((k + 0.5) / 8) ** 2
        y0, y1 = horizon + (h - horizon) * t0, horizon + (h - horizon) * t1
        d.polygon([(w // 2 - 1 - 5 * t0, y0), (w // 2 + 1 + 5 * t0, y0), (w // 2 + 1 + 5 * t1, y1),
                   (w // 2 - 1 - 5 * t1, y1)], fill=(250, 220, 90))
    return image


def _title_text(draw, box, fill, outline=(0, 0, 0)):
    centred_text(draw, box, TITLE, fill, 200, outline=outline)


# Where the title screen's parts lie: the mark at the left of the wordmark, the wordmark and the line
# under it. The logo screen moves on by itself, so it shows no touch prompt.
MARK_BOX = (96, 92, 276, 272)
WORDMARK_BOX = (300, 96, 944, 262)
SHEAR = 0.22  # the wordmark leans forwards by this much of its height


def _night(size):
    """The title's ground: a night sky over a city glow, streaked by passing lights."""
    w, h = size
    image = vertical_gradient(size, (8, 10, 32), (70, 22, 60))
    d = ImageDraw.Draw(image, "RGBA")
    horizon = h * 70 // 100
    for k in range(40):  # a skyline of blocks against the glow
        x = k * w // 40
        top = horizon - 30 - (k * 37 % 11) * 9
        d.rectangle((x, top, x + w // 40 - 3, horizon), fill=(14, 12, 30, 255))
        for wy in range(top + 8, horizon - 6, 14):  # lit windows
            if (k * 7 + wy) % 5 == 0:
                d.rectangle((x + 6, wy, x + 10, wy + 4), fill=(255, 210, 120, 200))
    d.rectangle((0, horizon, w, h), fill=(12, 10, 20, 255))
    for k in range(14):  # light trails along the road, brighter nearer
        y = horizon + 10 + k * k * (h - horizon - 20) // 196
        colour = (255, 60, 60) if k % 2 else (255, 220, 150)
        d.line((0, y, w, y - 12), fill=colour + (40 + 12 * k,), width=1 + k // 4)
    return image.filter(ImageFilter.GaussianBlur(1))


def _mark(size):
    """The mark: a V of two road lanes closing on a vanishing point, in a chevron badge."""
    s = size
    image = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.polygon([(s * 0.5, s * 0.02), (s * 0.97, s * 0.27), (s * 0.97, s * 0.7), (s * 0.5, s * 0.98), (s * 0.03, s * 0.7),
               (s * 0.03, s * 0.27)], fill=(235, 235, 245, 255))
    d.polygon([(s * 0.5, s * 0.08), (s * 0.91, s * 0.3), (s * 0.91, s * 0.67), (s * 0.5, s * 0.91), (s * 0.09, s * 0.67),
               (s * 0.09, s * 0.3)], fill=(200, 24, 40, 255))
    for lane, colour in ((0.0, (255, 255, 255, 255)), (0.09, (255, 190, 40, 255))):
        d.polygon([(s * (0.2 + lane), s * 0.24), (s * (0.33 + lane), s * 0.24), (s * 0.5, s * (0.7 - lane * 1.2)),
                   (s * (0.67 - lane), s * 0.24), (s * (0.8 - lane), s * 0.24), (s * 0.5, s * (0.83 - lane * 1.2))],
                  fill=colour)
    return image


def _lean(layer, shear):
    """The layer leaning forwards: its top moved right by shear times its height."""
    w, h = layer.size
    return layer.transform((w, h), Image.AFFINE, (1, shear, -shear * h, 0, 1, 0), resample=Image.BICUBIC)


def _chrome(mask, top, bottom):
    """The mask's shape filled with a vertical gradient from top to bottom, edged dark and glowing."""
    w, h = mask.size
    fill = vertical_gradient((w, h), top, bottom, "RGBA")
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    glow = Image.new("RGBA", (w, h), (255, 80, 60, 0))
    glow.putalpha(mask.filter(ImageFilter.MaxFilter(9)).filter(ImageFilter.GaussianBlur(8)).point(lambda v: v * 2 // 3))
    edge = Image.new("RGBA", (w, h), (10, 8, 20, 255))
    edge.putalpha(mask.filter(ImageFilter.MaxFilter(7)))
    out.alpha_composite(glow)
    out.alpha_composite(edge)
    fill.putalpha(mask)
    out.alpha_composite(fill)
    return out


def _latin_mask(box):
    """The mask of "VOSKET" in heavy letters filling box (left, top, right, bottom), leaning."""
    left, top, right, bottom = box
    mask = Image.new("L", (right - left, bottom - top), 0)
    d = ImageDraw.Draw(mask)
    centred_text(d, (0, 0, right - left - int(SHEAR * (bottom - top)), bottom - top), TITLE, 255, 220)
    return _lean(mask, SHEAR)


# The Hangul wordmark of the Korean title, drawn from strokes: per syllable block, in a unit square,
# straight strokes ((x0, y0), (x1, y1)) of the block's letters.
_HANGUL = [
    # bo: a box-shaped letter (two posts, a middle and a bottom bar) over a bar with a stub up
    [((0.22, 0.06), (0.22, 0.5)), ((0.78, 0.06), (0.78, 0.5)), ((0.22, 0.27), (0.78, 0.27)),
     ((0.22, 0.5), (0.78, 0.5)), ((0.5, 0.62), (0.5, 0.8)), ((0.04, 0.82), (0.96, 0.82))],
    # seu: two strokes meeting in a peak, over a long bar
    [((0.5, 0.08), (0.14, 0.6)), ((0.5, 0.1), (0.86, 0.6)), ((0.04, 0.8), (0.96, 0.8))],
    # ket: a hooked letter beside a double post with a short bar, over a peaked final letter
    [((0.06, 0.08), (0.42, 0.08)), ((0.42, 0.08), (0.36, 0.52)), ((0.1, 0.3), (0.4, 0.3)),
     ((0.66, 0.02), (0.66, 0.58)), ((0.9, 0.02), (0.9, 0.62)), ((0.5, 0.3), (0.66, 0.3)),
     ((0.5, 0.64), (0.22, 0.96)), ((0.5, 0.66), (0.78, 0.96))],
]


def _hangul_mask(box):
    """The mask of the Hangul wordmark filling box, leaning like the Latin one."""
    left, top, right, bottom = box
    w, h = right - left, bottom - top
    mask = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(mask)
    cell = min(h * 6 // 7, (w - int(SHEAR * h)) // 3)
    x0, stroke = (w - int(SHEAR * h) - 3 * cell) // 2, max(4, cell // 7)
    for k, block in enumerate(_HANGUL):
        ox, oy = x0 + k * cell + cell * 0.06, (h - cell) / 2
        size = cell * 0.88
        for (ax, ay), (bx, by) in block:
            d.line((ox + ax * size, oy + ay * size, ox + bx * size, oy + by * size), fill=255, width=stroke)
            for x, y in ((ax, ay), (bx, by)):  # square the joints
                r = stroke / 2
                d.rectangle((ox + x * size - r, oy + y * size - r, ox + x * size + r, oy + y * size + r), fill=255)
    return _lean(mask, SHEAR)


def _title_screen(wordmark_mask, tagline):
    image = _night(SCREEN).convert("RGBA")
    mark = _mark(MARK_BOX[2] - MARK_BOX[0])
    shadow = Image.new("RGBA", mark.size, (0, 0, 0, 160))
    shadow.putalpha(mark.getchannel("A").filter(ImageFilter.GaussianBlur(6)))
    image.alpha_composite(shadow, (MARK_BOX[0] + 6, MARK_BOX[1] + 8))
    image.alpha_composite(mark, MARK_BOX[:2])
    word = _chrome(wordmark_mask, (255, 255, 255), (150, 160, 190))
    image.alpha_composite(word, WORDMARK_BOX[:2])
    d = ImageDraw.Draw(image)
    line_y = WORDMARK_BOX[3] + 22
    d.polygon([(MARK_BOX[0] + 40, line_y), (WORDMARK_BOX[2], line_y - 6), (WORDMARK_BOX[2] - 30, line_y + 6),
               (MARK_BOX[0] + 40, line_y + 4)], fill=(220, 30, 50, 255))
    centred_text(d, (WORDMARK_BOX[0] + 120, line_y + 16, WORDMARK_BOX[2] - 20, line_y + 52), tagline,
                 (255, 200, 90), 30)
    return image.convert("RGB")


def title():
    """The title screen: the mark and the leaning chrome wordmark "VOSKET" over a night city."""
    return _title_screen(_latin_mask(WORDMARK_BOX), "STREET  RACING")


def title_highlight():
    """The glow laid over the title's letters when they flash: transparent elsewhere."""
    glow = Image.new("RGBA", SCREEN, (255, 240, 160, 0))
    mask = Image.new("L", SCREEN, 0)
    mask.paste(_latin_mask(WORDMARK_BOX), WORDMARK_BOX[:2])
    glow.putalpha(mask)
    return glow.filter(ImageFilter.GaussianBlur(6))


def title_korean():
    """The title for the Korean market: the Hangul wordmark, the Latin one small below the line, and
    the age rating badge."""
    image = _title_screen(_hangul_mask(WORDMARK_BOX), TITLE + "  STREET  RACING")
    d = ImageDraw.Draw(image)
    d.rounded_rectangle((24, 24, 144, 104), radius=10, fill=(255, 255, 255), outline=(0, 0, 0), width=3)
    centred_text(d, (30, 30, 138, 98), "12+", (0, 0, 0), 48)
    return image


def _intro_title():
    """The intro's title quad: the mark and the wordmark on a transparent ground, 512 x 256."""
    image = Image.new("RGBA", (512, 256), (0, 0, 0, 0))
    mark = _mark(150)
    image.alpha_composite(mark, (8, 53))
    box = (170, 70, 506, 186)
    word = _chrome(_latin_mask(box), (255, 255, 255), (150, 160, 190))
    image.alpha_composite(word, box[:2])
    d = ImageDraw.Draw(image)
    d.polygon([(40, 206), (506, 200), (490, 210), (40, 210)], fill=(220, 30, 50, 255))
    return image


def _light_streak(n):
    """A streak of light across the screen (the intro's and loading screen's light strips): a
    soft horizontal band, brightest in its middle, its colour by its number."""
    colours = [(255, 236, 200), (120, 220, 255), (255, 120, 200), (255, 200, 90), (160, 255, 180), (200, 170, 255)]
    colour = colours[(n - 1) % len(colours)]
    image = Image.new("RGBA", (256, 32), colour + (0,))
    px = image.load()
    for x in range(256):
        along = math.sin(math.pi * (x + 0.5) / 256) ** 0.7
        for y in range(32):
            across = math.exp(-((y - 15.5) / 5.0) ** 2)
            px[x, y] = colour + (round(255 * along * across),)
    return image


def picture(x):
    """The texture pictures drawn here (the intro's title, its night sky and the light strips), or
    None."""
    if x == "intro_title":
        return _intro_title()
    if x == "intro_splash":
        return _night((1024, 512)).resize((256, 128), Image.LANCZOS)
    if x.startswith("loadscreen_element_additive_"):
        return _light_streak(int(x.rsplit("_", 1)[1]))
    return None


def loading():
    image = vertical_gradient(SCREEN, (10, 12, 30), (40, 50, 90))
    d = ImageDraw.Draw(image)
    _title_text(d, (262, 120, 762, 230), (230, 235, 255))
    centred_text(d, (312, 400, 712, 450), "LOADING", (255, 255, 255), 40)
    return image


def res_error():
    image = Image.new("RGB", SCREEN, (60, 8, 12))
    d = ImageDraw.Draw(image)
    d.polygon([(512, 120), (612, 300), (412, 300)], fill=(250, 200, 40))
    centred_text(d, (492, 160, 532, 290), "!", (0, 0, 0), 110)
    centred_text(d, (212, 340, 812, 400), "RESOURCE ERROR", (255, 255, 255), 56)
    centred_text(d, (212, 420, 812, 460), "A file of the game is missing or damaged.", (240, 200, 200), 26, bold=False)
    return image


def loading_bar():
    image = Image.new("RGBA", (512, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.rounded_rectangle((0, 0, 511, 31), radius=12, fill=(20, 24, 40, 220), outline=(200, 210, 240, 255), width=3)
    return image


def loading_bar_notch():
    image = Image.new("RGBA", (16, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    for y in range(6, 26):
        t = (y - 6) / 19
        d.line((3, y, 12, y), fill=(round(90 + 150 * (1 - t)), round(200 - 60 * t), 255, 255))
    return image


def padlock_png():
    image = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    padlock(ImageDraw.Draw(image), (32, 34), 28, (235, 200, 70, 255))
    return image


def _badge(text, size, colour):
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    w, h = size
    d.ellipse((2, 2, w - 3, h - 3), fill=colour + (255,), outline=(255, 255, 255, 255), width=max(2, w // 30))
    centred_text(d, (w // 6, h // 4, w - w // 6, h - h // 4), text, (255, 255, 255, 255), h // 2)
    return image


def icon():
    image = _road_scene((114, 114)).convert("RGBA")
    d = ImageDraw.Draw(image)
    centred_text(d, (8, 8, 106, 60), "V", (255, 255, 255, 255), 60, outline=(0, 0, 0, 255))
    return image


def portrait(name):
    """A character's head and shoulders on a coloured ground, the name on a strip below."""
    image = vertical_gradient((256, 256), hue_colour(name, 0.5, 0.7), hue_colour(name, 0.6, 0.3), "RGBA")
    d = ImageDraw.Draw(image)
    skin = [(240, 200, 170), (200, 150, 110), (150, 100, 70), (110, 75, 50)][len(name) % 4]
    hair = [(30, 20, 10), (120, 60, 20), (220, 190, 110), (60, 60, 60)][sum(map(ord, name)) % 4]
    d.pieslice((48, 150, 208, 330), 180, 360, fill=hue_colour(name[::-1], 0.6, 0.6))  # shoulders
    d.rectangle((112, 130, 144, 170), fill=skin)  # neck
    d.ellipse((78, 40, 178, 160), fill=skin)  # face
    d.chord((74, 30, 182, 120), 180, 360, fill=hair)  # hair
    for ex in (108, 148):
        d.ellipse((ex - 6, 92, ex + 6, 102), fill=(30, 30, 40))
    d.arc((110, 112, 146, 140), 20, 160, fill=(120, 40, 40), width=3)
    d.rectangle((0, 212, 255, 255), fill=(0, 0, 0, 180))
    centred_text(d, (8, 216, 248, 252), CHARACTER_NAMES[name].upper(), (255, 255, 255, 255), 30)
    return image


def picture_files():
    """{file name: PNG bytes} of every picture row."""
    pictures = {
        "RAvovar.png": _badge("RA", (128, 128), (40, 120, 60)),
        "zq_logo.png": _badge("ZQ", (256, 256), (30, 60, 140)),
        "Icon.png": icon(),
        "loading.png": loading(),
        "loading_bar.png": loading_bar(),
        "loading_bar_notch.png": loading_bar_notch(),
        "padlock.png": padlock_png(),
        "ResError.png": res_error(),
        "title.png": title(),
        "titlehighlight.png": title_highlight(),
        "titlekorean.png": title_korean(),
    }
    pictures.update({f"ui_character_{name}.png": portrait(name) for name in CHARACTERS})
    return {name: png_bytes(image) for name, image in pictures.items()}
