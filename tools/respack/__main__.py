"""Command line of respack, run from the project root:

    python3 -m tools.respack images OUTDIR [--large]
    python3 -m tools.respack m3g DESCRIPTION.json OUT.m3g
    python3 -m tools.respack m3g-samples OUTDIR [--large]
    python3 -m tools.respack text OUTDIR
    python3 -m tools.respack text-fixtures OUTDIR
    python3 -m tools.respack fonts OUTDIR
    python3 -m tools.respack font-fixtures OUTDIR
    python3 -m tools.respack sounds OUTDIR
    python3 -m tools.respack media OUTDIR
    python3 -m tools.respack media-fixtures OUTDIR
    python3 -m tools.respack quads OUTDIR
    python3 -m tools.respack folder OUTDIR [--media DIR]
    python3 -m tools.respack sizes OUTDIR [--media DIR]
    python3 -m tools.respack e2e OUTDIR [--media DIR] [--sample DIR]
    python3 -m tools.respack anim0 OUT.json

A new command is one entry of COMMANDS: its name, its help, a function that declares its
arguments and a function that runs it.
"""

import argparse
import json
import os
import sys

from . import images, m3g, rff, scenes, sounds, textpack


def _images_args(p):
    p.add_argument("folder", help="folder to write the images and manifest.json / manifest.txt into")
    p.add_argument("--large", action="store_true", help="also write a 1024 x 1024 image (large_1024.png)")


def _images_run(args):
    entries = images.write_test_images(args.folder, large=args.large)
    print(f"respack: {len(entries)} images in {args.folder}")


def _m3g_args(p):
    p.add_argument("description", help="JSON scene description (see tools/respack/m3g.py)")
    p.add_argument("output", help=".m3g file to write")


def _m3g_run(args):
    with open(args.description) as f:
        objects, options = m3g.load_description(json.load(f))
    data = m3g.save_m3g(args.output, objects, **options)
    print(f"respack: {args.output}: {len(data)} bytes, {len(m3g.order_objects(objects))} objects")


def _samples_args(p):
    p.add_argument("folder", help="folder to write NAME.m3g and NAME.json for every sample scene into")
    p.add_argument("--large", action="store_true", help="also write large.m3g (about 5 MB, no description)")


def _samples_run(args):
    os.makedirs(args.folder, exist_ok=True)
    for name, build in scenes.SAMPLES.items():
        objects, options = build()
        m3g.save_m3g(os.path.join(args.folder, name + ".m3g"), objects, **options)
        with open(os.path.join(args.folder, name + ".json"), "w") as f:
            doc = m3g.dump_description(objects, **options)
            doc["about"] = " ".join(build.__doc__.split())
            f.write(_json_lines(doc))
    if args.large:
        objects, options = scenes.large_scene()
        m3g.save_m3g(os.path.join(args.folder, "large.m3g"), objects, **options)
    print(f"respack: {len(scenes.SAMPLES) + bool(args.large)} scenes in {args.folder}")


def _text_args(p):
    p.add_argument("folder", help="folder to write hdr, the chunk files, charmap, strings.json and strings.txt into")


def _text_run(args):
    written = textpack.game_pack().write(args.folder)
    print(f"respack: text in {args.folder}: {len(written)} files written")


def _text_fixtures_run(args):
    written = textpack.write_fixtures(args.folder)
    print(f"respack: text fixtures in {args.folder}: {len(written)} files written")


def _fonts_args(p):
    p.add_argument("folder", help="folder to write the .rff metrics and .png glyph sheets into")


def _fonts_run(args):
    try:
        from . import fonts
    except ImportError as e:
        raise OSError(f"{e}: the fonts need python3-pil (scripts/setup) and the system's python3") from e
    written = fonts.write_fonts(args.folder)
    print(f"respack: fonts in {args.folder}: {len(written)} files written")


def _font_fixtures_args(p):
    p.add_argument("folder", help="folder to write the damaged .rff files, sheet.png and manifest.txt into")


def _font_fixtures_run(args):
    written = rff.write_fixtures(args.folder)
    print(f"respack: font fixtures in {args.folder}: {len(written)} files written")
def _sounds_args(p):
    p.add_argument("folder", help="folder to write every sound effect (.wav) of the name table into")


def _sounds_run(args):
    print(f"respack: {len(sounds.write_sounds(args.folder))} sounds in {args.folder}")


def _media_args(p):
    p.add_argument("folder", help="folder to write the music (.mp3), the videos (.m4v) and manifest.json into")


def _media_run(args):
    try:
        from . import media
    except ImportError as e:
        raise OSError(f"{e}: the videos need python3-pil (scripts/setup) and the system's python3") from e
    written = media.write_media(args.folder)
    print(f"respack: media in {args.folder}: " + (f"{len(written)} files written" if written else "up to date"))


def _media_fixtures_args(p):
    p.add_argument("folder", help="folder to write the damaged .mp3 and .m4v files and manifest.json into")


def _media_fixtures_run(args):
    from . import media

    written = media.write_fixtures(args.folder)
    print(f"respack: media fixtures in {args.folder}: " + (f"{len(written)} files written" if written else "up to date"))


def _quads_args(p):
    p.add_argument("folder", help="folder to write quads.bin and its description quads.json into")


def _quads_run(args):
    from . import quadlayout

    written = quadlayout.write(args.folder)
    print(f"respack: quad layer in {args.folder}: " + (f"{len(written)} files written" if written else "up to date"))


def _folder_args(p):
    p.add_argument("folder", help="folder to write app/native/res/ (and the generators' stamps, .respack/) into")
    p.add_argument("--media", help="folder where the music and videos are encoded (default FOLDER/.respack/media)")


def _folder_run(args):
    from . import folder

    written = folder.write_folder(args.folder, args.media)
    print(f"respack: resource folder in {args.folder}: " + (f"{len(written)} files written" if written else "up to date"))


def _sizes_run(args):
    from . import folder

    folder.write_folder(args.folder, args.media)
    print(folder.sizes_initialiser(folder.file_sizes(args.folder)), end="")


def _e2e_args(p):
    p.add_argument("folder", help="folder to write app/native/res/, seeds/<seed>/ and stores.json into")
    p.add_argument("--media", help="folder where the music and videos are encoded (default SAMPLE/.respack/media)")
    p.add_argument("--sample", help="the sample folder to bring up to date and link from (default FOLDER/.respack/sample)")


def _e2e_run(args):
    from . import e2e

    written = e2e.write_e2e(args.folder, args.media, args.sample)
    print(f"respack: e2e folder in {args.folder}: " + (f"{len(written)} files written" if written else "up to date"))


def _anim0_args(p):
    p.add_argument("file", help="JSON file to write")


def _anim0_run(args):
    from . import anim2d

    with open(args.file, "w") as f:
        f.write(anim2d.description_json(anim2d.animation0_description()))


def _json_lines(doc):
    """JSON with one object of the description per line."""
    head = ",\n".join(f" {json.dumps(k)}: {json.dumps(v)}" for k, v in doc.items() if k != "objects")
    objects = ",\n".join("  " + json.dumps(o) for o in doc["objects"])
    return "{\n" + head + ',\n "objects": [\n' + objects + "\n ]\n}\n"


COMMANDS = [
    ("images", "write the test images for the image decoder", _images_args, _images_run),
    ("m3g", "write a .m3g file from a JSON scene description", _m3g_args, _m3g_run),
    ("m3g-samples", "write the sample .m3g scenes with their descriptions", _samples_args, _samples_run),
    ("text", "write the language text tables of the game", _text_args, _text_run),
    ("text-fixtures", "write small text packs in both chunk file layouts for the readers' tests", _text_args, _text_fixtures_run),
    ("fonts", "write the bitmap fonts of the game: .rff metrics and glyph sheets", _fonts_args, _fonts_run),
    ("font-fixtures", "write damaged .rff files for the readers' tests", _font_fixtures_args, _font_fixtures_run),
    ("sounds", "write the game's sound effects", _sounds_args, _sounds_run),
    ("media", "write the game's music tracks and cutscene videos with ffmpeg", _media_args, _media_run),
    ("media-fixtures", "write damaged .mp3 and .m4v files for the players' tests", _media_fixtures_args, _media_fixtures_run),
    ("quads", "write the game's quad layer, quads.bin, with its JSON description", _quads_args, _quads_run),
    ("folder", "write the complete sample resource folder, app/native/res/", _folder_args, _folder_run),
    ("sizes", "write the resource folder and print the C++ table of its file sizes", _folder_args, _sizes_run),
    ("e2e", "write the e2e folder: the sample folder with events a script decides, seeded stores, stores.json",
     _e2e_args, _e2e_run),
    ("anim0", "describe frame 0 of 2D animation 0 drawn at the screen's centre, with probe pixels", _anim0_args,
     _anim0_run),
]


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m tools.respack", description="Writes sample resources.")
    sub = parser.add_subparsers(dest="command", required=True)
    for name, help_text, declare, run in COMMANDS:
        p = sub.add_parser(name, help=help_text)
        declare(p)
        p.set_defaults(run=run)
    args = parser.parse_args(argv)
    try:
        args.run(args)
    except (OSError, ValueError, KeyError) as e:
        print(f"respack: {args.command}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
