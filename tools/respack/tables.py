"""The game's data tables (.bin) as sample files.

"version.bin" is complete: the version text behind its length byte (8 bytes in all), the size
the resource table quotes for it. The animation files are anim2d.py's and anim3d.py's, and
"quads.bin" is the quad layer in full (quadlayout.py). Every other table is the smallest file its
reader accepts, a record count of 0 (or the fixed
record count of zeroed records where the reader reads a fixed number), until the tables are
written in full.
"""

import struct

from . import names, quadlayout, quads

VERSION_TEXT = b"1.0.0.0"  # a length byte and seven characters: 8 bytes


def version_bin():
    return bytes([len(VERSION_TEXT)]) + VERSION_TEXT


_EMPTY = {
    "cars.bin": bytes(1),
    "objects.bin": bytes(1),
    "splines.bin": bytes(1),
    "tracks.bin": bytes(2),  # no environments, no tracks
    "tunershop.bin": bytes(1),
}


def table_files():
    """{file name: bytes} of every data table and per-event track layout."""
    files = {"version.bin": version_bin()}
    files.update(_EMPTY)
    files["quads.bin"] = quads.encode(quadlayout.game_quads()[0])
    # A track layout: no sections (unsigned byte), no objects (signed 16-bit).
    files.update({names.NAMES[row]: struct.pack(">Bh", 0, 0) for row in names.TRACK_LAYOUT_ROWS})
    return files
