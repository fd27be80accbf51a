"""A reader of the .m3g framing for the tests and the folder check: identifier, sections with their lengths and Adler-32
checksums, framed objects, and the header object's fields. Object data is left undecoded."""

import struct
import zlib

IDENTIFIER = bytes([0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38, 0x34, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A])


class FramingError(Exception):
    pass


class Section:
    def __init__(self, scheme, total_length, uncompressed_length, payload, checksum, checksum_ok):
        self.scheme = scheme
        self.total_length = total_length
        self.uncompressed_length = uncompressed_length
        self.payload = payload  # the object bytes as stored (compressed for scheme 1)
        self.checksum = checksum
        self.checksum_ok = checksum_ok
        self.object_bytes = zlib.decompress(payload) if scheme == 1 else payload
        self.objects = split_objects(self.object_bytes)


def split_objects(data):
    """[(type, data)] of consecutive framed objects; every byte must belong to one."""
    out, pos = [], 0
    while pos < len(data):
        if pos + 5 > len(data):
            raise FramingError("object header cut off")
        kind, length = struct.unpack_from("<BI", data, pos)
        if pos + 5 + length > len(data):
            raise FramingError("object data runs past the section")
        out.append((kind, data[pos + 5 : pos + 5 + length]))
        pos += 5 + length
    return out


def read_sections(data):
    if data[:12] != IDENTIFIER:
        raise FramingError("not a scene file")
    sections, pos = [], 12
    while pos < len(data):
        if pos + 13 > len(data):
            raise FramingError("section header cut off")
        scheme, total, uncompressed = struct.unpack_from("<BII", data, pos)
        if total < 13 or pos + total > len(data):
            raise FramingError(f"section length {total} does not fit the file")
        (checksum,) = struct.unpack_from("<I", data, pos + total - 4)
        ok = zlib.adler32(data[pos : pos + total - 4]) & 0xFFFFFFFF == checksum
        sections.append(Section(scheme, total, uncompressed, data[pos + 9 : pos + total - 4], checksum, ok))
        pos += total
    return sections


def objects(data):
    """Every framed object of the file in table order (index 1 first)."""
    return [o for s in read_sections(data) for o in s.objects]


def header_fields(header_data):
    major, minor, external, total, approximate = struct.unpack_from("<BBBII", header_data)
    authoring = header_data[11:].split(b"\0")[0].decode("utf-8")
    return {"version": (major, minor), "external": bool(external), "total_file_size": total, "approximate_content_size": approximate, "authoring": authoring}
