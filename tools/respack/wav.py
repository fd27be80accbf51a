"""RIFF/WAVE files.

A file is "RIFF", the 32-bit little-endian size of what follows, "WAVE", then chunks: each a
4-byte id, a 32-bit little-endian size and that many bytes, followed by one zero pad byte when the
size is odd (the pad is not counted in the size). The "fmt " chunk holds, little-endian: format tag
(16-bit: 1 PCM, 6 A-law, 7 mu-law), channels (16), sample rate (32), byte rate (32), block align (16)
and bits per sample (16). The "data" chunk holds the samples, interleaved by channel: 8-bit samples
unsigned (128 is silence), wider ones signed little-endian.
"""

import struct

PCM = 1
ALAW = 6
MULAW = 7


def chunk(kind, payload):
    """One chunk with its pad byte when the payload's size is odd."""
    if len(kind) != 4:
        raise ValueError(f"chunk id must be 4 bytes: {kind!r}")
    return kind + struct.pack("<I", len(payload)) + payload + (b"\0" if len(payload) % 2 else b"")


def fmt_payload(rate, channels, bits, format_tag=PCM):
    block_align = channels * ((bits + 7) // 8)
    return struct.pack("<HHIIHH", format_tag, channels, rate, rate * block_align, block_align, bits)


def list_chunk(**info):
    """A "LIST" chunk of kind "INFO" with the given 4-letter entries, such as INAM="name"."""
    entries = b"".join(chunk(k.encode("ascii"), v.encode("ascii") + b"\0") for k, v in info.items())
    return chunk(b"LIST", b"INFO" + entries)


def pcm_bytes(samples, bits):
    """Samples in -1.0..1.0 as little-endian PCM of 8, 16, 24 or 32 bits."""
    if bits == 8:
        return bytes(max(0, min(255, round(s * 127) + 128)) for s in samples)
    if bits not in (16, 24, 32):
        raise ValueError(f"unsupported sample width: {bits}")
    top = (1 << (bits - 1)) - 1
    width = bits // 8
    return b"".join(max(-top - 1, min(top, round(s * top))).to_bytes(width, "little", signed=True) for s in samples)


def mulaw_byte(s):
    """G.711 mu-law of one 16-bit sample (on its top 14 bits)."""
    v = s >> 2
    v, mask = (-v, 0x7F) if v < 0 else (v, 0xFF)
    v = min(v, 8159) + 33
    exponent = max(0, v.bit_length() - 6)
    if exponent > 7:
        return 0x7F ^ mask
    return ((exponent << 4) | ((v >> (exponent + 1)) & 0x0F)) ^ mask


def alaw_byte(s):
    """G.711 A-law of one 16-bit sample."""
    sign = 0x80 if s >= 0 else 0
    magnitude = min(-s - 1 if s < 0 else s, 32767) >> 3
    if magnitude < 32:
        code = magnitude >> 1
    else:
        exponent = magnitude.bit_length() - 5
        code = (exponent << 4) | ((magnitude >> exponent) & 0x0F)
    return (sign | code) ^ 0x55


def wave_file(data, rate=22050, channels=1, bits=16, format_tag=PCM, before=(), after=()):
    """A whole file: "fmt ", the chunks of `before`, "data" with the given bytes, the chunks of `after`."""
    body = b"WAVE" + chunk(b"fmt ", fmt_payload(rate, channels, bits, format_tag))
    body += b"".join(before) + chunk(b"data", data) + b"".join(after)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def encode(samples, bits=16, format_tag=PCM, **options):
    """A mono file of the samples (-1.0..1.0) in the given sample form."""
    if format_tag == MULAW:
        data = bytes(mulaw_byte(round(s * 32767)) for s in samples)
        bits = 8
    elif format_tag == ALAW:
        data = bytes(alaw_byte(round(s * 32767)) for s in samples)
        bits = 8
    else:
        data = pcm_bytes(samples, bits)
    return wave_file(data, bits=bits, format_tag=format_tag, **options)
