"""Writer of .m3g scene files.

A scene is a graph of Python objects (the classes below, one per object type of the file). The
writer puts every object reachable from the ones given into the file, each after the objects it
references (references in the file only point back), numbers them from 2 (the header object is 1),
frames them into sections with their lengths and Adler-32 checksums, and writes the header with the
total file size.

    quad = VertexArray(component_type=VertexArray.SHORT, component_count=3, values=[...])
    vb = VertexBuffer(positions=quad, position_scale=0.01)
    mesh = Mesh(user_id=10, vertex_buffer=vb, submeshes=[Submesh(index_buffer=strips, appearance=app)])
    data = write_m3g([World(children=[camera, mesh], active_camera=camera)])

Field values are in the units of the file: colours as 0xAARRGGBB (or 0xRRGGBB) integers, alpha
factors and thresholds as bytes 0..255, angles in degrees, times in milliseconds. Vertex values are
the numbers the array holds: ints for BYTE and SHORT, reals for FIXED (stored as 16.16), HALF and
FLOAT. Object references are objects (or None); `TableIndex(n)` writes a raw index for crafted files.

File layout (all fields little-endian but a node's scope, which the file holds big-endian):
  identifier   AB 4A 53 52 31 38 34 BB 0D 0A 1A 0A
  section      scheme (byte; 0 plain, 1 zlib), total length (UInt32, from the scheme byte to the
               checksum inclusive), uncompressed length of the objects (UInt32), objects,
               checksum (Adler-32 of every byte of the section before it)
  object       type (byte), length of the data (UInt32), data
The header object (type 0) sits alone in the first section, as other writers do.

`load_description` and `dump_description` convert a scene to and from a JSON-ready dict:
  {"authoring": "...", "objects_per_section": null, "compressed": false,
   "objects": [{"id": "cam", "type": "Camera", "projection_type": "PERSPECTIVE", ...}, ...],
   "write": ["world"]}
References are ids (or inline objects with a "type"); constant names such as "PERSPECTIVE" or
"VertexArray.SHORT" may stand for numbers; byte strings are lists of ints or {"hex": "..."}.
"""

import dataclasses
import math
import struct
import zlib
from dataclasses import dataclass, field
from typing import ClassVar

FILE_IDENTIFIER = bytes.fromhex("AB4A5352313834BB0D0A1A0A")

SCHEME_PLAIN = 0
SCHEME_ZLIB = 1

HEADER_TYPE = 0
SECTION_OVERHEAD = 13  # scheme byte, two lengths, checksum


# --- field descriptions -----------------------------------------------------------------------
# Fields carry a kind in their metadata so that references can be walked and JSON converted.


def _ref(cls_name=None):
    return field(default=None, metadata={"kind": "ref", "cls": cls_name})


def _refs(cls_name=None):
    return field(default_factory=list, metadata={"kind": "refs", "cls": cls_name})


def _records(record_cls):
    return field(default_factory=list, metadata={"kind": "records", "record": record_cls})


def _record(record_cls):
    return field(default=None, metadata={"kind": "record", "record": record_cls})


def _blob():
    return field(default=None, metadata={"kind": "blob"})


def _blobs():
    return field(default=None, metadata={"kind": "blobs"})


@dataclass(frozen=True)
class TableIndex:
    """A raw object index written as it is: for files with forward, dangling or null references."""

    index: int


# --- the little-endian field writer -----------------------------------------------------------


class FieldWriter:
    """Appends the file's field types to a buffer; `index_of` maps a referenced object to its
    object index."""

    def __init__(self, index_of):
        self.data = bytearray()
        self.index_of = index_of

    def _pack(self, fmt, value, lo, hi, what):
        if not lo <= value <= hi:
            raise ValueError(f"{what} {value} is out of range {lo}..{hi}")
        self.data += struct.pack(fmt, value)

    def byte(self, v):
        self._pack("<B", int(v), 0, 255, "byte")

    def sbyte(self, v):
        self._pack("<b", int(v), -128, 127, "signed byte")

    def bool(self, v):
        self.data.append(1 if v else 0)

    def int16(self, v):
        self._pack("<h", int(v), -(2**15), 2**15 - 1, "Int16")

    def uint16(self, v):
        self._pack("<H", int(v), 0, 2**16 - 1, "UInt16")

    def int32(self, v):
        self._pack("<i", int(v), -(2**31), 2**31 - 1, "Int32")

    def uint32(self, v):
        self._pack("<I", int(v), 0, 2**32 - 1, "UInt32")

    def int32_be(self, v):
        v = int(v)
        if not -(2**31) <= v < 2**32:
            raise ValueError(f"Int32 {v} is out of range")
        self.data += struct.pack(">I", v & 0xFFFFFFFF)

    def float32(self, v):
        self.data += struct.pack("<f", float(v))

    def floats(self, values, count):
        values = list(values)
        if len(values) != count:
            raise ValueError(f"expected {count} floats, got {len(values)}")
        for v in values:
            self.float32(v)

    def rgb(self, colour):
        self.data += bytes(((colour >> 16) & 255, (colour >> 8) & 255, colour & 255))

    def rgba(self, colour):
        self.data += bytes(((colour >> 16) & 255, (colour >> 8) & 255, colour & 255, (colour >> 24) & 255))

    def raw(self, data):
        self.data += bytes(data)

    def count_bytes(self, data):
        data = bytes(data)
        self.uint32(len(data))
        self.data += data

    def ref(self, obj):
        self.uint32(self.index_of(obj))

    def refs(self, objs):
        self.uint32(len(objs))
        for o in objs:
            self.ref(o)


# --- records (parts of an object that are not objects) ----------------------------------------


@dataclass(kw_only=True)
class UserParameter:
    id: int
    value: bytes = _blob()


@dataclass(kw_only=True)
class Alignment:
    z_target: int = 144  # Node.NONE
    y_target: int = 144
    z_reference: object = _ref("Node")
    y_reference: object = _ref("Node")


@dataclass(kw_only=True)
class Submesh:
    index_buffer: object = _ref("TriangleStripArray")
    appearance: object = _ref("Appearance")


@dataclass(kw_only=True)
class TexCoords:
    array: object = _ref("VertexArray")
    bias: tuple = (0.0, 0.0, 0.0)
    scale: float = 1.0


@dataclass(kw_only=True)
class BoneWeight:
    node: object = _ref("Node")
    first_vertex: int = 0
    vertex_count: int = 0
    weight: int = 0


@dataclass(kw_only=True)
class Keyframe:
    time: int
    value: list


# --- objects ----------------------------------------------------------------------------------


def _check(cond, message):
    if not cond:
        raise ValueError(message)


class FileObject:
    """Anything that occupies one entry of the object table."""

    TYPE: ClassVar[int] = -1

    def object_type(self):
        return self.TYPE

    def references(self):
        """The objects this one references, in the order its data names them."""
        return [r for r in _walk_refs(self) if r is not None and not isinstance(r, TableIndex)]

    def encode(self, index_of):
        w = FieldWriter(index_of)
        self._encode(w)
        return bytes(w.data)

    def validate(self):
        pass


def _walk_refs(obj):
    for f in dataclasses.fields(obj):
        kind = f.metadata.get("kind")
        value = getattr(obj, f.name)
        if kind == "ref":
            yield value
        elif kind == "refs":
            yield from value
        elif kind == "records":
            for rec in value:
                yield from _walk_refs(rec)
        elif kind == "record" and value is not None:
            yield from _walk_refs(value)


@dataclass(eq=False, kw_only=True)
class RawObject(FileObject):
    """An object of any type number with the given data bytes, written as it is."""

    type_number: int
    data: bytes = _blob()

    def object_type(self):
        return self.type_number

    def _encode(self, w):
        w.raw(self.data or b"")


@dataclass(eq=False, kw_only=True)
class ExternalReference(FileObject):
    TYPE: ClassVar[int] = 255
    uri: str = ""

    def _encode(self, w):
        w.raw(self.uri.encode("utf-8") + b"\0")


@dataclass(eq=False, kw_only=True)
class Object3D(FileObject):
    user_id: int = 0
    animation_tracks: list = _refs("AnimationTrack")
    user_parameters: list = _records(UserParameter)

    def _encode(self, w):
        w.int32(self.user_id)
        w.refs(self.animation_tracks)
        w.uint32(len(self.user_parameters))
        for p in self.user_parameters:
            w.uint32(p.id)
            w.count_bytes(p.value or b"")


@dataclass(eq=False, kw_only=True)
class Transformable(Object3D):
    """The component transform is written when any of translation, scale and orientation is set
    (the others then take their identity values); `matrix` is the general transform, 16 floats
    row by row."""

    translation: tuple = None
    scale: tuple = None
    orientation: tuple = None  # (angle in degrees, axis x, y, z)
    matrix: list = None

    def _encode(self, w):
        super()._encode(w)
        component = self.translation is not None or self.scale is not None or self.orientation is not None
        w.bool(component)
        if component:
            w.floats(self.translation or (0, 0, 0), 3)
            w.floats(self.scale or (1, 1, 1), 3)
            w.floats(self.orientation or (0, 0, 0, 0), 4)
        w.bool(self.matrix is not None)
        if self.matrix is not None:
            w.floats(self.matrix, 16)


@dataclass(eq=False, kw_only=True)
class Node(Transformable):
    NONE: ClassVar[int] = 144
    ORIGIN: ClassVar[int] = 145
    X_AXIS: ClassVar[int] = 146
    Y_AXIS: ClassVar[int] = 147
    Z_AXIS: ClassVar[int] = 148

    rendering_enabled: bool = True
    picking_enabled: bool = True
    alpha_factor: int = 255
    scope: int = -1
    alignment: Alignment = _record(Alignment)

    def _encode(self, w):
        super()._encode(w)
        w.bool(self.rendering_enabled)
        w.bool(self.picking_enabled)
        w.byte(self.alpha_factor)
        w.int32_be(self.scope)  # the one big-endian field of the file
        w.bool(self.alignment is not None)
        if self.alignment is not None:
            a = self.alignment
            w.byte(a.z_target)
            w.byte(a.y_target)
            w.ref(a.z_reference)
            w.ref(a.y_reference)


@dataclass(eq=False, kw_only=True)
class Group(Node):
    TYPE: ClassVar[int] = 9
    children: list = _refs("Node")

    def _encode(self, w):
        super()._encode(w)
        w.refs(self.children)


@dataclass(eq=False, kw_only=True)
class World(Group):
    TYPE: ClassVar[int] = 22
    active_camera: object = _ref("Camera")
    background: object = _ref("Background")

    def _encode(self, w):
        super()._encode(w)
        w.ref(self.active_camera)
        w.ref(self.background)


@dataclass(eq=False, kw_only=True)
class Camera(Node):
    """A GENERIC camera writes `projection_matrix` (identity when None); any other projection
    type writes fovy (the height for PARALLEL), aspect ratio, near and far."""

    TYPE: ClassVar[int] = 5
    GENERIC: ClassVar[int] = 48
    PARALLEL: ClassVar[int] = 49
    PERSPECTIVE: ClassVar[int] = 50

    projection_type: int = 48
    projection_matrix: list = None
    fovy: float = 0.0
    aspect_ratio: float = 0.0
    near: float = 0.0
    far: float = 0.0

    def _encode(self, w):
        super()._encode(w)
        w.byte(self.projection_type)
        if self.projection_type == self.GENERIC:
            identity = [1.0 if i % 5 == 0 else 0.0 for i in range(16)]
            w.floats(self.projection_matrix or identity, 16)
        else:
            w.floats((self.fovy, self.aspect_ratio, self.near, self.far), 4)


@dataclass(eq=False, kw_only=True)
class Mesh(Node):
    TYPE: ClassVar[int] = 14
    vertex_buffer: object = _ref("VertexBuffer")
    submeshes: list = _records(Submesh)

    def _encode(self, w):
        super()._encode(w)
        w.ref(self.vertex_buffer)
        w.uint32(len(self.submeshes))
        for s in self.submeshes:
            w.ref(s.index_buffer)
            w.ref(s.appearance)


@dataclass(eq=False, kw_only=True)
class SkinnedMesh(Mesh):
    TYPE: ClassVar[int] = 16
    skeleton: object = _ref("Group")
    bones: list = _records(BoneWeight)

    def _encode(self, w):
        super()._encode(w)
        w.ref(self.skeleton)
        w.uint32(len(self.bones))
        for b in self.bones:
            w.ref(b.node)
            w.uint32(b.first_vertex)
            w.uint32(b.vertex_count)
            w.int32(b.weight)


@dataclass(eq=False, kw_only=True)
class Light(Node):
    TYPE: ClassVar[int] = 12
    AMBIENT: ClassVar[int] = 128
    DIRECTIONAL: ClassVar[int] = 129
    OMNI: ClassVar[int] = 130
    SPOT: ClassVar[int] = 131

    attenuation: tuple = (1.0, 0.0, 0.0)  # constant, linear, quadratic
    color: int = 0xFFFFFF
    mode: int = 129
    intensity: float = 1.0
    spot_angle: float = 45.0
    spot_exponent: float = 0.0

    def _encode(self, w):
        super()._encode(w)
        w.floats(self.attenuation, 3)
        w.rgb(self.color)
        w.byte(self.mode)
        w.float32(self.intensity)
        w.float32(self.spot_angle)
        w.float32(self.spot_exponent)


@dataclass(eq=False, kw_only=True)
class Sprite3D(Node):
    TYPE: ClassVar[int] = 18
    image: object = _ref("Image2D")
    appearance: object = _ref("Appearance")
    scaled: bool = False
    crop: tuple = (0, 0, 0, 0)  # x, y, width, height

    def _encode(self, w):
        super()._encode(w)
        w.ref(self.image)
        w.ref(self.appearance)
        w.bool(self.scaled)
        for v in self.crop:
            w.int32(v)


@dataclass(eq=False, kw_only=True)
class Appearance(Object3D):
    TYPE: ClassVar[int] = 3
    layer: int = 0
    compositing_mode: object = _ref("CompositingMode")
    fog: object = _ref("Fog")
    polygon_mode: object = _ref("PolygonMode")
    material: object = _ref("Material")
    textures: list = _refs("Texture2D")

    def _encode(self, w):
        super()._encode(w)
        w.sbyte(self.layer)
        w.ref(self.compositing_mode)
        w.ref(self.fog)
        w.ref(self.polygon_mode)
        w.ref(self.material)
        w.refs(self.textures)


@dataclass(eq=False, kw_only=True)
class Background(Object3D):
    TYPE: ClassVar[int] = 4
    BORDER: ClassVar[int] = 32
    REPEAT: ClassVar[int] = 33

    color: int = 0x00000000  # 0xAARRGGBB
    image: object = _ref("Image2D")
    image_mode_x: int = 32
    image_mode_y: int = 32
    crop: tuple = (0, 0, 0, 0)
    depth_clear_enabled: bool = True
    color_clear_enabled: bool = True

    def _encode(self, w):
        super()._encode(w)
        w.rgba(self.color)
        w.ref(self.image)
        w.byte(self.image_mode_x)
        w.byte(self.image_mode_y)
        for v in self.crop:
            w.int32(v)
        w.bool(self.depth_clear_enabled)
        w.bool(self.color_clear_enabled)


@dataclass(eq=False, kw_only=True)
class CompositingMode(Object3D):
    TYPE: ClassVar[int] = 6
    ALPHA: ClassVar[int] = 64
    ALPHA_ADD: ClassVar[int] = 65
    MODULATE: ClassVar[int] = 66
    MODULATE_X2: ClassVar[int] = 67
    REPLACE: ClassVar[int] = 68

    depth_test_enabled: bool = True
    depth_write_enabled: bool = True
    color_write_enabled: bool = True
    alpha_write_enabled: bool = True
    blending: int = 68
    alpha_threshold: int = 0  # byte: threshold x 255
    depth_offset_factor: float = 0.0
    depth_offset_units: float = 0.0

    def _encode(self, w):
        super()._encode(w)
        w.bool(self.depth_test_enabled)
        w.bool(self.depth_write_enabled)
        w.bool(self.color_write_enabled)
        w.bool(self.alpha_write_enabled)
        w.byte(self.blending)
        w.byte(self.alpha_threshold)
        w.float32(self.depth_offset_factor)
        w.float32(self.depth_offset_units)


@dataclass(eq=False, kw_only=True)
class Fog(Object3D):
    TYPE: ClassVar[int] = 7
    EXPONENTIAL: ClassVar[int] = 80
    LINEAR: ClassVar[int] = 81

    color: int = 0x000000
    mode: int = 81
    density: float = 1.0
    near: float = 0.0
    far: float = 1.0

    def _encode(self, w):
        super()._encode(w)
        w.rgb(self.color)
        w.byte(self.mode)
        if self.mode == self.EXPONENTIAL:
            w.float32(self.density)
        elif self.mode == self.LINEAR:
            w.float32(self.near)
            w.float32(self.far)


@dataclass(eq=False, kw_only=True)
class Material(Object3D):
    TYPE: ClassVar[int] = 13
    ambient_color: int = 0x333333
    diffuse_color: int = 0xFFCCCCCC  # 0xAARRGGBB
    emissive_color: int = 0x000000
    specular_color: int = 0x000000
    shininess: float = 0.0
    vertex_color_tracking: bool = False

    def _encode(self, w):
        super()._encode(w)
        w.rgb(self.ambient_color)
        w.rgba(self.diffuse_color)
        w.rgb(self.emissive_color)
        w.rgb(self.specular_color)
        w.float32(self.shininess)
        w.bool(self.vertex_color_tracking)


@dataclass(eq=False, kw_only=True)
class PolygonMode(Object3D):
    TYPE: ClassVar[int] = 8
    CULL_BACK: ClassVar[int] = 160
    CULL_FRONT: ClassVar[int] = 161
    CULL_NONE: ClassVar[int] = 162
    SHADE_FLAT: ClassVar[int] = 164
    SHADE_SMOOTH: ClassVar[int] = 165
    WINDING_CCW: ClassVar[int] = 168
    WINDING_CW: ClassVar[int] = 169

    culling: int = 160
    shading: int = 165
    winding: int = 168
    two_sided_lighting: bool = False
    local_camera_lighting: bool = False
    perspective_correction: bool = False

    def _encode(self, w):
        super()._encode(w)
        w.byte(self.culling)
        w.byte(self.shading)
        w.byte(self.winding)
        w.bool(self.two_sided_lighting)
        w.bool(self.local_camera_lighting)
        w.bool(self.perspective_correction)


# Image formats: bytes per pixel of the file's pixel data (uncompressed formats), bytes per palette
# entry, and bits per pixel with the smallest level size of the compressed formats.
IMAGE_PIXEL_BYTES = {96: 1, 97: 1, 98: 2, 99: 3, 100: 4, 101: 3, 102: 4, 103: 4}
IMAGE_PALETTE_BYTES = {96: 1, 97: 1, 98: 2, 99: 3, 100: 4}
IMAGE_COMPRESSED = {120: (4, 8), 121: (8, 16), 122: (2, 32), 123: (2, 32), 124: (4, 32), 125: (4, 32)}
ATC_LEVEL_HEADER = 12


def mip_levels(width, height):
    """Level count (the smallest n with 2^n above both sizes) and the size of each level."""
    n = 0
    while (1 << n) <= width or (1 << n) <= height:
        n += 1
    return [(max(width >> l, 1), max(height >> l, 1)) for l in range(n)]


def compressed_level_size(fmt, width, height):
    bits, smallest = IMAGE_COMPRESSED[fmt]
    return max((width * height * bits + 7) // 8, smallest)


def pixel_bytes(fmt, rgba_pixels):
    """Pixel data of an uncompressed format from (r, g, b, a) tuples: ALPHA takes a, LUMINANCE r,
    LUMINANCE_ALPHA r and a, RGB and RGB565 r g b, RGBA, RGBA5551 and RGBA4444 r g b a (the engine
    packs the 16-bit formats itself when it fills the image)."""
    pick = {96: (3,), 97: (0,), 98: (0, 3), 99: (0, 1, 2), 100: (0, 1, 2, 3), 101: (0, 1, 2), 102: (0, 1, 2, 3), 103: (0, 1, 2, 3)}
    return bytes(px[i] for px in rgba_pixels for i in pick[fmt])


@dataclass(eq=False, kw_only=True)
class Image2D(Object3D):
    """An image. Uncompressed formats take `pixels` (width x height pixels in the layout of
    `IMAGE_PIXEL_BYTES`, rows one after the other), or `palette` plus one index byte per pixel in
    `pixels` (RGB and RGBA palettes and the 8- and 16-bit ones). Compressed formats take `levels`,
    every mip level's blocks, and lay them out as the engine reads them:
      ATC_RGB, ATC_RGBA      each level preceded by 12 bytes (zeros here) that readers skip;
      PVRTC4_RGB, _RGBA      the levels in order up to the first level at most 8 pixels wide,
                             whose block the engine reads for every smaller level as well;
      PVRTC2_RGB, _RGBA      every level in order.
    A mutable image writes nothing after its size."""

    TYPE: ClassVar[int] = 10
    ALPHA: ClassVar[int] = 96
    LUMINANCE: ClassVar[int] = 97
    LUMINANCE_ALPHA: ClassVar[int] = 98
    RGB: ClassVar[int] = 99
    RGBA: ClassVar[int] = 100
    RGB565: ClassVar[int] = 101
    RGBA5551: ClassVar[int] = 102
    RGBA4444: ClassVar[int] = 103
    ATC_RGB: ClassVar[int] = 120
    ATC_RGBA: ClassVar[int] = 121
    PVRTC2_RGB: ClassVar[int] = 122
    PVRTC2_RGBA: ClassVar[int] = 123
    PVRTC4_RGB: ClassVar[int] = 124
    PVRTC4_RGBA: ClassVar[int] = 125

    format: int = 99
    width: int = 0
    height: int = 0
    mutable: bool = False
    palette: bytes = _blob()
    pixels: bytes = _blob()
    levels: list = _blobs()

    def validate(self):
        fmt, w, h = self.format, self.width, self.height
        if self.mutable:
            return
        if fmt in IMAGE_COMPRESSED:
            sizes = [compressed_level_size(fmt, lw, lh) for lw, lh in mip_levels(w, h)]
            _check(self.levels is not None, f"a compressed image (format {fmt}) takes its mip levels")
            _check(
                [len(l) for l in self.levels] == sizes,
                f"format {fmt} at {w} x {h} needs levels of {sizes} bytes, got {[len(l) for l in self.levels]}",
            )
        elif fmt in IMAGE_PIXEL_BYTES:
            _check(self.levels is None, f"format {fmt} is filled from its base level only")
            pixels = self.pixels or b""
            if self.palette is not None:
                entry = IMAGE_PALETTE_BYTES.get(fmt)
                _check(entry is not None, f"format {fmt} takes no palette")
                _check(len(self.palette) % entry == 0 and 0 < len(self.palette) <= 256 * entry, "palette size does not fit the format")
                _check(len(pixels) == w * h, f"a palette image holds one index per pixel ({w * h} bytes)")
                _check(all(i < len(self.palette) // entry for i in pixels), "an index names no palette entry")
            else:
                _check(len(pixels) == w * h * IMAGE_PIXEL_BYTES[fmt], f"format {fmt} at {w} x {h} needs {w * h * IMAGE_PIXEL_BYTES[fmt]} pixel bytes")
        else:
            raise ValueError(f"unknown image format {fmt}")

    def file_pixels(self):
        """The pixel bytes as the file holds them."""
        if self.levels is None:
            return bytes(self.pixels or b"")
        out = bytearray()
        for (lw, _), level in zip(mip_levels(self.width, self.height), self.levels):
            if self.format in (self.ATC_RGB, self.ATC_RGBA):
                out += bytes(ATC_LEVEL_HEADER)
            out += level
            if self.format in (self.PVRTC4_RGB, self.PVRTC4_RGBA) and lw <= 8:
                break
        return bytes(out)

    def _encode(self, w):
        super()._encode(w)
        w.byte(self.format)
        w.bool(self.mutable)
        w.uint32(self.width)
        w.uint32(self.height)
        if not self.mutable:
            w.count_bytes(self.palette or b"")
            w.count_bytes(self.file_pixels())


@dataclass(eq=False, kw_only=True)
class Texture2D(Transformable):
    TYPE: ClassVar[int] = 17
    FILTER_BASE_LEVEL: ClassVar[int] = 208
    FILTER_LINEAR: ClassVar[int] = 209
    FILTER_NEAREST: ClassVar[int] = 210
    FUNC_ADD: ClassVar[int] = 224
    FUNC_BLEND: ClassVar[int] = 225
    FUNC_DECAL: ClassVar[int] = 226
    FUNC_MODULATE: ClassVar[int] = 227
    FUNC_REPLACE: ClassVar[int] = 228
    WRAP_CLAMP: ClassVar[int] = 240
    WRAP_REPEAT: ClassVar[int] = 241

    image: object = _ref("Image2D")
    blend_color: int = 0x000000
    blending: int = 227
    wrapping_s: int = 241
    wrapping_t: int = 241
    level_filter: int = 208
    image_filter: int = 210

    def _encode(self, w):
        super()._encode(w)
        w.ref(self.image)
        w.rgb(self.blend_color)
        w.byte(self.blending)
        w.byte(self.wrapping_s)
        w.byte(self.wrapping_t)
        w.byte(self.level_filter)
        w.byte(self.image_filter)


def _half_bits(v):
    return struct.unpack("<H", struct.pack("<e", v))[0]


@dataclass(eq=False, kw_only=True)
class VertexArray(Object3D):
    """`values` holds the components vertex after vertex (a flat list, or one sequence per
    vertex); BYTE and SHORT values may also be given unsigned (a colour byte 0..255). Encoding 0 writes them as they are; encoding 1 (BYTE and SHORT only) writes the first
    vertex as it is and every later one as its difference from the previous vertex, wrapping at the
    component width."""

    TYPE: ClassVar[int] = 20
    BYTE: ClassVar[int] = 1
    SHORT: ClassVar[int] = 2
    FIXED: ClassVar[int] = 3
    FLOAT: ClassVar[int] = 4
    HALF: ClassVar[int] = 5
    WIDTH: ClassVar[dict] = {1: 1, 2: 2, 3: 4, 4: 4, 5: 2}

    component_type: int = 2
    component_count: int = 3
    encoding: int = 0
    values: list = field(default_factory=list)

    def flat_values(self):
        return [c for v in self.values for c in v] if self.values and isinstance(self.values[0], (list, tuple)) else list(self.values)

    @property
    def vertex_count(self):
        return len(self.flat_values()) // self.component_count if self.component_count else 0

    def validate(self):
        _check(self.component_type in self.WIDTH, f"unknown component type {self.component_type}")
        _check(2 <= self.component_count <= 4, f"component count {self.component_count} is outside 2..4")
        _check(len(self.flat_values()) % self.component_count == 0, "values do not fill whole vertices")
        _check(self.vertex_count <= 65535, "at most 65535 vertices")
        _check(self.encoding in (0, 1), f"unknown vertex encoding {self.encoding}")
        _check(self.encoding == 0 or self.component_type in (self.BYTE, self.SHORT), "difference encoding is for BYTE and SHORT arrays")

    def _stored(self):
        """The values as the integers or floats the file holds, before any difference encoding."""
        t = self.component_type
        flat = self.flat_values()
        if t in (self.BYTE, self.SHORT):
            # Unsigned values (colour bytes 128..255) are written as the same bits.
            half = 1 << (8 * self.WIDTH[t] - 1)
            return [int(v) - 2 * half if half <= int(v) < 2 * half else int(v) for v in flat]
        if t == self.FIXED:
            return [int(round(v * 65536)) for v in flat]
        return flat

    def _encode(self, w):
        super()._encode(w)
        w.byte(self.component_type)
        w.byte(self.component_count)
        w.byte(self.encoding)
        stored = self._stored()
        count = len(stored) // self.component_count if self.component_count else 0
        w.uint16(count)
        t = self.component_type
        if self.encoding == 1 and t in (self.BYTE, self.SHORT):
            bits = 8 * self.WIDTH[t]
            cc = self.component_count
            deltas = stored[:cc] + [stored[i] - stored[i - cc] for i in range(cc, len(stored))]
            wrap = 1 << bits
            stored = [((d + wrap // 2) % wrap) - wrap // 2 for d in deltas]
        put = {self.BYTE: w.sbyte, self.SHORT: w.int16, self.FIXED: w.int32, self.FLOAT: w.float32}.get(t)
        for v in stored:
            if t == self.HALF:
                w.uint16(_half_bits(v))
            elif put is not None:
                put(v)


@dataclass(eq=False, kw_only=True)
class VertexBuffer(Object3D):
    TYPE: ClassVar[int] = 21
    default_color: int = 0xFFFFFFFF  # 0xAARRGGBB
    positions: object = _ref("VertexArray")
    position_bias: tuple = (0.0, 0.0, 0.0)
    position_scale: float = 1.0
    normals: object = _ref("VertexArray")
    colors: object = _ref("VertexArray")
    texcoords: list = _records(TexCoords)

    def _encode(self, w):
        super()._encode(w)
        w.rgba(self.default_color)
        w.ref(self.positions)
        w.floats(self.position_bias, 3)
        w.float32(self.position_scale)
        w.ref(self.normals)
        w.ref(self.colors)
        w.uint32(len(self.texcoords))
        for t in self.texcoords:
            w.ref(t.array)
            w.floats(t.bias, 3)
            w.float32(t.scale)


@dataclass(eq=False, kw_only=True)
class TriangleStripArray(Object3D):
    """Implicit strips (`first_index`) or explicit ones (`indices`), cut by `strip_lengths`. The
    encoding is the smallest that holds the values unless given: 0, 1, 2 for a 32-, 8- or 16-bit
    first index, 128, 129, 130 for 32-, 8- or 16-bit explicit indices."""

    TYPE: ClassVar[int] = 11
    first_index: int = None
    indices: list = None
    strip_lengths: list = field(default_factory=list)
    encoding: int = None

    def chosen_encoding(self):
        if self.encoding is not None:
            return self.encoding
        if self.indices is None:
            v = self.first_index or 0
            return 1 if 0 <= v <= 255 else (2 if 0 <= v <= 65535 else 0)
        top = max(self.indices, default=0)
        low = min(self.indices, default=0)
        return 129 if low >= 0 and top <= 255 else (130 if low >= 0 and top <= 65535 else 128)

    def validate(self):
        _check((self.first_index is None) != (self.indices is None), "a strip array has either a first index or indices")
        enc = self.chosen_encoding()
        _check(enc in (0, 1, 2, 128, 129, 130), f"unknown index encoding {enc}")
        _check((enc < 128) == (self.indices is None), f"encoding {enc} does not match the kind of indices")
        if self.indices is not None:
            _check(sum(self.strip_lengths) == len(self.indices), "strip lengths do not add up to the index count")

    def _encode(self, w):
        super()._encode(w)
        enc = self.chosen_encoding()
        w.byte(enc)
        if enc == 0:
            w.int32(self.first_index)
        elif enc == 1:
            w.byte(self.first_index)
        elif enc == 2:
            w.uint16(self.first_index)
        elif enc >= 128:
            put = {128: w.int32, 129: w.byte, 130: w.uint16}[enc]
            w.uint32(len(self.indices))
            for i in self.indices:
                put(i)
        w.uint32(len(self.strip_lengths))
        for n in self.strip_lengths:
            w.uint32(n)


@dataclass(eq=False, kw_only=True)
class KeyframeSequence(Object3D):
    """Keyframes are (time, values). Encoding 0 writes the floats; 1 and 2 quantise every
    component to 8 or 16 bits: per component a bias (the smallest value) and a scale (the range),
    then per keyframe its time and round((value - bias) / scale x 255 or 65535)."""

    TYPE: ClassVar[int] = 19
    LINEAR: ClassVar[int] = 176
    SLERP: ClassVar[int] = 177
    SPLINE: ClassVar[int] = 178
    SQUAD: ClassVar[int] = 179
    STEP: ClassVar[int] = 180
    CONSTANT: ClassVar[int] = 192
    LOOP: ClassVar[int] = 193

    interpolation: int = 176
    repeat_mode: int = 192
    encoding: int = 0
    duration: int = 0
    valid_range: tuple = None  # (first, last); every keyframe when None
    component_count: int = None  # from the keyframes when None
    keyframes: list = _records(Keyframe)

    def components(self):
        if self.component_count is not None:
            return self.component_count
        return len(self.keyframes[0].value) if self.keyframes else 0

    def validate(self):
        n = self.components()
        _check(all(len(k.value) == n for k in self.keyframes), "every keyframe needs the same component count")
        _check(self.encoding in (0, 1, 2), f"unknown keyframe encoding {self.encoding}")
        first, last = self.valid_range or (0, len(self.keyframes) - 1)
        _check(not self.keyframes or 0 <= first <= last < len(self.keyframes), "valid range outside the keyframes")

    def _encode(self, w):
        super()._encode(w)
        n = self.components()
        first, last = self.valid_range or (0, max(len(self.keyframes) - 1, 0))
        w.byte(self.interpolation)
        w.byte(self.repeat_mode)
        w.byte(self.encoding)
        w.uint32(self.duration)
        w.uint32(first)
        w.uint32(last)
        w.uint32(n)
        w.uint32(len(self.keyframes))
        if self.encoding == 0:
            for k in self.keyframes:
                w.uint32(k.time)
                w.floats(k.value, n)
            return
        top = 255 if self.encoding == 1 else 65535
        put = w.byte if self.encoding == 1 else w.uint16
        bias = [min((k.value[c] for k in self.keyframes), default=0.0) for c in range(n)]
        scale = [max((k.value[c] for k in self.keyframes), default=0.0) - bias[c] for c in range(n)]
        w.floats(bias, n)
        w.floats(scale, n)
        for k in self.keyframes:
            w.uint32(k.time)
            for c in range(n):
                put(round((k.value[c] - bias[c]) / scale[c] * top) if scale[c] else 0)


@dataclass(eq=False, kw_only=True)
class AnimationController(Object3D):
    TYPE: ClassVar[int] = 1
    speed: float = 1.0
    weight: float = 1.0
    active_interval: tuple = (0, 0)
    reference_sequence_time: float = 0.0
    reference_world_time: int = 0

    def _encode(self, w):
        super()._encode(w)
        w.float32(self.speed)
        w.float32(self.weight)
        w.int32(self.active_interval[0])
        w.int32(self.active_interval[1])
        w.float32(self.reference_sequence_time)
        w.int32(self.reference_world_time)


@dataclass(eq=False, kw_only=True)
class AnimationTrack(Object3D):
    TYPE: ClassVar[int] = 2
    ALPHA: ClassVar[int] = 256
    AMBIENT_COLOR: ClassVar[int] = 257
    COLOR: ClassVar[int] = 258
    CROP: ClassVar[int] = 259
    DENSITY: ClassVar[int] = 260
    DIFFUSE_COLOR: ClassVar[int] = 261
    EMISSIVE_COLOR: ClassVar[int] = 262
    FAR_DISTANCE: ClassVar[int] = 263
    FIELD_OF_VIEW: ClassVar[int] = 264
    INTENSITY: ClassVar[int] = 265
    MORPH_WEIGHTS: ClassVar[int] = 266
    NEAR_DISTANCE: ClassVar[int] = 267
    ORIENTATION: ClassVar[int] = 268
    PICKABILITY: ClassVar[int] = 269
    SCALE: ClassVar[int] = 270
    SHININESS: ClassVar[int] = 271
    SPECULAR_COLOR: ClassVar[int] = 272
    SPOT_ANGLE: ClassVar[int] = 273
    SPOT_EXPONENT: ClassVar[int] = 274
    TRANSLATION: ClassVar[int] = 275
    VISIBILITY: ClassVar[int] = 276

    keyframe_sequence: object = _ref("KeyframeSequence")
    animation_controller: object = _ref("AnimationController")
    property: int = 0

    def _encode(self, w):
        super()._encode(w)
        w.ref(self.keyframe_sequence)
        w.ref(self.animation_controller)
        w.uint32(self.property)


OBJECT_CLASSES = {
    cls.__name__: cls
    for cls in (
        AnimationController,
        AnimationTrack,
        Appearance,
        Background,
        Camera,
        CompositingMode,
        Fog,
        PolygonMode,
        Group,
        Image2D,
        TriangleStripArray,
        Light,
        Material,
        Mesh,
        SkinnedMesh,
        Texture2D,
        Sprite3D,
        KeyframeSequence,
        VertexArray,
        VertexBuffer,
        World,
        ExternalReference,
        RawObject,
    )
}


# --- file assembly ----------------------------------------------------------------------------


def order_objects(objects):
    """Every object reachable from `objects`, each after everything it references: a depth-first
    walk in the order given and, within an object, in the order its data names its references.
    Raises ValueError on a reference cycle, which the file cannot express."""
    order, placed, visiting = [], set(), set()

    def visit(obj):
        if id(obj) in placed:
            return
        if id(obj) in visiting:
            raise ValueError(f"reference cycle through {type(obj).__name__}")
        visiting.add(id(obj))
        for r in obj.references():
            visit(r)
        visiting.discard(id(obj))
        placed.add(id(obj))
        order.append(obj)

    for obj in objects:
        visit(obj)
    return order


def _check_reference_classes(obj):
    def check(value, cls_name, where):
        if value is None or isinstance(value, TableIndex) or cls_name is None:
            return
        if isinstance(value, (RawObject, ExternalReference)):
            return  # stands in for an object of any class
        if not isinstance(value, (OBJECT_CLASSES.get(cls_name) or globals()[cls_name])):
            raise ValueError(f"{type(obj).__name__}.{where} references a {type(value).__name__}, not a {cls_name}")

    def walk(holder, prefix):
        for f in dataclasses.fields(holder):
            kind, value = f.metadata.get("kind"), getattr(holder, f.name)
            if kind == "ref":
                check(value, f.metadata["cls"], prefix + f.name)
            elif kind == "refs":
                for v in value:
                    check(v, f.metadata["cls"], prefix + f.name)
            elif kind == "records":
                for rec in value:
                    walk(rec, prefix + f.name + ".")
            elif kind == "record" and value is not None:
                walk(value, prefix + f.name + ".")

    walk(obj, "")


def encode_object(object_type, data):
    """One framed object: type byte, UInt32 data length, data."""
    return struct.pack("<BI", object_type, len(data)) + data


def encode_section(objects_data, compressed=False):
    """One section around the framed objects: scheme, total length, uncompressed length, the
    objects (zlib-compressed for scheme 1), Adler-32 of everything before the checksum."""
    body = zlib.compress(objects_data) if compressed else objects_data
    head = struct.pack("<BII", SCHEME_ZLIB if compressed else SCHEME_PLAIN, len(body) + SECTION_OVERHEAD, len(objects_data))
    section = head + body
    return section + struct.pack("<I", zlib.adler32(section) & 0xFFFFFFFF)


def header_data(total_file_size, approximate_content_size, has_external_references=False, authoring="", version=(1, 0)):
    """The header object's data: version major and minor, hasExternalReferences, totalFileSize,
    approximateContentSize, the authoring text (UTF-8, null-terminated)."""
    return struct.pack("<BBBII", version[0], version[1], 1 if has_external_references else 0, total_file_size, approximate_content_size) + authoring.encode("utf-8") + b"\0"


def write_m3g(
    objects,
    *,
    authoring="",
    version=(1, 0),
    objects_per_section=None,
    compressed=False,
    header=True,
    approximate_content_size=None,
    validate=True,
):
    """The bytes of a .m3g file holding every object reachable from `objects` (see
    `order_objects`). Object indices start at 2 after the header (at 1 without `header`).
    `objects_per_section` splits the objects into several sections; `compressed` writes them with
    scheme 1 (zlib). `approximate_content_size` defaults to the file size. `validate` checks sizes,
    counts and reference classes before writing (turn it off to write inconsistent objects)."""
    table = order_objects(objects)
    first = 2 if header else 1
    index = {id(o): first + i for i, o in enumerate(table)}

    def index_of(obj):
        if obj is None:
            return 0
        if isinstance(obj, TableIndex):
            return obj.index
        return index[id(obj)]

    if validate:
        for obj in table:
            obj.validate()
            _check_reference_classes(obj)

    framed = [encode_object(o.object_type(), o.encode(index_of)) for o in table]
    step = objects_per_section or max(len(framed), 1)
    body = b"".join(encode_section(b"".join(framed[i : i + step]), compressed) for i in range(0, len(framed), step))
    if not header:
        return FILE_IDENTIFIER + body
    external = any(isinstance(o, ExternalReference) for o in table)
    probe = encode_section(encode_object(HEADER_TYPE, header_data(0, 0, external, authoring, version)))
    total = len(FILE_IDENTIFIER) + len(probe) + len(body)
    content = total if approximate_content_size is None else approximate_content_size
    head = encode_section(encode_object(HEADER_TYPE, header_data(total, content, external, authoring, version)))
    return FILE_IDENTIFIER + head + body


def save_m3g(path, objects, **options):
    data = write_m3g(objects, **options)
    with open(path, "wb") as f:
        f.write(data)
    return data


# --- JSON descriptions ------------------------------------------------------------------------

FILE_OPTIONS = ("authoring", "version", "objects_per_section", "compressed", "header", "approximate_content_size")


def _constant(cls, name):
    """A constant by name: of the class itself (or its bases), or qualified as "Class.NAME"."""
    if hasattr(cls, name) and isinstance(getattr(cls, name), int):
        return getattr(cls, name)
    owner, _, attr = name.partition(".")
    holder = OBJECT_CLASSES.get(owner) or globals().get(owner)
    if holder is not None and isinstance(getattr(holder, attr, None), int):
        return getattr(holder, attr)
    raise ValueError(f"unknown constant {name!r}")


def _blob_value(v):
    if v is None:
        return None
    if isinstance(v, dict) and "hex" in v:
        return bytes.fromhex(v["hex"])
    if isinstance(v, str):
        raise ValueError(f"byte data {v!r} must be a list of ints or {{'hex': ...}}")
    return bytes(v)


def _plain_value(cls, v):
    if isinstance(v, str):
        return _constant(cls, v)
    if isinstance(v, list):
        return [_plain_value(cls, x) for x in v]
    return v


def load_description(doc):
    """Builds the objects of a description. Returns (objects to write, file options)."""
    named = {}
    pending = []

    def build(spec, cls_hint=None):
        spec = dict(spec)
        type_name = spec.pop("type", None) or cls_hint
        if type_name not in OBJECT_CLASSES:
            raise ValueError(f"unknown object type {type_name!r}")
        obj_id = spec.pop("id", None)
        obj = _make(OBJECT_CLASSES[type_name], spec)
        if obj_id is not None:
            if obj_id in named:
                raise ValueError(f"object id {obj_id!r} is used twice")
            named[obj_id] = obj
        return obj

    def resolve(value, where):
        if value is None:
            return None
        if isinstance(value, dict) and "type" in value:
            return build(value)
        if isinstance(value, dict) and "index" in value:
            return TableIndex(value["index"])
        if isinstance(value, str):
            holder = []
            pending.append((value, holder, where))
            return holder
        raise ValueError(f"{where}: a reference is an id, an inline object or {{'index': n}}")

    def _make(cls, spec):
        kwargs = {}
        fields = {f.name: f for f in dataclasses.fields(cls)}
        for key, value in spec.items():
            if key not in fields:
                raise ValueError(f"{cls.__name__} has no field {key!r}")
            f = fields[key]
            kind = f.metadata.get("kind")
            where = f"{cls.__name__}.{key}"
            if kind == "ref":
                kwargs[key] = resolve(value, where)
            elif kind == "refs":
                kwargs[key] = [resolve(v, where) for v in value]
            elif kind in ("records", "record"):
                rcls = f.metadata["record"]
                names = [x.name for x in dataclasses.fields(rcls)]

                def one(v, rcls=rcls, names=names):
                    return _make(rcls, v if isinstance(v, dict) else dict(zip(names, v)))

                kwargs[key] = [one(v) for v in value] if kind == "records" else (None if value is None else one(value))
            elif kind == "blob":
                kwargs[key] = _blob_value(value)
            elif kind == "blobs":
                kwargs[key] = None if value is None else [_blob_value(v) for v in value]
            elif key == "uri":
                kwargs[key] = value
            else:
                kwargs[key] = _plain_value(cls, value)
        return cls(**kwargs)

    objects = [build(spec) for spec in doc.get("objects", [])]
    # Fill the references by id now that every object exists.
    for name, holder, where in pending:
        if name not in named:
            raise ValueError(f"{where}: no object has the id {name!r}")
        holder.append(named[name])
    _unwrap_holders(objects)

    write = doc.get("write")
    chosen = objects if write is None else [named[n] for n in write]
    options = {k: doc[k] for k in FILE_OPTIONS if k in doc}
    if "version" in options:
        options["version"] = tuple(options["version"])
    return chosen, options


def _unwrap_holders(objects):
    """Replaces the one-element placeholder lists left by `load_description` with their object."""
    seen = set()

    def fix(holder):
        for f in dataclasses.fields(holder):
            kind, value = f.metadata.get("kind"), getattr(holder, f.name)
            if kind == "ref" and isinstance(value, list):
                setattr(holder, f.name, value[0])
            elif kind == "refs":
                setattr(holder, f.name, [v[0] if isinstance(v, list) else v for v in value])
            elif kind == "records":
                for rec in value:
                    fix(rec)
            elif kind == "record" and value is not None:
                fix(value)

    def visit(obj):
        if obj is None or isinstance(obj, (TableIndex, list)) or id(obj) in seen:
            return
        seen.add(id(obj))
        fix(obj)
        for r in _walk_refs(obj):
            visit(r)

    for o in objects:
        visit(o)


def dump_description(objects, **options):
    """A description of every object reachable from `objects`, in file order, with ids made of
    the type name and the object index (for example "mesh15"), fields left at their defaults
    omitted. `load_description` of the result writes the same file."""
    table = order_objects(objects)
    first = 1 if options.get("header") is False else 2
    ids = {id(o): f"{type(o).__name__.lower()}{first + i}" for i, o in enumerate(table)}

    def ref(v):
        if v is None:
            return None
        if isinstance(v, TableIndex):
            return {"index": v.index}
        return ids[id(v)]

    def fields_of(holder):
        out = {}
        for f in dataclasses.fields(holder):
            value = getattr(holder, f.name)
            if f.default is not dataclasses.MISSING:
                default = f.default
            elif f.default_factory is not dataclasses.MISSING:
                default = f.default_factory()
            else:
                default = dataclasses.MISSING  # a required field is always written
            if value == default:
                continue
            kind = f.metadata.get("kind")
            if kind == "ref":
                out[f.name] = ref(value)
            elif kind == "refs":
                out[f.name] = [ref(v) for v in value]
            elif kind == "records":
                out[f.name] = [fields_of(r) for r in value]
            elif kind == "record":
                out[f.name] = None if value is None else fields_of(value)
            elif kind == "blob":
                out[f.name] = None if value is None else {"hex": bytes(value).hex()}
            elif kind == "blobs":
                out[f.name] = None if value is None else [{"hex": bytes(v).hex()} for v in value]
            elif isinstance(value, float) and (math.isinf(value) or math.isnan(value)):
                raise ValueError(f"{f.name}: {value} has no JSON form")
            elif isinstance(value, tuple):
                out[f.name] = list(value)
            else:
                out[f.name] = value
        return out

    listed = []
    for o in table:
        entry = {"id": ids[id(o)], "type": type(o).__name__}
        entry.update(fields_of(o))
        listed.append(entry)
    doc = {k: (list(v) if isinstance(v, tuple) else v) for k, v in options.items() if k in FILE_OPTIONS}
    doc["objects"] = listed
    return doc
