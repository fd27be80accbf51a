"""Sample scenes written as .m3g files for the engine's tests.

Each function returns (objects to write, file options). Every object carries a user ID so that a
test can find it after loading; the JSON description written next to each file
(`m3g.dump_description`) lists every object with its fields and its object index.
"""

import math

from .m3g import (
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
    TexCoords,
    Texture2D,
    TriangleStripArray,
    VertexArray,
    VertexBuffer,
    World,
    compressed_level_size,
    mip_levels,
    pixel_bytes,
)

ASPECT = 1024 / 600
RED, GREEN, BLUE, WHITE = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)


def quad_mesh(user_base, image, *, track=None):
    """A unit quad (-1..1 in x and y) facing +z, textured with `image` (FUNC_REPLACE, nearest),
    drawn without culling. User IDs from user_base: mesh, appearance, texture, vertex buffer,
    positions, normals, texture coordinates, strip array, compositing mode, polygon mode."""
    positions = VertexArray(
        user_id=user_base + 4,
        component_type=VertexArray.SHORT,
        component_count=3,
        values=[(-100, -100, 0), (100, -100, 0), (-100, 100, 0), (100, 100, 0)],
    )
    normals = VertexArray(user_id=user_base + 5, component_type=VertexArray.BYTE, component_count=3, values=[(0, 0, 127)] * 4)
    texcoords = VertexArray(
        user_id=user_base + 6, component_type=VertexArray.SHORT, component_count=2, values=[(0, 1), (1, 1), (0, 0), (1, 0)]
    )
    vb = VertexBuffer(
        user_id=user_base + 3,
        positions=positions,
        position_scale=0.01,
        normals=normals,
        texcoords=[TexCoords(array=texcoords)],
    )
    strips = TriangleStripArray(user_id=user_base + 7, indices=[0, 1, 2, 3], strip_lengths=[4])
    texture = Texture2D(user_id=user_base + 2, image=image, blending=Texture2D.FUNC_REPLACE)
    appearance = Appearance(
        user_id=user_base + 1,
        compositing_mode=CompositingMode(user_id=user_base + 8),
        polygon_mode=PolygonMode(user_id=user_base + 9, culling=PolygonMode.CULL_NONE),
        textures=[texture],
    )
    return Mesh(
        user_id=user_base,
        animation_tracks=[track] if track else [],
        vertex_buffer=vb,
        submeshes=[Submesh(index_buffer=strips, appearance=appearance)],
    )


def textured_quad():
    """World (1) with a perspective camera (2; 60 degrees, aspect 1024/600, near 0.1, far 100, at
    z = 5) and a group (3) holding a textured quad mesh (10). The 2 x 2 RGB texture (13) is red,
    green / blue, white in file row order. A TRANSLATION track (20; sequence 21 LINEAR CONSTANT,
    1000 ms, (-1.5, 0, 0) at 0 and (1.5, 0, 0) at 1000; controller 22) moves the quad from left to
    right: at world time 0 its centre is at x = -1.5, at 1000 at x = 1.5."""
    image = Image2D(user_id=13, format=Image2D.RGB, width=2, height=2, pixels=pixel_bytes(Image2D.RGB, [RED, GREEN, BLUE, WHITE]))
    sequence = KeyframeSequence(
        user_id=21,
        interpolation=KeyframeSequence.LINEAR,
        repeat_mode=KeyframeSequence.CONSTANT,
        duration=1000,
        keyframes=[Keyframe(time=0, value=[-1.5, 0.0, 0.0]), Keyframe(time=1000, value=[1.5, 0.0, 0.0])],
    )
    track = AnimationTrack(
        user_id=20,
        keyframe_sequence=sequence,
        animation_controller=AnimationController(user_id=22),
        property=AnimationTrack.TRANSLATION,
    )
    camera = Camera(
        user_id=2, translation=(0.0, 0.0, 5.0), projection_type=Camera.PERSPECTIVE, fovy=60.0, aspect_ratio=ASPECT, near=0.1, far=100.0
    )
    group = Group(user_id=3, children=[quad_mesh(10, image, track=track)])
    world = World(user_id=1, children=[camera, group], active_camera=camera)
    return [world], {"authoring": "respack textured quad"}


def grid_fog():
    """World (1) with a Background (4, not read by the loader) and a camera (2; 55 degrees, at
    (0, 3, 20)); a group (3) turning with an ORIENTATION track (30; SLERP LOOP over 1000 ms:
    identity, 90 degrees and 180 degrees about y) holds a directional Light (5, stored as null) and
    a 9 x 9 grid mesh (10): 8 implicit strips of 18 vertices (first index 0, 144 vertices), SHORT
    positions scaled by 0.25 with bias (-4, 0, -4) and a height wave, BYTE RGBA colours, BYTE texture
    coordinates scaled by 1/8. Its appearance (11, layer 1) has a linear Fog (12, 5 to 40, colour
    0x336699, not read), a Material (13, not read), alpha blending (14, threshold byte 64), flat
    shading without culling (15) and an 8 x 8 RGBA palette texture (16, image 17) of opaque yellow
    and half-transparent blue checks."""
    n = 9
    positions, colours, texcoords = [], [], []
    for strip in range(n - 1):
        for col in range(n):
            for row in (strip + 1, strip):
                height = int(round(40 * math.sin(col * 0.8) * math.cos(row * 0.8)))
                positions.append((col * 4, height, row * 4))
                colours.append((col * 31, row * 31, 255 - col * 15, 255))
                texcoords.append((col, row))
    vb = VertexBuffer(
        user_id=18,
        positions=VertexArray(user_id=19, component_type=VertexArray.SHORT, component_count=3, values=positions),
        position_bias=(-4.0, 0.0, -4.0),
        position_scale=0.25,
        colors=VertexArray(user_id=20, component_type=VertexArray.BYTE, component_count=4, values=colours),
        texcoords=[TexCoords(array=VertexArray(user_id=21, component_type=VertexArray.BYTE, component_count=2, values=texcoords), scale=0.125)],
    )
    checker = bytes(((x + y) % 2) for y in range(8) for x in range(8))
    image = Image2D(user_id=17, format=Image2D.RGBA, width=8, height=8, palette=bytes([255, 255, 0, 255, 0, 0, 255, 128]), pixels=checker)
    appearance = Appearance(
        user_id=11,
        layer=1,
        fog=Fog(user_id=12, color=0x336699, mode=Fog.LINEAR, near=5.0, far=40.0),
        material=Material(user_id=13, diffuse_color=0xFFCC8844),
        compositing_mode=CompositingMode(user_id=14, blending=CompositingMode.ALPHA, alpha_threshold=64, depth_offset_factor=1.0, depth_offset_units=2.0),
        polygon_mode=PolygonMode(user_id=15, culling=PolygonMode.CULL_NONE, shading=PolygonMode.SHADE_FLAT, winding=PolygonMode.WINDING_CW),
        textures=[Texture2D(user_id=16, image=image, wrapping_t=Texture2D.WRAP_CLAMP, image_filter=Texture2D.FILTER_LINEAR)],
    )
    mesh = Mesh(
        user_id=10,
        vertex_buffer=vb,
        submeshes=[Submesh(index_buffer=TriangleStripArray(user_id=22, first_index=0, strip_lengths=[2 * n] * (n - 1)), appearance=appearance)],
    )
    h = math.sqrt(0.5)
    turn = AnimationTrack(
        user_id=30,
        keyframe_sequence=KeyframeSequence(
            user_id=31,
            interpolation=KeyframeSequence.SLERP,
            repeat_mode=KeyframeSequence.LOOP,
            duration=1000,
            keyframes=[Keyframe(time=0, value=[0, 0, 0, 1]), Keyframe(time=500, value=[0, h, 0, h]), Keyframe(time=1000, value=[0, 1, 0, 0])],
        ),
        animation_controller=AnimationController(user_id=32),
        property=AnimationTrack.ORIENTATION,
    )
    group = Group(user_id=3, animation_tracks=[turn], children=[Light(user_id=5), mesh])
    camera = Camera(user_id=2, translation=(0.0, 3.0, 20.0), projection_type=Camera.PERSPECTIVE, fovy=55.0, aspect_ratio=ASPECT, near=1.0, far=60.0)
    world = World(user_id=1, children=[camera, group], active_camera=camera, background=Background(user_id=4, color=0xFF204060))
    return [world], {"authoring": "respack grid with fog"}


# Values per component type that reach the edges of each encoding.
VERTEX_VALUES = {
    VertexArray.BYTE: [-128, 127, 0, -1, 1, 64, -64, 100, -100, 5, 6, 7],
    VertexArray.SHORT: [-32768, 32767, 0, -1, 1, 1000, -1000, 12345, -12345, 5, 6, 7],
    VertexArray.FIXED: [1.5, -2.25, 32767.5, -32768.0, 0.0, 1 / 65536, -1 / 65536, 100.125, 3.0, 4.0, 5.0, 6.0],
    VertexArray.FLOAT: [1.0, -1.0, 0.001, -1.0e6, 3.5, 0.0, 123.25, -0.5, 2.0, 7.0, 8.0, 9.0],
    VertexArray.HALF: [1.0, -1.0, -2.0, 65504.0, 2.0**-24, 0.5, 0.0, -0.25, 1024.0, 3.0, 4.0, 5.0],
}


def vertex_encodings():
    """Every vertex and index encoding, each object a root (nothing references it) but for the
    arrays of one vertex buffer.
    Vertex arrays: user ID 1000 + 100 x type + 10 x components + encoding for types BYTE (1),
    SHORT (2), FIXED (3), FLOAT (4), HALF (5) with 2, 3 and 4 components (encoding 0), and BYTE and
    SHORT with encoding 1 (differences); values from VERTEX_VALUES, 12 of them, so 6, 4 or 3
    vertices.
    Strip arrays: user ID 2000 + encoding: 0 (first index 70000), 1 (first 255), 2 (first 16: bytes
    10 00), 128 (indices 0 70000 2 3), 129 (0 1 2 255), 130 (0 1 2 65535, then 4 5 6), with strip
    lengths {4} or {4, 3}.
    Vertex buffer 3000: default colour 0x80402010, FLOAT positions (3100) with scale 2 and bias
    (1, 2, 3), BYTE normals (3101), BYTE RGBA colours (3102), and three texture coordinate units:
    SHORT (3103, scale 0.5, bias (0.25, 0.75, 9)), HALF (3104) and FIXED (3105, a third unit the
    engine ignores)."""
    objects = []
    for ctype, values in VERTEX_VALUES.items():
        for count in (2, 3, 4):
            objects.append(VertexArray(user_id=1000 + 100 * ctype + 10 * count, component_type=ctype, component_count=count, values=values))
    for ctype in (VertexArray.BYTE, VertexArray.SHORT):
        for count in (2, 3, 4):
            objects.append(
                VertexArray(user_id=1000 + 100 * ctype + 10 * count + 1, component_type=ctype, component_count=count, encoding=1, values=VERTEX_VALUES[ctype])
            )
    strips = [
        TriangleStripArray(user_id=2000, encoding=0, first_index=70000, strip_lengths=[4]),
        TriangleStripArray(user_id=2001, encoding=1, first_index=255, strip_lengths=[4]),
        TriangleStripArray(user_id=2002, encoding=2, first_index=16, strip_lengths=[4, 3]),
        TriangleStripArray(user_id=2128, encoding=128, indices=[0, 70000, 2, 3], strip_lengths=[4]),
        TriangleStripArray(user_id=2129, encoding=129, indices=[0, 1, 2, 255], strip_lengths=[4]),
        TriangleStripArray(user_id=2130, encoding=130, indices=[0, 1, 2, 65535, 4, 5, 6], strip_lengths=[4, 3]),
    ]
    objects += strips

    def arr(uid, ctype, count, values):
        return VertexArray(user_id=uid, component_type=ctype, component_count=count, values=values)

    vb = VertexBuffer(
        user_id=3000,
        default_color=0x80402010,
        positions=arr(3100, VertexArray.FLOAT, 3, [0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0]),
        position_bias=(1.0, 2.0, 3.0),
        position_scale=2.0,
        normals=arr(3101, VertexArray.BYTE, 3, [0, 0, 127] * 3),
        colors=arr(3102, VertexArray.BYTE, 4, [255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255]),
        texcoords=[
            TexCoords(array=arr(3103, VertexArray.SHORT, 2, [0, 0, 2, 0, 0, 2]), bias=(0.25, 0.75, 9.0), scale=0.5),
            TexCoords(array=arr(3104, VertexArray.HALF, 2, [0.0, 0.0, 1.0, 0.0, 0.0, 1.0])),
            TexCoords(array=arr(3105, VertexArray.FIXED, 2, [0.0, 0.0, 1.0, 0.0, 0.0, 1.0])),
        ],
    )
    objects.append(vb)
    return objects, {"authoring": "respack vertex and index encodings"}


def _pattern(n, seed):
    return bytes((seed * 37 + i * 11) & 255 for i in range(n))


def image_formats():
    """Every image format, each image a root with user ID = its format (palette images 1000 +
    format, the mutable one 2000).
    Uncompressed (96..103), 4 x 2: pixel k of (r, g, b, a) = (30 k, 255 - 30 k, 16 k, 255 - 16 k),
    written in the layout of `m3g.pixel_bytes`. Palette RGB (1099) and RGBA (1100), 4 x 4: indices
    (x + y) mod 3 into red, green, blue (alpha 255, 128, 0 for RGBA). Mutable RGBA 16 x 8 (2000).
    Compressed, every level a pattern of bytes: ATC_RGB and ATC_RGBA 8 x 8 (each level behind 12
    header bytes), PVRTC2 16 x 16 (all levels), PVRTC4 32 x 32 (levels 32, 16, 8 wide; the smaller
    ones share the 8-wide block)."""
    rgba = [(30 * k, 255 - 30 * k, 16 * k, 255 - 16 * k) for k in range(8)]
    objects = [Image2D(user_id=fmt, format=fmt, width=4, height=2, pixels=pixel_bytes(fmt, rgba)) for fmt in range(96, 104)]
    indices = bytes((x + y) % 3 for y in range(4) for x in range(4))
    objects.append(Image2D(user_id=1099, format=Image2D.RGB, width=4, height=4, palette=bytes([255, 0, 0, 0, 255, 0, 0, 0, 255]), pixels=indices))
    objects.append(
        Image2D(user_id=1100, format=Image2D.RGBA, width=4, height=4, palette=bytes([255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0]), pixels=indices)
    )
    objects.append(Image2D(user_id=2000, format=Image2D.RGBA, width=16, height=8, mutable=True))
    for fmt, size in ((120, 8), (121, 8), (122, 16), (123, 16), (124, 32), (125, 32)):
        levels = [_pattern(compressed_level_size(fmt, w, h), fmt + l) for l, (w, h) in enumerate(mip_levels(size, size))]
        objects.append(Image2D(user_id=fmt, format=fmt, width=size, height=size, levels=levels))
    return objects, {"authoring": "respack image formats"}


def animation():
    """Keyframe animation of every kind on one group (1) holding a camera (2) and a textured quad
    (10..19, as in `textured_quad`).
    Sequences (user ID 100 + n) and their tracks (200 + n), controllers 300 and 301:
      101 LINEAR CONSTANT, 2 keyframes (0: 0 0 0, 1000: 3 0 0)      TRANSLATION on the group
      102 SLERP LOOP, 3 keyframes of quaternions over 2000 ms        ORIENTATION on the group
      103 STEP LOOP, 3 keyframes (0: 1, 250: 0, 500: 1), range 0..1   VISIBILITY on the quad
      104 SPLINE CONSTANT, 4 keyframes of 3 components                SCALE on the quad
      105 SQUAD CONSTANT, 2 keyframes                                 ORIENTATION on the quad
      106 LINEAR LOOP, encoding 1 (8-bit), 3 keyframes                ALPHA on the camera
      107 LINEAR CONSTANT, encoding 2 (16-bit), 2 keyframes           TRANSLATION on the texture
      108 LINEAR CONSTANT, 1 keyframe                                 FIELD_OF_VIEW on the camera
    Controller 300: speed 1, weight 1 (tracks 201, 203, 205, 207, 208). Controller 301: speed 2,
    weight 0.5, active interval 100..5000, reference sequence time 250 at world time 1000 (tracks
    202, 204, 206). Track 209 has a sequence and no controller (TRANSLATION on the camera)."""
    c0 = AnimationController(user_id=300)
    c1 = AnimationController(user_id=301, speed=2.0, weight=0.5, active_interval=(100, 5000), reference_sequence_time=250.0, reference_world_time=1000)
    h = math.sqrt(0.5)

    def seq(n, interp, repeat, duration, frames, **extra):
        return KeyframeSequence(
            user_id=100 + n,
            interpolation=interp,
            repeat_mode=repeat,
            duration=duration,
            keyframes=[Keyframe(time=t, value=list(v)) for t, v in frames],
            **extra,
        )

    def track(n, sequence, controller, prop):
        return AnimationTrack(user_id=200 + n, keyframe_sequence=sequence, animation_controller=controller, property=prop)

    K = KeyframeSequence
    P = AnimationTrack
    t1 = track(1, seq(1, K.LINEAR, K.CONSTANT, 1000, [(0, (0, 0, 0)), (1000, (3, 0, 0))]), c0, P.TRANSLATION)
    t2 = track(2, seq(2, K.SLERP, K.LOOP, 2000, [(0, (0, 0, 0, 1)), (1000, (0, h, 0, h)), (2000, (0, 0, 0, 1))]), c1, P.ORIENTATION)
    t3 = track(3, seq(3, K.STEP, K.LOOP, 500, [(0, (1,)), (250, (0,)), (500, (1,))], valid_range=(0, 1)), c0, P.VISIBILITY)
    t4 = track(4, seq(4, K.SPLINE, K.CONSTANT, 900, [(0, (1, 1, 1)), (300, (2, 1, 1)), (600, (2, 2, 1)), (900, (1, 1, 1))]), c1, P.SCALE)
    t5 = track(5, seq(5, K.SQUAD, K.CONSTANT, 100, [(0, (0, 0, 0, 1)), (100, (0, 0, 1, 0))]), c0, P.ORIENTATION)
    t6 = track(6, seq(6, K.LINEAR, K.LOOP, 300, [(0, (0.0,)), (100, (1.0,)), (200, (0.5,))], encoding=1), c1, P.ALPHA)
    t7 = track(7, seq(7, K.LINEAR, K.CONSTANT, 100, [(0, (0.0, -1.0)), (100, (0.5, 1.0))], encoding=2), c0, P.TRANSLATION)
    t8 = track(8, seq(8, K.LINEAR, K.CONSTANT, 0, [(0, (45.0,))]), c0, P.FIELD_OF_VIEW)
    t9 = track(9, seq(9, K.LINEAR, K.CONSTANT, 100, [(0, (0, 0, 0)), (100, (1, 1, 1))]), None, P.TRANSLATION)

    image = Image2D(user_id=19, format=Image2D.RGB, width=2, height=2, pixels=pixel_bytes(Image2D.RGB, [RED, GREEN, BLUE, WHITE]))
    quad = quad_mesh(10, image)
    quad.animation_tracks = [t3, t4, t5]
    texture = quad.submeshes[0].appearance.textures[0]
    texture.animation_tracks = [t7]
    camera = Camera(
        user_id=2,
        animation_tracks=[t6, t8, t9],
        translation=(0.0, 0.0, 6.0),
        projection_type=Camera.PERSPECTIVE,
        fovy=60.0,
        aspect_ratio=ASPECT,
        near=0.5,
        far=50.0,
    )
    group = Group(user_id=1, animation_tracks=[t1, t2], children=[camera, quad])
    return [group], {"authoring": "respack animation"}


def skipped_types():
    """The object types the engine's loader does not read, each referenced from a type it reads:
    a group (1) whose children are a Light (2), a Sprite3D (3), a SkinnedMesh (4, skeleton group 5
    with one bone weight) and an ExternalReference (6), a mesh (7) whose appearance (8) names a Fog
    (9) and a Material (10), a World (11) whose background is a Background (12), an object of type
    15 (raw, 4 bytes), and a camera (13) with an alignment naming the group. The readable objects
    around them: vertex buffer (20) with positions (21), strip array (22), image (23)."""
    positions = VertexArray(user_id=21, component_type=VertexArray.BYTE, component_count=3, values=[0, 0, 0, 1, 0, 0, 0, 1, 0])
    vb = VertexBuffer(user_id=20, positions=positions)
    strips = TriangleStripArray(user_id=22, first_index=0, strip_lengths=[3])
    image = Image2D(user_id=23, format=Image2D.RGB, width=1, height=1, pixels=bytes([9, 8, 7]))
    appearance = Appearance(user_id=8, fog=Fog(user_id=9, mode=Fog.EXPONENTIAL, density=0.5), material=Material(user_id=10))
    mesh = Mesh(user_id=7, vertex_buffer=vb, submeshes=[Submesh(index_buffer=strips, appearance=appearance)])
    skeleton = Group(user_id=5)
    skinned = SkinnedMesh(
        user_id=4,
        vertex_buffer=vb,
        submeshes=[Submesh(index_buffer=strips, appearance=appearance)],
        skeleton=skeleton,
        bones=[BoneWeight(node=skeleton, first_vertex=0, vertex_count=3, weight=1)],
    )
    sprite_app = Appearance(user_id=14)
    group = Group(
        user_id=1,
        children=[
            Light(user_id=2, mode=Light.OMNI, color=0x80FF80, intensity=2.0),
            Sprite3D(user_id=3, image=image, appearance=sprite_app, scaled=True, crop=(0, 0, 1, 1)),
            skinned,
            ExternalReference(uri="other.m3g"),
            mesh,
        ],
    )
    camera = Camera(user_id=13, alignment=Alignment(z_target=Camera.ORIGIN, y_target=Camera.NONE, z_reference=group), projection_type=Camera.PARALLEL, fovy=2.0, aspect_ratio=1.0, near=-1.0, far=1.0)
    world = World(user_id=11, children=[group, camera], active_camera=camera, background=Background(user_id=12, color=0xFF0000FF))
    return [world, RawObject(type_number=15, data=bytes([1, 2, 3, 4]))], {"authoring": "respack skipped types"}


def compressed_quad():
    """The textured quad with its scene section compressed (scheme 1): a file the engine's loader
    does not support."""
    objects, options = textured_quad()
    return objects, dict(options, compressed=True)


def large_scene(target_bytes=5 * 1024 * 1024):
    """A group of many meshes, each with its own 2000-vertex buffer (SHORT positions, BYTE colours,
    SHORT texture coordinates), appearance, texture and strip array, up to about `target_bytes`:
    for loader timings."""
    meshes = []
    image = Image2D(format=Image2D.RGBA, width=16, height=16, pixels=bytes(range(256)) * 4)
    size = 0
    n = 0
    while size < target_bytes:
        count = 2000
        positions = [((i * 7 + n) % 2000 - 1000, (i * 13) % 2000 - 1000, (i * 29 + n) % 2000 - 1000) for i in range(count)]
        vb = VertexBuffer(
            positions=VertexArray(component_type=VertexArray.SHORT, component_count=3, values=positions),
            colors=VertexArray(component_type=VertexArray.BYTE, component_count=4, values=[((i + n) % 256, i % 100, 250, 255) for i in range(count)]),
            texcoords=[TexCoords(array=VertexArray(component_type=VertexArray.SHORT, component_count=2, values=[(i % 64, i // 64) for i in range(count)]))],
        )
        appearance = Appearance(textures=[Texture2D(image=image)], compositing_mode=CompositingMode(), polygon_mode=PolygonMode())
        strips = TriangleStripArray(first_index=0, strip_lengths=[count])
        meshes.append(Mesh(user_id=n + 1, vertex_buffer=vb, submeshes=[Submesh(index_buffer=strips, appearance=appearance)]))
        size += count * (6 + 4 + 4) + 600
        n += 1
    return [Group(user_id=0, children=meshes)], {"authoring": "respack large scene"}


SAMPLES = {
    "textured_quad": textured_quad,
    "grid_fog": grid_fog,
    "vertex_encodings": vertex_encodings,
    "image_formats": image_formats,
    "animation": animation,
    "skipped_types": skipped_types,
    "compressed_quad": compressed_quad,
}
