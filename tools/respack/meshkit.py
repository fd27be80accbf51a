"""A builder of small textured meshes for the model scenes: quads and triangles with flat normals
and per-corner texture coordinates, written as one m3g.Mesh (SHORT positions on a 1/256 grid,
BYTE normals, SHORT texture coordinates on a 1/4096 grid, one strip per face).

Faces are wound counter-clockwise seen from outside: a face is given with a point it faces away
from (`inside`), and its corners are reordered when they wind the other way, so every face
survives back-face culling. Texture coordinates are (s, t) with t = 0 at the image's first stored
row; `Atlas` turns pixel rectangles of a picture (top row first) into such coordinates.
"""

import math

from . import m3g

POSITION_SCALE = 1 / 256
TEXCOORD_SCALE = 1 / 4096


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _normalised(v):
    n = math.sqrt(_dot(v, v))
    return (0.0, 1.0, 0.0) if n == 0 else (v[0] / n, v[1] / n, v[2] / n)


def face_normal(points):
    """Newell's normal of a planar polygon, normalised."""
    n = [0.0, 0.0, 0.0]
    for i, p in enumerate(points):
        q = points[(i + 1) % len(points)]
        n[0] += (p[1] - q[1]) * (p[2] + q[2])
        n[1] += (p[2] - q[2]) * (p[0] + q[0])
        n[2] += (p[0] - q[0]) * (p[1] + q[1])
    return _normalised(tuple(n))


class Atlas:
    """Pixel rectangles of a width x height picture as texture coordinates."""

    def __init__(self, width, height):
        self.width, self.height = width, height

    def st(self, px, py):
        """(s, t) of picture point (px, py), y counted down from the picture's top."""
        return (px / self.width, 1.0 - py / self.height)

    def mapper(self, box, u_range, v_range):
        """A function (u, v) -> (s, t) that maps u_range onto the box's left..right and v_range onto
        its bottom..top (box = left, top, right, bottom in pixels)."""
        left, top, right, bottom = box
        (u0, u1), (v0, v1) = u_range, v_range

        def f(u, v):
            a = (u - u0) / (u1 - u0) if u1 != u0 else 0.5
            b = (v - v0) / (v1 - v0) if v1 != v0 else 0.5
            return self.st(left + a * (right - left), bottom - b * (bottom - top))

        return f


class MeshBuilder:
    def __init__(self):
        self.positions, self.normals, self.texcoords, self.indices, self.lengths = [], [], [], [], []

    def face(self, points, uv, inside=None, normal=None):
        """A convex planar polygon of 3 or more points; uv is a function of a point giving its (s, t)
        or a list of (s, t) per point. inside: a point the face looks away from."""
        points = [tuple(float(c) for c in p) for p in points]
        uvs = list(uv) if not callable(uv) else [uv(p) for p in points]
        n = normal or face_normal(points)
        if inside is not None:
            centre = tuple(sum(p[i] for p in points) / len(points) for i in range(3))
            if _dot(n, _sub(centre, inside)) < 0:
                points.reverse()
                uvs.reverse()
                n = (-n[0], -n[1], -n[2])
        base = len(self.positions)
        for p, st in zip(points, uvs):
            self.positions.append(p)
            self.normals.append(n)
            self.texcoords.append(st)
        order = _strip_of_polygon(len(points))
        self.indices += [base + i for i in order]
        self.lengths.append(len(order))

    def box(self, lo, hi, uv, inside=None):
        """An axis-aligned box from corner lo to corner hi; uv(point, normal) -> (s, t)."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        centre = ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2)
        faces = [
            [(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)],
            [(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)],
            [(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)],
            [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)],
            [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)],
            [(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)],
        ]
        for corners in faces:
            n = face_normal(corners)
            self.face(corners, lambda p, n=n: uv(p, n), inside=centre if inside is None else inside)

    def empty(self):
        return not self.positions

    def mesh(self, user_id=0, appearance=None, default_color=0xFFFFFFFF, scale=1.0):
        """The faces so far as one mesh of one submesh (a plain appearance when none is given), its
        positions multiplied by scale (texture coordinates and normals stay)."""
        if self.empty():
            raise ValueError("a mesh needs at least one face")
        positions = m3g.VertexArray(component_type=m3g.VertexArray.SHORT, component_count=3,
                                    values=[tuple(_grid(c * scale, POSITION_SCALE) for c in p) for p in self.positions])
        normals = m3g.VertexArray(component_type=m3g.VertexArray.BYTE, component_count=3,
                                  values=[tuple(max(-127, min(127, round(c * 127))) for c in n) for n in self.normals])
        texcoords = m3g.VertexArray(component_type=m3g.VertexArray.SHORT, component_count=2,
                                    values=[tuple(_grid(c, TEXCOORD_SCALE) for c in st) for st in self.texcoords])
        vb = m3g.VertexBuffer(default_color=default_color, positions=positions, position_scale=POSITION_SCALE,
                              normals=normals, texcoords=[m3g.TexCoords(array=texcoords, scale=TEXCOORD_SCALE)])
        strips = m3g.TriangleStripArray(indices=list(self.indices), strip_lengths=list(self.lengths))
        return m3g.Mesh(user_id=user_id, vertex_buffer=vb,
                        submeshes=[m3g.Submesh(index_buffer=strips, appearance=appearance or plain_appearance())])


def _strip_of_polygon(n):
    """Strip order of a convex polygon 0..n-1 (counter-clockwise): 0, 1, n-1, 2, n-2, 3, ..."""
    order = [0, 1]
    lo, hi = 2, n - 1
    while lo <= hi:
        order.append(hi)
        hi -= 1
        if lo <= hi:
            order.append(lo)
            lo += 1
    return order


def _grid(value, step):
    stored = round(value / step)
    if not -32768 <= stored <= 32767:
        raise ValueError(f"{value} does not fit a 16-bit grid of {step}")
    return stored


def plain_appearance(blending=None, culling=m3g.PolygonMode.CULL_BACK, layer=0, texture=None):
    """An appearance without ids: polygon mode, optional compositing mode and texture."""
    mode = m3g.CompositingMode(blending=blending, depth_write_enabled=blending in (None, m3g.CompositingMode.REPLACE)) \
        if blending is not None else None
    return m3g.Appearance(layer=layer, compositing_mode=mode, polygon_mode=m3g.PolygonMode(culling=culling),
                          textures=[texture] if texture is not None else [])


class StripBuilder:
    """Long ribbons as triangle strips over shared vertices, each vertex with texture coordinates and
    an RGB colour (the texture modulates it), without normals: for scenery drawn unlit. Strips are
    grouped into submeshes, each with its own appearance; positions and texture coordinates are
    SHORT values on the grids given to mesh()."""

    def __init__(self):
        self.positions, self.texcoords, self.colours = [], [], []
        self.groups = []  # [appearance, indices, lengths]

    def submesh(self, appearance):
        """Strips from here on belong to a new submesh dressed by the appearance."""
        self.groups.append([appearance, [], []])

    def strip(self, points, uvs, colours):
        """One strip: points, their (s, t) and their (r, g, b), or one colour for all."""
        if len(points) < 3 or len(points) != len(uvs):
            raise ValueError("a strip needs three or more points, each with texture coordinates")
        if not self.groups:
            raise ValueError("strips need a submesh")
        if isinstance(colours, tuple):
            colours = [colours] * len(points)
        base = len(self.positions)
        self.positions += [tuple(float(c) for c in p) for p in points]
        self.texcoords += [tuple(st) for st in uvs]
        self.colours += [tuple(int(c) for c in colour) for colour in colours]
        _, indices, lengths = self.groups[-1]
        indices += range(base, base + len(points))
        lengths.append(len(points))

    def quad(self, corners, uvs, colour):
        """A quad of corners in order around it, as a strip of four."""
        a, b, c, d = corners
        ua, ub, uc, ud = uvs
        self.strip([a, b, d, c], [ua, ub, ud, uc], colour)

    def empty(self):
        return not self.positions

    def mesh(self, user_id=0, position_scale=POSITION_SCALE, texcoord_scale=TEXCOORD_SCALE):
        groups = [g for g in self.groups if g[2]]
        if not groups:
            raise ValueError("a mesh needs at least one strip")
        positions = m3g.VertexArray(component_type=m3g.VertexArray.SHORT, component_count=3,
                                    values=[tuple(_grid(c, position_scale) for c in p) for p in self.positions])
        texcoords = m3g.VertexArray(component_type=m3g.VertexArray.SHORT, component_count=2,
                                    values=[tuple(_grid(c, texcoord_scale) for c in st) for st in self.texcoords])
        colours = m3g.VertexArray(component_type=m3g.VertexArray.BYTE, component_count=3, values=self.colours)
        vb = m3g.VertexBuffer(positions=positions, position_scale=position_scale, colors=colours,
                              texcoords=[m3g.TexCoords(array=texcoords, scale=texcoord_scale)])
        # A submesh's strips are one run of vertices: implicit indices from its first.
        submeshes = [m3g.Submesh(index_buffer=m3g.TriangleStripArray(first_index=indices[0], strip_lengths=list(lengths)),
                                 appearance=appearance) for appearance, indices, lengths in groups]
        return m3g.Mesh(user_id=user_id, vertex_buffer=vb, submeshes=submeshes)
