"""A reader of the scene-graph objects of a .m3g file for the tests and the folder check, by the file format (framing by
m3gframe): user IDs, node transforms and children, meshes with their vertex positions, texture
coordinates and appearances, animation tracks with their keyframes. Other object types keep only
their user ID. Objects are dicts in table order; references are table indices (0 for none)."""

import struct

from . import m3gframe

GROUP, MESH, WORLD, APPEARANCE, COMPOSITING_MODE = 9, 14, 22, 3, 6
VERTEX_BUFFER, VERTEX_ARRAY, TRACK, SEQUENCE, TEXTURE, STRIPS = 21, 20, 2, 19, 17, 11
NODE_TYPES = {4: "Background", 5: "Camera", 9: "Group", 12: "Light", 14: "Mesh", 16: "SkinnedMesh",
              18: "Sprite3D", 22: "World"}


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.data, self.pos)
        self.pos += struct.calcsize("<" + fmt)
        return values if len(values) > 1 else values[0]

    def refs(self):
        return [self.take("I") for _ in range(self.take("I"))]


def _object3d(r, obj):
    obj["user_id"] = r.take("i")
    obj["tracks"] = r.refs()
    for _ in range(r.take("I")):
        r.take("I")
        r.pos += r.take("I")


def _transformable(r, obj):
    _object3d(r, obj)
    obj["translation"], obj["scale"], obj["orientation"] = (0.0, 0.0, 0.0), (1.0, 1.0, 1.0), None
    if r.take("B"):
        obj["translation"], obj["scale"], obj["orientation"] = r.take("3f"), r.take("3f"), r.take("4f")
    if r.take("B"):
        r.take("16f")


def _node(r, obj):
    _transformable(r, obj)
    obj["rendering"], _, _ = r.take("BBB")
    r.pos += 4  # scope
    if r.take("B"):
        r.pos += 2 + 8


def decode(kind, data):
    obj = {"type": kind}
    r = Reader(data)
    if kind in (0, 255):
        return obj
    if kind in NODE_TYPES or kind == TEXTURE:
        (_node if kind in NODE_TYPES else _transformable)(r, obj)
    else:
        _object3d(r, obj)
    if kind in (GROUP, WORLD):
        obj["children"] = r.refs()
    elif kind == MESH:
        obj["vertex_buffer"] = r.take("I")
        obj["submeshes"] = [r.take("II") for _ in range(r.take("I"))]
    elif kind == TEXTURE:
        obj["image"] = r.take("I")
    elif kind == APPEARANCE:
        obj["layer"], obj["compositing_mode"], _, obj["polygon_mode"], _ = r.take("bIIII")
        obj["textures"] = r.refs()
    elif kind == COMPOSITING_MODE:
        r.take("BBBB")
        obj["blending"] = r.take("B")
    elif kind == VERTEX_BUFFER:
        r.take("4B")
        obj["positions"] = r.take("I")
        obj["position_bias"], obj["position_scale"] = r.take("3f"), r.take("f")
        obj["normals"], obj["colors"] = r.take("II")
        obj["texcoords"] = [(r.take("I"), r.take("3f"), r.take("f")) for _ in range(r.take("I"))]
    elif kind == VERTEX_ARRAY:
        ctype, count, encoding, vertices = r.take("BBBH")
        assert encoding == 0, "the reader takes plain arrays only"
        fmt = {1: "b", 2: "h", 3: "i", 4: "f"}[ctype]
        values = [r.take(fmt) for _ in range(count * vertices)]
        obj["values"] = [tuple(values[i:i + count]) for i in range(0, len(values), count)]
    elif kind == STRIPS:
        encoding = r.take("B")
        if encoding < 128:
            first = r.take({0: "I", 1: "B", 2: "H"}[encoding])
            obj["indices"] = None
        else:
            fmt = {128: "I", 129: "B", 130: "H"}[encoding]
            obj["indices"] = [r.take(fmt) for _ in range(r.take("I"))]
        obj["lengths"] = [r.take("I") for _ in range(r.take("I"))]
        if obj["indices"] is None:
            obj["indices"] = list(range(first, first + sum(obj["lengths"])))
    elif kind == TRACK:
        obj["sequence"], obj["controller"], obj["property"] = r.take("III")
    elif kind == SEQUENCE:
        obj["interpolation"], obj["repeat"], encoding = r.take("BBB")
        assert encoding == 0, "the reader takes float keyframes only"
        obj["duration"], first, last, components, count = r.take("IIIII")
        obj["keyframes"] = [(r.take("I"), r.take(f"{components}f") if components > 1 else (r.take("f"),))
                            for _ in range(count)]
    return obj


class Scene:
    """The objects of a file by table index (1 is the header), with lookups by user ID."""

    def __init__(self, data):
        sections = m3gframe.read_sections(data)
        assert all(s.checksum_ok for s in sections)
        self.objects = [None] + [decode(kind, d) for s in sections for kind, d in s.objects]
        referenced = set()
        for obj in self.objects[1:]:
            for key in ("children", "tracks", "textures"):
                referenced.update(obj.get(key, ()))
            for key in ("vertex_buffer", "positions", "normals", "colors", "sequence", "controller", "compositing_mode",
                        "polygon_mode", "image"):
                referenced.add(obj.get(key, 0))
            for ib, app in obj.get("submeshes", ()):
                referenced.update((ib, app))
            for array, _, _ in obj.get("texcoords", ()):
                referenced.add(array)
        self.roots = [i for i in range(2, len(self.objects)) if i not in referenced]
        self.parent = {c: i for i, obj in enumerate(self.objects) if obj for c in obj.get("children", ())}

    def with_id(self, user_id):
        """Table indices of the objects with this user ID."""
        return [i for i, obj in enumerate(self.objects) if obj and obj.get("user_id") == user_id]

    def node(self, user_id):
        """The one object with this user ID, which must be a node; None when there is none."""
        found = self.with_id(user_id)
        assert len(found) <= 1, f"user ID {user_id} on {len(found)} objects"
        if not found:
            return None
        assert self.objects[found[0]]["type"] in NODE_TYPES, f"user ID {user_id} is not on a node"
        return found[0]

    def positions(self, mesh):
        """The vertex positions of a mesh with the buffer's scale and bias applied."""
        vb = self.objects[self.objects[mesh]["vertex_buffer"]]
        s, bias = vb["position_scale"], vb["position_bias"]
        return [tuple(b + s * v for b, v in zip(bias, p)) for p in self.objects[vb["positions"]]["values"]]

    def points_under(self, index):
        """The vertex positions of every mesh under a node."""
        return [p for m in self.meshes_under(index) for p in self.positions(m)]

    def texcoords(self, mesh, unit=0):
        vb = self.objects[self.objects[mesh]["vertex_buffer"]]
        array, bias, scale = vb["texcoords"][unit]
        return [(bias[0] + scale * s, bias[1] + scale * t) for s, t in self.objects[array]["values"]]

    def triangles(self, mesh):
        """[((p0, p1, p2), (st0, st1, st2))] of a mesh's first submesh, each wound as drawn."""
        strips = self.objects[self.objects[mesh]["submeshes"][0][0]]
        points, coords = self.positions(mesh), self.texcoords(mesh)
        out, at = [], 0
        for length in strips["lengths"]:
            strip = strips["indices"][at:at + length]
            at += length
            for k in range(length - 2):
                a, b, c = strip[k:k + 3]
                if k % 2:
                    a, b = b, a
                out.append(((points[a], points[b], points[c]), (coords[a], coords[b], coords[c])))
        return out

    def meshes_under(self, index):
        obj = self.objects[index]
        if obj["type"] == MESH:
            return [index]
        return [m for c in obj.get("children", ()) for m in self.meshes_under(c)]

    def tracks(self, index, prop):
        """[(keyframes, sequence)] of the node's tracks of a property, in order."""
        out = []
        for t in self.objects[index]["tracks"]:
            track = self.objects[t]
            if track["property"] == prop:
                out.append((self.objects[track["sequence"]]["keyframes"], self.objects[track["sequence"]]))
        return out

    def blendings(self, index):
        """The blending of every mesh's first appearance under a node (None without a mode)."""
        out = []
        for m in self.meshes_under(index):
            app = self.objects[self.objects[m]["submeshes"][0][1]]
            mode = app["compositing_mode"]
            out.append(self.objects[mode]["blending"] if mode else None)
        return out
