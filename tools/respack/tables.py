"""The game's data tables (.bin) as sample files.

"version.bin" and "color.bin" are complete: the version text behind its length byte (8 bytes in
all) and a palette of 246 RGB entries (738 bytes), the sizes the resource table quotes for them.
"quads.bin" is the quad layer in full (quadlayout.py). Every other table is the smallest file its
reader accepts, a record count of 0 (or the fixed
record count of zeroed records where the reader reads a fixed number), until the tables are
written in full.
"""

import struct

from . import names, quadlayout, quads

VERSION_TEXT = b"1.0.0.0"  # a length byte and seven characters: 8 bytes
PALETTE_SIZE = 246  # entries of color.bin: 738 bytes
ANIMATION_COUNT = 27  # records of animdata.bin
SUBIMAGE_COUNT = 59  # records of image.bin, 10 bytes each


def version_bin():
    return bytes([len(VERSION_TEXT)]) + VERSION_TEXT


def color_bin():
    """A palette: the 216 colours of a 6 x 6 x 6 cube, then 30 greys from black to white."""
    steps = [0, 51, 102, 153, 204, 255]
    cube = [(r, g, b) for r in steps for g in steps for b in steps]
    greys = [(v, v, v) for v in (round(255 * i / 29) for i in range(30))]
    return b"".join(bytes(c) for c in cube + greys)


_EMPTY = {
    "anim3d.bin": struct.pack(">h", 0),  # no animation records
    "animdata.bin": bytes(ANIMATION_COUNT),  # 27 animations of no frames
    "image.bin": bytes(10 * SUBIMAGE_COUNT),  # 59 empty sub-images
    "cars.bin": bytes(1),
    "events.bin": bytes(1),
    "objects.bin": bytes(1),
    "splines.bin": bytes(1),
    "tracks.bin": bytes(2),  # no environments, no tracks
    "tunershop.bin": bytes(1),
}


def table_files():
    """{file name: bytes} of every data table and per-event track layout."""
    files = {"version.bin": version_bin(), "color.bin": color_bin()}
    files.update(_EMPTY)
    files["quads.bin"] = quads.encode(quadlayout.game_quads()[0])
    # A track layout: no sections (unsigned byte), no objects (signed 16-bit).
    files.update({names.NAMES[row]: struct.pack(">Bh", 0, 0) for row in names.TRACK_LAYOUT_ROWS})
    return files
