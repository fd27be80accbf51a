"""The folder of test images for the image decoder and the runtime's images.

`write_test_images(folder)` writes every image of `image_set()` and two manifests:
  manifest.json  every file with its size, colour type, bit depth, interlace, whether it is a valid
                 PNG, a description, and probe pixels;
  manifest.txt   one line per probe: file x y decoded image, with decoded and image as RRGGBBAA hex.
A probe's x and y count from the top left of the picture as drawn. "decoded" is the 8-bit RGBA
that a decoder gives (palette and grey expanded, 16-bit samples reduced, tRNS applied as alpha);
"image" is what the runtime's image holds after its magenta key (pure FF00FF, whatever its alpha,
becomes transparent black 00000000).
"""

import json
import os

from . import png

# Probes of images up to this many pixels cover every pixel; larger images list chosen ones.
ALL_PIXELS_LIMIT = 256


def decoded_rgba(px, colour_type, bit_depth, palette=None, transparency=None):
    """The 8-bit RGBA a decoder makes of one pixel. Low grey depths are scaled to 0..255; 16-bit
    samples are reduced to 8 bits by rounding (the images only use values v * 257, for which
    rounding and taking the high byte agree)."""

    def to8(v):
        if bit_depth == 16:
            return (v * 255 + 32895) // 65535
        return v * 255 // ((1 << bit_depth) - 1)

    if colour_type == png.PALETTE:
        r, g, b = palette[px]
        a = transparency[px] if transparency is not None and px < len(transparency) else 255
        return (r, g, b, a)
    if colour_type == png.GREY:
        a = 0 if transparency is not None and px == transparency else 255
        return (to8(px), to8(px), to8(px), a)
    if colour_type == png.GREY_ALPHA:
        return (to8(px[0]), to8(px[0]), to8(px[0]), to8(px[1]))
    if colour_type == png.RGB:
        a = 0 if transparency is not None and tuple(px) == tuple(transparency) else 255
        return tuple(to8(v) for v in px) + (a,)
    return tuple(to8(v) for v in px)


def magenta_key(rgba):
    """The runtime's key: pure magenta of any alpha becomes transparent black."""
    return (0, 0, 0, 0) if rgba[:3] == (255, 0, 255) else rgba


class SampleImage:
    """One image of the set: its file name, what it shows, and the options of `png.encode_png`."""

    def __init__(self, name, description, width, height, rows, probes=None, damage=None, **options):
        self.name = name
        self.description = description
        self.width = width
        self.height = height
        self.rows = rows
        self.options = options
        self.damage = damage
        self.probe_points = probes

    def encode(self):
        data = png.encode_png(self.width, self.height, self.rows, **self.options)
        if self.damage == "crc":
            # Flips the last byte of the first IDAT chunk's CRC: the data is intact, its CRC is not.
            start = data.index(b"IDAT") - 4
            at = start + 8 + int.from_bytes(data[start : start + 4], "big") + 3
            data = data[:at] + bytes([data[at] ^ 0xFF]) + data[at + 1 :]
        elif self.damage == "truncated":
            at = data.index(b"IDAT") + 4
            data = data[: at + 10]
        return data

    def probes(self):
        opts = self.options
        points = self.probe_points
        if points is None:
            if self.width * self.height <= ALL_PIXELS_LIMIT:
                points = [(x, y) for y in range(self.height) for x in range(self.width)]
            else:
                w, h = self.width - 1, self.height - 1
                points = [(0, 0), (w, 0), (0, h), (w, h), (w // 2, h // 2)]
        out = []
        for x, y in points:
            rgba = decoded_rgba(
                self.rows[y][x],
                opts["colour_type"],
                opts.get("bit_depth", 8),
                opts.get("palette"),
                opts.get("transparency"),
            )
            out.append({"x": x, "y": y, "decoded": list(rgba), "image": list(magenta_key(rgba))})
        return out

    def manifest_entry(self):
        return {
            "file": self.name,
            "width": self.width,
            "height": self.height,
            "colour_type": self.options["colour_type"],
            "bit_depth": self.options.get("bit_depth", 8),
            "interlace": bool(self.options.get("interlace", False)),
            "valid": self.damage is None,
            "description": self.description,
            "probes": self.probes() if self.damage is None else [],
        }


def _solid(w, h, px):
    return [[px] * w for _ in range(h)]


def _grid(w, h, fn):
    return [[fn(x, y) for x in range(w)] for y in range(h)]


MAGENTA = (255, 0, 255)
NEAR_MAGENTA = (255, 1, 255)


def image_set():
    """The image set. Each covers one decoding path the runtime relies on."""
    grey_ramp16 = [0, 0x1111, 0x4444, 0x8080, 0xC0C0, 0xFFFF]
    quadrant_palette = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]
    sixteen = [(i * 17, 255 - i * 17, (i * 40) % 256) for i in range(16)]
    return [
        SampleImage(
            "solid_red_rgb.png",
            "16 x 16 RGB, every pixel opaque red",
            16,
            16,
            _solid(16, 16, (255, 0, 0)),
            colour_type=png.RGB,
        ),
        SampleImage(
            "solid_blue_rgba.png",
            "8 x 8 RGBA, every pixel blue with alpha 128",
            8,
            8,
            _solid(8, 8, (0, 0, 255, 128)),
            colour_type=png.RGBA,
        ),
        SampleImage(
            "top_red_bottom_blue.png",
            "2 x 2 RGB, top row red, bottom row blue (the decoded rows are stored bottom-up)",
            2,
            2,
            [[(255, 0, 0)] * 2, [(0, 0, 255)] * 2],
            colour_type=png.RGB,
        ),
        SampleImage(
            "magenta_key_rgb.png",
            "8 x 8 RGB checker of pure magenta and white; pixel (0, 1) is FF01FF (not keyed)",
            8,
            8,
            _grid(8, 8, lambda x, y: NEAR_MAGENTA if (x, y) == (0, 1) else (MAGENTA if (x + y) % 2 == 0 else (255, 255, 255))),
            colour_type=png.RGB,
        ),
        SampleImage(
            "magenta_key_rgba.png",
            "4 x 4 RGBA: column 0 magenta alpha 255, column 1 magenta alpha 128, column 2 FF01FF, column 3 green alpha 200",
            4,
            4,
            _grid(4, 4, lambda x, y: [(255, 0, 255, 255), (255, 0, 255, 128), (255, 1, 255, 255), (0, 255, 0, 200)][x]),
            colour_type=png.RGBA,
        ),
        SampleImage(
            "palette8_trns.png",
            "8 x 8 8-bit palette, quadrants red (top left), green, blue, yellow (bottom right); tRNS makes blue alpha 64",
            8,
            8,
            _grid(8, 8, lambda x, y: (x >= 4) + 2 * (y >= 4)),
            colour_type=png.PALETTE,
            palette=quadrant_palette,
            transparency=[255, 255, 64],
        ),
        SampleImage(
            "palette4_odd.png",
            "5 x 4 4-bit palette of 16 colours, pixel (x, y) takes entry (x + 5 y) mod 16; odd width pads each row",
            5,
            4,
            _grid(5, 4, lambda x, y: (x + 5 * y) % 16),
            colour_type=png.PALETTE,
            bit_depth=4,
            palette=sixteen,
        ),
        SampleImage(
            "palette1_magenta.png",
            "9 x 3 1-bit palette of black and magenta stripes (magenta columns are keyed)",
            9,
            3,
            _grid(9, 3, lambda x, y: x % 2),
            colour_type=png.PALETTE,
            bit_depth=1,
            palette=[(0, 0, 0), MAGENTA],
        ),
        SampleImage(
            "grey8_ramp.png",
            "8 x 2 8-bit grey, pixel x of the top row grey 32 x, bottom row 255 - 32 x",
            8,
            2,
            _grid(8, 2, lambda x, y: 32 * x if y == 0 else 255 - 32 * x),
            colour_type=png.GREY,
        ),
        SampleImage(
            "grey2.png",
            "4 x 2 2-bit grey: 0, 85, 170, 255 in each row",
            4,
            2,
            _grid(4, 2, lambda x, y: x),
            colour_type=png.GREY,
            bit_depth=2,
        ),
        SampleImage(
            "grey_alpha8.png",
            "4 x 1 grey + alpha: (0, 255), (100, 200), (200, 100), (255, 0)",
            4,
            1,
            [[(0, 255), (100, 200), (200, 100), (255, 0)]],
            colour_type=png.GREY_ALPHA,
        ),
        SampleImage(
            "grey8_trns.png",
            "3 x 1 8-bit grey 0, 128, 255 with tRNS grey 128 (transparent)",
            3,
            1,
            [[0, 128, 255]],
            colour_type=png.GREY,
            transparency=128,
        ),
        SampleImage(
            "grey16.png",
            "6 x 1 16-bit grey, samples 0000 1111 4444 8080 C0C0 FFFF (reduce to 00 11 44 80 C0 FF)",
            6,
            1,
            [grey_ramp16],
            colour_type=png.GREY,
            bit_depth=16,
        ),
        SampleImage(
            "rgb16.png",
            "2 x 2 16-bit RGB: red, green / blue, 8080 grey",
            2,
            2,
            [[(0xFFFF, 0, 0), (0, 0xFFFF, 0)], [(0, 0, 0xFFFF), (0x8080, 0x8080, 0x8080)]],
            colour_type=png.RGB,
            bit_depth=16,
        ),
        SampleImage(
            "rgba16_interlaced.png",
            "3 x 3 16-bit RGBA, Adam7 (passes 2, 3 and 5 are empty); pixel (x, y) = (x 0x5555, y 0x5555, 0x3333, 0xFFFF)",
            3,
            3,
            _grid(3, 3, lambda x, y: (x * 0x5555, y * 0x5555, 0x3333, 0xFFFF)),
            colour_type=png.RGBA,
            bit_depth=16,
            interlace=True,
        ),
        SampleImage(
            "interlaced_rgba.png",
            "13 x 11 RGBA, Adam7, every filter type in turn; pixel (x, y) = (16 x, 16 y, 255 - 8 (x + y), 255)",
            13,
            11,
            _grid(13, 11, lambda x, y: (16 * x, 16 * y, 255 - 8 * (x + y), 255)),
            colour_type=png.RGBA,
            interlace=True,
            filter_type="cycle",
        ),
        SampleImage(
            "interlaced_palette2.png",
            "10 x 7 2-bit palette, Adam7; pixel (x, y) takes entry (x + y) mod 4 of red, green, blue, magenta",
            10,
            7,
            _grid(10, 7, lambda x, y: (x + y) % 4),
            colour_type=png.PALETTE,
            bit_depth=2,
            palette=[(255, 0, 0), (0, 255, 0), (0, 0, 255), MAGENTA],
            interlace=True,
        ),
        SampleImage(
            "filters_rgb.png",
            "7 x 10 RGB, rows filtered with types 0 to 4 in turn; pixel (x, y) = (30 x, 25 y, (7 x y) mod 256)",
            7,
            10,
            _grid(7, 10, lambda x, y: (30 * x, 25 * y, (7 * x * y) % 256)),
            colour_type=png.RGB,
            filter_type="cycle",
        ),
        SampleImage(
            "size_100x30.png",
            "100 x 30 RGBA (texture 128 x 32), left half red, right half green, bottom row blue",
            100,
            30,
            _grid(100, 30, lambda x, y: (0, 0, 255, 255) if y == 29 else ((255, 0, 0, 255) if x < 50 else (0, 255, 0, 255))),
            probes=[(0, 0), (49, 0), (50, 0), (99, 0), (0, 29), (99, 29), (10, 15)],
            colour_type=png.RGBA,
            filter_type="adaptive",
        ),
        *[
            SampleImage(
                f"width{w}.png",
                f"{w} x 2 RGBA (unpack alignment {1 if w % 2 else (2 if w % 4 else 4)}), pixel (x, y) = (x, 100 y, 7, 255)",
                w,
                2,
                _grid(w, 2, lambda x, y: (x, 100 * y, 7, 255)),
                probes=[(0, 0), (w - 1, 0), (0, 1), (w - 1, 1)],
                colour_type=png.RGBA,
            )
            for w in (33, 34, 36)
        ],
        SampleImage(
            "many_idat.png",
            "64 x 64 RGB, compressed data split into IDAT chunks of 100 bytes; pixel (x, y) = (4 x, 4 y, (x * y) mod 256)",
            64,
            64,
            _grid(64, 64, lambda x, y: (4 * x, 4 * y, (x * y) % 256)),
            probes=[(0, 0), (63, 0), (0, 63), (63, 63), (17, 42)],
            colour_type=png.RGB,
            filter_type=png.FILTER_PAETH,
            idat_size=100,
        ),
        SampleImage(
            "bad_crc.png",
            "8 x 8 RGB whose IDAT CRC does not match: a damaged file",
            8,
            8,
            _solid(8, 8, (1, 2, 3)),
            damage="crc",
            colour_type=png.RGB,
        ),
        SampleImage(
            "truncated.png",
            "8 x 8 RGB cut off inside its IDAT chunk: a damaged file",
            8,
            8,
            _solid(8, 8, (1, 2, 3)),
            damage="truncated",
            colour_type=png.RGB,
        ),
    ]


def large_image(size=1024):
    """A size x size RGBA picture with gradients and a magenta grid, for decode timings."""

    def px(x, y):
        if x % 64 == 0 or y % 64 == 0:
            return (255, 0, 255, 255)
        return (x * 255 // size, y * 255 // size, (x ^ y) & 255, 255)

    return SampleImage(
        f"large_{size}.png",
        f"{size} x {size} RGBA gradients with a magenta line every 64 pixels",
        size,
        size,
        _grid(size, size, px),
        probes=[(0, 0), (1, 1), (size - 1, size - 1), (65, 130)],
        colour_type=png.RGBA,
        filter_type=png.FILTER_UP,
        compression_level=6,
    )


def write_test_images(folder, large=False):
    """Writes the image set (and, when `large`, a 1024 x 1024 image) with its manifests."""
    os.makedirs(folder, exist_ok=True)
    images = image_set() + ([large_image()] if large else [])
    entries = []
    for image in images:
        with open(os.path.join(folder, image.name), "wb") as f:
            f.write(image.encode())
        entries.append(image.manifest_entry())
    with open(os.path.join(folder, "manifest.json"), "w") as f:
        # One image per line keeps the file readable and small.
        f.write('{"images": [\n' + ",\n".join(json.dumps(e) for e in entries) + "\n]}\n")
    with open(os.path.join(folder, "manifest.txt"), "w") as f:
        f.write("# file x y decoded image (RRGGBBAA; x, y from the top left)\n")
        for e in entries:
            for p in e["probes"]:
                hexes = ["".join(f"{v:02X}" for v in p[k]) for k in ("decoded", "image")]
                f.write(f"{e['file']} {p['x']} {p['y']} {hexes[0]} {hexes[1]}\n")
    return entries
