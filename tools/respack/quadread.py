"""A small reader of quads.bin for the tests and the folder check, written from the format alone (not from respack's
writer). It refuses what the game's reader refuses: short files, trailing bytes, negative counts,
more than 2 blend modes, image-table numbers of 230 or more, filters other than 0, numbers outside
their tables, child and mesh ranges past their tables, parent chains that loop, attribute kinds
outside 0-5 and negative keyframe counts."""

import struct

IMAGE_TABLE = 230


class Damaged(ValueError):
    pass


class _Bytes:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.at + size > len(self.data):
            raise Damaged(f"read past the end at byte {self.at}")
        values = struct.unpack_from(fmt, self.data, self.at)
        self.at += size
        return values

    def count(self, fmt):
        (n,) = self.take(fmt)
        if n < 0:
            raise Damaged(f"negative count {n}")
        return n


def _need(ok, what):
    if not ok:
        raise Damaged(what)


def read(data):
    """The tables of quads.bin as plain dicts, in the description's field names."""
    b = _Bytes(data)
    blend_modes = b.count(">b")
    _need(blend_modes <= 2, f"{blend_modes} blend modes")
    images = [b.take(">h")[0] for _ in range(b.count(">h"))]
    regions = [dict(zip(("image", "blend", "filter", "x", "y", "width", "height"), b.take(">7h")))
               for _ in range(b.count(">h"))]
    groups = [dict(zip(("parent", "visible", "first_child", "child_count", "first_mesh", "mesh_count"),
                       b.take(">hbhhhh"))) for _ in range(b.count(">h"))]
    meshes = [dict(zip(("group", "region", "scope", "layer", "x", "y", "width", "height", "rotation", "alpha", "anchor",
                        "visible"), b.take(">9hibb"))) for _ in range(b.count(">h"))]
    animations = []
    for _ in range(b.count(">h")):
        (tag,) = b.take(">h")
        attributes = [dict(zip(("mesh", "kind"), b.take(">hb"))) for _ in range(b.count(">b"))]
        durations, values = [], []
        for _ in range(b.count(">b")):
            durations.append(b.take(">i")[0])
            values.append(list(b.take(f">{len(attributes)}i")))
        animations.append({"tag": tag, "attributes": attributes, "durations": durations, "values": values})
    _need(b.at == len(data), f"{len(data) - b.at} bytes after the last animation")
    for g in groups:
        g["visible"] = g["visible"] != 0
    for m in meshes:
        m["visible"] = m["visible"] != 0

    for k in images:
        _need(0 <= k < IMAGE_TABLE, f"image-table number {k}")
    for i, r in enumerate(regions):
        _need(0 <= r["image"] < len(images), f"region {i}: image {r['image']}")
        _need(0 <= r["blend"] < blend_modes, f"region {i}: blend {r['blend']}")
        _need(r["filter"] == 0, f"region {i}: filter {r['filter']}")
    for i, g in enumerate(groups):
        _need(-1 <= g["parent"] < len(groups), f"group {i}: parent {g['parent']}")
        _need(g["child_count"] >= 0 and 0 <= g["first_child"] <= len(groups) - g["child_count"], f"group {i}: children")
        _need(g["mesh_count"] >= 0 and 0 <= g["first_mesh"] <= len(meshes) - g["mesh_count"], f"group {i}: meshes")
    for i in range(len(groups)):
        seen, g = set(), i
        while g != -1:
            _need(g not in seen, f"group {i}: parent chain loops")
            seen.add(g)
            g = groups[g]["parent"]
        seen, todo = set(), [i]  # child ranges must not lead back to a group already on the way
        while todo:
            g = todo.pop()
            _need(g not in seen, f"group {i}: child ranges loop")
            seen.add(g)
            todo += range(groups[g]["first_child"], groups[g]["first_child"] + groups[g]["child_count"])
    for i, m in enumerate(meshes):
        _need(0 <= m["group"] < len(groups), f"mesh {i}: group {m['group']}")
        _need(0 <= m["region"] < len(regions), f"mesh {i}: region {m['region']}")
    for i, a in enumerate(animations):
        for at in a["attributes"]:
            _need(0 <= at["mesh"] < len(meshes), f"animation {i}: mesh {at['mesh']}")
            _need(0 <= at["kind"] <= 5, f"animation {i}: kind {at['kind']}")
    return {"blend_modes": blend_modes, "images": images, "regions": regions, "groups": groups, "meshes": meshes,
            "animations": animations}
