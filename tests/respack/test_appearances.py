"""The appearance library (tools/respack/appearances.py), decoded by the file format: framing by
m3gframe, the appearance, compositing mode and texture fields read here."""

import struct
import unittest

from tools.respack import m3gframe

from tools.respack import appearances

APPEARANCE, COMPOSITING_MODE, TEXTURE_2D, IMAGE_2D = 3, 6, 17, 10
ALPHA, ALPHA_ADD, MODULATE, REPLACE = 64, 65, 66, 68


def object3d_end(data):
    """User ID and the offset after the Object3D fields (animation tracks, user parameters)."""
    user_id, tracks = struct.unpack_from("<iI", data)
    pos = 8 + 4 * tracks
    (params,) = struct.unpack_from("<I", data, pos)
    pos += 4
    for _ in range(params):
        _, length = struct.unpack_from("<II", data, pos)
        pos += 8 + length
    return user_id, pos


def appearance_fields(data):
    user_id, pos = object3d_end(data)
    layer, mode, fog, polygons, material, count = struct.unpack_from("<bIIIII", data, pos)
    textures = list(struct.unpack_from(f"<{count}I", data, pos + 21))
    return {"user_id": user_id, "layer": layer, "mode": mode, "fog": fog, "polygons": polygons,
            "material": material, "textures": textures}


def texture_image(data):
    """The image reference of a Texture2D (Transformable fields first)."""
    _, pos = object3d_end(data)
    if data[pos]:
        pos += 40
    pos += 1
    if data[pos]:
        pos += 64
    pos += 1
    return struct.unpack_from("<I", data, pos)[0]


class AppearanceLibraryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        data = appearances.appearance_files()[appearances.FILE_NAME]
        sections = m3gframe.read_sections(data)
        assert all(s.checksum_ok for s in sections)
        # Object index i is entry i - 1 (the header object is index 1).
        cls.table = [kind_data for s in sections for kind_data in s.objects]

    def kind(self, index):
        return self.table[index - 1][0]

    def data(self, index):
        return self.table[index - 1][1]

    def test_thirty_three_root_appearances_in_entry_order(self):
        indices = [i + 1 for i, (kind, _) in enumerate(self.table) if kind == APPEARANCE]
        self.assertEqual(len(indices), 33)
        fields = [appearance_fields(self.data(i)) for i in indices]
        self.assertEqual([f["user_id"] for f in fields], list(range(1000, 1033)))
        # Only appearances and textures reference anything here; nothing references an appearance,
        # so all 33 are roots.
        referenced = set()
        for f in fields:
            referenced |= {f["mode"], f["fog"], f["polygons"], f["material"], *f["textures"]}
        for i, (kind, data) in enumerate(self.table):
            if kind == TEXTURE_2D:
                referenced.add(texture_image(data))
        self.assertFalse(referenced & set(indices))

    def test_blendings_and_textures(self):
        fields = [appearance_fields(data) for kind, data in self.table if kind == APPEARANCE]

        def blending(entry):
            mode = fields[entry]["mode"]
            if mode == 0:
                return None
            self.assertEqual(self.kind(mode), COMPOSITING_MODE)
            return self.data(mode)[object3d_end(self.data(mode))[1] + 4]

        # The track-side object entries and a few car parts, by the engine's use of them.
        for entry, expected in {15: REPLACE, 16: ALPHA_ADD, 17: ALPHA, 20: ALPHA, 21: ALPHA_ADD, 22: None,
                                28: ALPHA}.items():
            self.assertEqual(blending(entry), expected, entry)
        self.assertTrue({ALPHA, ALPHA_ADD, MODULATE, REPLACE, None} <= {blending(e) for e in range(33)})
        textured = [e for e in range(33) if fields[e]["textures"]]
        self.assertGreaterEqual(len(textured), 4)
        for e in textured:
            (texture,) = fields[e]["textures"]
            self.assertEqual(self.kind(texture), TEXTURE_2D)
            self.assertEqual(self.kind(texture_image(self.data(texture))), IMAGE_2D)
        self.assertTrue(any(fields[e]["material"] for e in range(33)))


if __name__ == "__main__":
    unittest.main()
