import struct
import unittest

from tools.respack import wav


class WaveFileTest(unittest.TestCase):
    def test_two_sample_file_matches_the_documented_layout(self):
        data = wav.wave_file(struct.pack("<hh", 1, -2))
        expected = (b"RIFF" + struct.pack("<I", 40) + b"WAVE"
                    + b"fmt " + bytes([16, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0])
                    + b"data" + bytes([4, 0, 0, 0, 1, 0, 0xFE, 0xFF]))
        self.assertEqual(data, expected)

    def test_odd_chunk_is_padded_and_its_size_leaves_the_pad_out(self):
        self.assertEqual(wav.chunk(b"LIST", b"abc"), b"LIST\x03\x00\x00\x00abc\x00")
        data = wav.wave_file(b"\x80", bits=8, after=[wav.list_chunk(INAM="x")])
        self.assertEqual(len(data) % 2, 0)
        self.assertEqual(struct.unpack_from("<I", data, 4)[0], len(data) - 8)
        self.assertEqual(data[36:45], b"data\x01\x00\x00\x00\x80")
        self.assertEqual(data[45], 0)  # the data chunk's pad byte

    def test_sample_forms(self):
        cases = [
            (8, [0.0, 1.0, -1.0], bytes([128, 255, 1])),
            (16, [0.0, 1.0, -1.0], struct.pack("<hhh", 0, 32767, -32767)),
            (24, [1.0, -1.0], bytes([0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x80])),
            (32, [1.0], struct.pack("<i", 2**31 - 1)),
        ]
        for bits, samples, expected in cases:
            with self.subTest(bits=bits):
                data = wav.encode(samples, bits=bits)
                self.assertEqual(struct.unpack_from("<H", data, 34)[0], bits)
                self.assertEqual(data[44:44 + len(expected)], expected)

    def test_g711_codes(self):
        # Reference points of the two companding laws (16-bit input).
        cases = [(wav.mulaw_byte, 0, 0xFF), (wav.mulaw_byte, -1, 0x7E), (wav.mulaw_byte, 32767, 0x80),
                 (wav.mulaw_byte, -32768, 0x00), (wav.mulaw_byte, 1000, 0xCE),
                 (wav.alaw_byte, 0, 0xD5), (wav.alaw_byte, -1, 0x55), (wav.alaw_byte, 32767, 0xAA),
                 (wav.alaw_byte, -32768, 0x2A), (wav.alaw_byte, 1000, 0xFA)]
        for encode, sample, code in cases:
            with self.subTest(law=encode.__name__, sample=sample):
                self.assertEqual(encode(sample), code)

    def test_companded_files_carry_their_tag_and_one_byte_per_sample(self):
        for tag in (wav.ALAW, wav.MULAW):
            with self.subTest(tag=tag):
                data = wav.encode([0.0, 0.5], format_tag=tag)
                self.assertEqual(struct.unpack_from("<HHIIHH", data, 20), (tag, 1, 22050, 22050, 1, 8))
                self.assertEqual(struct.unpack_from("<I", data, 40)[0], 2)


if __name__ == "__main__":
    unittest.main()
