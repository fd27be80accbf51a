"""The chassis scenes car_(model).m3g (rows 8-35): one root group holding every node the car model
looks up by user id. Only nodes carry user ids; every other object of the file has 0, so that a
search by id finds the node.

  22, 127   the detailed body (a group holding the body mesh: the spoiler hangs under it) and the
            low-detail body (painted, the car texture: glass, lights, arches)
  24        mirrors (shown at detail levels 0 and 1)            on the shop cars and the police car
  21        exhaust tips (levels 0 and 1)                       on some cars
  23        sill trims (level 0; hidden under the body kit)     on some shop cars
  20        number plates (level 0, a decal)                    on some cars
  25, 126   the body kit and its low-detail form                where a body-kit texture exists
  129       the body kit's counterpart of 23                    with 23 and the body kit
  27, 29    brake light and headlight locators (right side; the model mirrors them)
  30, 31    exhaust locators (31 on some cars), where the nitro flames go
  32, 34    front and rear right wheel centres less the model's lift; 132, 134 with the body kit
  36        ride height locator
  37, 238   groups whose first child is the ground rectangle mesh (238 with the body kit)
  128, 130  vinyl decal meshes without and with the body kit (texture rows of a quarter height)
  200-216   spoilers: 200 the car's own lip (car texture), 201-216 the shop's wings (spoiler texture)

Everything is built from the car's drawn shape (carshapes.py) and written at carshapes.CAR_SCALE of
it; the texture is drawn from the same drawn numbers, so it lands on the body whatever the scale.
"""

from . import carshapes, cartable, names, tunershop
from .caratlas import CarAtlas
from .carshapes import CAR_SCALE, WHEEL_LIFT, CarShape, scene_point
from .m3g import Group, write_m3g
from .meshkit import Atlas, MeshBuilder

# The model's move of the wheel carriers back by 0.0192 world units, in chassis units.
WHEEL_BACK = 0.192
CAR_TEXTURE_SIZE = (256, 256)
SPOILER_IDS = [tunershop.SPOILER_MESH_BASE + k for k in range(17)]
ROOT_ID = 1

_SHOP = [model for model, _ in cartable._SHOP_MODELS]


def car_models():
    """(row, model) of every chassis scene."""
    return [(row, names.NAMES[row][len("car_"):-len(".m3g")]) for row in range(8, 36)]


def has_bodykit(model):
    return model in _SHOP


def optional_parts(model):
    """The optional part ids of a model."""
    if carshapes.is_traffic(model):
        return {20} if model in ("civ_sedan", "civ_taxi", "civ_hatch") else set()
    if model == "cop_mustang":
        return {20, 21, 24}
    n = _SHOP.index(model)
    parts = {24}
    if n % 2 == 0:
        parts.add(21)
    if n % 3 != 2:
        parts.add(23)
    if n % 2 == 1:
        parts.add(20)
    return parts


def has_second_exhaust(model):
    return carshapes.MODEL_STYLES[model] in ("super", "muscle") or model == "cop_mustang"


def atlas_for(model, shape):
    from . import cartextures

    if carshapes.is_traffic(model):
        return CarAtlas(shape, cartextures.MASTER_SIZE, cartextures.master_cell(model))
    return CarAtlas(shape, CAR_TEXTURE_SIZE)


# --- the body ------------------------------------------------------------------------------------


def body_mesh(shape, atlas, user_id, detail=True):
    """The lofted body: side faces take the side view, the top the top view, the ends the front and
    rear views, the floor the underbody swatch."""
    b = MeshBuilder()
    sections = [shape.section(z) for z in shape.stations(detail)]
    underbody = atlas.swatch("underbody")
    for a, c in zip(sections, sections[1:]):
        ra, rc = a.ring(), c.ring()
        for j in range(len(ra)):
            k = (j + 1) % len(ra)
            quad = [(ra[j][0], ra[j][1], a.z), (ra[k][0], ra[k][1], a.z), (rc[k][0], rc[k][1], c.z),
                    (rc[j][0], rc[j][1], c.z)]
            if _degenerate(quad):
                continue
            # The rings run counter-clockwise seen from the front, so an edge's outward side is on
            # its right: (dy, -dx) for the edge (dx, dy).
            (x0, y0), (x1, y1) = (ra[j], ra[k]) if ra[j] != ra[k] else (rc[j], rc[k])
            out = (y1 - y0, x0 - x1)
            centre = [sum(p[i] for p in quad) / 4 for i in range(3)]
            inside = (centre[0] - out[0], centre[1] - out[1], centre[2])
            # Faces turned up or in towards the middle (the wings' inner walls) take the top view.
            inwards = out[0] * centre[0] < 0
            view = underbody if j == len(ra) - 1 else (atlas.top if abs(out[1]) > abs(out[0]) or inwards else atlas.side)
            b.face(quad, view, inside=inside)
    centre = (0.0, shape.height / 2, 0.0)
    for section, view in ((sections[0], atlas.rear), (sections[-1], atlas.front)):
        b.face([(x, y, section.z) for x, y in section.ring()], view, inside=centre)
    return b.mesh(user_id, scale=CAR_SCALE)


def _degenerate(quad):
    distinct = {tuple(round(c, 4) for c in p) for p in quad}
    return len(distinct) < 3


def _boxes(boxes, uv, user_id):
    b = MeshBuilder()
    for lo, hi in boxes:
        b.box(lo, hi, uv)
    return b.mesh(user_id, scale=CAR_SCALE)


def _mirrored(lo, hi):
    """A box and its mirror image across x = 0."""
    return [(lo, hi), ((-hi[0], lo[1], lo[2]), (-lo[0], hi[1], hi[2]))]


def mirrors(shape, atlas):
    s = shape.style
    z = shape.cabin[3] - 1.5
    section = shape.section(z)
    x = section.top_half_width
    return _boxes(_mirrored((x, s.belt + 0.5, z - 1.2), (x + 2.6, s.belt + 2.3, z + 0.4)),
                  lambda p, n: atlas.swatch("plastic")(p), 24)


def exhaust_tips(shape, atlas, second):
    x = shape.width / 2 - 8
    y = shape.style.sill + 0.2
    tip = ((x - 1.2, y, shape.rear_z - 1.2), (x + 1.2, y + 1.6, shape.rear_z + 2.0))
    boxes = _mirrored(*tip) if second else [tip]
    return _boxes(boxes, lambda p, n: atlas.swatch("chrome")(p), 21)


def sill_trims(shape, atlas, user_id, proud):
    s = shape.style
    z0, z1 = shape.rear_axle + shape.wheel_radius + 1.2, shape.front_axle - shape.wheel_radius - 1.2
    half = s.width / 2
    boxes = _mirrored((half - 0.3, s.sill, z0), (half + proud, s.sill + 1.4, z1))
    # A lip under the front bumper.
    boxes.append(((-half + 3, s.sill + 0.2, shape.front_z - 1.5), (half - 3, s.sill + 1.0, shape.front_z + proud)))
    return _boxes(boxes, lambda p, n: atlas.swatch("plastic")(p), user_id)


def number_plates(shape, atlas):
    b = MeshBuilder()
    y0 = shape.style.sill + 2.0
    for z, inside_z in ((shape.front_z + 0.08, shape.front_z - 1), (shape.rear_z - 0.08, shape.rear_z + 1)):
        quad = [(-4.0, y0, z), (4.0, y0, z), (4.0, y0 + 2.2, z), (-4.0, y0 + 2.2, z)]
        b.face(quad, atlas.swatch("plate"), inside=(0.0, y0, inside_z))
    return b.mesh(20, scale=CAR_SCALE)


def bodykit_boxes(shape, low=False):
    """Skirts along the sills, a splitter, a diffuser and wheel-arch flares."""
    s = shape.style
    half = s.width / 2
    boxes = _mirrored((half - 0.5, s.sill - 0.8, shape.rear_axle + shape.wheel_radius),
                      (half + 1.2, s.sill + 3.0, shape.front_axle - shape.wheel_radius))
    boxes.append(((-half - 0.6, s.sill - 1.0, shape.front_z - 2.0), (half + 0.6, s.sill + 1.6, shape.front_z + 1.2)))
    boxes.append(((-half + 2, s.sill - 0.8, shape.rear_z - 1.0), (half - 2, s.sill + 1.5, shape.rear_z + 2.0)))
    if not low:
        r = shape.wheel_radius
        for axle in (shape.rear_axle, shape.front_axle):
            boxes += _mirrored((half - 0.5, 2 * r - 0.5, axle - r - 1.0), (half + 1.2, 2 * r + 1.0, axle + r + 1.0))
    return boxes


def bodykit(shape, kit_atlas):
    return _boxes(bodykit_boxes(shape), kit_atlas.by_normal, 25)


def bodykit_low(shape, atlas):
    return _boxes(bodykit_boxes(shape, low=True), atlas.by_normal, 126)


def bodykit_canards(shape, atlas):
    """The body kit's counterpart of the sill trims: canards on the front bumper's corners."""
    half = shape.width / 2
    y = shape.style.sill + 3.0
    return _boxes(_mirrored((half - 3.5, y, shape.front_z - 1.0), (half + 0.8, y + 0.6, shape.front_z + 0.6)),
                  lambda p, n: atlas.swatch("plastic")(p), 129)


def ground_rectangle(user_id, half_width, half_length):
    b = MeshBuilder()
    quad = [(-half_width, 0.0, -half_length), (half_width, 0.0, -half_length), (half_width, 0.0, half_length),
            (-half_width, 0.0, half_length)]
    b.face(quad, [(0, 0), (1, 0), (1, 1), (0, 1)], inside=(0.0, -1.0, 0.0))
    return Group(user_id=user_id, children=[b.mesh(scale=CAR_SCALE)])


def vinyl(shape, user_id, proud):
    """Decal panels on both doors, a quarter of the texture high: s runs along the car, t from 0 to
    0.25 up the door (the model shifts t to the chosen row)."""
    s = shape.style
    z0, z1 = shape.rear_axle + shape.wheel_radius + 1.5, shape.front_axle - shape.wheel_radius - 1.5
    y0, y1 = s.sill + 1.2, s.belt - 0.4
    x = s.width / 2 + proud
    b = MeshBuilder()
    for side in (1, -1):
        quad = [(side * x, y0, z0), (side * x, y0, z1), (side * x, y1, z1), (side * x, y1, z0)]
        b.face(quad, lambda p: ((p[2] - z0) / (z1 - z0), 0.25 * (p[1] - y0) / (y1 - y0)), inside=(0.0, y0, 0.0))
    return b.mesh(user_id, scale=CAR_SCALE)


# --- spoilers ------------------------------------------------------------------------------------


def spoiler_design(k):
    """(height, chord, span inset, end plates) of wing k (1-16)."""
    return (2.0 + (k % 4) * 1.2, 3.5 + (k // 4) * 0.8, 3.0 + (k % 3) * 1.5, k % 2 == 1)


def spoiler_cell(k):
    """Pixel box of wing k in the spoiler texture (a 4 x 4 grid of 64-pixel cells)."""
    col, row = (k - 1) % 4, (k - 1) // 4
    return (col * 64, row * 64, col * 64 + 64, row * 64 + 64)


SPOILER_TEXTURE_SIZE = (256, 256)


def spoiler(shape, atlas, k):
    s = shape.style
    z1 = shape.rear_z + 1.5
    if k == 0:  # the car's own lip on the boot lid
        deck = shape.top_at(z1 + 1.5)
        box = ((-s.width / 2 + 3.5, deck - 0.3, z1), (s.width / 2 - 3.5, deck + 0.9, z1 + 2.5))
        return _boxes([box], lambda p, n: atlas.swatch("paint")(p), SPOILER_IDS[0])
    height, chord, inset, plates = spoiler_design(k)
    deck = shape.top_at(z1 + chord / 2)
    half = s.width / 2 - inset
    left, top, right, bottom = spoiler_cell(k)
    cell = Atlas(*SPOILER_TEXTURE_SIZE)
    wing_top = cell.mapper((left, top, right, (top + bottom) / 2), (z1, z1 + chord), (-half, half))
    under = cell.mapper((left, (top + bottom) / 2, right, bottom), (z1, z1 + chord), (deck, deck + height + 1))

    def uv(p, n):
        return wing_top(p[2], p[0]) if n[1] > 0.5 else under(p[2], p[1])

    boxes = [((-half, deck + height, z1), (half, deck + height + 0.8, z1 + chord))]
    boxes += _mirrored((half - 6.0, deck - 0.5, z1 + chord / 2 - 0.6), (half - 4.8, deck + height, z1 + chord / 2 + 0.6))
    if plates:
        boxes += _mirrored((half - 0.1, deck + height - 1.0, z1 - 0.3), (half + 0.3, deck + height + 1.6, z1 + chord + 0.3))
    return _boxes(boxes, uv, SPOILER_IDS[k])


# --- the scene -----------------------------------------------------------------------------------


def _lamp_centre(shape, front):
    x0, x1, y0, y1 = shape.lamps(front)
    return (x0 + x1) / 2, (y0 + y1) / 2


def locator(user_id, x, y, z):
    """A locator at a drawn point."""
    return Group(user_id=user_id, translation=scene_point((x, y, z)))


def wheel_locator(user_id, shape, x, axle):
    """A wheel's locator: the wheel's centre (drawn x, the wheel's radius up, over the drawn axle) in
    chassis units, less the model's lift and its move backwards, which are the same for every car."""
    return Group(user_id=user_id, translation=(x * CAR_SCALE, shape.wheel_radius * CAR_SCALE - WHEEL_LIFT,
                                               axle * CAR_SCALE + WHEEL_BACK))


def chassis_scene(model):
    """The root group of a chassis scene."""
    shape = CarShape(model)
    atlas = atlas_for(model, shape)
    s = shape.style
    parts = optional_parts(model)
    # The detailed body is a group: the model hangs the spoiler under it.
    nodes = [Group(user_id=22, children=[body_mesh(shape, atlas, 0)]), body_mesh(shape, atlas, 127, detail=False)]
    if 24 in parts:
        nodes.append(mirrors(shape, atlas))
    if 21 in parts:
        nodes.append(exhaust_tips(shape, atlas, has_second_exhaust(model)))
    if 23 in parts:
        nodes.append(sill_trims(shape, atlas, 23, 0.4))
    if 20 in parts:
        nodes.append(number_plates(shape, atlas))
    half = s.width / 2
    nodes += [
        locator(27, *_lamp_centre(shape, front=False), shape.rear_z - 0.3),
        locator(29, *_lamp_centre(shape, front=True), shape.front_z + 0.3),
        locator(30, half - 8, s.sill + 1.0, shape.rear_z - 1.5),
        wheel_locator(32, shape, shape.track, shape.front_axle),
        wheel_locator(34, shape, shape.track, shape.rear_axle),
        Group(user_id=36, translation=(0.0, carshapes.RIDE_HEIGHT_LOCATOR_Y, 0.0)),
        ground_rectangle(37, half + 0.3, s.length / 2),
        vinyl(shape, 128, 0.12),
    ]
    if has_second_exhaust(model):
        nodes.append(locator(31, -(half - 8), s.sill + 1.0, shape.rear_z - 1.5))
    if has_bodykit(model):
        from . import cartextures

        kit_atlas = CarAtlas(shape, cartextures.BODYKIT_SIZE)
        nodes += [bodykit(shape, kit_atlas), bodykit_low(shape, atlas)]
        if 23 in parts:
            nodes.append(bodykit_canards(shape, atlas))
        nodes += [
            wheel_locator(132, shape, shape.track + 0.8, shape.front_axle),
            wheel_locator(134, shape, shape.track + 0.8, shape.rear_axle),
            ground_rectangle(238, half + 1.3, s.length / 2 + 1.2),
            vinyl(shape, 130, 1.32),
        ]
    if not carshapes.is_traffic(model) and model != "cop_mustang":
        nodes += [spoiler(shape, atlas, k) for k in range(len(SPOILER_IDS))]
    return Group(user_id=ROOT_ID, children=nodes)


def chassis_files():
    """{file name: bytes} of the 28 chassis scenes."""
    return {names.NAMES[row]: write_m3g([chassis_scene(model)], authoring="respack chassis " + model)
            for row, model in car_models()}
