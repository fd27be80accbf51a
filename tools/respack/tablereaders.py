"""Readers of the data tables cars.bin, objects.bin, tunershop.bin, tracks.bin, splines.bin and the
per-event track layout files, written from the formats alone (not from respack's writers), for the
tests and the folder check. Each raises Damaged on a file that ends early, holds bytes after its
last record, or stores an index outside the lookup table it is read through."""

import struct

from . import lookups
from .tracklayout import Layout, PlacedObject, Section


class Damaged(ValueError):
    pass


class _Bytes:
    def __init__(self, data):
        self.data, self.at = data, 0

    def __call__(self, fmt):
        size = struct.calcsize(fmt)
        if self.at + size > len(self.data):
            raise Damaged(f"ends at byte {len(self.data)}, a record needs {self.at + size}")
        values = struct.unpack_from(fmt, self.data, self.at)
        self.at += size
        return values

    def finish(self):
        if self.at != len(self.data):
            raise Damaged(f"{len(self.data) - self.at} bytes left over")


def _look(table, index):
    values = lookups.TABLES[table]
    if not 0 <= index < len(values):
        raise Damaged(f"index {index} outside {table}")
    return values[index]


def read_cars(data):
    """The cars of a cars.bin as dicts, the lookups applied."""
    take = _Bytes(data)
    (count,) = take(">B")
    cars = []
    for _ in range(count):
        car = {}
        keys = ("make", "description", "sector", "chassis", "texture", "bodykit")
        car.update(zip(keys, (_look("CAR_LOOKUPS", i) for i in take(">6B"))))
        car["unlock_sector"], car["unlock_event"] = take(">bb")
        car["style_points"], car["price"], car["upgrade_scale"], car["flags"] = take(">4i")
        (car["colour"],) = take(">I")
        (car["wheels"],) = take(">b")
        car["chassis_y"] = take(">4i")
        car["handling"] = take(">7i")
        (gears,) = take(">b")
        car["gears"] = [take(">ii") for _ in range(gears)]
        car["engine"] = tuple(_look("CAR_LOOKUPS", i) for i in take(">3B"))
        cars.append(car)
    take.finish()
    return cars


def read_objects(data):
    """The types of an objects.bin as dicts, the lookups applied."""
    take = _Bytes(data)
    (count,) = take(">b")
    types = []
    for _ in range(count):
        car, mesh, flags, cost, weight, health, colour = take(">hhbhiiI")
        types.append(dict(car=_look("OBJECT_LOOKUPS", car), mesh=_look("OBJECT_LOOKUPS", mesh), flags=flags,
                          cost=cost, weight=weight, health=health, colour=colour))
    take.finish()
    return types


def read_shop(data):
    """[(name, [(name, icon, sound, [(name, cost, multiplier, asset)])])] of a tunershop.bin, the
    lookups applied."""
    take = _Bytes(data)
    types = []
    (t,) = take(">B")
    for _ in range(t):
        name, g = take(">BB")
        groups = []
        for _ in range(g):
            gname, icon, sound, n = take(">4B")
            items = []
            for _ in range(n):
                iname, cost, mult, asset = take(">b3i")
                items.append((_look("TUNERSHOP_LOOKUPS", iname), cost, mult, asset))
            groups.append((_look("TUNERSHOP_LOOKUPS", gname), _look("TUNERSHOP_QUAD_LOOKUPS", icon),
                           _look("TUNERSHOP_LOOKUPS", sound), items))
        types.append((_look("TUNERSHOP_LOOKUPS", name), groups))
    take.finish()
    return types


def read_tracks(data):
    """(environments, tracks) of a tracks.bin as tuples of the stored values."""
    take = _Bytes(data)
    (e,) = take(">b")
    envs = [take(">4Hi") for _ in range(e)]
    (t,) = take(">b")
    tracks = [take(">BHbi") for _ in range(t)]
    take.finish()
    return envs, tracks


def read_splines(data):
    """[(box, [(x, y, z, rating)])] of a splines.bin."""
    take = _Bytes(data)
    (s,) = take(">b")
    pieces = []
    for _ in range(s):
        box = take(">4i")
        (n,) = take(">b")
        pieces.append((box, [take(">3ib") for _ in range(n)]))
    take.finish()
    return pieces


def read_layout(data):
    """A track layout file as a tracklayout.Layout of the game's identifiers."""
    take = _Bytes(data)
    (n,) = take(">B")
    sections = []
    for _ in range(n):
        x, z, rotation, flags, kind, p = take(">ffhhHB")
        pieces = [take(">hH") for _ in range(p)]
        sections.append(Section(x, z, rotation, flags, _look("TRACK_SECTION_LOOKUPS", kind),
                                [(_look("TRACK_SECTION_LOOKUPS", k), child) for k, child in pieces]))
    (m,) = take(">h")
    objects = []
    for _ in range(m):
        x, z, yaw, kind = take(">iihh")
        objects.append(PlacedObject(x, z, yaw, _look("TRACK_SECTION_LOOKUPS", kind)))
    take.finish()
    return Layout(sections, objects)
