"""The shared appearance library "appearance_library.m3g" (resource 6): exactly 33 appearances,
each a root object of the file, in the order the game indexes them.

Entries 0 to 4 and 9 to 14 dress what the race loads (sky dome; car shadow and smoke; the
lightning's bolt and after-glow; rain; the helicopter, its rotors and lights; the countdown;
health bar; car markers), 15, 16 and 17 track-side objects by their blending (opaque, additive,
alpha), 18 to 24 are car parts every car shares, 25 to 28 the car's wheels, spoiler and vinyl
decal, 29 to 32 the per-car set (the engine copies them once for every further car); the others
serve the tracks and the garage. The front end's sets take 5 (the alley), 6 (the garage room),
7 (the garage's glossy floor: see-through, drawn after the opaque set and the car's mirrored copy
under it, so both show in it as reflections; it writes depth so that nothing later shows from
under the floor) and 8 (thin set pieces seen from both sides), with 16 and 17 for their glowing
and furniture pieces. A few carry a small texture of their own; the rest take the texture of the mesh they dress. Materials are
written as a model file holds them (the engine's reader skips them)."""

from PIL import Image, ImageDraw

from . import m3g
from .textures import image2d

FILE_NAME = "appearance_library.m3g"
COUNT = 33

ALPHA = m3g.CompositingMode.ALPHA
ADD = m3g.CompositingMode.ALPHA_ADD
MODULATE = m3g.CompositingMode.MODULATE
REPLACE = m3g.CompositingMode.REPLACE
NO_MODE = None  # drawn with the renderer's defaults

# (name, blending or NO_MODE, layer, texture picture name or None, material diffuse colour or None,
#  culling); user IDs are 1000 + the entry's index.
ENTRIES = [
    ("sky dome", REPLACE, -2, None, None, "none"),
    ("car shadow and smoke", ALPHA, 1, "smoke", None, "none"),
    ("lightning bolt", ADD, 1, None, None, "none"),
    ("lightning after-glow", ADD, 1, None, None, "none"),
    ("rain", ALPHA, 3, None, None, "none"),
    ("alley set", REPLACE, 0, None, None, None),
    ("garage room", REPLACE, 0, None, None, None),
    ("glossy garage floor", ALPHA, 1, None, None, None),
    ("double-sided set piece", REPLACE, 0, None, None, "none"),
    ("helicopter", REPLACE, 0, None, 0xFF404858, "none"),
    ("helicopter rotors", ALPHA, 2, None, None, "none"),
    ("helicopter lights", ADD, 3, None, None, "none"),
    ("countdown", ADD, 5, None, None, "none"),
    ("health bar", ALPHA, 2, "smoke", None, "none"),
    ("car markers", ALPHA, 2, None, None, "none"),
    ("track object, opaque", REPLACE, 0, None, None, None),
    ("track object, additive", ADD, 2, None, None, "none"),
    ("track object, alpha", ALPHA, 1, None, None, "none"),
    ("tyres", REPLACE, 0, "tread", 0xFF202020, None),
    ("rims", REPLACE, 0, None, 0xFFD0D0D8, None),
    ("glass", ALPHA, 1, None, 0x80203040, "none"),
    ("head lights", ADD, 2, None, None, None),
    ("interior", NO_MODE, 0, None, 0xFF303030, None),
    ("car shadow", MODULATE, 1, None, None, None),
    ("brake lights", ADD, 2, None, None, None),
    ("garage floor", REPLACE, 0, "checker", None, None),
    ("garage wall", NO_MODE, 0, None, 0xFF5A5A64, None),
    ("turntable", REPLACE, 0, None, 0xFF46464B, None),
    ("vinyl decal", ALPHA, 1, None, None, None),
    ("body paint", REPLACE, 0, None, 0xFFC81E1E, None),
    ("body kit", REPLACE, 0, None, 0xFF282828, None),
    ("decals", ALPHA, 1, "decals", None, None),
    ("tinted windows", ALPHA, 1, None, 0xA0101018, "none"),
]

_CULLING = {None: m3g.PolygonMode.CULL_BACK, "none": m3g.PolygonMode.CULL_NONE}
# Blended entries that still write depth (opaque and modulating ones always do).
DEPTH_WRITING = {"glossy garage floor"}


def _picture(kind):
    """A small texture: dashed markings, a red and white kerb, soft smoke, tyre
    tread, a floor checker, a racing stripe."""
    if kind == "markings":
        image = Image.new("RGBA", (8, 16), (255, 255, 255, 0))
        ImageDraw.Draw(image).rectangle((2, 0, 5, 9), fill=(250, 250, 240, 255))
        return image
    if kind == "kerb":
        image = Image.new("RGB", (16, 4), (230, 230, 230))
        ImageDraw.Draw(image).rectangle((0, 0, 7, 3), fill=(200, 30, 30))
        return image
    if kind == "smoke":
        image = Image.new("RGBA", (16, 16), (220, 220, 220, 0))
        d = ImageDraw.Draw(image)
        for r, a in ((7, 60), (5, 120), (3, 190)):
            d.ellipse((8 - r, 8 - r, 7 + r, 7 + r), fill=(220, 220, 220, a))
        return image
    if kind == "tread":
        image = Image.new("RGB", (8, 16), (30, 30, 30))
        d = ImageDraw.Draw(image)
        for y in range(0, 16, 4):
            d.line((0, y, 7, y + 2), fill=(60, 60, 60))
        return image
    if kind == "checker":
        image = Image.new("RGB", (16, 16), (70, 70, 75))
        d = ImageDraw.Draw(image)
        for y in range(0, 16, 8):
            for x in range(8 if y % 16 else 0, 16, 16):
                d.rectangle((x, y, x + 7, y + 7), fill=(150, 150, 155))
        return image
    if kind == "decals":
        image = Image.new("RGBA", (16, 16), (255, 255, 255, 0))
        ImageDraw.Draw(image).rectangle((6, 0, 9, 15), fill=(255, 255, 255, 255))
        return image
    raise ValueError(kind)


def library():
    """The 33 appearances in entry order."""
    out = []
    for index, (name, blending, layer, picture, diffuse, culling) in enumerate(ENTRIES):
        user = 1000 + index
        mode = None
        if blending is not NO_MODE:
            mode = m3g.CompositingMode(user_id=user + 100, blending=blending,
                                       depth_write_enabled=blending in (REPLACE, MODULATE) or name in DEPTH_WRITING,
                                       alpha_threshold=64 if picture == "markings" else 0)
        textures = []
        if picture:
            image = image2d(_picture(picture), user_id=user + 300)
            textures = [m3g.Texture2D(user_id=user + 200, image=image, blending=m3g.Texture2D.FUNC_MODULATE,
                                      level_filter=m3g.Texture2D.FILTER_NEAREST,
                                      image_filter=m3g.Texture2D.FILTER_LINEAR)]
        material = m3g.Material(user_id=user + 400, diffuse_color=diffuse) if diffuse is not None else None
        polygons = m3g.PolygonMode(user_id=user + 500, culling=_CULLING[culling])
        out.append(m3g.Appearance(user_id=user, layer=layer, compositing_mode=mode, polygon_mode=polygons,
                                  material=material, textures=textures))
    return out


def appearance_files():
    """{file name: bytes} of the library."""
    assert len(ENTRIES) == COUNT
    return {FILE_NAME: m3g.write_m3g(library(), authoring="respack appearance library")}
