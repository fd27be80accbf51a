"""The game's model and scenery scenes (.m3g rows other than the textures). The car's scenes are
written by their own modules: the chassis scenes (carscenes.py), the rig (carrig.py), the wheels
(wheels.py) and the car's objects of fx.m3g (carfx.py); so is the race's scenery (SCENERY_FILES):
the district scenes (environments.py), objects.m3g (props.py), the sky domes and lightning
(skies.py), the race camera (racecamera.py) and the effects on the player's car (raceeffects.py).
The front end's garage and alley are written by garage.py and alley.py (FRONT_END_FILES).
The others are small valid scenes until the real ones are written: each root object is a group holding one textured quad mesh, the texture
a small picture in a colour taken from the name. The merged scene files (skydomes.m3g,
objects.m3g, fx.m3g), whose root objects a merged object id picks by index, hold MERGED_ROOTS such
groups (fx.m3g carfx.FX_ROOTS)."""

from PIL import Image, ImageDraw

from . import m3g, names
from .drawing import hue_colour
from .scenes import quad_mesh
from .textures import image2d

MERGED = ("skydomes.m3g", "objects.m3g", "fx.m3g")
MERGED_ROOTS = 25  # objects.m3g: the 25 models the object table names (merged ids 0x100-0x118)


def _picture(name):
    """16 x 16: a checker of the name's colour and a darker shade."""
    image = Image.new("RGB", (16, 16), hue_colour(name, 0.6, 0.85))
    d = ImageDraw.Draw(image)
    for y in range(0, 16, 4):
        for x in range(4 if y % 8 else 0, 16, 8):
            d.rectangle((x, y, x + 3, y + 3), fill=hue_colour(name, 0.7, 0.45))
    return image


def model_group(name, user_base):
    """A group (user ID user_base) with a textured quad mesh (user IDs from user_base + 10)."""
    mesh = quad_mesh(user_base + 10, image2d(_picture(name), user_id=user_base + 20))
    return m3g.Group(user_id=user_base, children=[mesh])


# Written by appearances.py: the shared appearances, not a model.
APPEARANCE_LIBRARY = "appearance_library.m3g"


def model_rows():
    return [row for row, name in sorted(names.NAMES.items())
            if name.endswith(".m3g") and row not in names.TEXTURE_ROWS and name != APPEARANCE_LIBRARY]


def car_files():
    """{file name: bytes} of the car's scenes."""
    from . import carfx, carrig, carscenes, wheels

    files = carscenes.chassis_files()
    files.update(carrig.rig_files())
    files.update(wheels.wheel_files())
    files["fx.m3g"] = m3g.write_m3g(carfx.fx_roots(), authoring="respack model fx.m3g")
    return files


def scenery_files():
    """{file name: bytes} of the race's scenery: the district scenes, the props, the skies, the
    race camera and the effects on the player's car."""
    from . import environments, props, racecamera, raceeffects, skies

    files = environments.environment_files()
    for more in (props.object_files, skies.sky_files, racecamera.rig_files, raceeffects.effect_files):
        files.update(more())
    return files


SCENERY_FILES = ("causeway.m3g", "downtown.m3g", "palmharbour.m3g", "portcrescent.m3g", "sunsethills.m3g",
                 "objects.m3g", "skydomes.m3g", "animrig_camera.m3g", "321go_add.m3g", "chopper.m3g",
                 "chopper_add.m3g", "rain_add.m3g") + tuple(f"lightning_{r}_{w:02d}.m3g" for r in "ABCD" for w in (1, 2))


def front_end_files():
    """{file name: bytes} of the front end's 3D sets."""
    from . import alley, garage

    files = garage.scene_files()
    files.update(alley.scene_files())
    return files


FRONT_END_FILES = ("ui_garage.m3g", "ui_garage_accessories.m3g", "ui_garage_add.m3g", "ui_garage_add02.m3g",
                   "ui_garage_add03.m3g", "ui_garage_anims.m3g", "ui_garage_anims02.m3g", "ui_garage_anims03.m3g",
                   "ui_alley.m3g")


def placeholder_rows():
    """The model rows that still hold placeholder scenes."""
    written = car_files_names() | set(SCENERY_FILES) | set(FRONT_END_FILES)
    return [row for row in model_rows() if names.NAMES[row] not in written]


def car_files_names():
    from . import carrig, carscenes, wheels

    return {names.NAMES[row] for row, _ in carscenes.car_models()} | {carrig.FILE_NAME, wheels.FILE_NAME, "fx.m3g"}


def model_files():
    """{file name: bytes} of every model row."""
    files = car_files()
    files.update(scenery_files())
    files.update(front_end_files())
    for row in placeholder_rows():
        name = names.NAMES[row]
        count = MERGED_ROOTS if name in MERGED else 1
        roots = [model_group(f"{name}#{i}", 100 * i + 1) for i in range(count)]
        files[name] = m3g.write_m3g(roots, authoring="respack model " + name)
    return files
