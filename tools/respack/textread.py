"""A small reader of text packs (hdr, chunk files, charmap), written apart from the generator so
that the tests and the folder check judge its files against the format rather than against itself."""

import os
import struct


class Header:
    def __init__(self, data):
        self.layout = data[1]
        self.mask = int.from_bytes(data[2:5], "big")
        (self.h,) = struct.unpack_from(">h", data, 5)
        nlang, groups, chunks = data[7], data[8] + 1, data[9] + 1
        self.group_count = groups
        pos = 10
        self.languages = []  # (name, encoding, flag, header offsets)
        for _ in range(nlang):
            name = data[pos : pos + 5].decode("ascii").split(" ")[0]
            encoding, flag = struct.unpack_from(">bB", data, pos + 5)
            pos += 7
            offsets = []
            if self.h > 0:
                offsets = list(struct.unpack_from(f">{self.h + 1}H", data, pos))
                pos += 2 * (self.h + 1)
            self.languages.append((name, encoding, flag, offsets))
        blob_size = self.languages[-1][3][-1] if self.h > 0 else 0
        self.header_blob = data[pos : pos + blob_size]
        pos += blob_size
        self.chunks = [(0x80, 0, self.h, [])]  # (flags, group, count, size per language)
        for _ in range(1, chunks):
            byte, count = struct.unpack_from(">Bh", data, pos)
            sizes = list(struct.unpack_from(f">{nlang}H", data, pos + 3))
            pos += 3 + 2 * nlang
            self.chunks.append((byte & 0xC0, byte & 0x3F, count, sizes))
        self.size = pos


class Reader:
    """Reads the pack in `folder` as the game does: the header, then chunks on demand."""

    def __init__(self, folder):
        self.folder = folder
        self.header = Header(self.file("hdr"))

    def file(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def chunk_offset(self, chunk, language):
        """(file name, byte offset) where `chunk` starts for `language`."""
        hd = self.header
        flags = hd.chunks[chunk][0]
        file_lang = 0 if flags & 0x40 else language
        name = "t_" + hd.languages[file_lang][0]
        if hd.layout == 1:
            return name + str(chunk), 0
        skip = 0
        for earlier in range(1, chunk):
            e_flags, _, count, sizes = hd.chunks[earlier]
            if file_lang != 0 and e_flags & 0x40:
                continue
            skip += (count + 1) * 2 + sizes[file_lang]
        return name, skip

    def chunk_strings(self, chunk, language):
        """The raw bytes of every string of `chunk` for `language`."""
        hd = self.header
        flags, _, count, sizes = hd.chunks[chunk]
        file_lang = 0 if flags & 0x40 else language
        name, pos = self.chunk_offset(chunk, language)
        data = self.file(name)
        offsets = struct.unpack_from(f">{count + 1}H", data, pos)
        body = data[pos + 2 * (count + 1) : pos + 2 * (count + 1) + sizes[file_lang]]
        assert len(body) == sizes[file_lang], f"{name}: short chunk {chunk}"
        return [body[offsets[k] : offsets[k + 1]] for k in range(count)]

    def string(self, n, language):
        """(encoding, bytes) of string n in `language`."""
        hd = self.header
        if n < hd.h:
            offsets = hd.languages[language][3]
            return 0, hd.header_blob[offsets[n] : offsets[n + 1]]
        first = hd.h
        for chunk in range(1, len(hd.chunks)):
            flags, _, count, _ = hd.chunks[chunk]
            if n < first + count:
                encoding = 0 if flags else hd.languages[language][1]
                return encoding, self.chunk_strings(chunk, language)[n - first]
            first += count
        raise IndexError(n)

    def charmap(self, encoding):
        """The 128 Unicode values of a code page: table number = mask bits 1..encoding-1 set."""
        table = bin(self.header.mask & ((1 << encoding) - 2)).count("1")
        return list(struct.unpack_from(">128H", self.file("charmap"), table * 256))

    def text(self, n, language):
        encoding, data = self.string(n, language)
        if encoding == 0:
            return "".join(chr(data[k] << 8 | data[k + 1]) for k in range(0, len(data), 2))
        table = self.charmap(encoding) if encoding > 1 else None
        return "".join(chr(b) if b < 128 else chr(table[b - 128]) for b in data)

    def total(self):
        return sum(c[2] for c in self.header.chunks)
