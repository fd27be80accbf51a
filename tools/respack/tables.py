"""The game's data tables (.bin) as sample files.

"version.bin" is complete: the version text behind its length byte (8 bytes in all), the size
the resource table quotes for it. The animation files are anim2d.py's and anim3d.py's, and
"quads.bin" is the quad layer in full (quadlayout.py), "cars.bin" and "objects.bin" the car and
object tables in full (cartable.py, objecttable.py), "tracks.bin" and "splines.bin" are
tracks.py's, the track layout files trackcourses.py's, "tunershop.bin" is tunershop.py's
("events.bin" is written by events.py).
"""

from . import cartable, objecttable, quadlayout, quads, trackcourses, tracks, tunershop

VERSION_TEXT = b"1.0.0.0"  # a length byte and seven characters: 8 bytes


def version_bin():
    return bytes([len(VERSION_TEXT)]) + VERSION_TEXT


def table_files():
    """{file name: bytes} of every data table and per-event track layout."""
    files = {"version.bin": version_bin()}
    files.update(tracks.table_files())
    files.update(tunershop.table_files())
    files["quads.bin"] = quads.encode(quadlayout.game_quads()[0])
    files["cars.bin"] = cartable.cars_bin()
    files["objects.bin"] = objecttable.objects_bin()
    files.update(trackcourses.layout_files())
    return files
