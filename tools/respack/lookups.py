"""The lookup tables the data tables' files index: each file stores a small index, and the game
turns it into a text id, resource id, quad id or car index through one of these constant tables
(the C++ side keeps the same tables in framework/ResourceLookups.cpp; a test compares the two).

A writer maps each id it means back to an index with `index_of`; an id the table lacks is a writer
error, never a silently wrong index.
"""

# cars.bin: text ids of the make and the description, sector values, chassis, texture and body-kit
# resource ids and engine sound ids, each stored as an unsigned byte index.
CAR_LOOKUPS = (
    1, 52, 52, 8, 71, 77, 72, 51, 50, 55, 64, 21, 82, 78, 83, 63, 62, 53, 76, 29, 98, 76, 99, 75, 74,
    56, 103, 24, 88, 74, 89, 102, 101, 94, 33, 106, 75, 107, 93, 92, 88, 31, 102, 73, 103, 87, 86, 57,
    79, 30, 100, 72, 101, 78, 77, 58, 97, 9, 73, 71, 74, 96, 95, 2, 59, 61, 27, 94, 70, 95, 60, 59, 0,
    82, 10, 75, 80, 76, 81, 80, 49, 73, 28, 96, 67, 97, 72, 71, 85, 26, 92, 63, 93, 84, 83, 51, 100, 34,
    108, 68, 109, 99, 98, 109, 11, 77, 79, 78, 108, 107, 50, 91, 32, 104, 69, 105, 90, 89, 70, 22, 84,
    64, 85, 69, 68, 60, 67, 23, 86, 66, 87, 66, 65, 54, 55, 25, 90, 65, 91, 54, 53, 58, 12, 79, 62, 80,
    57, 56, 48, 106, 35, 110, 61, 111, 105, 104, 2, 20, 81, 81, 45, 82, 17, 114, 83, 16, 84, 18, 85, 13,
    86, 15, 19, 14
)

# events.bin: sector names, event tracks (the low 8 bits) and hot-car indices.
EVENTS_LOOKUPS = (
    12, 1, 2, 3, 4, 4, 5, 6, 6, 7, 8, 225, 9, 12, 10, 11, 9, 13, 14, 15, 16, 226, 16, 17, 18, 19, 20,
    21, 22, 10, 23, 24, 227, 25, 26, 27, 28, 29, 477, 0, 2
)

# events.bin: quad-layer ids of the sectors and events; -1 is no quad.
EVENTS_QUAD_LOOKUPS = (
    289, 241, 281, -1, 290, 242, 282, 291, 243, 283, 292, 244, 284, 297, 293, 245, 285, 298, 294, 246,
    286, 299, 295, 247, 287, 296, 248, 288, 89, 48, 44, 45, 91, 41, 90, 82, 84, 312, 249, 304, 320, 313,
    250, 305, 314, 251, 306, 321, 315, 252, 307, 322, 316, 253, 308, 317, 254, 309, 318, 255, 310, 319,
    256, 311, 92, 49, 94, 42, 93, 335, 257, 327, 343, 336, 258, 328, 337, 259, 329, 338, 260, 330, 339,
    261, 331, 340, 262, 332, 341, 263, 333, 344, 342, 264, 334, 95, 50, 97, 43, 96, 350, 351, 352, 353,
    354, 51, 46, 47, 88, 83, 85
)

# events.bin: the text ids of the event titles.
STRING_EVENT_TITLES = tuple(range(384, 408)) + (480, 481, 482, 483, 484, 41)

# events.bin: the speaker and animation of a story step; 26 marks a video step.
CUTSCENE_ANIMS = (
    26, 4, 8, 7, 21, 20, 6, 16, 15, 5, 12, 11, 14, 13, 10, 9
)

# events.bin: the text id of a story step, or the movie resource id (645-661) of a video step.
CUTSCENE_STRINGS = (
    645, 310, 311, 646, 647, 312, 313, 648, 315, 316, 317, 318, 319, 649, 320, 321, 322, 323, 324, 650,
    325, 326, 327, 328, 329, 330, 651, 331, 332, 333, 652, 334, 653, 335, 336, 654, 338, 339, 342, 343,
    344, 345, 346, 347, 340, 341, 348, 657, 349, 350, 352, 353, 354, 355, 356, 357, 655, 351, 658, 358,
    659, 660, 661, 408, 420, 421
)

# events.bin: the car indices of the rivals.
EVENT_OPPONENTS = (
    3, 4, 5, 2, 6, 8, 7, 13, 12, 9, 14, 10, 11, 17, 16, 18
)

# objects.bin: the car type (index 0: -1, no car; small values: car indices) and the mesh (values
# from 256: merged object ids), each stored as a signed 16-bit index.
OBJECT_LOOKUPS = (
    -1, 268, 20, 2, 4, 11, 18, 10, 263, 271, 265, 275, 280, 276, 273, 274, 278, 279, 270, 267, 256, 277,
    258, 260, 261, 259, 257, 269, 264, 272, 266, 262
)

# tracks.bin: for each of the five environments its scenery scene, sky image, sky-dome node and
# environment map (the first twenty), then the thirty track layout files; unsigned 16-bit indices.
TRACK_LOOKUPS = (
    37, 365, 0, 116, 68, 371, 4, 121, 62, 370, 3, 120, 61, 369, 2, 119, 41, 366, 1, 117, 439, 456, 457,
    461, 459, 462, 460, 455, 433, 452, 453, 454, 451, 449, 447, 448, 435, 446, 443, 440, 438, 442, 436,
    445, 441, 434, 437, 458, 450, 444
)

# The identifiers the track layout files use for section, piece and object kinds (0 to 694) to the
# game's identifiers (0 to 645: spline ids, piece codes, track-object types). Most identifiers take
# the next game identifier in order; these repeat an earlier identifier's value instead: 4 repeats
# 3, 14 repeats 7, 24 repeats 5, 52 repeats 1, and 650 to 694 repeat 0 to 44.
TRACK_SECTION_REPEATS = {4: 3, 14: 7, 24: 5, 52: 1, **{650 + k: k for k in range(45)}}


def _track_sections():
    table, fresh = [], 0
    for number in range(695):
        if number in TRACK_SECTION_REPEATS:
            table.append(table[TRACK_SECTION_REPEATS[number]])
        else:
            table.append(fresh)
            fresh += 1
    return tuple(table)


TRACK_SECTION_LOOKUPS = _track_sections()

# tunershop.bin: text ids of the types, groups and items, and the purchase sounds 23 to 27.
TUNERSHOP_LOOKUPS = (
    136, 143, 144, 145, 146, 147, 23, 148, 149, 150, 151, 152, 24, 153, 154, 155, 156, 157, 138, 139,
    140, 141, 142, 25, 137, 158, 159, 160, 161, 26, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171,
    172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191,
    192, 193, 194, 195, 196, 27, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210,
    211, 212, 213, 214
)

# tunershop.bin: quad-layer ids of the groups.
TUNERSHOP_QUAD_LOOKUPS = (
    232, 233, 234, 235, 236, 238, 239, 240, 241, 242
)


TABLES = {name: globals()[name] for name in ("CAR_LOOKUPS", "EVENTS_LOOKUPS", "EVENTS_QUAD_LOOKUPS", "STRING_EVENT_TITLES", "CUTSCENE_ANIMS", "CUTSCENE_STRINGS", "EVENT_OPPONENTS", "OBJECT_LOOKUPS", "TRACK_LOOKUPS", "TRACK_SECTION_LOOKUPS", "TUNERSHOP_LOOKUPS", "TUNERSHOP_QUAD_LOOKUPS")}


def index_of(table, value):
    """The first index of `value` in the lookup table named `table`; ValueError when it is not there."""
    try:
        return TABLES[table].index(value)
    except ValueError:
        raise ValueError(f"{value} is not in {table}") from None
