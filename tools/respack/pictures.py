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


def title():
    image = _road_scene(SCREEN)
    d = ImageDraw.Draw(image)
    _title_text(d, (112, 60, 912, 260), (255, 255, 255))
    centred_text(d, (312, 520, 712, 570), "TOUCH TO START", (255, 255, 255), 30, outline=(0, 0, 0))
    return image


def title_highlight():
    """The glow laid over the title's letters when they flash: transparent elsewhere."""
    image = Image.new("RGBA", SCREEN, (0, 0, 0, 0))
    _title_text(ImageDraw.Draw(image), (112, 60, 912, 260), (255, 240, 160, 255), outline=None)
    return image.filter(ImageFilter.GaussianBlur(6))


def title_korean():
    image = title()
    d = ImageDraw.Draw(image)
    d.rounded_rectangle((24, 24, 144, 104), radius=10, fill=(255, 255, 255), outline=(0, 0, 0), width=3)
    centred_text(d, (30, 30, 138, 98), "12+", (0, 0, 0), 48)
    return image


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
    centred_text(d, (8, 216, 248, 252), name.upper(), (255, 255, 255, 255), 30)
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
