"""Fixtures of the scene loader's tests, written at build time:

    python3 tests/m3g/loader_fixtures.py OUTDIR

For every sample scene of tools/respack (and for the three files of the independent writer, rebuilt
by tests/respack/test_m3g.py from what they hold) it writes NAME.m3g and NAME.expect: what the
writer put in every object of the file, one block per object in table order,

    object <table index> <type name>
    <field> <value> <value> ...
    end

with the writer's field names. References are table indices (0 for none); records are flattened
as <field>.<i>.<subfield>; floats are written as the float32 value the file holds; byte strings in
hex ("-" for none). Derived fields, named written_*: a vertex array's values as the file holds them
(`written_values`: ints, 16.16 ints for FIXED, half bits for HALF, floats for FLOAT) and its
`written_vertex_count`; an image's pixel field as the file holds it (`written_pixels`); a strip
array's `written_encoding`; a keyframe sequence's `written_components` and `written_range`. What the loader makes of each value is the C++ test's business.
"""

import dataclasses
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path[:0] = [ROOT, os.path.join(ROOT, "tests", "respack")]

from tools.respack import m3g, scenes  # noqa: E402

INDEPENDENT = os.path.join(ROOT, "tests", "data", "m3g")


def f32(v):
    return repr(struct.unpack("<f", struct.pack("<f", float(v)))[0])


def number(v):
    if isinstance(v, bool):
        return "1" if v else "0"
    if isinstance(v, int):
        return str(v)
    return f32(v)


def dump(objects):
    table = m3g.order_objects(objects)
    index = {id(o): 2 + i for i, o in enumerate(table)}
    lines = []

    def ref(v):
        if v is None:
            return "0"
        if isinstance(v, m3g.TableIndex):
            return str(v.index)
        return str(index[id(v)])

    def put(key, values):
        lines.append(" ".join([key] + [str(v) for v in values]))

    def emit(holder, prefix):
        for f in dataclasses.fields(holder):
            kind, value, key = f.metadata.get("kind"), getattr(holder, f.name), prefix + f.name
            if kind == "ref":
                put(key, [ref(value)])
            elif kind == "refs":
                put(key, [ref(v) for v in value])
            elif kind == "records":
                put(key + ".count", [len(value)])
                for i, rec in enumerate(value):
                    emit(rec, f"{key}.{i}.")
            elif kind == "record":
                put(key, ["1" if value is not None else "0"])
                if value is not None:
                    emit(value, key + ".")
            elif kind == "blob":
                put(key, [bytes(value).hex() if value is not None else "-"])
            elif kind == "blobs":
                for i, level in enumerate(value or []):
                    put(f"{key}.{i}", [bytes(level).hex()])
            elif f.name == "values" and isinstance(holder, m3g.VertexArray):
                continue  # written as `written_values`
            elif value is None:
                put(key, ["-"])
            elif isinstance(value, (list, tuple)):
                put(key, [number(v) for v in value])
            elif isinstance(value, str):
                put(key, [value.encode().hex() or "-"])
            else:
                put(key, [number(value)])

    for o in table:
        lines.append(f"object {index[id(o)]} {type(o).__name__}")
        if not isinstance(o, (m3g.RawObject, m3g.ExternalReference)):
            emit(o, "")
        if isinstance(o, m3g.VertexArray):
            stored = o._stored()
            if o.component_type == m3g.VertexArray.HALF:
                stored = [m3g._half_bits(v) for v in stored]
            put("written_values", [number(v) for v in stored])
            put("written_vertex_count", [len(stored) // o.component_count if o.component_count else 0])
        elif isinstance(o, m3g.Image2D):
            put("written_pixels", [o.file_pixels().hex() or "-"])
        elif isinstance(o, m3g.TriangleStripArray):
            put("written_encoding", [o.chosen_encoding()])
        elif isinstance(o, m3g.KeyframeSequence):
            put("written_components", [o.components()])
            put("written_range", list(o.valid_range or (0, max(len(o.keyframes) - 1, 0))))
        lines.append("end")
    return "\n".join(lines) + "\n"


def write(folder, name, objects, options, data=None):
    written = m3g.write_m3g(objects, **options)
    if data is not None and written != data:
        raise SystemExit(f"loader_fixtures: the rebuilt {name} differs from the independent file")
    with open(os.path.join(folder, name + ".m3g"), "wb") as f:
        f.write(written)
    with open(os.path.join(folder, name + ".expect"), "w") as f:
        f.write(dump(objects))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, build in scenes.SAMPLES.items():
        objects, options = build()
        write(folder, name, objects, options)
    # Damaged files that once failed. A 4096 x 4096 RGBA image with four bytes of pixels: its
    # levels would be built from zeros.
    short = m3g.Image2D(format=m3g.Image2D.RGBA, width=4096, height=4096, pixels=bytes([1, 2, 3, 4]))
    write(folder, "short_image", [short], {"validate": False})
    # The car's scenes as the car model reads them, and the textures of the car picture.
    from tools.respack import carfx, carrig, carscenes, names, textures, wheels

    for model in ("gt2", "civ_lorry"):
        write(folder, "car_" + model, [carscenes.chassis_scene(model)], {})
    write(folder, "animrig_car", [carrig.rig()], {})
    write(folder, "wheels", [wheels.wheel_scene()], {})
    write(folder, "fx", carfx.fx_roots(), {})
    rows = {name: row for row, name in names.NAMES.items()}
    for texture in ("texture_car_gt2", "texture_wheels_02"):
        write(folder, texture, [textures.texture_object(rows[texture + ".m3g"])], {})
    import test_m3g  # the rebuilt independent files

    for file_name, build in test_m3g.REBUILT.items():
        with open(os.path.join(INDEPENDENT, file_name), "rb") as f:
            original = f.read()
        authoring = test_m3g.sample_authoring(original)
        write(folder, "independent_" + file_name[:-4], build(original), {"authoring": authoring}, original)


if __name__ == "__main__":
    main(sys.argv[1])
