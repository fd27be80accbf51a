import json
import math
import os
import struct
import unittest
import zlib

from tools.respack import m3gframe
from tools.respack import scenes
from tools.respack.m3g import (
    Alignment,
    AnimationController,
    AnimationTrack,
    Appearance,
    Background,
    BoneWeight,
    Camera,
    CompositingMode,
    ExternalReference,
    Fog,
    Group,
    Image2D,
    Keyframe,
    KeyframeSequence,
    Light,
    Material,
    Mesh,
    PolygonMode,
    RawObject,
    SkinnedMesh,
    Sprite3D,
    Submesh,
    TableIndex,
    TexCoords,
    Texture2D,
    TriangleStripArray,
    UserParameter,
    VertexArray,
    VertexBuffer,
    World,
    compressed_level_size,
    dump_description,
    header_data,
    load_description,
    mip_levels,
    order_objects,
    write_m3g,
)

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "m3g")
SAMPLES = ["quad_textured.m3g", "grid_fog_anim.m3g", "strips_palette_step.m3g"]


def sample(name):
    with open(os.path.join(DATA, name), "rb") as f:
        return f.read()


def sample_authoring(data):
    return m3gframe.header_fields(m3gframe.objects(data)[0][1])["authoring"]


def undelta_array(obj_data):
    """Values of a framed VertexArray of 8- or 16-bit components with difference encoding."""
    size, count, encoding, vertices = struct.unpack_from("<BBBH", obj_data, 12)
    assert encoding == 1
    raw = struct.unpack_from(f"<{vertices * count}{'b' if size == 1 else 'h'}", obj_data, 17)
    wrap = 1 << (8 * size)
    values = list(raw[:count])
    for i in range(count, len(raw)):
        values.append((values[i - count] + raw[i] + wrap // 2) % wrap - wrap // 2)
    return size, count, [tuple(values[i : i + count]) for i in range(0, len(values), count)]


# --- the three files of the independent writer, rebuilt from what they hold -------------------


def quad_textured_scene(_):
    cam = Camera(translation=(0, 0, 5), projection_type=Camera.PERSPECTIVE, fovy=60, aspect_ratio=1024 / 600, near=0.1, far=100)
    pos = VertexArray(component_type=VertexArray.BYTE, component_count=3, encoding=1, values=[(-1, -1, 0), (1, -1, 0), (-1, 1, 0), (1, 1, 0)])
    nrm = VertexArray(component_type=VertexArray.BYTE, component_count=3, values=[(0, 0, 127)] * 4)
    tex = VertexArray(component_type=VertexArray.BYTE, component_count=2, values=[(0, 1), (1, 1), (0, 0), (1, 0)])
    vb = VertexBuffer(positions=pos, normals=nrm, texcoords=[TexCoords(array=tex)])
    strips = TriangleStripArray(indices=[0, 1, 2, 3], strip_lengths=[4])
    material = Material(diffuse_color=0xFFCC8844)
    image = Image2D(format=Image2D.RGB, width=2, height=2, pixels=bytes.fromhex("ff0000 00ff00 0000ff ffffff"))
    texture = Texture2D(image=image)
    app = Appearance(material=material, textures=[texture])
    seq = KeyframeSequence(
        interpolation=KeyframeSequence.LINEAR,
        repeat_mode=KeyframeSequence.LOOP,
        duration=1000,
        keyframes=[Keyframe(time=0, value=[0, 0, 0]), Keyframe(time=1000, value=[2, 0, 0])],
    )
    ctrl = AnimationController()
    track = AnimationTrack(keyframe_sequence=seq, animation_controller=ctrl, property=AnimationTrack.TRANSLATION)
    mesh = Mesh(user_id=10, animation_tracks=[track], vertex_buffer=vb, submeshes=[Submesh(index_buffer=strips, appearance=app)])
    group = Group(user_id=20, children=[mesh])
    world = World(user_id=1, children=[cam, group], active_camera=cam)
    return [cam, pos, nrm, tex, vb, strips, material, image, texture, app, seq, ctrl, track, mesh, group, world]


def strips_palette_step_scene(_):
    cam = Camera(user_id=52, projection_type=Camera.PARALLEL, fovy=30, aspect_ratio=1024 / 600, near=-10, far=10)
    pos = VertexArray(component_type=VertexArray.BYTE, component_count=3, encoding=1, values=[(0, 0, 0), (10, 0, 0), (0, 10, 0), (10, 10, 0), (0, 20, 0), (10, 20, 0)])
    tex = VertexArray(component_type=VertexArray.BYTE, component_count=2, encoding=1, values=[(0, 0), (1, 0), (0, 1), (1, 1), (0, 2), (1, 2)])
    vb = VertexBuffer(default_color=0xFF80FF40, positions=pos, position_scale=0.1, texcoords=[TexCoords(array=tex, scale=0.5)])
    strips = TriangleStripArray(indices=[0, 1, 2, 3, 2, 4, 5], strip_lengths=[7])
    image = Image2D(
        format=Image2D.RGB,
        width=4,
        height=4,
        palette=bytes.fromhex("ff0000 00ff00 0000ff ffff00"),
        pixels=bytes([0, 1, 2, 3, 1, 2, 3, 0, 2, 3, 0, 1, 3, 0, 1, 2]),
    )
    texture = Texture2D(image=image)
    app = Appearance(textures=[texture])
    seq = KeyframeSequence(
        interpolation=KeyframeSequence.STEP,
        repeat_mode=KeyframeSequence.CONSTANT,
        duration=500,
        keyframes=[Keyframe(time=0, value=[1, 1, 1]), Keyframe(time=250, value=[2, 0.5, 1])],
    )
    ctrl = AnimationController()
    track = AnimationTrack(keyframe_sequence=seq, animation_controller=ctrl, property=AnimationTrack.SCALE)
    mesh = Mesh(user_id=51, animation_tracks=[track], vertex_buffer=vb, submeshes=[Submesh(index_buffer=strips, appearance=app)])
    group = Group(user_id=50, children=[cam, mesh])
    return [cam, pos, tex, vb, strips, image, texture, app, seq, ctrl, track, mesh, group]


def grid_fog_anim_scene(original):
    # The grid's vertex data and texture pixels are taken from the file; everything else is
    # written from the description of the scene.
    framed = m3gframe.objects(original)
    arrays = [undelta_array(framed[i][1]) for i in (3, 4, 5)]
    pos, col, tex = [VertexArray(component_type=s, component_count=c, encoding=1, values=v) for s, c, v in arrays]
    cam = Camera(user_id=100, translation=(0, 3, 20), projection_type=Camera.PERSPECTIVE, fovy=55, aspect_ratio=1024 / 600, near=1, far=60)
    bg = Background(color=0xFF204060)
    vb = VertexBuffer(positions=pos, position_bias=(0, -1, 0), position_scale=0.01, colors=col, texcoords=[TexCoords(array=tex, scale=1 / 255)])
    strips = TriangleStripArray(first_index=0, strip_lengths=[66] * 32)
    cm = CompositingMode(blending=CompositingMode.ALPHA, alpha_threshold=63, depth_offset_factor=1, depth_offset_units=2)
    fog = Fog(color=0x336699, mode=Fog.LINEAR, near=5, far=40)
    pm = PolygonMode(culling=PolygonMode.CULL_NONE, shading=PolygonMode.SHADE_FLAT, winding=PolygonMode.WINDING_CW)
    image = Image2D(format=Image2D.RGBA, width=64, height=64, pixels=framed[11][1][30:])
    texture = Texture2D(image=image, wrapping_t=Texture2D.WRAP_CLAMP)
    app = Appearance(layer=2, compositing_mode=cm, fog=fog, polygon_mode=pm, textures=[texture])
    mesh = Mesh(user_id=300, vertex_buffer=vb, submeshes=[Submesh(index_buffer=strips, appearance=app)])
    h = 0.70710677
    seq = KeyframeSequence(
        interpolation=KeyframeSequence.SLERP,
        repeat_mode=KeyframeSequence.LOOP,
        duration=1000,
        keyframes=[Keyframe(time=0, value=[0, 0, 0, 1]), Keyframe(time=500, value=[0, h, 0, h]), Keyframe(time=1000, value=[0, 1, 0, 0])],
    )
    ctrl = AnimationController()
    track = AnimationTrack(keyframe_sequence=seq, animation_controller=ctrl, property=AnimationTrack.ORIENTATION)
    group = Group(user_id=200, animation_tracks=[track], children=[mesh])
    world = World(user_id=1, children=[cam, group], active_camera=cam, background=bg)
    return [cam, bg, pos, col, tex, vb, strips, cm, fog, pm, image, texture, app, mesh, seq, ctrl, track, group, world]


REBUILT = {
    "quad_textured.m3g": quad_textured_scene,
    "strips_palette_step.m3g": strips_palette_step_scene,
    "grid_fog_anim.m3g": grid_fog_anim_scene,
}


class IndependentFilesTest(unittest.TestCase):
    """The files of an independent writer: our framing reader agrees with them, and our writer
    produces them byte for byte from the scenes they hold."""

    def test_framing_of_the_independent_files(self):
        for name in SAMPLES:
            with self.subTest(name):
                data = sample(name)
                sections = m3gframe.read_sections(data)
                self.assertTrue(all(s.checksum_ok for s in sections))
                self.assertTrue(all(s.scheme == 0 and s.uncompressed_length == s.total_length - 13 for s in sections))
                self.assertEqual([t for t, _ in sections[0].objects], [0])
                header = m3gframe.header_fields(sections[0].objects[0][1])
                self.assertEqual(header["version"], (1, 0))
                self.assertEqual(header["total_file_size"], len(data))

    def test_our_writer_reproduces_them(self):
        for name, build in REBUILT.items():
            with self.subTest(name):
                original = sample(name)
                ours = write_m3g(build(original), authoring=sample_authoring(original))
                self.assertEqual(len(ours), len(original))
                self.assertEqual(m3gframe.objects(ours), m3gframe.objects(original))
                self.assertEqual(ours, original)

    def test_a_json_description_reproduces_the_quad(self):
        original = sample("quad_textured.m3g")
        description = {
            "authoring": sample_authoring(original),
            "objects": [
                {"id": "cam", "type": "Camera", "translation": [0, 0, 5], "projection_type": "PERSPECTIVE", "fovy": 60, "aspect_ratio": 1024 / 600, "near": 0.1, "far": 100},
                {"id": "pos", "type": "VertexArray", "component_type": "BYTE", "component_count": 3, "encoding": 1, "values": [-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0]},
                {"id": "nrm", "type": "VertexArray", "component_type": "VertexArray.BYTE", "component_count": 3, "values": [[0, 0, 127]] * 4},
                {"id": "tex", "type": "VertexArray", "component_type": 1, "component_count": 2, "values": [0, 1, 1, 1, 0, 0, 1, 0]},
                {"id": "vb", "type": "VertexBuffer", "positions": "pos", "normals": "nrm", "texcoords": [{"array": "tex"}]},
                {"id": "strips", "type": "TriangleStripArray", "indices": [0, 1, 2, 3], "strip_lengths": [4]},
                {"id": "mat", "type": "Material", "diffuse_color": 0xFFCC8844},
                {"id": "img", "type": "Image2D", "format": "RGB", "width": 2, "height": 2, "pixels": {"hex": "ff000000ff000000ffffffff"}},
                {"id": "app", "type": "Appearance", "material": "mat", "textures": [{"type": "Texture2D", "image": "img"}]},
                {"id": "seq", "type": "KeyframeSequence", "repeat_mode": "LOOP", "duration": 1000, "keyframes": [[0, [0, 0, 0]], [1000, [2, 0, 0]]]},
                {"id": "track", "type": "AnimationTrack", "keyframe_sequence": "seq", "animation_controller": {"type": "AnimationController"}, "property": "TRANSLATION"},
                {"id": "mesh", "type": "Mesh", "user_id": 10, "animation_tracks": ["track"], "vertex_buffer": "vb", "submeshes": [["strips", "app"]]},
                {"id": "world", "type": "World", "user_id": 1, "children": ["cam", {"type": "Group", "user_id": 20, "children": ["mesh"]}], "active_camera": "cam"},
            ],
        }
        objects, options = load_description(json.loads(json.dumps(description)))
        self.assertEqual(write_m3g(objects, **options), original)


class FramingTest(unittest.TestCase):
    """Our own files, read back by the framing reader."""

    def test_sample_scenes_frame_correctly(self):
        for name, build in scenes.SAMPLES.items():
            with self.subTest(name):
                objects, options = build()
                data = write_m3g(objects, **options)
                sections = m3gframe.read_sections(data)
                self.assertTrue(all(s.checksum_ok for s in sections))
                self.assertTrue(all(s.uncompressed_length == len(s.object_bytes) for s in sections))
                self.assertEqual([t for t, _ in sections[0].objects], [0])
                header = m3gframe.header_fields(sections[0].objects[0][1])
                self.assertEqual((header["total_file_size"], header["approximate_content_size"]), (len(data), len(data)))
                table = order_objects(objects)
                framed = [o for s in sections[1:] for o in s.objects]
                self.assertEqual([t for t, _ in framed], [o.object_type() for o in table])
                self.assertEqual(header["external"], any(t == 255 for t, _ in framed))

    def test_split_and_compressed_sections_hold_the_same_objects(self):
        objects, _ = scenes.animation()
        plain = m3gframe.objects(write_m3g(objects))
        for options, section_count in [({"objects_per_section": 5}, 1 + math.ceil((len(plain) - 1) / 5)), ({"compressed": True}, 2)]:
            with self.subTest(**options):
                data = write_m3g(objects, **options)
                sections = m3gframe.read_sections(data)
                self.assertEqual(len(sections), section_count)
                self.assertTrue(all(s.checksum_ok for s in sections))
                self.assertEqual(sections[0].scheme, 0)
                self.assertEqual({s.scheme for s in sections[1:]}, {1 if options.get("compressed") else 0})
                self.assertEqual(m3gframe.objects(data)[1:], plain[1:])
                self.assertEqual(m3gframe.header_fields(sections[0].objects[0][1])["total_file_size"], len(data))

    def test_compressed_section_checksum_covers_the_stored_bytes(self):
        data = write_m3g([Group(user_id=3)], compressed=True)
        s = m3gframe.read_sections(data)[1]
        self.assertEqual(s.total_length, 13 + len(s.payload))
        self.assertEqual(zlib.decompress(s.payload), s.object_bytes)
        self.assertEqual(s.uncompressed_length, len(s.object_bytes))

    def test_smallest_files_byte_for_byte(self):
        ident = "ab4a5352313834bb0d0a1a0a"
        group = "09 1a000000 05000000 00000000 00000000 00 00 01 01 ff ffffffff 00 00000000"
        section = "00 2c000000 1f000000 " + group
        section_bytes = bytes.fromhex(section)
        expected = bytes.fromhex(ident) + section_bytes + struct.pack("<I", zlib.adler32(section_bytes))
        self.assertEqual(write_m3g([Group(user_id=5)], header=False), expected)
        # No objects at all: the identifier and the header section.
        data = write_m3g([])
        self.assertEqual(len(data), 12 + 13 + 5 + 12)
        self.assertEqual(m3gframe.header_fields(m3gframe.objects(data)[0][1])["total_file_size"], len(data))

    def test_object_indices_start_after_the_header(self):
        mesh = Mesh(user_id=1)
        for header, mesh_index in [(True, 2), (False, 1)]:
            with self.subTest(header=header):
                framed = m3gframe.objects(write_m3g([Group(children=[mesh])], header=header))
                group_data = framed[-1][1]
                self.assertEqual(group_data[-8:], struct.pack("<II", 1, mesh_index))


def f32(*values):
    return struct.pack(f"<{len(values)}f", *values).hex()


O3D0 = "00000000 00000000 00000000"
NODE_DEFAULT = "00 00 01 01 ff ffffffff 00"


def by_table_index(obj):
    return 0 if obj is None else obj.index


class ObjectBytesTest(unittest.TestCase):
    """Object data against the byte layouts of the file format, written out by hand."""

    CASES = [
        (
            "group with big-endian scope",
            Group(user_id=7, scope=255, children=[TableIndex(2), TableIndex(3)]),
            "07000000 00000000 00000000 00 00 01 01 ff 000000ff 00 02000000 02000000 03000000",
        ),
        ("scope 16777216", Group(scope=16777216), O3D0 + " 00 00 01 01 ff 01000000 00 00000000"),
        (
            "node flags and alignment",
            Group(rendering_enabled=False, alpha_factor=128, alignment=Alignment(z_target=145, z_reference=TableIndex(4))),
            O3D0 + " 00 00 00 01 80 ffffffff 01 91 90 04000000 00000000 00000000",
        ),
        (
            "tracks and user parameters",
            Fog(user_id=-1, animation_tracks=[TableIndex(9)], user_parameters=[UserParameter(id=5, value=b"ab")], color=0x123456, mode=Fog.EXPONENTIAL, density=0.5),
            "ffffffff 01000000 09000000 01000000 05000000 02000000 6162 123456 50 0000003f",
        ),
        ("linear fog", Fog(color=0x336699, near=5, far=40), O3D0 + " 336699 51 0000a040 00002042"),
        (
            "component transform",
            Texture2D(translation=(1, 2, 3), image=TableIndex(5)),
            O3D0 + " 01 " + f32(1, 2, 3, 1, 1, 1, 0, 0, 0, 0) + " 00 05000000 000000 e3 f1 f1 d0 d2",
        ),
        (
            "general transform",
            Texture2D(matrix=list(range(16)), blend_color=0x112233, blending=Texture2D.FUNC_DECAL, wrapping_s=240, level_filter=209, image_filter=209),
            O3D0 + " 00 01 " + f32(*range(16)) + " 00000000 112233 e2 f0 f1 d1 d1",
        ),
        (
            "world",
            World(active_camera=TableIndex(2), background=TableIndex(3)),
            O3D0 + " " + NODE_DEFAULT + " 00000000 02000000 03000000",
        ),
        (
            "generic camera",
            Camera(),
            O3D0 + " " + NODE_DEFAULT + " 30 " + f32(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
        ),
        (
            "parallel camera",
            Camera(projection_type=Camera.PARALLEL, fovy=2, aspect_ratio=0.5, near=-1, far=3),
            O3D0 + " " + NODE_DEFAULT + " 31 " + f32(2, 0.5, -1, 3),
        ),
        (
            "mesh",
            Mesh(vertex_buffer=TableIndex(2), submeshes=[Submesh(index_buffer=TableIndex(3), appearance=TableIndex(4)), Submesh(index_buffer=TableIndex(5))]),
            O3D0 + " " + NODE_DEFAULT + " 02000000 02000000 03000000 04000000 05000000 00000000",
        ),
        (
            "appearance",
            Appearance(layer=-2, compositing_mode=TableIndex(2), polygon_mode=TableIndex(3), textures=[TableIndex(4), TableIndex(5)]),
            O3D0 + " fe 02000000 00000000 03000000 00000000 02000000 04000000 05000000",
        ),
        (
            "compositing mode",
            CompositingMode(depth_write_enabled=False, blending=CompositingMode.ALPHA, alpha_threshold=128, depth_offset_factor=1, depth_offset_units=-2),
            O3D0 + " 01 00 01 01 40 80 0000803f 000000c0",
        ),
        (
            "polygon mode",
            PolygonMode(culling=162, shading=164, winding=169, two_sided_lighting=True),
            O3D0 + " a2 a4 a9 01 00 00",
        ),
        (
            "mutable image",
            Image2D(format=Image2D.RGBA, width=16, height=8, mutable=True),
            O3D0 + " 64 01 10000000 08000000",
        ),
        (
            "palette image",
            Image2D(format=Image2D.RGB, width=2, height=1, palette=bytes.fromhex("ff000000ff00"), pixels=bytes([0, 1])),
            O3D0 + " 63 00 02000000 01000000 06000000 ff000000ff00 02000000 0001",
        ),
        (
            "RGB565 image takes RGB bytes",
            Image2D(format=Image2D.RGB565, width=1, height=1, pixels=bytes([8, 4, 8])),
            O3D0 + " 65 00 01000000 01000000 00000000 03000000 080408",
        ),
        (
            "half array",
            VertexArray(component_type=VertexArray.HALF, component_count=2, values=[1.0, -2.0, 65504.0, 2.0**-24]),
            O3D0 + " 05 02 00 0200 003c 00c0 ff7b 0100",
        ),
        (
            "fixed array",
            VertexArray(component_type=VertexArray.FIXED, component_count=2, values=[1.5, -1 / 65536]),
            O3D0 + " 03 02 00 0100 00800100 ffffffff",
        ),
        (
            "float array",
            VertexArray(component_type=VertexArray.FLOAT, component_count=2, values=[1.0, 0.5]),
            O3D0 + " 04 02 00 0100 0000803f 0000003f",
        ),
        (
            "byte array",
            VertexArray(component_type=VertexArray.BYTE, component_count=2, values=[-128, 255]),
            O3D0 + " 01 02 00 0100 80 ff",
        ),
        (
            "short array",
            VertexArray(component_type=VertexArray.SHORT, component_count=4, values=[-2, 300, 32767, 65535]),
            O3D0 + " 02 04 00 0100 feff 2c01 ff7f ffff",
        ),
        (
            "byte differences",
            VertexArray(component_type=VertexArray.BYTE, component_count=2, encoding=1, values=[(10, -128), (5, 127), (0, 0)]),
            O3D0 + " 01 02 01 0300 0a80 fbff fb81",
        ),
        (
            "short differences",
            VertexArray(component_type=VertexArray.SHORT, component_count=2, encoding=1, values=[(-32768, 0), (32767, 1)]),
            O3D0 + " 02 02 01 0200 0080 0000 ffff 0100",
        ),
        (
            "vertex buffer",
            VertexBuffer(default_color=0x80402010, positions=TableIndex(2), position_bias=(1, 2, 3), position_scale=0.5, colors=TableIndex(3), texcoords=[TexCoords(array=TableIndex(4), bias=(0.25, 0.5, 0), scale=2)]),
            O3D0 + " 40201080 02000000 " + f32(1, 2, 3, 0.5) + " 00000000 03000000 01000000 04000000 " + f32(0.25, 0.5, 0, 2),
        ),
        (
            "first index 32-bit",
            TriangleStripArray(first_index=70000, strip_lengths=[4]),
            O3D0 + " 00 70110100 01000000 04000000",
        ),
        (
            "first index 8-bit",
            TriangleStripArray(first_index=255, strip_lengths=[3, 4]),
            O3D0 + " 01 ff 02000000 03000000 04000000",
        ),
        (
            "first index 16-bit",
            TriangleStripArray(first_index=16, encoding=2, strip_lengths=[]),
            O3D0 + " 02 1000 00000000",
        ),
        (
            "indices 32-bit",
            TriangleStripArray(indices=[0, 70000, 1], strip_lengths=[3]),
            O3D0 + " 80 03000000 00000000 70110100 01000000 01000000 03000000",
        ),
        (
            "indices 8-bit",
            TriangleStripArray(indices=[0, 255, 1], strip_lengths=[3]),
            O3D0 + " 81 03000000 00ff01 01000000 03000000",
        ),
        (
            "indices 16-bit",
            TriangleStripArray(indices=[0, 65535, 1], strip_lengths=[3]),
            O3D0 + " 82 03000000 0000ffff0100 01000000 03000000",
        ),
        (
            "keyframes as floats",
            KeyframeSequence(repeat_mode=KeyframeSequence.LOOP, duration=1000, keyframes=[Keyframe(time=0, value=[0.5]), Keyframe(time=1000, value=[1.0])]),
            O3D0 + " b0 c1 00 e8030000 00000000 01000000 01000000 02000000 00000000 0000003f e8030000 0000803f",
        ),
        (
            "keyframes in 8 bits",
            KeyframeSequence(interpolation=180, encoding=1, valid_range=(1, 1), keyframes=[Keyframe(time=0, value=[1.0, 5.0]), Keyframe(time=10, value=[3.0, 5.0])]),
            O3D0 + " b4 c0 01 00000000 01000000 01000000 02000000 02000000 " + f32(1, 5, 2, 0) + " 00000000 0000 0a000000 ff00",
        ),
        (
            "keyframes in 16 bits",
            KeyframeSequence(encoding=2, keyframes=[Keyframe(time=0, value=[1.0]), Keyframe(time=10, value=[2.0]), Keyframe(time=20, value=[3.0])]),
            O3D0 + " b0 c0 02 00000000 00000000 02000000 01000000 03000000 " + f32(1, 2) + " 00000000 0000 0a000000 0080 14000000 ffff",
        ),
        (
            "animation controller",
            AnimationController(speed=2, weight=0.5, active_interval=(-1, 100), reference_sequence_time=250, reference_world_time=1000),
            O3D0 + " 00000040 0000003f ffffffff 64000000 00007a43 e8030000",
        ),
        (
            "animation track",
            AnimationTrack(keyframe_sequence=TableIndex(2), animation_controller=TableIndex(3), property=AnimationTrack.TRANSLATION),
            O3D0 + " 02000000 03000000 13010000",
        ),
        (
            "background",
            Background(color=0x80112233, image=TableIndex(2), image_mode_x=33, crop=(1, 2, 3, -4), color_clear_enabled=False),
            O3D0 + " 11223380 02000000 21 20 01000000 02000000 03000000 fcffffff 01 00",
        ),
        (
            "material",
            Material(vertex_color_tracking=True, shininess=2),
            O3D0 + " 333333 ccccccff 000000 000000 00000040 01",
        ),
        (
            "light",
            Light(mode=Light.SPOT, color=0x102030, attenuation=(1, 0.5, 0.25), intensity=2, spot_angle=30, spot_exponent=4),
            O3D0 + " " + NODE_DEFAULT + " " + f32(1, 0.5, 0.25) + " 102030 83 " + f32(2, 30, 4),
        ),
        (
            "sprite",
            Sprite3D(image=TableIndex(2), appearance=TableIndex(3), scaled=True, crop=(0, 1, 16, -16)),
            O3D0 + " " + NODE_DEFAULT + " 02000000 03000000 01 00000000 01000000 10000000 f0ffffff",
        ),
        (
            "skinned mesh",
            SkinnedMesh(vertex_buffer=TableIndex(2), skeleton=TableIndex(3), bones=[BoneWeight(node=TableIndex(4), first_vertex=1, vertex_count=2, weight=-3)]),
            O3D0 + " " + NODE_DEFAULT + " 02000000 00000000 03000000 01000000 04000000 01000000 02000000 fdffffff",
        ),
        ("external reference", ExternalReference(uri="a.m3g"), "612e6d3367 00"),
        ("raw object", RawObject(type_number=15, data=bytes([1, 2])), "0102"),
    ]

    def test_objects_encode_to_the_layouts(self):
        for name, obj, expected in self.CASES:
            with self.subTest(name):
                self.assertEqual(obj.encode(by_table_index).hex(), bytes.fromhex(expected).hex())

    def test_header_object(self):
        self.assertEqual(header_data(100, 90, True, "ab").hex(), "010001" + "64000000" + "5a000000" + "616200")

    def test_compressed_image_layouts(self):
        # (format, size, bytes of pixel data the file holds, offsets of each level's data)
        cases = [
            (Image2D.ATC_RGB, 8, 104, [12, 56, 76, 96]),
            (Image2D.ATC_RGBA, 8, 160, [12, 88, 116, 144]),
            (Image2D.PVRTC4_RGB, 32, 672, [0, 512, 640]),
            (Image2D.PVRTC4_RGBA, 8, 32, [0]),
            (Image2D.PVRTC2_RGB, 16, 192, [0, 64, 96, 128, 160]),
        ]
        for fmt, size, total, offsets in cases:
            with self.subTest(format=fmt):
                levels = [bytes([l + 1]) * compressed_level_size(fmt, lw, lh) for l, (lw, lh) in enumerate(mip_levels(size, size))]
                data = Image2D(format=fmt, width=size, height=size, levels=levels).encode(by_table_index)
                (length,) = struct.unpack_from("<I", data, 12 + 10 + 4)
                pixels = data[12 + 10 + 8 :]
                self.assertEqual((length, len(pixels)), (total, total))
                for level, offset in enumerate(offsets):
                    self.assertEqual(pixels[offset : offset + len(levels[level])], levels[level])
                if fmt in (Image2D.ATC_RGB, Image2D.ATC_RGBA):
                    self.assertEqual(pixels[:12], bytes(12))


class OrderTest(unittest.TestCase):
    def test_every_reference_points_back(self):
        for name, build in scenes.SAMPLES.items():
            with self.subTest(name):
                objects, _ = build()
                table = order_objects(objects)
                position = {id(o): i for i, o in enumerate(table)}
                self.assertEqual(len(position), len(table))
                for i, o in enumerate(table):
                    self.assertTrue(all(position[id(r)] < i for r in o.references()))

    def test_shared_objects_are_written_once_and_cycles_refused(self):
        array = VertexArray(component_count=2, values=[0, 0])
        buffers = [VertexBuffer(positions=array), VertexBuffer(normals=array)]
        self.assertEqual(order_objects(buffers), [array] + buffers)
        a = Group()
        b = Group(children=[a])
        a.children.append(b)
        with self.assertRaises(ValueError):
            write_m3g([a])


class ValidationTest(unittest.TestCase):
    def test_inconsistent_objects_are_refused(self):
        cases = [
            ("pixels short of the size", Image2D(format=Image2D.RGBA, width=2, height=2, pixels=bytes(15))),
            ("unknown image format", Image2D(format=77, width=1, height=1, pixels=b"")),
            ("palette for RGB565", Image2D(format=Image2D.RGB565, width=1, height=1, palette=bytes(3), pixels=bytes(1))),
            ("index past the palette", Image2D(format=Image2D.RGB, width=1, height=1, palette=bytes(3), pixels=bytes([1]))),
            ("compressed level of the wrong size", Image2D(format=Image2D.ATC_RGB, width=4, height=4, levels=[bytes(8), bytes(8), bytes(7)])),
            ("component count 5", VertexArray(component_count=5, values=[0] * 5)),
            ("partial vertex", VertexArray(component_count=3, values=[0] * 4)),
            ("differences of floats", VertexArray(component_type=VertexArray.FLOAT, component_count=2, encoding=1, values=[0, 0])),
            ("strips longer than the indices", TriangleStripArray(indices=[0, 1, 2], strip_lengths=[4])),
            ("explicit encoding for implicit strips", TriangleStripArray(first_index=0, encoding=129, strip_lengths=[3])),
            ("keyframes of different sizes", KeyframeSequence(keyframes=[Keyframe(time=0, value=[0]), Keyframe(time=1, value=[0, 0])])),
            ("valid range past the keyframes", KeyframeSequence(valid_range=(0, 2), keyframes=[Keyframe(time=0, value=[0])])),
            ("mesh with a group as vertex buffer", Mesh(vertex_buffer=Group())),
            ("group with an appearance as child", Group(children=[Appearance()])),
            ("byte field out of range", CompositingMode(alpha_threshold=256)),
        ]
        for name, obj in cases:
            with self.subTest(name):
                with self.assertRaises(ValueError):
                    write_m3g([obj])

    def test_unchecked_writing_keeps_crafted_objects(self):
        data = write_m3g([VertexArray(component_count=5, values=[1, 2, 3, 4, 5]), Group(children=[TableIndex(99)])], validate=False)
        framed = m3gframe.objects(data)
        self.assertEqual(framed[1][1][12:17], bytes.fromhex("0205000100"))
        self.assertEqual(framed[2][1][-4:], struct.pack("<I", 99))


class DescriptionTest(unittest.TestCase):
    def test_dump_and_load_write_the_same_file(self):
        for name, build in scenes.SAMPLES.items():
            with self.subTest(name):
                objects, options = build()
                doc = json.loads(json.dumps(dump_description(objects, **options)))
                again, again_options = load_description(doc)
                self.assertEqual(write_m3g(again, **again_options), write_m3g(objects, **options))

    def test_write_list_and_raw_indices(self):
        doc = {
            "header": False,
            "objects": [
                {"id": "unused", "type": "Group", "user_id": 9},
                {"id": "g", "type": "Group", "children": [{"index": 7}, "m"]},
                {"id": "m", "type": "Mesh", "user_id": 4},
            ],
            "write": ["g"],
        }
        objects, options = load_description(doc)
        framed = m3gframe.objects(write_m3g(objects, **options))
        self.assertEqual([t for t, _ in framed], [14, 9])
        self.assertEqual(framed[1][1][-12:], struct.pack("<III", 2, 7, 1))

    def test_bad_descriptions_are_refused(self):
        cases = [
            ("unknown id", {"objects": [{"type": "Group", "children": ["nobody"]}]}),
            ("id used twice", {"objects": [{"id": "a", "type": "Group"}, {"id": "a", "type": "Mesh"}]}),
            ("unknown type", {"objects": [{"type": "Teapot"}]}),
            ("unknown field", {"objects": [{"type": "Group", "colour": 1}]}),
            ("unknown constant", {"objects": [{"type": "Camera", "projection_type": "FISHEYE"}]}),
            ("text for bytes", {"objects": [{"type": "Image2D", "pixels": "abc"}]}),
        ]
        for name, doc in cases:
            with self.subTest(name):
                with self.assertRaises(ValueError):
                    objects, options = load_description(doc)
                    write_m3g(objects, **options)


if __name__ == "__main__":
    unittest.main()
