"""A small reader of events.bin for the tests and the folder check, written from the format alone (not from respack's
writer). Indices are turned into values through respack's lookup tables (themselves compared with
the game's). It refuses what the game's reader refuses for the file's shape: short files, trailing
bytes, negative counts, indices outside their tables, types outside 0 to 9 and slots outside 0 to 7."""

import struct

from . import lookups


class Damaged(ValueError):
    pass


class _Bytes:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, fmt):
        size = struct.calcsize(">" + fmt)
        if self.at + size > len(self.data):
            raise Damaged(f"read past the end at byte {self.at}")
        values = struct.unpack_from(">" + fmt, self.data, self.at)
        self.at += size
        return values if len(values) > 1 else values[0]

    def count(self):
        n = self.take("b")
        if n < 0:
            raise Damaged(f"negative count {n} before byte {self.at}")
        return n

    def look(self, table, fmt="b"):
        index = self.take(fmt)
        values = lookups.TABLES[table]
        if not 0 <= index < len(values):
            raise Damaged(f"index {index} outside {table}")
        return values[index]


def _low_byte(value):
    return (value & 0xFF) - 256 if value & 0x80 else value & 0xFF


def _event(b):
    e = {"title": b.look("STRING_EVENT_TITLES", "h"), "type": b.take("b")}
    if not 0 <= e["type"] <= 9:
        raise Damaged(f"event type {e['type']}")
    e.update(track=_low_byte(b.look("EVENTS_LOOKUPS")), laps=b.take("b"))
    e.update(zip(("purse", "skill_min", "skill_max", "traffic_density"), b.take("4i")))
    e.update(zip(("max_traffic", "traffic_flags", "hot_health_limit"), b.take("bbi")))
    e["hot_car"] = b.look("EVENTS_LOOKUPS")
    e.update(zip(("hot_colour", "target_score", "time_limit", "hostile_skill", "cop_target"), b.take("iihih")))
    e["quads"] = tuple(b.look("EVENTS_QUAD_LOOKUPS") for _ in range(4))
    e["scripts"] = []
    for _ in range(b.count()):
        slot = b.take("b")
        if not 0 <= slot < 8:
            raise Damaged(f"slot {slot}")
        steps = [{"speaker": b.look("CUTSCENE_ANIMS"), "animation": b.look("CUTSCENE_ANIMS"),
                  "text": b.look("CUTSCENE_STRINGS")} for _ in range(b.count())]
        e["scripts"].append((slot, steps))
    e["rivals"] = []
    for _ in range(b.count()):
        car = b.look("EVENT_OPPONENTS")
        colour, spoiler = b.take("ib")
        e["rivals"].append({"car": car, "colour": colour, "spoiler": spoiler})
    return e


def read(data):
    """The sectors of events.bin as plain dicts: name, quads, rect, events (each event's fields,
    its scripts as (slot, [steps]) in file order and its rivals)."""
    b = _Bytes(data)
    sectors = []
    for _ in range(b.count()):
        sector = {"name": b.look("EVENTS_LOOKUPS"), "quads": tuple(b.look("EVENTS_QUAD_LOOKUPS") for _ in range(9)),
                  "rect": b.take("4h")}
        sector["events"] = [_event(b) for _ in range(b.count())]
        sectors.append(sector)
    if b.at != len(data):
        raise Damaged(f"{len(data) - b.at} bytes left over")
    return sectors
