"""The five district scenes (causeway.m3g, downtown.m3g, palmharbour.m3g, portcrescent.m3g,
sunsethills.m3g): one World whose children are the meshes a track file's pieces copy.

A track file's section names a road piece of splines.bin (tracks.game_pieces()) and lists the
world's children that dress it: the race copies child k's first child (a mesh), scales it by 0.1
and places it with the section's transform, the same transform that carries the piece's centre
line. So every mesh here follows its piece's centre line from the origin heading along +z, in
units ten times the world's.

Child order, the same in every district: for each piece in game_pieces() order its PARTS, then,
for each flat straight (CROSSING_PIECES), its CROSSING_PARTS. section_children() gives the child
indices of a section.

    asphalt     the road surface with its lane lines
    kerbs       kerbs and pavements on both sides
    buildings   blocks along both sides, with street lamps
    lights      the lamps' light pools on the road (additive)
    crossing    a cross street's surface across the piece at CROSSING_DISTANCE (intersections)
    corners     kerbs, pavements and blocks on both sides, open where the cross street runs
"""

from . import tracks

PARTS = ("asphalt", "kerbs", "buildings", "lights")
CROSSING_PARTS = ("crossing", "corners")
# An intersection section uses these in place of PARTS.
INTERSECTION_PARTS = ("asphalt", "crossing", "corners", "lights")

# Where the cross street's centre line crosses an intersection piece, in world units from its
# start (between the two spawn points of cross traffic, 5.5 and 7.0).
CROSSING_DISTANCE = 6.25


def crossing_pieces():
    """Indices of the flat straights in game_pieces(): the pieces that can hold an intersection."""
    out = []
    for i, piece in enumerate(tracks.game_pieces()):
        xs = {n[0] for n in piece.nodes}
        ys = {n[1] for n in piece.nodes}
        if xs == {0} and ys == {0} and all(n[3] == 0 for n in piece.nodes):
            out.append(i)
    return out


def environment_children():
    """[(piece index, part)] of the environment world's children, in child order."""
    pieces = len(tracks.game_pieces())
    order = [(p, part) for p in range(pieces) for part in PARTS]
    order += [(p, part) for p in crossing_pieces() for part in CROSSING_PARTS]
    return order


def child_index(piece, part):
    """The world's child index of one part of a piece; ValueError when the piece has no such part."""
    try:
        return environment_children().index((piece, part))
    except ValueError:
        raise ValueError(f"piece {piece} has no {part} child") from None


def section_children(piece, intersection=False):
    """[(part, child index)] that dress a section of the piece, in drawing order; an intersection
    (only on crossing_pieces()) opens the sides for a cross street."""
    parts = INTERSECTION_PARTS if intersection else PARTS
    return [(part, child_index(piece, part)) for part in parts]
