"""The pictures of the car textures, drawn to fit the meshes that use them:

  texture_car_(model)           (71-111 but the body kits) a car's four views and swatches (caratlas.py)
  texture_car_(model)_bodykit   the body kit's views: paint with carbon vents and splitters
  civilian_and_cop_mastertexture (114) the traffic cars' cells and the effects' cell (shadow, smoke,
                                glows, flame, light bar lamps), with alpha
  health_bar (124)              the health bar's frame and fill, and the eight car markers
  locked_car_texture (167)      an even grey: it dresses every part of a locked car
  spoilers (375)                a 4 x 4 grid of wing cells (wing top above, struts below)
  vinyls_01-04 (392-395)        four decal rows each, a quarter of the height, row 0 at the bottom
  wheels_01, wheels_02 (408, 409) rim cells and a tread strip (wheels.py)

Painted surfaces are drawn near white, since the game multiplies the texture by the paint colour.
Pictures are drawn top row first; textures.py stores them bottom row first.
"""

import math
import zlib

from PIL import Image, ImageDraw

from . import carshapes, wheels
from .caratlas import CarAtlas
from .drawing import centred_text, hue_colour

MASTER_SIZE = (512, 256)
BODYKIT_SIZE = (128, 128)
HEALTH_BAR_SIZE = (128, 128)
HEALTH_FRAME_BOX = (0, 0, 128, 16)
HEALTH_FILL_BOX = (0, 16, 128, 32)
CAR_SIZE = (256, 256)

_TRAFFIC = ("civ_hatch", "civ_lorry", "civ_sedan", "civ_suv", "civ_taxi", "civ_van", "civ_wagon")
MASTER_FX = {
    "shadow": (384, 128, 448, 192),
    "smoke": (448, 128, 512, 192),
    "red glow": (384, 192, 416, 224),
    "white glow": (416, 192, 448, 224),
    "flame": (448, 192, 512, 224),
    "bar red": (384, 224, 400, 240),
    "bar blue": (400, 224, 416, 240),
    "bar base": (416, 224, 432, 240),
    # The props of objects.m3g (props.py): plain white (their vertex colours tint it), hazard
    # stripes, a chequer and dark rubber.
    "prop white": (432, 224, 448, 240),
    "prop stripes": (448, 224, 480, 240),
    "prop chequer": (480, 224, 512, 240),
    "prop dark": (384, 240, 400, 256),
    # The race's effects (racefx.py): a soft white line along u, a wind dash and a hot spark.
    "streak": (400, 240, 464, 256),
    "wind": (464, 240, 496, 256),
    "spark": (496, 240, 512, 256),
}

# Texels between the smoke cell's edge and the part of it its sprites show.
SMOKE_INSET = 6

PAINT = (238, 238, 238)
PAINT_SHADE = (212, 212, 216)
GLASS = (34, 44, 60)
GLASS_SHINE = (90, 110, 135)
RUBBER = (22, 22, 24)
SWATCH_COLOURS = {"underbody": (25, 25, 28), "plastic": (32, 32, 35), "chrome": (205, 205, 210),
                  "plate": (242, 236, 200), "paint": PAINT, "glass": GLASS, "red light": (215, 25, 25),
                  "white light": (255, 250, 215)}
RED_LIGHT, WHITE_LIGHT = SWATCH_COLOURS["red light"], SWATCH_COLOURS["white light"]


def master_cell(model):
    """(x, y, width, height) of a traffic car's cell in the master texture."""
    k = _TRAFFIC.index(model)
    return ((k % 4) * 128, (k // 4) * 128, 128, 128)


def marker_box(k):
    """Cell of car marker k (1-8) in the health bar texture."""
    col, row = (k - 1) % 4, (k - 1) // 4
    return (col * 32, 32 + row * 32, col * 32 + 32, 64 + row * 32)


# --- a car's views ---------------------------------------------------------------------------------


def _poly(d, points, fill):
    d.polygon([tuple(p) for p in points], fill=fill)


def _rect(d, a, b, fill):
    (x0, y0), (x1, y1) = a, b
    d.rectangle((min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1)), fill=fill)


def draw_car(image, shape, atlas, police=False, taxi=False):
    d = ImageDraw.Draw(image)
    s = shape.style
    sections = [shape.section(z) for z in shape.stations()]
    for box in (atlas.side_box, atlas.top_box, atlas.front_box, atlas.rear_box):
        d.rectangle(box, fill=RUBBER)
    # Side: the silhouette, a darker sill, the glasshouse, doors, lights and wheel arches.
    crest = [atlas.side_px(c.z, max(c.top, c.crest)) for c in reversed(sections)]
    _poly(d, [atlas.side_px(c.z, c.belt) for c in sections] + crest, PAINT_SHADE)
    # The flanks darken in bands towards the sill, as if lit from above.
    bands = 8
    for k in range(bands, 0, -1):
        shade = tuple(round(v * (0.78 + 0.22 * k / bands)) for v in PAINT)
        _poly(d, [atlas.side_px(c.z, c.bottom) for c in sections] +
              [atlas.side_px(c.z, c.bottom + (c.belt - c.bottom) * k / bands) for c in reversed(sections)], shade)
    _rect(d, atlas.side_px(shape.rear_z, 0), atlas.side_px(shape.front_z, s.sill + 1.0), (60, 60, 64))
    rear_base, roof_back, roof_front, screen_base = shape.cabin
    if s.roof > s.deck or shape.model == "civ_lorry":
        glass = [(max(rear_base, roof_back - 6) + 1.0, s.belt + 0.6), (roof_back + 0.8, s.roof - 1.0),
                 (roof_front - 0.8, s.roof - 1.0), (screen_base - 1.2, s.belt + 0.6)]
        if shape.model == "civ_lorry":
            glass = [(roof_back + 1.0, s.belt + 1.0), (roof_back + 1.0, s.roof - 1.5), (roof_front - 0.8, s.roof - 1.5),
                     (screen_base - 1.2, s.belt + 1.0)]
        _poly(d, [atlas.side_px(z, y) for z, y in glass], GLASS)
        mid = (roof_back + roof_front) / 2
        _rect(d, atlas.side_px(mid - 0.7, s.belt), atlas.side_px(mid + 0.7, s.roof), PAINT_SHADE)
        d.line([atlas.side_px(roof_back + 2, s.roof - 1.6), atlas.side_px(mid - 2, s.roof - 1.6)], fill=GLASS_SHINE, width=1)
        for z in (roof_front - 0.5, mid):
            d.line([atlas.side_px(z, s.sill + 1.5), atlas.side_px(z, s.belt)], fill=(150, 150, 155), width=1)
        _rect(d, atlas.side_px(mid + 2.0, s.belt - 1.6), atlas.side_px(mid + 4.0, s.belt - 1.0), (90, 90, 95))
    head, tail = shape.lamps(front=True), shape.lamps(front=False)
    _rect(d, atlas.side_px(shape.front_z - 3.0, head[2]), atlas.side_px(shape.front_z, head[3]), WHITE_LIGHT)
    _rect(d, atlas.side_px(shape.rear_z, tail[2]), atlas.side_px(shape.rear_z + 2.0, tail[3]), RED_LIGHT)
    r = shape.wheel_radius + 1.2
    for axle in (shape.rear_axle, shape.front_axle):
        (x0, y0), (x1, y1) = atlas.side_px(axle - r, shape.wheel_radius + r), atlas.side_px(axle + r, shape.wheel_radius - r)
        d.ellipse((x0, y0, x1, y1), fill=RUBBER)
    if police or taxi:
        # A chequered band along the doors: both sides show the side view, the right one mirrored,
        # so it carries no lettering (that goes on the bonnet).
        y0, y1 = s.sill + 3.0, s.sill + 4.2
        step = 2.0
        z = shape.rear_axle + shape.wheel_radius + 1.5
        while z < shape.front_axle - shape.wheel_radius - 1.5 - step:
            for row, (a, b) in enumerate(((y0, (y0 + y1) / 2), ((y0 + y1) / 2, y1))):
                if (round(z / step) + row) % 2 == 0:
                    _rect(d, atlas.side_px(z, a), atlas.side_px(z + step, b), (20, 20, 30))
            z += step
    # Top: the body's outline, the windscreen and rear window, lights at the corners.
    top_outline = [atlas.top_px(c.z, c.half_width) for c in sections] + \
        [atlas.top_px(c.z, -c.half_width) for c in reversed(sections)]
    _poly(d, top_outline, PAINT)
    roof_half = shape.section((roof_back + roof_front) / 2).top_half_width
    screen_half = shape.section(screen_base).top_half_width
    _poly(d, [atlas.top_px(screen_base - 0.5, screen_half - 1), atlas.top_px(roof_front, roof_half - 0.5),
              atlas.top_px(roof_front, -roof_half + 0.5), atlas.top_px(screen_base - 0.5, -screen_half + 1)], GLASS)
    if s.roof > s.deck and roof_back - rear_base > 1.0:
        rear_half = shape.section(rear_base).top_half_width
        _poly(d, [atlas.top_px(rear_base + 0.5, rear_half - 1), atlas.top_px(roof_back, roof_half - 0.5),
                  atlas.top_px(roof_back, -roof_half + 0.5), atlas.top_px(rear_base + 0.5, -rear_half + 1)], GLASS)
    _rect(d, atlas.top_px(roof_back + 0.5, roof_half - 0.8), atlas.top_px(roof_front - 0.5, -roof_half + 0.8), PAINT_SHADE)
    if police or taxi:
        # Lettering across the bonnet, read from the front.
        (x0, y0), (x1, y1) = atlas.top_px(screen_base + 1.0, s.width / 2 - 3), atlas.top_px(shape.front_z - 2.0, -s.width / 2 + 3)
        lettering = Image.new("RGBA", (round(abs(y1 - y0)), round(abs(x1 - x0))), (0, 0, 0, 0))
        centred_text(ImageDraw.Draw(lettering), (0, 0) + lettering.size, "POLICE" if police else "TAXI",
                     (20, 20, 30, 255), 40)
        lettering = lettering.rotate(90, expand=True)
        image.paste(lettering, (round(min(x0, x1)), round(min(y0, y1))), lettering)
    w = s.width / 2
    for side in (1, -1):
        _rect(d, atlas.top_px(shape.front_z - 2.5, side * (w - 2.0)), atlas.top_px(shape.front_z, side * (w - 7.0)),
              WHITE_LIGHT)
        _rect(d, atlas.top_px(shape.rear_z, side * (w - 2.0)), atlas.top_px(shape.rear_z + 1.5, side * (w - 7.0)),
              RED_LIGHT)
    # Front and rear: the end sections with grille, lamps, plate and bumper.
    front, rear = sections[-1], sections[0]
    _poly(d, [atlas.front_px(x, y) for x, y in front.ring()], PAINT)
    _poly(d, [atlas.rear_px(x, y) for x, y in rear.ring()], PAINT)
    _rect(d, atlas.front_px(-head[0] + 1, front.bottom + 1.2), atlas.front_px(head[0] - 1, head[3]), (40, 40, 44))
    _rect(d, atlas.front_px(-w, 0), atlas.front_px(w, s.sill + 1.5), (50, 50, 54))
    _rect(d, atlas.rear_px(-w, 0), atlas.rear_px(w, s.sill + 1.5), (50, 50, 54))
    for side in (1, -1):
        _rect(d, atlas.front_px(side * head[0], head[2]), atlas.front_px(side * head[1], head[3]), WHITE_LIGHT)
        _rect(d, atlas.rear_px(side * tail[0], tail[2]), atlas.rear_px(side * tail[1], tail[3]), RED_LIGHT)
    _rect(d, atlas.rear_px(-4, s.sill + 2.0), atlas.rear_px(4, s.sill + 4.2), SWATCH_COLOURS["plate"])
    for name, colour in SWATCH_COLOURS.items():
        d.rectangle(atlas.swatch_box(name), fill=colour)


def car_texture(model):
    image = Image.new("RGB", CAR_SIZE, RUBBER)
    shape = carshapes.CarShape(model)
    draw_car(image, shape, CarAtlas(shape, CAR_SIZE), police=model == "cop_mustang")
    return image


def bodykit_texture(model):
    """Paint with carbon: the kit's boxes take the views by the way they face."""
    image = Image.new("RGB", BODYKIT_SIZE, PAINT)
    d = ImageDraw.Draw(image)
    shape = carshapes.CarShape(model)
    atlas = CarAtlas(shape, BODYKIT_SIZE)
    s = shape.style
    carbon = (40, 40, 46)
    _rect(d, atlas.side_px(shape.rear_z - 2, 0), atlas.side_px(shape.front_z + 2, s.sill + 0.2), carbon)
    for k in range(6):  # vents along the skirts
        z = shape.rear_axle + shape.wheel_radius + 3 + k * 3
        _rect(d, atlas.side_px(z, s.sill + 0.8), atlas.side_px(z + 1.2, s.sill + 2.2), carbon)
    half = atlas.half_span
    _rect(d, atlas.front_px(-half, 0), atlas.front_px(half, s.sill + 0.4), carbon)
    _rect(d, atlas.rear_px(-half, 0), atlas.rear_px(half, s.sill + 1.5), carbon)
    for k in range(-3, 4):  # diffuser fins
        _rect(d, atlas.rear_px(k * 3 - 0.3, 0), atlas.rear_px(k * 3 + 0.3, s.sill + 1.5), (120, 120, 126))
    for name, colour in SWATCH_COLOURS.items():
        d.rectangle(atlas.swatch_box(name), fill=colour)
    return image


# --- the master texture: traffic cells and the effects ---------------------------------------------


def master_texture():
    image = Image.new("RGBA", MASTER_SIZE, (0, 0, 0, 0))
    for model in _TRAFFIC:
        shape = carshapes.CarShape(model)
        draw_car(image, shape, CarAtlas(shape, MASTER_SIZE, master_cell(model)), taxi=model == "civ_taxi")
    px = image.load()

    def fill(box, colour_at):
        left, top, right, bottom = box
        for y in range(top, bottom):
            for x in range(left, right):
                u, v = (x + 0.5 - left) / (right - left), (y + 0.5 - top) / (bottom - top)
                px[x, y] = colour_at(u, v)

    def soft_rect(u, v):
        edge = min(u, 1 - u, v, 1 - v)
        return (0, 0, 0, round(170 * min(1.0, edge / 0.25)))

    def puff(u, v):
        # The puff ends well inside its cell (SMOKE_INSET): the sprites' texture coordinates stop
        # short of the cell's edge, so neither the filter nor the smaller mipmap levels blend the
        # neighbouring cells' opaque pixels into the sprites' edges.
        r = math.hypot(u - 0.5, v - 0.5) * 2 * 64 / (64 - 2 * SMOKE_INSET - 4)
        grain = 0.85 + 0.15 * math.sin(u * 23 + v * 17)
        return (225, 225, 228, max(0, round(200 * (1 - r) ** 1.5 * grain)) if r < 1 else 0)

    def glow(colour):
        def f(u, v):
            r = min(1.0, math.hypot(u - 0.5, v - 0.5) * 2)
            return colour + (round(255 * (1 - r) ** 2),)
        return f

    def flame(u, v):
        # u runs along the flame from the exhaust (0) to its tip (1); v across it.
        core = max(0.0, 1 - abs(v - 0.5) * 2 / max(0.15, 1 - u))
        colour = (round(120 + 135 * (1 - u)), round(160 + 80 * (1 - u) * core), 255)
        return colour + (round(255 * core * (1 - u) ** 0.5),)

    def line(peak, taper):
        # Bright across the middle of v, fading towards both ends of u by `taper`.
        def f(u, v):
            across = max(0.0, 1 - abs(v - 0.5) * 2) ** 2
            along = min(1.0, u / taper, (1 - u) / taper) if taper else 1.0
            return (255, 255, 255, round(peak * across * along))
        return f

    def spark(u, v):
        r = min(1.0, math.hypot(u - 0.5, v - 0.5) * 2)
        return (255, round(245 - 60 * r), round(200 - 170 * r), round(255 * (1 - r) ** 1.5))

    fill(MASTER_FX["shadow"], soft_rect)
    fill(MASTER_FX["smoke"], puff)
    fill(MASTER_FX["red glow"], glow((255, 40, 30)))
    fill(MASTER_FX["white glow"], glow((255, 250, 220)))
    fill(MASTER_FX["flame"], flame)
    fill(MASTER_FX["bar red"], lambda u, v: (255, 30, 30, 255))
    fill(MASTER_FX["bar blue"], lambda u, v: (40, 80, 255, 255))
    fill(MASTER_FX["bar base"], lambda u, v: (30, 30, 34, 255))
    fill(MASTER_FX["prop white"], lambda u, v: (255, 255, 255, 255))
    fill(MASTER_FX["prop stripes"], lambda u, v: (225, 35, 30, 255) if int((u * 2 + v) * 4) % 2 else (245, 245, 245, 255))
    fill(MASTER_FX["prop chequer"], lambda u, v: (20, 20, 20, 255) if (int(u * 4) + int(v * 2)) % 2 else (250, 250, 250, 255))
    fill(MASTER_FX["prop dark"], lambda u, v: (28, 28, 30, 255))
    fill(MASTER_FX["streak"], line(255, 0.0))
    fill(MASTER_FX["wind"], line(200, 0.3))
    fill(MASTER_FX["spark"], spark)
    return image


# --- health bar, markers, locked, spoilers, vinyls, wheels -----------------------------------------


def health_bar_texture():
    image = Image.new("RGBA", HEALTH_BAR_SIZE, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.rounded_rectangle(HEALTH_FRAME_BOX[:2] + (HEALTH_FRAME_BOX[2] - 1, HEALTH_FRAME_BOX[3] - 1), radius=4,
                        fill=(15, 15, 20, 170), outline=(240, 240, 245, 255), width=2)
    left, top, right, bottom = HEALTH_FILL_BOX
    for x in range(left, right):
        t = (x - left) / (right - left - 1)
        colour = (round(230 * min(1.0, 2 - 2 * t)), round(210 * min(1.0, 2 * t)), 40, 255)
        d.line((x, top + 2, x, bottom - 3), fill=colour)
    for k in range(1, 9):
        x0, y0, x1, y1 = marker_box(k)
        colour = hue_colour(f"marker {k}", 0.75, 1.0) + (255,)
        d.polygon([(x0 + 3, y0 + 3), (x1 - 4, y0 + 3), (x1 - 4, y0 + 19), ((x0 + x1) / 2, y1 - 2), (x0 + 3, y0 + 19)],
                  fill=colour, outline=(255, 255, 255, 255))
        centred_text(d, (x0 + 4, y0 + 3, x1 - 5, y0 + 19), str(k), (255, 255, 255, 255), 16, outline=(0, 0, 0, 255))
    return image


def locked_texture():
    """An even grey with a faint diagonal: any part of a locked car shows it."""
    image = Image.new("RGB", (64, 64), (105, 108, 118))
    d = ImageDraw.Draw(image)
    for k in range(-64, 64, 16):
        d.line((k, 64, k + 64, 0), fill=(95, 98, 108), width=3)
    return image


def spoiler_texture():
    from .carscenes import SPOILER_TEXTURE_SIZE, spoiler_cell

    image = Image.new("RGB", SPOILER_TEXTURE_SIZE, (50, 50, 55))
    d = ImageDraw.Draw(image)
    for k in range(1, 17):
        left, top, right, bottom = spoiler_cell(k)
        mid = (top + bottom) // 2
        d.rectangle((left, top, right - 1, mid - 1), fill=PAINT)
        stripes = hue_colour(f"spoiler {k}", 0.7, 0.9)
        if k % 3 == 0:  # carbon weave
            for y in range(top, mid, 4):
                for x in range(left + (y // 4 % 2) * 4, right, 8):
                    d.rectangle((x, y, x + 3, y + 3), fill=(45, 45, 50))
        elif k % 3 == 1:
            d.rectangle((left, top + 6, right - 1, top + 11), fill=stripes)
        else:
            d.rectangle((left + 26, top, left + 37, mid - 1), fill=stripes)
        d.rectangle((left, mid, right - 1, bottom - 1), fill=(38 + 4 * k, 38 + 4 * k, 44 + 4 * k))
    return image


def vinyl_texture(sheet):
    """Four decal rows, each a quarter of the height: row 4 x sheet + r in the r-th band from the
    bottom. Drawn at 64 pixels a band, stored at 32."""
    image = Image.new("RGBA", (256, 256), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    for r in range(4):
        row = 4 * sheet + r
        if row > 12:
            break
        top = 256 - 64 * (r + 1)
        _vinyl(d, row, (0, top, 256, top + 64))
    return image.resize((256, 128), Image.LANCZOS)


def _vinyl(d, row, box):
    left, top, right, bottom = box
    colour = hue_colour(f"vinyl {row}", 0.85, 1.0) + (255,)
    dark = (20, 20, 24, 255)
    kind = row % 6
    if kind == 0:  # twin stripes
        d.rectangle((left, top + 20, right, top + 28), fill=colour)
        d.rectangle((left, top + 36, right, top + 44), fill=colour)
    elif kind == 1:  # flames licking back from the front (right)
        for k in range(6):
            y = top + 8 + k * 8
            tip = left + 40 + (k * 37) % 90
            d.polygon([(right, y - 6), (right, y + 6), (tip, y + (3 if k % 2 else -3))], fill=colour)
    elif kind == 2:  # chequered band
        for x in range(left, right, 16):
            for y in range(top + 16, top + 48, 16):
                if (x // 16 + y // 16) % 2 == 0:
                    d.rectangle((x, y, x + 15, y + 15), fill=dark)
                else:
                    d.rectangle((x, y, x + 15, y + 15), fill=(245, 245, 245, 255))
    elif kind == 3:  # lightning bolt
        d.polygon([(left + 10, top + 30), (left + 110, top + 14), (left + 100, top + 30), (right - 10, top + 22),
                   (left + 140, top + 52), (left + 150, top + 36), (left + 10, top + 46)], fill=colour, outline=dark)
    elif kind == 4:  # a target roundel on a band (symmetric: the right side shows the panel mirrored)
        d.ellipse((left + 96, top + 2, left + 156, top + 62), fill=(245, 245, 245, 255), outline=dark, width=3)
        d.ellipse((left + 108, top + 14, left + 144, top + 50), fill=colour, outline=dark, width=2)
        d.ellipse((left + 119, top + 25, left + 133, top + 39), fill=dark)
        d.rectangle((left, top + 28, left + 92, top + 36), fill=colour)
        d.rectangle((left + 160, top + 28, right, top + 36), fill=colour)
    else:  # shards
        seed = zlib.crc32(f"shards {row}".encode())
        for k in range(9):
            seed = seed * 1103515245 + 12345 & 0x7FFFFFFF
            x = left + k * 28
            d.polygon([(x, bottom - 4), (x + 20 + seed % 20, top + 6 + seed % 20), (x + 34, bottom - 10)], fill=colour)


def wheel_texture(texture):
    size, per_row, cell, tread_box = wheels.TEXTURE_LAYOUT[texture]
    image = Image.new("RGB", size, RUBBER)
    d = ImageDraw.Draw(image)
    left, top, right, bottom = tread_box
    d.rectangle(tread_box, fill=RUBBER)
    for y in range(top, bottom, 4):
        d.line((left, y, right, y + 2), fill=(48, 48, 50))
    for wheel in wheels.wheel_ids():
        t, c = wheels.texture_and_cell(wheel)
        if t == texture:
            _rim(d, wheels.cell_box(t, c), wheel)
    return image


def _rim(d, box, wheel):
    left, top, right, bottom = box
    cx, cy, r = (left + right) / 2, (top + bottom) / 2, (right - left) / 2
    d.ellipse((left, top, right - 1, bottom - 1), fill=(30, 30, 32))  # tyre wall
    rim = r * 0.72
    seed = zlib.crc32(f"rim {wheel}".encode())
    finish = [(200, 200, 208), (60, 60, 66), (210, 180, 90), (170, 175, 185), (235, 235, 240)][seed % 5]
    d.ellipse((cx - rim, cy - rim, cx + rim, cy + rim), fill=(finish[0] // 3, finish[1] // 3, finish[2] // 3))
    spokes = 5 + seed // 7 % 6
    for k in range(spokes):
        a = 2 * math.pi * k / spokes + (seed % 10) * 0.05
        d.line((cx, cy, cx + rim * 0.95 * math.cos(a), cy + rim * 0.95 * math.sin(a)), fill=finish,
               width=max(2, round(rim * (0.28 if spokes < 7 else 0.16))))
    d.ellipse((cx - rim, cy - rim, cx + rim, cy + rim), outline=finish, width=max(1, round(rim * 0.1)))
    d.ellipse((cx - rim * 0.22, cy - rim * 0.22, cx + rim * 0.22, cy + rim * 0.22), fill=finish,
              outline=(40, 40, 44))


# --- by texture name ------------------------------------------------------------------------------


def picture(x):
    """The picture of texture x (the name in texture_(x).m3g), or None when x is not a car texture."""
    if x.startswith("car_"):
        model = x[len("car_"):]
        if model.endswith("_bodykit"):
            return bodykit_texture(model[: -len("_bodykit")])
        return car_texture(model)
    special = {
        "civilian_and_cop_mastertexture": master_texture,
        "health_bar": health_bar_texture,
        "locked_car_texture": locked_texture,
        "spoilers": spoiler_texture,
        "wheels_01": lambda: wheel_texture(408),
        "wheels_02": lambda: wheel_texture(409),
    }
    if x in special:
        return special[x]()
    if x.startswith("vinyls_0"):
        return vinyl_texture(int(x[-1]) - 1)
    return None
