"""Building blocks of the front end's 3D sets (the garage and the alley): unlit meshes whose light
is baked into their vertex colours, textured from pixel regions of one atlas picture.

A set is modelled in file units, ten to a unit of the car's render group (the front end shows the
set nodes at 0.1 under the car's render group); the car stands at the origin facing along z, the
floor at height 0. Positions go on a grid of 1/64 file unit (up to 512 units from the origin).
"""

import math

from . import m3g
from .meshkit import Atlas, StripBuilder, face_normal, plain_appearance

POSITION_SCALE = 1 / 64


def _sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def _lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def scaled(colour, factor):
    return tuple(max(0, min(255, round(c * factor))) for c in colour)


class Stage:
    """One mesh of quads and boxes. regions: {name: (left, top, right, bottom)} pixel boxes of an
    atlas of the given size; light(point) -> (r, g, b) is the baked light at a point (white is
    the texture's own colour)."""

    def __init__(self, atlas_size, regions, light):
        self.atlas = Atlas(*atlas_size)
        self.regions = regions
        self.light = light
        self.faces = []  # (corners, (s, t) per corner, colour per corner)

    def _st(self, region, u, v):
        """(s, t) of fraction (u, v) of a region, v up; half a pixel inside its edges."""
        left, top, right, bottom = self.regions[region]
        x = left + 0.5 + u * (right - left - 1)
        y = bottom - 0.5 - v * (bottom - top - 1)
        return self.atlas.st(x, y)

    def quad(self, corners, region, toward, tiles=(1, 1), uv=((0.0, 0.0), (1.0, 1.0)), tint=(255, 255, 255)):
        """A flat quad p00, p10, p11, p01 (u along p00 -> p10, v along p00 -> p01) seen from the side
        of the point `toward`, cut into tiles[0] x tiles[1] cells that each show the region's part
        uv = ((u0, v0), (u1, v1)); tint multiplies the light."""
        p00, p10, p11, p01 = corners
        n = face_normal(list(corners))
        flip = _dot(n, _sub(toward, _centre(corners))) < 0
        shade = face_shade(tuple(-c for c in n) if flip else n)
        nu, nv = tiles
        (u0, v0), (u1, v1) = uv

        def at(u, v):
            return _lerp(_lerp(p00, p10, u), _lerp(p01, p11, u), v)

        for i in range(nu):
            for j in range(nv):
                a, b = i / nu, (i + 1) / nu
                c, d = j / nv, (j + 1) / nv
                cell = [at(a, c), at(b, c), at(b, d), at(a, d)]
                sts = [self._st(region, u0, v0), self._st(region, u1, v0), self._st(region, u1, v1),
                       self._st(region, u0, v1)]
                if flip:
                    cell.reverse()
                    sts.reverse()
                self.faces.append((cell, sts, [self._lit(p, tint, shade) for p in cell]))

    def box(self, lo, hi, regions, tint=(255, 255, 255), bottom=False):
        """An axis-aligned box seen from outside: regions is one region name for every face or a
        dict {"top": ..., "x": ..., "z": ...} naming the top, the two faces across x and the two
        across z; the underside (the top's region) only when bottom."""
        if isinstance(regions, str):
            regions = {"top": regions, "x": regions, "z": regions}
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        centre = ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2)
        out = lambda n: tuple(c + 1000 * k for c, k in zip(centre, n))  # noqa: E731
        self.quad([(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)], regions["top"], out((0, 1, 0)), tint=tint)
        for x, n in ((x0, -1), (x1, 1)):
            self.quad([(x, y0, z0), (x, y0, z1), (x, y1, z1), (x, y1, z0)], regions["x"], out((n, 0, 0)), tint=tint)
        for z, n in ((z0, -1), (z1, 1)):
            self.quad([(x0, y0, z), (x1, y0, z), (x1, y1, z), (x0, y1, z)], regions["z"], out((0, 0, n)), tint=tint)
        if bottom:
            self.quad([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], regions["top"], out((0, -1, 0)), tint=tint)

    def cylinder(self, centre, radius, length, axis, region, sides=12, caps=None, tint=(255, 255, 255)):
        """A cylinder around an axis ("x", "y" or "z") through centre: the mantle wraps the region
        once; caps (a region) closes both ends."""
        def point(angle, along):
            a, b = radius * math.cos(angle), radius * math.sin(angle)
            x, y, z = centre
            if axis == "x":
                return (x + along, y + a, z + b)
            if axis == "y":
                return (x + a, y + along, z + b)
            return (x + a, y + b, z + along)

        h = length / 2
        for k in range(sides):
            t0, t1 = 2 * math.pi * k / sides, 2 * math.pi * (k + 1) / sides
            mid = point((t0 + t1) / 2, 0)
            outward = tuple(m + 1000 * (m - c) for m, c in zip(mid, centre))
            self.quad([point(t0, -h), point(t1, -h), point(t1, h), point(t0, h)], region, outward,
                      uv=((k / sides, 0.0), ((k + 1) / sides, 1.0)), tint=tint)
        if caps:
            for end in (-h, h):
                rim = [point(2 * math.pi * k / sides, end) for k in range(sides)]
                middle = _centre(rim)
                outward = tuple(m + 1000 * (m - c) for m, c in zip(middle, centre))
                for k in range(0, sides, 2):  # a fan of quads: the middle and three rim points
                    self.quad([middle, rim[k], rim[(k + 1) % sides], rim[(k + 2) % sides]], caps, outward,
                              uv=((0.2, 0.2), (0.8, 0.8)), tint=tint)

    def _lit(self, point, tint, shade):
        light = self.light(point)
        return tuple(max(0, min(255, round(l * t * shade / 255))) for l, t in zip(light, tint))

    def mirror(self, dim=1.0):
        """Adds a copy of every face so far mirrored in the floor (y to -y), dimmed: what a glossy
        floor drawn over it shows of the set."""
        for corners, sts, colours in list(self.faces):
            self.faces.append(([(x, -y, z) for x, y, z in reversed(corners)], list(reversed(sts)),
                               [scaled(c, dim) for c in reversed(colours)]))

    def mesh(self, user_id=0, painter=None):
        """The faces as one mesh. With a painter point the faces farthest from it come first: the
        order in which a set drawn without depth writes (the accessories' alpha appearance) still
        hides the back of each piece from a camera near that point."""
        faces = self.faces
        if painter is not None:
            faces = sorted(faces, key=lambda f: -sum((c - p) ** 2 for c, p in zip(_centre(f[0]), painter)))
        b = StripBuilder()
        b.submesh(plain_appearance())
        for (a, b_, c, d), (sa, sb, sc, sd), (ca, cb, cc, cd) in faces:
            b.strip([a, b_, d, c], [sa, sb, sd, sc], [ca, cb, cd, cc])  # counter-clockwise a, b, c, d
        return b.mesh(user_id=user_id, position_scale=POSITION_SCALE)


def _dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def _centre(points):
    return tuple(sum(p[i] for p in points) / len(points) for i in range(3))


def face_shade(normal):
    """How bright a face is by the way it looks, as the sets are drawn unlit: tops brightest, the
    faces across x and across z in two shades, undersides darkest."""
    nx, ny, nz = normal
    return 0.8 + 0.2 * ny + 0.06 * abs(nx) - 0.04 * abs(nz)


def glow_falloff(point, lamp, radius):
    """exp(-(d / radius)^2) of the distance from a lamp."""
    d2 = sum((p - q) ** 2 for p, q in zip(point, lamp))
    return math.exp(-d2 / (radius * radius))


def spin_track(axis, turns, first, last, frame_ms, steps_per_turn=4):
    """An orientation track turning `turns` times about axis (x, y, z) between two frames, the
    same pose at both ends so the range loops without a jump."""
    steps = max(2, round(abs(turns) * steps_per_turn))
    keys = []
    for k in range(steps + 1):
        angle = 2 * math.pi * turns * k / steps
        s = math.sin(angle / 2)
        keys.append((round((first + (last - first) * k / steps) * frame_ms), (axis[0] * s, axis[1] * s, axis[2] * s,
                                                                              math.cos(angle / 2))))
    return keys


def orientation_sequence(keys):
    """The keys (time, quaternion) made continuous (q and -q are one rotation)."""
    out = []
    for t, q in keys:
        if out and _dot(out[-1][1], q) < 0:
            q = tuple(-c for c in q)
        out.append((t, q))
    return out


def track(prop, keys, interpolation):
    sequence = m3g.KeyframeSequence(interpolation=interpolation, repeat_mode=m3g.KeyframeSequence.CONSTANT,
                                    duration=keys[-1][0] + 1,
                                    keyframes=[m3g.Keyframe(time=t, value=list(v)) for t, v in keys])
    return m3g.AnimationTrack(keyframe_sequence=sequence, animation_controller=m3g.AnimationController(), property=prop)
