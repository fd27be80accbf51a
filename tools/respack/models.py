"""The game's model and scenery scenes (.m3g rows other than the textures) as small valid
scenes, until the real ones are written: each root object is a group holding one textured quad
mesh, the texture a small picture in a colour taken from the name. The merged scene files
(skydomes.m3g, objects.m3g, fx.m3g), whose root objects a merged object id picks by index, hold
MERGED_ROOTS such groups."""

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


def model_files():
    """{file name: bytes} of every model row."""
    files = {}
    for row in model_rows():
        name = names.NAMES[row]
        count = MERGED_ROOTS if name in MERGED else 1
        roots = [model_group(f"{name}#{i}", 100 * i + 1) for i in range(count)]
        files[name] = m3g.write_m3g(roots, authoring="respack model " + name)
    return files
