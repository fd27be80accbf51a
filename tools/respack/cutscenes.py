"""The cutscene videos' pictures and sound: a city street at night seen from a camera gliding
along it, with the cutscene's title (where the career's story stands) and a line of the story over
it.

Each video draws its layers once with PIL and composes every frame from them: the backdrop (a
night sky with stars and a moon over the far skyline) slides one pixel a frame, the street (the
buildings that line it, shop fronts, street lamps, the pavement and the road) four, so the city
has depth; a car with its headlights on comes the other way in the far lane while another pulls
away in the near lane, the towers' red beacons blink and the title and its caption fade in over
the first half second. The layers are seeded by the video's index, so
each video has its own sky, buildings and lights.

The sky's top band is one flat colour that nothing crosses (stars keep clear of the probe
points along the whole pan): the probe pixels there stay the same in every frame, and a decoder
reproduces a flat area within the manifest's tolerance.

Frames are composed in BT.601 limited-range YCbCr (blending is linear, so it gives what blending
in RGB would) and handed over as planar 4:2:0 bytes: the encoder gets the very pixels, and no
scaler of the encoder's stands between them and the file.
"""

import colorsys
import math
import random

from PIL import Image, ImageDraw, ImageFilter

from .drawing import font

WIDTH, HEIGHT = 1024, 600
FPS = 24
AUDIO_RATE = 24000  # 1000 samples a frame, so the sound ends with the last frame
FAR_SPEED = 1  # pixels a frame: the backdrop
NEAR_SPEED = 4  # pixels a frame: the street
CAR_SPEED = 14  # pixels a frame on the screen, right to left, in the far lane
CAR_AHEAD_SPEED = 5  # pixels a frame, left to right: a car in the near lane pulling away
SKY_BAND = 110  # the sky is flat above this row
HORIZON = 440  # the far skyline's foot
STREET_TOP = 230  # the street layer's first row: the tallest near building's roof is below it
PAVEMENT, KERB, ROAD_FAR, DASHES = 470, 490, 512, 538  # rows of the street
CAR_FOOTS = (530, 582)  # the rows the cars' wheels stand on: the far lane, the near lane
CAR_SPRITE_FOOT = 96  # the row of the car sprite its wheels stand on
CAR_BODY_MIDDLE = 114  # the column of the middle of the car's body in the sprite facing right
TITLE_Y = 240  # the title's middle row
TITLE_FADE = 12  # frames the title takes to fade in
CAPTION_SIZE = 40  # the caption's letters (pixels), under the title's 92
CAPTION_GAP = 22  # rows between the title's underline and the caption
PROBE_POINTS = [(48, 48), (976, 48), (300, 30), (724, 30)]  # in the flat band of the sky
BEACON_PERIOD = 24  # frames: on for the first half
CITY_GLOW = (235, 125, 105)  # the city's lights on the haze over the horizon
SIGNS = ["HOTEL", "DINER", "BAR", "MOTEL", "CLUB", "GARAGE", "NOODLE", "24H"]  # a neon sign's word


def _hsv(h, s, v):
    return tuple(round(255 * c) for c in colorsys.hsv_to_rgb(h, s, v))


def _mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def sky_colour(index):
    """The flat top of the video's sky: a night blue to violet, its own for each video."""
    return _hsv(0.58 + 0.24 * ((index * 0.618034) % 1.0), 0.6, 0.3)


def neon_colour(index):
    """The video's accent: the title's underline and a neon sign of the street."""
    return _hsv((0.95 + index * 0.37) % 1.0, 0.75, 1.0)


def probes(index):
    return [{"x": x, "y": y, "rgb": list(sky_colour(index))} for x, y in PROBE_POINTS]


# ---------------------------------------------------------------------------------------------
# Layers, drawn once per video


def _glow(size, draw_lights, radius):
    """Lights drawn by draw_lights(ImageDraw) on a clear layer, blurred into a glow (at half the
    size, a quarter of the work, then scaled back: a glow has no detail to lose)."""
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    draw_lights(ImageDraw.Draw(layer))
    if radius < 4:
        return layer.filter(ImageFilter.GaussianBlur(radius))
    return layer.reduce(2).filter(ImageFilter.GaussianBlur(radius / 2)).resize(size, Image.Resampling.BILINEAR)


def _sky(index, width):
    """The sky: flat at the top, then a gradient down to the city's glow at the horizon."""
    top = sky_colour(index)
    glow = _mix(top, CITY_GLOW, 0.5)
    image = Image.new("RGB", (width, HEIGHT), top)
    d = ImageDraw.Draw(image)
    for y in range(SKY_BAND, HEIGHT):
        t = min(1.0, (y - SKY_BAND) / (HORIZON - SKY_BAND))
        d.line((0, y, width - 1, y), fill=_mix(top, glow, t ** 1.8))
    return image


def _stars(rng, image, frames):
    """Stars in the upper sky, none passing within reach of a probe point while the sky slides."""
    d = ImageDraw.Draw(image)
    travel = FAR_SPEED * frames
    for _ in range(image.width // 6):
        x, y = rng.randrange(image.width), int(rng.random() ** 1.5 * 250)
        if any(abs(y - py) < 24 and px - 24 < x < px + travel + 24 for px, py in PROBE_POINTS):
            continue
        level = rng.randrange(120, 256)
        if rng.random() < 0.85:
            d.point((x, y), fill=(level, level, min(255, level + 20)))
        else:  # a brighter one, a small cross
            d.point([(x, y), (x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)], fill=(level, level, 255))


def _moon(rng, image):
    x, y, r = rng.randrange(560, image.width - 140), rng.randrange(130, 190), 26
    reach = 4 * r  # the halo's patch around the moon; its faint edge is blurred at full size
    halo = Image.new("RGBA", (2 * reach, 2 * reach), (0, 0, 0, 0))
    ImageDraw.Draw(halo).ellipse((reach - 2 * r, reach - 2 * r, reach + 2 * r, reach + 2 * r), fill=(255, 240, 210, 60))
    halo = halo.filter(ImageFilter.GaussianBlur(18))
    image.paste(halo, (x - reach, y - reach), halo)
    k = 4  # the disc drawn four times as large and scaled down: smooth edges
    disc = Image.new("RGBA", (2 * r * k, 2 * r * k), (0, 0, 0, 0))
    d = ImageDraw.Draw(disc)
    d.ellipse((0, 0, 2 * r * k - 1, 2 * r * k - 1), fill=(246, 240, 222, 255))
    d.ellipse(((r - 12) * k, (r - 8) * k, (r - 2) * k, (r + 2) * k), fill=(222, 216, 200, 255))
    d.ellipse(((r + 6) * k, (r + 6) * k, (r + 14) * k, (r + 14) * k), fill=(228, 222, 206, 255))
    disc = disc.reduce(k)
    image.paste(disc, (x - r, y - r), disc)


def backdrop(index, frames):
    """The sky and the far skyline, as wide as the pan needs; with the places of the towers' red
    beacons, (x, y) in the backdrop."""
    rng = random.Random(1000 + index)
    width = WIDTH + FAR_SPEED * frames
    image = _sky(index, width)
    _stars(rng, image, frames)
    _moon(rng, image)
    d = ImageDraw.Draw(image)
    haze = _mix(sky_colour(index), CITY_GLOW, 0.35)
    beacons = []
    x = -rng.randrange(40)
    while x < width:
        w, top = rng.randrange(34, 96), rng.randrange(200, 380)
        colour = _mix((22, 22, 40), haze, rng.uniform(0.15, 0.4))
        d.rectangle((x, top, x + w, HORIZON), fill=colour)
        if rng.random() < 0.35:  # a stepped crown, sometimes with a mast and a beacon
            inset = w // 4
            crown = top - rng.randrange(18, 50)
            d.rectangle((x + inset, crown, x + w - inset, top), fill=colour)
            if rng.random() < 0.6:
                mast = crown - rng.randrange(16, 40)
                d.line((x + w // 2, mast, x + w // 2, crown), fill=colour, width=2)
                beacons.append((x + w // 2, mast - 2))
        for wy in range(top + 6, HORIZON - 4, 7):
            for wx in range(x + 4, x + w - 4, 6):
                if rng.random() < 0.13:
                    d.rectangle((wx, wy, wx + 1, wy + 2), fill=_mix(colour, (255, 214, 150), rng.uniform(0.4, 0.8)))
        x += w + rng.randrange(-8, 14)
    return image, beacons


def _window_colour(rng):
    return rng.choice([(255, 206, 120), (255, 226, 168), (255, 190, 100), (196, 220, 255)])


def _building(rng, d, x, w, top, facade, lights):
    """A building lining the street: its facade, windows in a grid (some lit), a roof ledge and a
    lit shop front; its lights go to the glow layer."""
    d.rectangle((x, top, x + w, PAVEMENT), fill=facade)
    d.rectangle((x - 3, top - 6, x + w + 3, top), fill=_mix(facade, (0, 0, 0), 0.35))
    cols = max(2, (w - 12) // 22)
    pitch = (w - 12) / cols
    for wy in range(top + 14, PAVEMENT - 60, 30):
        for c in range(cols):
            wx = round(x + 8 + c * pitch)
            if rng.random() < 0.38:
                colour = _window_colour(rng)
                d.rectangle((wx, wy, wx + 12, wy + 16), fill=colour)
                if rng.random() < 0.5:  # a blind half down
                    d.rectangle((wx, wy, wx + 12, wy + 5), fill=_mix(colour, facade, 0.6))
            else:
                d.rectangle((wx, wy, wx + 12, wy + 16), fill=_mix(facade, (70, 80, 110), 0.35))
    shop = (x + 10, PAVEMENT - 38, x + w - 10, PAVEMENT - 4)
    colour = _window_colour(rng)
    d.rectangle(shop, fill=_mix(colour, facade, 0.25))
    for mx in range(shop[0] + 30, shop[2] - 10, 34):  # window frames
        d.line((mx, shop[1], mx, shop[3]), fill=facade, width=3)
    lights.append(("shop", shop, colour))


def _lamp(d, x, lights):
    pole = (66, 68, 82)
    d.line((x, PAVEMENT + 8, x, 322), fill=pole, width=5)
    d.line((x + 2, PAVEMENT + 8, x + 2, 324), fill=(96, 98, 112), width=1)
    d.line((x, 322, x - 30, 316), fill=pole, width=4)
    d.rectangle((x - 44, 314, x - 24, 320), fill=(255, 236, 190))
    lights.append(("lamp", (x - 34, 318), (255, 214, 150)))


def street(index, frames):
    """The street layer (rows STREET_TOP to the bottom, clear where the sky shows), as wide as
    the pan needs."""
    rng = random.Random(2000 + index)
    width = WIDTH + NEAR_SPEED * frames
    image = Image.new("RGBA", (width, HEIGHT), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    lights = []
    x = -rng.randrange(60)
    while x < width:
        w = rng.randrange(120, 230)
        hue = rng.choice([0.62, 0.68, 0.75, 0.05, 0.58])
        facade = _hsv(hue, rng.uniform(0.25, 0.45), rng.uniform(0.13, 0.22))
        _building(rng, d, x, w, rng.randrange(STREET_TOP + 20, 380), facade, lights)
        x += w + rng.randrange(0, 18)
    neon = neon_colour(index)
    word = SIGNS[index % len(SIGNS)]
    sign_x = rng.randrange(200, 700)
    sign = (sign_x, 424 - 22 * len(word), sign_x + 32, 432)
    d.rounded_rectangle(sign, 6, fill=(20, 14, 26), outline=neon, width=3)
    lights.append(("neon", sign, neon))
    d.rectangle((0, PAVEMENT, width, KERB), fill=(56, 54, 66))
    for px in range(-(rng.randrange(40)), width, 40):  # paving joints
        d.line((px, PAVEMENT, px - 8, KERB), fill=(48, 46, 58))
    d.rectangle((0, KERB, width, KERB + 3), fill=(92, 90, 102))
    d.rectangle((0, KERB + 4, width, HEIGHT), fill=(30, 30, 38))
    d.rectangle((0, KERB + 4, width, ROAD_FAR), fill=(34, 34, 44))
    for dx in range(0, width, 110):
        d.rectangle((dx, DASHES, dx + 54, DASHES + 4), fill=(214, 196, 120))
    d.rectangle((0, HEIGHT - 16, width, HEIGHT - 13), fill=(150, 150, 156))
    for lx in range(rng.randrange(80, 300), width, 320):
        _lamp(d, lx, lights)

    def draw_lights(g):
        for kind, where, colour in lights:
            if kind == "lamp":
                cx, cy = where
                g.ellipse((cx - 28, cy - 20, cx + 28, cy + 20), fill=colour + (150,))
                g.polygon([(cx - 10, cy + 4), (cx + 10, cy + 4), (cx + 60, KERB), (cx - 60, KERB)],
                          fill=colour + (22,))
                g.ellipse((cx - 64, PAVEMENT + 2, cx + 64, KERB + 2), fill=colour + (50,))
            elif kind == "shop":
                left, t, right, bottom = where
                g.rectangle((left - 6, t - 6, right + 6, bottom + 4), fill=colour + (70,))
                for rx in range(left + 12, right - 12, 34):  # reflections on the wet road
                    g.rectangle((rx, KERB + 8, rx + 14, HEIGHT - 24), fill=colour + (26,))
            else:
                g.rounded_rectangle(where, 6, fill=colour + (130,))
                g.rectangle((where[0] + 2, KERB + 8, where[2] - 2, HEIGHT - 24), fill=colour + (40,))

    image.alpha_composite(_glow(image.size, draw_lights, 9))
    d = ImageDraw.Draw(image)  # the sign's tubes, over their glow
    d.rounded_rectangle(sign, 6, outline=_mix(neon, (255, 255, 255), 0.5), width=2)
    for k, letter in enumerate(word):
        d.text(((sign[0] + sign[2]) // 2, sign[1] + 15 + 22 * k), letter, font=font(18), anchor="mm",
               fill=_mix(neon, (255, 255, 255), 0.6))
    return image.crop((0, STREET_TOP, width, HEIGHT))


# The car's outline and windows as (dx, dy) from the bottom of its rear bumper, facing right.
_BODY = [(0, -10), (2, -32), (28, -37), (60, -58), (128, -58), (160, -37), (204, -31), (208, -10)]
_WINDOWS = [[(66, -53), (94, -53), (94, -39), (42, -39)], [(100, -53), (124, -53), (150, -39), (100, -39)]]
_CAR_LENGTH = 208


def car(paint):
    """A car facing right with its lights on, its headlights' beam on the road ahead."""
    w, h = 540, 120
    bx, foot = CAR_BODY_MIDDLE - _CAR_LENGTH // 2, CAR_SPRITE_FOOT
    front = bx + _CAR_LENGTH

    def at(points):
        return [(bx + dx, foot + dy) for dx, dy in points]

    def beam(g):
        g.polygon([(front - 2, foot - 26), (w - 10, foot - 10), (w - 30, foot + 20), (front - 2, foot - 12)],
                  fill=(255, 240, 200, 120))

    def lamps(g):
        g.ellipse((front - 22, foot - 36, front + 14, foot - 14), fill=(255, 250, 230, 230))
        g.ellipse((bx - 12, foot - 36, bx + 14, foot - 16), fill=(255, 30, 30, 200))

    image = _glow((w, h), beam, 10)
    d = ImageDraw.Draw(image)
    d.polygon(at(_BODY), fill=paint)
    shine = _mix(paint, (255, 236, 200), 0.45)  # the street lights along the roof and the bonnet
    d.line(at([(4, -33)] + _BODY[2:5]), fill=shine, width=2)
    d.line(at(_BODY[5:7]), fill=shine, width=2)
    for window in _WINDOWS:
        d.polygon(at(window), fill=(62, 72, 96))
    d.line(at([(8, -14), (_CAR_LENGTH - 4, -14)]), fill=_mix(paint, (0, 0, 0), 0.5), width=3)
    for cx in (bx + 44, bx + 164):
        d.ellipse((cx - 18, foot - 35, cx + 18, foot + 1), fill=(12, 12, 16))
        d.ellipse((cx - 8, foot - 25, cx + 8, foot - 9), fill=(120, 120, 130))
    image.alpha_composite(_glow((w, h), lamps, 6))
    d = ImageDraw.Draw(image)
    d.ellipse((front - 10, foot - 29, front + 1, foot - 21), fill=(255, 255, 255))
    d.rectangle((bx + 1, foot - 30, bx + 6, foot - 22), fill=(255, 60, 60))
    return image


def title_layer(text, caption, accent):
    """The title in large white letters over a soft shadow, with an underline in the accent
    colour and the caption, a line of the story, in smaller letters under it; the layer and where
    its top-left corner goes on the screen."""
    f, small = font(92), font(CAPTION_SIZE)
    probe = ImageDraw.Draw(Image.new("L", (1, 1)))
    left, top, right, bottom = probe.textbbox((0, 0), text, font=f)
    c_left, c_top, c_right, c_bottom = probe.textbbox((0, 0), caption, font=small)
    pad = 30
    line_y = bottom - top + pad + 18  # the underline's top row
    caption_y = line_y + 4 + CAPTION_GAP  # the caption's top row
    w = max(right - left, c_right - c_left) + 2 * pad
    h = caption_y + c_bottom - c_top + pad
    x0, y0 = (WIDTH - w) // 2, TITLE_Y - (bottom - top) // 2 - pad
    at = ((w - (right - left)) // 2 - left, pad - top)
    caption_at = ((w - (c_right - c_left)) // 2 - c_left, caption_y - c_top)
    shadow = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(shadow)
    d.text((at[0] + 4, at[1] + 5), text, font=f, fill=(0, 0, 12, 220))
    # The caption reads over a dark band, whatever the street behind it shows.
    band = ((w - (c_right - c_left)) // 2 - 18, caption_y - 10, (w + (c_right - c_left)) // 2 + 18,
            caption_y + c_bottom - c_top + 12)
    d.rounded_rectangle(band, radius=12, fill=(0, 0, 12, 170))
    image = shadow.filter(ImageFilter.GaussianBlur(7))
    line = ((w - (right - left)) // 2, line_y, (w + (right - left)) // 2, line_y + 4)
    image.alpha_composite(_glow((w, h), lambda d: d.rectangle(line, fill=accent + (200,)), 5))
    d = ImageDraw.Draw(image)
    d.rectangle(line, fill=_mix(accent, (255, 255, 255), 0.3))
    d.text(at, text, font=f, fill=(255, 255, 255, 255))
    d.text(caption_at, caption, font=small, fill=(235, 235, 245, 255))
    return image, (x0, y0)


# ---------------------------------------------------------------------------------------------
# Frames

_Y = [16 + round(v * 219 / 255) for v in range(256)]
_C = [128 + round((v - 128) * 224 / 255) for v in range(256)]


def _limited_ycbcr(image):
    """An RGB(A) picture in BT.601 limited-range YCbCr."""
    return image.convert("RGB").convert("YCbCr").point(_Y + _C + _C)


class _Sprite:
    """A layer in limited-range YCbCr with its alpha as the paste mask."""

    def __init__(self, picture, mask):
        self.picture, self.mask = picture, mask

    @staticmethod
    def of(rgba):
        return _Sprite(_limited_ycbcr(rgba), rgba.getchannel("A"))

    def faded(self, level):
        return _Sprite(self.picture, self.mask.point(lambda a: a * level // 255))

    def onto(self, frame, at):
        frame.paste(self.picture, at, self.mask)


def frames(index, title, caption, count):
    """The video's frames, each as planar YUV 4:2:0 bytes (Y, then Cb, then Cr): the street, and
    over it the title and its caption."""
    back, beacons = backdrop(index, count)
    back = _limited_ycbcr(back)
    road = street(index, count)
    # Above the pavement the sky shows between the buildings; from the pavement down the street
    # covers everything and is copied without a mask.
    buildings = _Sprite.of(road.crop((0, 0, road.width, PAVEMENT - STREET_TOP)))
    ground = _limited_ycbcr(road.crop((0, PAVEMENT - STREET_TOP, road.width, road.height)))
    right = car(_hsv((0.1 + index * 0.29) % 1.0, 0.6, 0.45)).transpose(Image.Transpose.FLIP_LEFT_RIGHT)
    # (sprite, the middle of the car's body in it, the body's middle on the screen at frame n, the
    # row of its wheels): one car comes from the right in the far lane and passes the screen's
    # middle halfway through; one pulls away to the right in the near lane.
    cars = [(_Sprite.of(right), right.width - CAR_BODY_MIDDLE, lambda n: WIDTH // 2 + CAR_SPEED * (count // 2 - n),
             CAR_FOOTS[0]),
            (_Sprite.of(car(_hsv((0.6 + index * 0.41) % 1.0, 0.55, 0.5))), CAR_BODY_MIDDLE,
             lambda n: 40 + CAR_AHEAD_SPEED * n, CAR_FOOTS[1])]
    words, title_at = title_layer(title, caption, neon_colour(index))
    words = _Sprite.of(words)
    fades = [words.faded(255 * (n + 1) // (TITLE_FADE + 1)) for n in range(TITLE_FADE)]
    beacon = _Sprite.of(_glow((12, 12), lambda d: d.ellipse((3, 3, 8, 8), fill=(255, 40, 40, 255)), 1))
    frame = Image.new("YCbCr", (WIDTH, HEIGHT))
    for n in range(count):
        frame.paste(back, (-FAR_SPEED * n, 0))
        if n % BEACON_PERIOD < BEACON_PERIOD // 2:
            for bx, by in beacons:
                x = bx - FAR_SPEED * n
                if -12 < x < WIDTH:
                    beacon.onto(frame, (x - 6, by - 6))
        buildings.onto(frame, (-NEAR_SPEED * n, STREET_TOP))
        frame.paste(ground, (-NEAR_SPEED * n, PAVEMENT))
        for sprite, middle, place, foot in cars:
            left = place(n) - middle
            if -sprite.picture.width < left < WIDTH:
                sprite.onto(frame, (left, foot - CAR_SPRITE_FOOT))
        (fades[n] if n < TITLE_FADE else words).onto(frame, title_at)
        chroma = frame.reduce(2)
        yield frame.getchannel(0).tobytes() + chroma.getchannel(1).tobytes() + chroma.getchannel(2).tobytes()


# ---------------------------------------------------------------------------------------------
# Sound


def soundtrack(index, count):
    """The video's sound, 16-bit little-endian interleaved stereo at AUDIO_RATE, exactly as long as
    its frames: a minor chord swelling in, and the car's engine passing from right to left with
    its pitch falling as it goes by."""
    import array
    import sys

    n = count * AUDIO_RATE // FPS
    root = 110 * 2 ** ((index % 12) / 12)
    notes = [root, root * 2 ** (3 / 12), root * 2 ** (7 / 12), root * 2]
    steps = [2 * math.pi * f / AUDIO_RATE for f in notes]
    crossing = (count // 2) / FPS
    rng = random.Random(3000 + index)
    out = array.array("h", bytes(4 * n))
    hiss = engine = 0.0
    for i in range(n):
        t = i / AUDIO_RATE
        swell = min(1.0, t / 1.2) * min(1.0, (n - i) / (0.25 * AUDIO_RATE))
        pad = swell * sum(math.sin(s * i) for s in steps) * 0.07
        ahead = t - crossing  # negative while the car comes closer
        near = 1 / (1 + (ahead / 0.45) ** 2)
        pitch = 1.0 - 0.12 * math.atan(ahead / 0.3) / (math.pi / 2)
        engine += 2 * math.pi * 62 * pitch / AUDIO_RATE
        hiss = 0.8 * hiss + 0.2 * rng.uniform(-1, 1)
        car_sound = near * (0.22 * math.sin(engine) + 0.1 * math.sin(2 * engine) + 0.35 * hiss)
        side = max(-1.0, min(1.0, -ahead / 0.8))  # +1: on the right
        left, right = car_sound * (1 - side) / 2, car_sound * (1 + side) / 2
        out[2 * i] = int(32767 * 0.8 * (pad + left))
        out[2 * i + 1] = int(32767 * 0.8 * (pad + right))
    if sys.byteorder == "big":
        out.byteswap()
    return out.tobytes()
