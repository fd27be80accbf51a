"""quads.bin, the screen-space quad layer's data file: its records, its byte format and a JSON
description of the tables as written.

The file has no header: six sections follow each other, each opened by its record count (s8 for
the blend modes, s16 for the others), every value a signed big-endian integer.

1. blend modes: the count only (number i blends as QUAD_BLENDING[i]);
2. images: per image an s16 image-table number k (resource id QUAD_TEXTURE[k]);
3. texture regions, 14 bytes: image, blend, filter, x, y, width, height (s16 each); y counts down
   from the image's top row; a width or height of 0 is the whole image, a negative one mirrors;
4. groups, 11 bytes: parent (s16, -1 the root), visible (s8), first child, child count, first
   mesh, mesh count (s16 each);
5. meshes, 24 bytes: group, region, scope, layer, x, y, width, height, rotation (s16 each), alpha
   (s32, 16.16), anchor bits (s8), visible (s8). x and y are pixels from the screen point the
   anchor bits choose; a negative width w is screen width + 1 + w (the same for height);
6. animations: tag (s16), attribute count A (s8), A x (mesh s16, kind s8), keyframe count K (s8),
   K x (milliseconds to the next keyframe s32, A values s32 16.16).
"""

import json
import struct
from dataclasses import dataclass, field

ONE = 65536  # 1.0 in 16.16

# Resource id of each image-table number k.
QUAD_TEXTURE = (
    223, 238, 271, 272, 284, 158, 157, 372, 373, 161, 162, 163, 164, 165, 166, 172, 346, 338, 315, 340, 317, 342,
    319, 331, 308, 332, 309, 336, 313, 324, 301, 326, 303, 386, 388, 387, 295, 293, 296, 294, 358, 352, 353, 355,
    359, 360, 348, 349, 361, 135, 136, 130, 131, 129, 128, 132, 133, 134, 389, 390, 137, 138, 147, 139, 140, 141,
    142, 143, 127, 125, 126, 144, 145, 146, 155, 156, 154, 152, 153, 148, 149, 150, 151, 391, 112, 241, 269, 270,
    268, 242, 224, 225, 226, 227, 228, 229, 230, 231, 364, 266, 216, 183, 263, 264, 262, 248, 265, 260, 259, 261,
    258, 254, 257, 255, 219, 220, 250, 249, 253, 217, 218, 256, 252, 251, 267, 376, 377, 378, 379, 380, 381, 382,
    383, 285, 286, 287, 288, 289, 290, 291, 292, 276, 277, 278, 279, 280, 281, 282, 283, 384, 240, 243, 232, 173,
    169, 168, 175, 215, 210, 233, 234, 211, 213, 212, 214, 244, 188, 298, 196, 189, 181, 197, 193, 185, 198, 199,
    186, 187, 192, 191, 202, 206, 176, 200, 180, 201, 207, 297, 299, 195, 208, 205, 177, 184, 190, 178, 179, 194,
    203, 204, 182, 209, 221, 222, 174, 170, 239, 171, 246, 247, 245, 236, 237, 235, 396, 274, 275, 160, 159, 399,
    400, 401, 402, 397, 398, 403, 404, 405, 406, 407)
BLEND_ALPHA, BLEND_ADD = 0, 1  # blend-mode numbers: CompositingMode ALPHA (64), ALPHA_ADD (65)
MAX_BLEND_MODES = 2
FILTERS = 1  # filter numbers: 0 only (FILTER_LINEAR)

# Anchor bits of a stored mesh.
ANCHOR_LEFT, ANCHOR_HCENTER, ANCHOR_RIGHT = 0x1, 0x2, 0x4
ANCHOR_TOP, ANCHOR_VCENTER, ANCHOR_BOTTOM = 0x8, 0x10, 0x20
CENTRE = ANCHOR_HCENTER | ANCHOR_VCENTER

# Animated attribute kinds.
OFFSET_X, OFFSET_Y, WIDTH, HEIGHT, ALPHA, ROTATION = range(6)

SCREEN = (1024, 600)  # the tablet's canvas, for the resolved positions of the description


@dataclass
class Region:
    image: int
    x: int
    y: int
    width: int
    height: int
    blend: int = BLEND_ALPHA
    filter: int = 0


@dataclass
class Group:
    parent: int = -1
    visible: bool = False
    first_child: int = 0
    child_count: int = 0
    first_mesh: int = 0
    mesh_count: int = 0


@dataclass
class Mesh:
    group: int
    region: int
    x: int = 0
    y: int = 0
    width: int = 16
    height: int = 16
    anchor: int = 0
    scope: int = 1
    layer: int = 0
    rotation: int = 0
    alpha: int = ONE
    visible: bool = True


@dataclass
class Animation:
    tag: int
    attributes: list = field(default_factory=list)  # (mesh, kind)
    keyframes: list = field(default_factory=list)  # (milliseconds to the next, [value per attribute])


@dataclass
class QuadData:
    blend_modes: int = MAX_BLEND_MODES
    images: list = field(default_factory=list)  # image-table numbers
    regions: list = field(default_factory=list)
    groups: list = field(default_factory=list)
    meshes: list = field(default_factory=list)
    animations: list = field(default_factory=list)


def check(q):
    """Raises ValueError unless every number refers to an existing record and fits its field."""

    def need(ok, what):
        if not ok:
            raise ValueError("quads: " + what)

    def s16(v, what):
        need(-0x8000 <= v <= 0x7FFF, f"{what} = {v} does not fit 16 bits")

    need(0 <= q.blend_modes <= MAX_BLEND_MODES, "blend-mode count")
    for what, table in (("images", q.images), ("regions", q.regions), ("groups", q.groups),
                        ("meshes", q.meshes), ("animations", q.animations)):
        need(len(table) <= 0x7FFF, what + " count")
    for i, k in enumerate(q.images):
        need(0 <= k < len(QUAD_TEXTURE), f"image {i}: image-table number {k}")
    for i, r in enumerate(q.regions):
        need(0 <= r.image < len(q.images), f"region {i}: image {r.image}")
        need(0 <= r.blend < q.blend_modes, f"region {i}: blend {r.blend}")
        need(0 <= r.filter < FILTERS, f"region {i}: filter {r.filter}")
        for name in ("x", "y", "width", "height"):
            s16(getattr(r, name), f"region {i} {name}")
    for i, g in enumerate(q.groups):
        need(-1 <= g.parent < len(q.groups) and g.parent != i, f"group {i}: parent {g.parent}")
        need(g.child_count >= 0 and 0 <= g.first_child and g.first_child + g.child_count <= len(q.groups),
             f"group {i}: children")
        need(g.mesh_count >= 0 and 0 <= g.first_mesh and g.first_mesh + g.mesh_count <= len(q.meshes),
             f"group {i}: meshes")
        for c in range(g.first_child, g.first_child + g.child_count):
            need(q.groups[c].parent == i, f"group {i}: child {c} has parent {q.groups[c].parent}")
        for m in range(g.first_mesh, g.first_mesh + g.mesh_count):
            need(q.meshes[m].group == i, f"group {i}: mesh {m} names group {q.meshes[m].group}")
    for i in range(len(q.groups)):  # parent chains end at the root
        seen, g = set(), i
        while g != -1:
            need(g not in seen, f"group {i}: parent chain loops")
            seen.add(g)
            g = q.groups[g].parent
    for i, m in enumerate(q.meshes):
        need(0 <= m.group < len(q.groups), f"mesh {i}: group {m.group}")
        need(0 <= m.region < len(q.regions), f"mesh {i}: region {m.region}")
        for name in ("x", "y", "width", "height", "rotation", "scope", "layer"):
            s16(getattr(m, name), f"mesh {i} {name}")
        need(-0x80 <= m.anchor <= 0x7F, f"mesh {i}: anchor")
    for i, a in enumerate(q.animations):
        s16(a.tag, f"animation {i} tag")
        need(len(a.attributes) <= 0x7F and len(a.keyframes) <= 0x7F, f"animation {i}: counts")
        for mesh, kind in a.attributes:
            need(0 <= mesh < len(q.meshes), f"animation {i}: mesh {mesh}")
            need(0 <= kind <= ROTATION, f"animation {i}: kind {kind}")
        for ms, values in a.keyframes:
            need(ms >= 0 and len(values) == len(a.attributes), f"animation {i}: keyframe")


def encode(q):
    """The bytes of quads.bin."""
    check(q)
    out = [struct.pack(">b", q.blend_modes), struct.pack(">h", len(q.images))]
    out += [struct.pack(">h", k) for k in q.images]
    out.append(struct.pack(">h", len(q.regions)))
    out += [struct.pack(">7h", r.image, r.blend, r.filter, r.x, r.y, r.width, r.height) for r in q.regions]
    out.append(struct.pack(">h", len(q.groups)))
    out += [struct.pack(">hbhhhh", g.parent, 1 if g.visible else 0, g.first_child, g.child_count, g.first_mesh,
                        g.mesh_count) for g in q.groups]
    out.append(struct.pack(">h", len(q.meshes)))
    out += [struct.pack(">9hibb", m.group, m.region, m.scope, m.layer, m.x, m.y, m.width, m.height, m.rotation,
                        m.alpha, m.anchor, 1 if m.visible else 0) for m in q.meshes]
    out.append(struct.pack(">h", len(q.animations)))
    for a in q.animations:
        out.append(struct.pack(">hb", a.tag, len(a.attributes)))
        out += [struct.pack(">hb", mesh, kind) for mesh, kind in a.attributes]
        out.append(struct.pack(">b", len(a.keyframes)))
        for ms, values in a.keyframes:
            out.append(struct.pack(f">i{len(values)}i", ms, *values))
    return b"".join(out)


def resolve(m, screen=SCREEN):
    """The reader's 16.16 centre and size of a stored mesh on a canvas of the given size."""
    sw, sh = screen
    w = sw + 1 + m.width if m.width < 0 else m.width
    h = sh + 1 + m.height if m.height < 0 else m.height
    x, y = m.x * ONE, m.y * ONE
    if m.anchor & ANCHOR_HCENTER:
        x += sw * ONE // 2
    elif m.anchor & ANCHOR_RIGHT:
        x += sw * ONE
    if m.anchor & ANCHOR_VCENTER:
        y += sh * ONE // 2
    elif m.anchor & ANCHOR_BOTTOM:
        y += sh * ONE
    if w % 2:
        x -= ONE // 2
    if h % 2:
        y -= ONE // 2
    return {"x": x, "y": y, "width": w * ONE, "height": h * ONE, "rotation": m.rotation * ONE}


def describe(q, notes=None, screen=SCREEN):
    """The tables as written, for the reader's tests: plain JSON types, records in file order."""
    return {
        "format": "quads.bin description 1",
        "screen": list(screen),
        "blend_modes": q.blend_modes,
        "images": [{"table": k, "resource": QUAD_TEXTURE[k]} for k in q.images],
        "regions": [{"image": r.image, "blend": r.blend, "filter": r.filter, "x": r.x, "y": r.y, "width": r.width,
                     "height": r.height} for r in q.regions],
        "groups": [{"parent": g.parent, "visible": g.visible, "first_child": g.first_child,
                    "child_count": g.child_count, "first_mesh": g.first_mesh, "mesh_count": g.mesh_count}
                   for g in q.groups],
        "meshes": [{"group": m.group, "region": m.region, "scope": m.scope, "layer": m.layer, "x": m.x, "y": m.y,
                    "width": m.width, "height": m.height, "rotation": m.rotation, "alpha": m.alpha,
                    "anchor": m.anchor, "visible": m.visible, "resolved": resolve(m, screen)} for m in q.meshes],
        "animations": [{"tag": a.tag, "attributes": [{"mesh": mesh, "kind": kind} for mesh, kind in a.attributes],
                        "durations": [ms for ms, _ in a.keyframes], "values": [list(v) for _, v in a.keyframes]}
                       for a in q.animations],
        "notes": notes or {},
    }


def description_json(doc):
    """The description as JSON text, one record of each table per line."""
    lines = []
    for k, v in doc.items():
        if isinstance(v, list) and v and isinstance(v[0], dict):
            lines.append(f" {json.dumps(k)}: [\n" + ",\n".join("  " + json.dumps(r) for r in v) + "\n ]")
        elif isinstance(v, dict):
            lines.append(f" {json.dumps(k)}: {{\n" + ",\n".join(f"  {json.dumps(n)}: {json.dumps(t)}"
                                                              for n, t in v.items()) + "\n }")
        else:
            lines.append(f" {json.dumps(k)}: {json.dumps(v)}")
    return "{\n" + ",\n".join(lines) + "\n}\n"
