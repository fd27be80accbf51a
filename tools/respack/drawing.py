"""Drawing helpers shared by the sample pictures and textures: DejaVu fonts, centred labels, PNG
bytes. Everything is drawn with PIL (python3-pil) and fonts-dejavu-core."""

import functools
import io
import zlib

from PIL import Image, ImageDraw, ImageFont

DEJAVU = "/usr/share/fonts/truetype/dejavu"


@functools.lru_cache(maxsize=None)
def font(size, bold=True):
    return ImageFont.truetype(f"{DEJAVU}/DejaVuSans{'-Bold' if bold else ''}.ttf", size)


def fitted_font(draw, text, width, height, largest, bold=True):
    """The largest DejaVu size up to `largest` whose rendering of `text` fits width x height."""
    size = largest
    while size > 6:
        left, top, right, bottom = draw.textbbox((0, 0), text, font=font(size, bold))
        if right - left <= width and bottom - top <= height:
            break
        size -= 1
    return font(size, bold)


def centred_text(draw, box, text, fill, largest, bold=True, outline=None):
    """Draws `text` centred in box (left, top, right, bottom) at the largest size that fits, with a
    one-pixel dark outline when given."""
    left, top, right, bottom = box
    f = fitted_font(draw, text, right - left, bottom - top, largest, bold)
    l, t, r, b = draw.textbbox((0, 0), text, font=f)
    x = left + (right - left - (r - l)) // 2 - l
    y = top + (bottom - top - (b - t)) // 2 - t
    if outline is not None:
        draw.text((x, y), text, font=f, fill=fill, stroke_width=1, stroke_fill=outline)
    else:
        draw.text((x, y), text, font=f, fill=fill)


def hue_colour(name, saturation=0.6, value=0.8):
    """A colour picked from a name, so a name always gives the same colour."""
    import colorsys

    h = (zlib.crc32(name.encode()) % 360) / 360
    return tuple(round(255 * c) for c in colorsys.hsv_to_rgb(h, saturation, value))


def vertical_gradient(size, top, bottom, mode="RGB"):
    w, h = size
    image = Image.new(mode, size)
    draw = ImageDraw.Draw(image)
    for y in range(h):
        t = y / max(1, h - 1)
        colour = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
        draw.line((0, y, w - 1, y), fill=colour)
    return image


def png_bytes(image):
    out = io.BytesIO()
    image.save(out, format="PNG", optimize=False, compress_level=9)
    return out.getvalue()
