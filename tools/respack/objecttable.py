"""objects.bin (resource 58): the track-side object table, one row per object type.

Big-endian, headerless. A signed byte M (0 to 127), then M records of 19 bytes: signed 16-bit
indices into OBJECT_LOOKUPS giving the car type (-1 none, else a car index) and the mesh (a merged
object id of objects.m3g); a signed byte of flags; a signed 16-bit bounty cost; int32 weight
(16.16); int32 health multiplier (16.16, 0 indestructible); int32 colour (RGB: the reader sets the
alpha byte; 0 keeps the model's own colour).

The writer takes the car types and meshes themselves and maps each back through OBJECT_LOOKUPS: a
value the table lacks is an error here, never a wrong index in the file.
"""

import struct
from dataclasses import dataclass

from . import lookups

ONE = 1 << 16

FLAG_PLACED_CAR = 4  # a car of the track's object list, created once per race
FLAG_NOT_PLACED = 0x20  # sections never place it: the start and finish kinds

NO_MESH = -1  # OBJECT_LOOKUPS entry 0
OBJECTS_M3G = 0x100  # merged object ids of objects.m3g: 0x100 + root


@dataclass
class ObjectType:
    car: int = -1  # car index, -1 none
    mesh: int = NO_MESH  # merged object id, -1 none
    flags: int = 0
    cost: int = 0  # bounty value
    weight: int = 0  # 16.16
    health: int = ONE  # 16.16 health multiplier, 0 indestructible
    colour: int = 0  # RGB, 0 the model's own colour
    name: str = ""  # what it is, for the reader's tests and for people


def encode_object(t):
    car = lookups.index_of("OBJECT_LOOKUPS", t.car)
    mesh = lookups.index_of("OBJECT_LOOKUPS", t.mesh)
    return struct.pack(">hhbhiiI", car, mesh, t.flags, t.cost, t.weight, t.health, t.colour & 0xFFFFFF)


def encode(types):
    if len(types) > 127:
        raise ValueError("an object table holds at most 127 types")
    return struct.pack(">b", len(types)) + b"".join(encode_object(t) for t in types)


# --- the sample table ------------------------------------------------------------------------------

POLICE_CAR = 20
ATTACKER_CARS = (2, 4, 11, 18, 10, POLICE_CAR)  # types 13 to 18
ATTACKER_COLOURS = (0x141414, 0, 0x5A0A0A, 0, 0x0A2850, 0)

# Roadside props, types 19 to 41, each with a root of objects.m3g in order: (name, weight, cost,
# indestructible). The race plays its hit sounds by type: 19 road block, 21 dumpster, 28 cone,
# 40 crate.
PROPS = (
    ("road block", 0.6, 300, False), ("barrier", 0.5, 200, False), ("dumpster", 0.5, 250, False),
    ("bin", 0.15, 60, False), ("bench", 0.3, 120, False), ("hydrant", 0.9, 0, True),
    ("lamp post", 0.95, 0, True), ("sign", 0.4, 150, False), ("palm tree", 0.95, 0, True),
    ("cone", 0.05, 50, False), ("mailbox", 0.2, 80, False), ("newspaper box", 0.2, 90, False),
    ("bollard", 0.9, 0, True), ("trash bags", 0.05, 40, False), ("pallet", 0.15, 70, False),
    ("barrel", 0.25, 110, False), ("tyre stack", 0.35, 130, False), ("fence", 0.3, 140, False),
    ("phone booth", 0.7, 220, False), ("bus stop", 0.8, 260, False), ("billboard", 0.95, 0, True),
    ("crate", 0.3, 150, False), ("water tank", 0.4, 180, False),
)
LINE_MARKER_MESH = OBJECTS_M3G + 23
SPARKS_MESH = OBJECTS_M3G + 24


def sample_types():
    car = dict(weight=ONE, health=ONE)
    civilian = dict(weight=round(0.8 * ONE), health=ONE, cost=100)
    types = [
        ObjectType(name="player", **car),
        ObjectType(name="tutorial rival", **car),
        ObjectType(name="unused car slot", **car),
        ObjectType(name="rival", **car),
        ObjectType(name="network rival", **car),
        ObjectType(name="traffic", **civilian),
        ObjectType(name="oncoming traffic", **civilian),
        ObjectType(name="parked car", **civilian),
        ObjectType(name="parked oncoming car", **civilian),
        ObjectType(name="crossing traffic", **civilian),
        ObjectType(name="helicopter", health=0),
        ObjectType(name="police car", car=POLICE_CAR, weight=round(1.2 * ONE), health=round(1.5 * ONE), cost=500),
        ObjectType(name="placed police car", car=POLICE_CAR, flags=FLAG_PLACED_CAR, weight=round(1.2 * ONE),
                   health=round(1.5 * ONE), cost=500),
    ]
    for k, (attacker, colour) in enumerate(zip(ATTACKER_CARS, ATTACKER_COLOURS)):
        types.append(ObjectType(name=f"attacker {k + 1}", car=attacker, flags=FLAG_PLACED_CAR,
                                weight=round((1.0 + 0.1 * k) * ONE), health=round((1.0 + 0.25 * k) * ONE),
                                cost=400 + 100 * k, colour=colour))
    for k, (name, weight, cost, indestructible) in enumerate(PROPS):
        types.append(ObjectType(name=name, mesh=OBJECTS_M3G + k, weight=round(weight * ONE), cost=cost,
                                health=0 if indestructible else ONE))
    types += [
        ObjectType(name="refused", health=0),
        ObjectType(name="sparks", mesh=SPARKS_MESH, health=0),
        ObjectType(name="line marker", mesh=LINE_MARKER_MESH, health=0),
        ObjectType(name="start line", mesh=LINE_MARKER_MESH, flags=FLAG_NOT_PLACED, health=0),
        ObjectType(name="finish line", mesh=LINE_MARKER_MESH, flags=FLAG_NOT_PLACED, health=0),
    ]
    return types


def objects_bin():
    return encode(sample_types())
