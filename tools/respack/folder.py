"""The complete sample resource folder: OUTDIR/app/native/res/ with a file for every named row of
the resource table, plus the language chunk files and the code-page file of the text tables.

Each generator makes one kind of file. A generator runs again only when its stamp
(OUTDIR/.respack/GENERATOR.json: a hash of its sources and the size of every file it wrote) does
not match, or a file it wrote is missing or has another size; then only files whose bytes changed
are written, so unchanged files keep their times. The music and videos are encoded into a media
folder of their own (media.py keeps it current, OUTDIR/.respack/media unless another is given)
and copied from there.
"""

import hashlib
import importlib
import json
import os

from . import names
from .textpack import write_if_changed

RES = os.path.join("app", "native", "res")
STAMPS = ".respack"
_HERE = os.path.dirname(os.path.abspath(__file__))


def _module_files(module, *funcs):
    def build(_media):
        m = importlib.import_module("." + module, __package__)
        out = {}
        for f in funcs:
            out.update(getattr(m, f)())
        return out

    return build


def _text(_media):
    from . import textpack

    return textpack.game_pack().files()


def _sounds(_media):
    from . import sounds, wav

    return {names.NAMES[r]: wav.encode(sounds.samples_for(names.NAMES[r])) for r in names.SOUND_EFFECT_ROWS}


def _media(media_dir):
    from . import media

    media.write_media(media_dir)
    out = {}
    for row in list(names.MUSIC_ROWS) + list(names.MOVIE_ROWS):
        with open(os.path.join(media_dir, names.NAMES[row]), "rb") as f:
            out[names.NAMES[row]] = f.read()
    return out


# The car's scenes and textures and what they are drawn from.
_CAR_MODULES = ["carscenes", "carshapes", "caratlas", "cartextures", "carrig", "carfx", "racefx", "wheels", "meshkit", "anim3d",
                "cartable", "tunershop", "lookups"]

# The race's scenery and what it is drawn from.
_SCENERY_MODULES = ["environments", "tracks", "props", "objecttable", "skies", "racecamera", "raceeffects"]

# The front end's garage and alley.
_FRONT_END_MODULES = ["garage", "alley", "stagekit", "meshkit", "anim3d"]

# Name, the modules whose source decides the output (names.py and this file count for all), and
# the function that returns {file name: bytes}.
GENERATORS = [
    ("tables", ["tables", "quads", "quadlayout", "mapquads", "events", "textures", "pictures", "hudart", "menuart", "careermap", "trackcourses", "tracklayout", "drawing", "lookups", "cartable", "objecttable",
                "tracks", "tunershop", "trackcourses", "tracklayout", "environments"],
     _module_files("tables", "table_files")),
    ("events", ["events", "careermap", "mapquads", "lookups", "tracks", "trackcourses", "tracklayout", "environments", "cartable"], _module_files("events", "event_files")),
    ("anim2d", ["anim2d", "pictures"], _module_files("anim2d", "anim_files")),
    ("anim3d", ["anim3d"], _module_files("anim3d", "anim3d_files")),
    ("pictures", ["pictures", "textures", "hudart", "menuart", "careermap", "trackcourses", "tracklayout", "drawing"], _module_files("pictures", "picture_files")),
    ("textures", ["textures", "pictures", "hudart", "menuart", "careermap", "trackcourses", "tracklayout", "drawing", "m3g"] + _CAR_MODULES + _SCENERY_MODULES + _FRONT_END_MODULES,
     _module_files("textures", "texture_files")),
    ("models", ["models", "scenes", "textures", "pictures", "hudart", "menuart", "careermap", "trackcourses", "tracklayout", "drawing", "m3g"] + _CAR_MODULES + _SCENERY_MODULES
     + _FRONT_END_MODULES,
     _module_files("models", "model_files")),
    ("appearances", ["appearances", "textures", "pictures", "hudart", "menuart", "careermap", "trackcourses", "tracklayout", "drawing", "m3g"],
     _module_files("appearances", "appearance_files")),
    ("text", ["textpack", "texts"], _text),
    ("fonts", ["fonts", "rff", "png", "texts", "textpack"], _module_files("fonts", "font_files")),
    ("sounds", ["sounds", "wav"], _sounds),
    ("media", ["media"], _media),
]


def _source_hash(generator, modules):
    h = hashlib.sha256(generator.encode())
    for module in sorted(set(modules) | {"names", "folder"}):
        with open(os.path.join(_HERE, module + ".py"), "rb") as f:
            h.update(module.encode() + b"\0" + f.read())
    return h.hexdigest()


def _stamp_path(outdir, generator):
    return os.path.join(outdir, STAMPS, generator + ".json")


def _current(outdir, generator, digest):
    """Whether the stamp matches and every file it lists is there at its size."""
    try:
        with open(_stamp_path(outdir, generator)) as f:
            stamp = json.load(f)
        if stamp["hash"] != digest:
            return False
        res = os.path.join(outdir, RES)
        return all(os.path.getsize(os.path.join(res, name)) == size for name, size in stamp["files"].items())
    except (OSError, ValueError, KeyError, TypeError, AttributeError):
        return False


def write_folder(outdir, media_dir=None):
    """Brings OUTDIR/app/native/res up to date. Returns the names of the files written."""
    res = os.path.join(outdir, RES)
    os.makedirs(res, exist_ok=True)
    os.makedirs(os.path.join(outdir, STAMPS), exist_ok=True)
    media_dir = media_dir or os.path.join(outdir, STAMPS, "media")
    written = []
    for generator, modules, build in GENERATORS:
        digest = _source_hash(generator, modules)
        if _current(outdir, generator, digest):
            continue
        stamp = _stamp_path(outdir, generator)
        if os.path.exists(stamp):
            os.remove(stamp)  # unfinished until the new stamp is written
        files = build(media_dir)
        written += [name for name, data in files.items() if write_if_changed(os.path.join(res, name), data)]
        with open(stamp + ".part", "w") as f:
            json.dump({"hash": digest, "files": {name: len(data) for name, data in files.items()}}, f, indent=0)
        os.replace(stamp + ".part", stamp)
    return written


def generated_names(outdir):
    """Every file name the generators' stamps list."""
    out = set()
    for generator, _, _ in GENERATORS:
        with open(_stamp_path(outdir, generator)) as f:
            out |= set(json.load(f)["files"])
    return out


def file_sizes(outdir):
    """The size of every row's file in the folder (0 for reserved rows), in row order."""
    res = os.path.join(outdir, RES)
    return [os.path.getsize(os.path.join(res, names.NAMES[row])) if row in names.NAMES else 0
            for row in range(names.ROW_COUNT)]


def sizes_initialiser(sizes):
    """The C++ definition of the size table, ten rows a line, each line marked with its first row."""
    lines = ["// The size of every resource file in bytes, row by row (python3 -m tools.respack sizes).",
             "const int ResourceManager::RESOURCE_FILESIZE_LIST[RESOURCE_COUNT] = {"]
    for first in range(0, len(sizes), 10):
        values = ", ".join(str(s) for s in sizes[first:first + 10])
        lines.append(f"    {values},  // {first}")
    lines.append("};")
    return "\n".join(lines) + "\n"
