"""The per-event track layout files (resources 433 to 462): sections placed in the world, each
naming a road piece of splines.bin as its centre line and the meshes of the environment scene it
shows, then the objects that stand beside the road.

Big-endian. An unsigned byte N; N sections: float32 x, float32 z (world units), a signed 16-bit
rotation in whole degrees (the loader turns the section by minus this value about y: positive turns
its +z heading to the right, towards -x), signed 16-bit flags (bit 0 mirrored, bit 1 an
intersection, bit 2 no helicopter show), an unsigned 16-bit kind, an unsigned byte P and P pieces
of a signed 16-bit kind and an unsigned 16-bit child index of the environment world. Then a signed
16-bit M; M objects: 16.16 x and z (32-bit), a signed 16-bit yaw and a signed 16-bit kind.

Kinds are written as file identifiers: the description holds the game's identifiers (the spline
piece of a section, the piece code of a mesh, the track-object type of an object) and the writer
maps each back through TRACK_SECTION_LOOKUPS; an identifier the table lacks is an error.

The loader places a section with T = translate(x, 0, z) . scale(+-1.001, 1, 1.001) . rotate_y(-rotation)
and runs the track's spline through the section's piece nodes transformed by T; `placement`,
`centre_line` and `spline_length` do the same here, so the lap lengths of tracks.bin agree with
what the game builds.
"""

import math
import struct
from collections import namedtuple

from . import lookups

ONE = 1 << 16
MAX_SECTIONS = 127  # sections are signed bytes in the spline
MAX_NODES = 500  # the spline's capacity
MAX_PIECES = 255
SEAM_SCALE = 1.001  # sections overlap slightly at their seams

FLAG_MIRRORED = 1
FLAG_INTERSECTION = 2  # cross traffic
FLAG_NO_CHOPPER = 4  # the police helicopter show keeps away

# Track-object types of the start and finish lines of point-to-point tracks.
TYPE_START_LINE = 45
TYPE_FINISH_LINE = 46

Section = namedtuple("Section", "x z rotation flags spline pieces")  # pieces: [(code, child)]
PlacedObject = namedtuple("PlacedObject", "x z yaw type")  # x, z 16.16
Layout = namedtuple("Layout", "sections objects")


def _file_id(value, what):
    try:
        return lookups.index_of("TRACK_SECTION_LOOKUPS", value)
    except ValueError:
        raise ValueError(f"{what} {value} is not in TRACK_SECTION_LOOKUPS") from None


def encode(layout):
    if len(layout.sections) > MAX_SECTIONS:
        raise ValueError(f"{len(layout.sections)} sections (at most {MAX_SECTIONS})")
    if len(layout.objects) > 0x7FFF:
        raise ValueError(f"{len(layout.objects)} objects")
    out = [struct.pack(">B", len(layout.sections))]
    for s in layout.sections:
        if len(s.pieces) > MAX_PIECES:
            raise ValueError(f"{len(s.pieces)} pieces in one section (at most {MAX_PIECES})")
        out.append(struct.pack(">ffhhHB", s.x, s.z, s.rotation, s.flags, _file_id(s.spline, "spline"),
                               len(s.pieces)))
        for code, child in s.pieces:
            out.append(struct.pack(">hH", _file_id(code, "piece code"), child))
    out.append(struct.pack(">h", len(layout.objects)))
    for o in layout.objects:
        out.append(struct.pack(">iihh", o.x, o.z, o.yaw, _file_id(o.type, "object type")))
    return b"".join(out)


# --- what the loader makes of a layout ------------------------------------------------------------


def _f32(value):
    return struct.unpack(">f", struct.pack(">f", value))[0]


def placement(section):
    """The section's transform of a piece point (x, y, z) in world units, as the loader builds it
    from the stored (float32) values."""
    x0, z0 = _f32(section.x), _f32(section.z)
    sx = -SEAM_SCALE if section.flags & FLAG_MIRRORED else SEAM_SCALE
    a = math.radians(-section.rotation)
    c, s = math.cos(a), math.sin(a)

    def transform(x, y, z):
        rx, rz = x * c + z * s, -x * s + z * c
        return (x0 + sx * rx, y, z0 + SEAM_SCALE * rz)

    return transform


def centre_line(layout, pieces):
    """The spline's nodes (x, y, z, rating, section) in world units, section by section, from the
    pieces of splines.bin (tracks.Piece, 16.16)."""
    nodes = []
    for i, s in enumerate(layout.sections):
        t = placement(s)
        sign = -1 if s.flags & FLAG_MIRRORED else 1
        for x, y, z, rating in pieces[s.spline].nodes:
            nodes.append(t(x / ONE, y / ONE, z / ONE) + (sign * rating, i))
    return nodes


def spline_length(nodes, closed):
    """The sum of the straight segments between the nodes, with the closing one when closed."""
    points = [n[:3] for n in nodes]
    if closed:
        points.append(points[0])
    return sum(math.dist(a, b) for a, b in zip(points, points[1:]))
