"""The tuner shop's catalogue, "tunershop.bin": upgrade types, their groups and the groups' levels.

Big-endian: an unsigned byte T; T types, each an unsigned byte TUNERSHOP_LOOKUPS index of its name
and an unsigned byte G; G groups, each an unsigned byte TUNERSHOP_LOOKUPS index of its name, an
unsigned byte TUNERSHOP_QUAD_LOOKUPS index of its icon, an unsigned byte TUNERSHOP_LOOKUPS index of
its purchase sound and an unsigned byte N; N items of 13 bytes: a signed byte TUNERSHOP_LOOKUPS
index of the item's name, then 32-bit cost, 16.16 multiplier and asset id. Text ids, sound ids and
quad ids are written as their index in the lookup table; a value the table lacks is an error.

The sample shop: type 0 with the four performance groups (top speed, acceleration, handling,
nitro) of four stages each, with rising costs and multipliers above 1.0; type 1 with the six
visual groups (body kit, paint job, spoilers, ride height, vinyls, wheels at 5). A visual item's
asset is what the car model applies: the spoiler's mesh id in the chassis scene (SPOILER_MESH_BASE
+ item), the vinyl's row of the car model's vinyl table (-1 for none), the wheel's mesh id in the
wheel scene (WHEEL_MESH_BASE + item, -1 for the car's own wheels).
"""

import struct
from collections import namedtuple

from .lookups import TUNERSHOP_LOOKUPS, TUNERSHOP_QUAD_LOOKUPS

ONE = 1 << 16
SPOILER_MESH_BASE = 200
WHEEL_MESH_BASE = 100

Item = namedtuple("Item", "name cost multiplier asset")
Group = namedtuple("Group", "name icon sound items")
Type = namedtuple("Type", "name groups")


def _index(table, table_name, value, what):
    try:
        return table.index(value)
    except ValueError:
        raise ValueError(f"{what} {value} is not in {table_name}") from None


def _text(value, what):
    return _index(TUNERSHOP_LOOKUPS, "TUNERSHOP_LOOKUPS", value, what)


def _count(items, what):
    if len(items) > 255:
        raise ValueError(f"{len(items)} {what} (at most 255)")
    return len(items)


def encode(types):
    out = [struct.pack(">B", _count(types, "types"))]
    for t in types:
        out.append(struct.pack(">BB", _text(t.name, "type name"), _count(t.groups, "groups")))
        for g in t.groups:
            icon = _index(TUNERSHOP_QUAD_LOOKUPS, "TUNERSHOP_QUAD_LOOKUPS", g.icon, "group icon")
            out.append(struct.pack(">4B", _text(g.name, "group name"), icon, _text(g.sound, "purchase sound"),
                                   _count(g.items, "items")))
            for i in g.items:
                name = _text(i.name, "item name")
                if name > 127:
                    raise ValueError(f"item name index {name} does not fit a signed byte")
                out.append(struct.pack(">b3i", name, i.cost, i.multiplier, i.asset))
    return b"".join(out)


# --- sample content ----------------------------------------------------------------------------

# Purchase sounds (sound ids): bodywork, acceleration, nitro, paint, vinyl.
SOUND_BODYWORK, SOUND_ACCEL, SOUND_NITRO, SOUND_PAINT, SOUND_VINYL = 23, 24, 25, 26, 27

# (group name, icon, sound, stage costs, stage multipliers); each group's stages are the four text
# ids after its name.
_PERFORMANCE = [
    (143, 232, SOUND_ACCEL, (2500, 5000, 9000, 14000), (1.04, 1.08, 1.13, 1.18)),  # top speed
    (148, 233, SOUND_ACCEL, (2000, 4500, 8000, 12500), (1.06, 1.12, 1.19, 1.26)),  # acceleration
    (153, 234, SOUND_ACCEL, (1500, 3500, 6500, 10000), (1.05, 1.10, 1.16, 1.22)),  # handling
    (138, 235, SOUND_NITRO, (3000, 6000, 10000, 15000), (1.10, 1.20, 1.30, 1.40)),  # nitro
]


def _range_items(first_name, count, first_cost, step, asset):
    """Item 0 "none" costing nothing, then count - 1 items of rising cost."""
    return [Item(first_name + k, 0 if k == 0 else first_cost + step * (k - 1), ONE, asset(k)) for k in range(count)]


def game_shop():
    performance = Type(136, [
        Group(name, icon, sound,
              [Item(name + 1 + k, cost, int(round(m * ONE)), 0) for k, (cost, m) in enumerate(zip(costs, mults))])
        for name, icon, sound, costs, mults in _PERFORMANCE])
    visual = Type(137, [
        Group(158, 236, SOUND_BODYWORK, [Item(159, 6000, ONE, 0)]),
        Group(160, 238, SOUND_PAINT, [Item(161, 1500, ONE, 0)]),
        Group(162, 239, SOUND_BODYWORK, _range_items(163, 17, 1200, 300, lambda k: SPOILER_MESH_BASE + k)),
        Group(180, 240, SOUND_BODYWORK, [Item(181, 800, ONE, 0)]),
        Group(182, 241, SOUND_VINYL, _range_items(183, 14, 900, 250, lambda k: k - 1)),
        Group(197, 242, SOUND_BODYWORK, _range_items(198, 17, 1500, 400, lambda k: WHEEL_MESH_BASE + k if k else -1)),
    ])
    return [performance, visual]


def table_files():
    return {"tunershop.bin": encode(game_shop())}
