import itertools
import struct
import unittest
import zlib

from tools.respack.pngread import Decoded, chunks
from tools.respack import png


def sample_rows(width, height, colour_type, depth, palette_size=None):
    """Deterministic pixels that use the whole sample range."""
    top = (palette_size or (1 << depth)) - 1 if colour_type == png.PALETTE else (1 << depth) - 1
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]

    def sample(x, y, c):
        return (x * 7919 + y * 104729 + c * 13 + x * y) % (top + 1)

    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            s = tuple(sample(x, y, c) for c in range(channels))
            row.append(s[0] if channels == 1 else s)
        rows.append(row)
    return rows


def palette_of(n):
    return [(i * 3 % 256, 255 - i, i * 101 % 256) for i in range(n)]


class RoundTripTest(unittest.TestCase):
    def test_every_colour_type_depth_interlace_and_filter_decodes_to_the_pixels(self):
        filters = [0, 1, 2, 3, 4, "cycle", "adaptive"]
        sizes = [(1, 1), (3, 3), (11, 7), (17, 2)]
        for ct, depths in png.BIT_DEPTHS.items():
            for depth, interlace, filt, (w, h) in itertools.product(depths, (False, True), filters, sizes):
                with self.subTest(colour_type=ct, depth=depth, interlace=interlace, filter=filt, size=(w, h)):
                    n = min(1 << depth, 256) if ct == png.PALETTE else None
                    rows = sample_rows(w, h, ct, depth, n)
                    data = png.encode_png(
                        w, h, rows, colour_type=ct, bit_depth=depth, interlace=interlace, filter_type=filt, palette=palette_of(n) if n else None
                    )
                    d = Decoded(data)
                    self.assertEqual((d.width, d.height, d.depth, d.colour_type, d.interlace), (w, h, depth, ct, int(interlace)))
                    self.assertEqual(d.rows, rows)
                    if isinstance(filt, int):
                        self.assertEqual(set(d.filters), {filt})
                    elif filt == "cycle":
                        self.assertEqual(d.filters, [k % 5 for k in range(len(d.filters))])


class ChunkTest(unittest.TestCase):
    def test_chunk_order_crcs_and_header_fields(self):
        data = png.encode_png(
            3, 2, [[0, 1, 2], [2, 1, 0]], colour_type=png.PALETTE, palette=[(1, 2, 3), (4, 5, 6), (7, 8, 9)], transparency=[0, 128], idat_size=5
        )
        found = chunks(data)
        names = [c[0] for c in found]
        self.assertEqual(names[:3], ["IHDR", "PLTE", "tRNS"])
        self.assertEqual(names[-1], "IEND")
        self.assertTrue(all(n == "IDAT" for n in names[3:-1]))
        self.assertGreater(names.count("IDAT"), 1)
        self.assertTrue(all(len(p) <= 5 for k, p, _ in found if k == "IDAT"))
        self.assertTrue(all(ok for _, _, ok in found))
        payload = dict((k, p) for k, p, _ in found if k != "IDAT")
        self.assertEqual(payload["IHDR"], bytes.fromhex("00000003 00000002 08 03 00 00 00"))
        self.assertEqual(payload["PLTE"], bytes(range(1, 10)))
        self.assertEqual(payload["tRNS"], bytes([0, 128]))
        self.assertEqual(payload["IEND"], b"")

    def test_crc_of_iend_is_the_known_value(self):
        data = png.encode_png(1, 1, [[0]], colour_type=png.GREY)
        self.assertEqual(data[-12:], bytes.fromhex("0000000049454e44ae426082"))

    def test_trns_of_grey_and_rgb_are_16_bit_samples(self):
        for ct, key, rows, expected in [
            (png.GREY, 5, [[5]], "0005"),
            (png.RGB, (1, 2, 300), [[(1, 2, 300)]], "00010002012c"),
        ]:
            with self.subTest(colour_type=ct):
                depth = 16 if ct == png.RGB else 8
                found = chunks(png.encode_png(1, 1, rows, colour_type=ct, bit_depth=depth, transparency=key))
                self.assertEqual([p for k, p, _ in found if k == "tRNS"], [bytes.fromhex(expected)])


class ScanlineTest(unittest.TestCase):
    # 2 x 2 grey [[10, 20], [30, 5]]: each filter's bytes worked out by hand from the format.
    FILTERED = {
        0: "000a14 001e05",
        1: "010a0a 011ee7",
        2: "020a14 0214f1",
        3: "030a0f 0319ec",
        4: "040a0a 0414e7",
    }

    def test_filtered_rows_hold_the_hand_computed_bytes(self):
        for kind, expected in self.FILTERED.items():
            with self.subTest(filter=kind):
                raw = png.image_data(2, 2, [[10, 20], [30, 5]], png.GREY, 8, False, kind)
                self.assertEqual(raw, bytes.fromhex(expected))

    def test_packing_of_low_and_high_depths(self):
        cases = [
            (png.GREY, 1, [[1, 0, 1, 1, 0, 0, 0, 0, 1]], "00b080"),
            (png.GREY, 2, [[3, 2, 1]], "00e4"),
            (png.GREY, 4, [[15, 1, 7]], "00f170"),
            (png.GREY, 16, [[0x1234]], "001234"),
            (png.RGB, 16, [[(0x0102, 0x0304, 0xFFFE)]], "0001020304fffe"),
        ]
        for ct, depth, rows, expected in cases:
            with self.subTest(depth=depth, colour_type=ct):
                self.assertEqual(png.image_data(len(rows[0]), 1, rows, ct, depth), bytes.fromhex(expected))

    def test_adam7_places_every_pixel_in_its_pass(self):
        # The pass of each pixel of an 8 x 8 block, as the format draws it.
        matrix = [
            "16462646",
            "77777777",
            "56565656",
            "77777777",
            "36463646",
            "77777777",
            "56565656",
            "77777777",
        ]
        rows = [[y * 8 + x for x in range(8)] for y in range(8)]
        raw = png.image_data(8, 8, rows, png.GREY, 8, True, png.FILTER_NONE)
        expected = bytearray()
        for p in "1234567":
            for y in range(8):
                picked = [rows[y][x] for x in range(8) if matrix[y][x] == p]
                if picked:
                    expected += bytes([0]) + bytes(picked)
        self.assertEqual(raw, bytes(expected))

    def test_empty_passes_contribute_no_bytes(self):
        # Scanlines (one filter byte each) and pixels of the passes that are not empty.
        cases = [
            ((1, 1), png.GREY, 1, 1),  # pass 1 only
            ((3, 3), png.RGB, 6, 9),  # passes 1, 4, 5, 6 (two rows), 7
            ((1, 5), png.GREY, 5, 5),  # passes 1, 3, 5, 7 (two rows)
            ((5, 1), png.GREY, 4, 5),  # passes 1, 2, 4, 6 (two pixels)
        ]
        for (w, h), ct, lines, pixels in cases:
            with self.subTest(size=(w, h)):
                px = 7 if ct == png.GREY else (1, 2, 3)
                raw = png.image_data(w, h, [[px] * w for _ in range(h)], ct, 8, True)
                self.assertEqual(len(raw), lines + pixels * (3 if ct == png.RGB else 1))
                d = Decoded(png.encode_png(w, h, [[px] * w for _ in range(h)], colour_type=ct, interlace=True))
                self.assertEqual(len(d.filters), lines)

    def test_idat_holds_a_zlib_stream_of_the_scanlines(self):
        rows = sample_rows(5, 4, png.RGBA, 8)
        found = chunks(png.encode_png(5, 4, rows, colour_type=png.RGBA, filter_type=png.FILTER_PAETH))
        raw = zlib.decompress(b"".join(p for k, p, _ in found if k == "IDAT"))
        self.assertEqual(raw, png.image_data(5, 4, rows, png.RGBA, 8, False, png.FILTER_PAETH))
        self.assertEqual(len(raw), 4 * (1 + 5 * 4))


class ValidationTest(unittest.TestCase):
    def test_bad_input_is_refused(self):
        pal = [(0, 0, 0), (1, 1, 1)]
        cases = [
            ("depth not allowed for RGB", dict(colour_type=png.RGB, bit_depth=4), [[(0, 0, 0)]]),
            ("16-bit palette", dict(colour_type=png.PALETTE, bit_depth=16, palette=pal), [[0]]),
            ("sample above the depth", dict(colour_type=png.GREY, bit_depth=2), [[4]]),
            ("index past the palette", dict(colour_type=png.PALETTE, palette=pal), [[2]]),
            ("palette too long for the depth", dict(colour_type=png.PALETTE, bit_depth=1, palette=pal + [(2, 2, 2)]), [[0]]),
            ("palette image without palette", dict(colour_type=png.PALETTE), [[0]]),
            ("tRNS with an alpha channel", dict(colour_type=png.RGBA, transparency=(0, 0, 0)), [[(0, 0, 0, 0)]]),
            ("more tRNS entries than palette", dict(colour_type=png.PALETTE, palette=pal, transparency=[0, 0, 0]), [[0]]),
            ("wrong channel count", dict(colour_type=png.RGB), [[(0, 0)]]),
            ("rows do not match the size", dict(colour_type=png.GREY), [[0, 0]]),
            ("unknown filter", dict(colour_type=png.GREY, filter_type=5), [[0]]),
        ]
        for name, options, rows in cases:
            with self.subTest(name):
                with self.assertRaises(ValueError):
                    png.encode_png(1, 1, rows, **options)


if __name__ == "__main__":
    unittest.main()
