"""The wheel scene wheels.m3g (resource 432): one root group holding a wheel mesh for every wheel
id the car and tuner tables name, each with that id as its user id.

A wheel is a cylinder about the x axis centred on its origin, drawn to carshapes' sizes and written
at the cars' scale (carshapes.CAR_SCALE), its rim face towards +x (the model turns the carriers of
the left wheels by 180 degrees, so the rim faces outwards on both sides). Its tread takes the tread
strip of its texture, the rim face its own cell (a tyre wall round a rim design), the inner face the
tread's dark.

    50-53      the shop cars' own wheels          texture_wheels_02.m3g (409), cells 0-3
    54         police and traffic wheel (larger)  texture_wheels_01.m3g (408), cell 0
    101-116    the tuner shop's wheels            texture_wheels_01.m3g (408), cells 1-16
"""

import math

from . import cartable, carshapes, tunershop
from .m3g import Group, write_m3g
from .meshkit import Atlas, MeshBuilder

FILE_NAME = "wheels.m3g"
SEGMENTS = 16
# (texture size, cells per row, cell size, tread strip box) of the two wheel textures.
TEXTURE_LAYOUT = {
    408: ((256, 256), 5, 48, (240, 0, 256, 256)),
    409: ((128, 128), 2, 56, (112, 0, 128, 128)),
}
DEFAULT_WHEELS = sorted({car.wheels for car in cartable.sample_cars()} - {54})
TUNER_WHEELS = [tunershop.WHEEL_MESH_BASE + k for k in range(1, 17)]


def wheel_ids():
    return DEFAULT_WHEELS + [54] + TUNER_WHEELS


def texture_and_cell(wheel):
    """(texture row, cell index) of a wheel id."""
    if wheel == 54:
        return 408, 0
    if wheel in TUNER_WHEELS:
        return 408, wheel - tunershop.WHEEL_MESH_BASE
    return 409, DEFAULT_WHEELS.index(wheel)


def cell_box(texture, cell):
    _, per_row, size, _ = TEXTURE_LAYOUT[texture]
    col, row = cell % per_row, cell // per_row
    return (col * size, row * size, col * size + size, row * size + size)


def wheel_mesh(wheel):
    texture, cell = texture_and_cell(wheel)
    size, _, _, tread_box = TEXTURE_LAYOUT[texture]
    atlas = Atlas(*size)
    radius = carshapes.WHEEL_RADIUS_LARGE if wheel == 54 else carshapes.WHEEL_RADIUS
    half = carshapes.WHEEL_WIDTH / 2
    left, top, right, bottom = cell_box(texture, cell)
    cx, cy, cr = (left + right) / 2, (top + bottom) / 2, (right - left) / 2 - 0.5
    tread = atlas.mapper(tread_box, (-half, half), (0.0, 1.0))
    b = MeshBuilder()
    ring = [(radius * math.cos(2 * math.pi * k / SEGMENTS), radius * math.sin(2 * math.pi * k / SEGMENTS))
            for k in range(SEGMENTS)]
    for k in range(SEGMENTS):
        (y0, z0), (y1, z1) = ring[k], ring[(k + 1) % SEGMENTS]
        quad = [(-half, y0, z0), (half, y0, z0), (half, y1, z1), (-half, y1, z1)]
        b.face(quad, [tread(-half, k / SEGMENTS), tread(half, k / SEGMENTS), tread(half, (k + 1) / SEGMENTS),
                      tread(-half, (k + 1) / SEGMENTS)], inside=(0.0, 0.0, 0.0))

    def rim(p):
        return atlas.st(cx + cr * p[2] / radius, cy - cr * p[1] / radius)

    b.face([(half, y, z) for y, z in ring], rim, inside=(0.0, 0.0, 0.0))
    dark = tread(0.0, 0.0)
    b.face([(-half, y, z) for y, z in ring], lambda p: dark, inside=(0.0, 0.0, 0.0))
    return b.mesh(wheel, scale=carshapes.CAR_SCALE)


def wheel_scene():
    return Group(user_id=1, children=[wheel_mesh(w) for w in wheel_ids()])


def wheel_files():
    return {FILE_NAME: write_m3g([wheel_scene()], authoring="respack wheels")}
