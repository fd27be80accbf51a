"""Language text tables: the text header "hdr", the chunk files "t_<name><n>" and "charmap".

A text pack numbers its strings across chunks: chunk 0 holds the H header strings, which are
stored in "hdr" once per language (always two-byte text); chunk 1, 2, ... hold the rest, each in
chunk files. All numbers are big-endian.

hdr:
    byte    not used (0)
    byte    chunk file layout: 0 one file per language, 1 one file per language and chunk
    3 bytes encodings mask: bit e set when "charmap" holds a table for code page e
    int16   H, the number of header strings
    byte    language count
    byte    storage group count - 1
    byte    chunk count - 1 (chunk 0 counted)
    per language: 5 bytes name (padded with spaces), byte encoding, byte flag, and when H > 0
            H + 1 uint16 offsets of its header strings into the header string bytes
    header string bytes (when H > 0), as many as the last language's last offset
    per chunk 1..: byte (flags << 6 | storage group), int16 string count, uint16 size per language

A chunk in a file is (count + 1) uint16 offsets into its string bytes, then the string bytes.
Layout 1 writes one chunk per file "t_<name><n>"; layout 0 writes one file "t_<name>" per
language with its chunks 1, 2, ... one after another, where every language but language 0
leaves out the language-independent chunks (their only copy is language 0's).

charmap: one table per code page of the mask (bits 1 and up, in bit order): 128 uint16 Unicode
values for the bytes 128 to 255.

Encodings: 0 two bytes per character (UTF-16 code unit, high byte first); 1 one byte, ASCII;
2 and above one byte, whose upper half goes through the code page's charmap table.
"""

import json
import os
import struct

from . import texts

TWO_BYTE = 0
ASCII = 1
CHUNK_LANGUAGE_INDEPENDENT = 0x40
CHUNK_TWO_BYTE = 0x80

# Byte-sized fields and 16-bit sizes and offsets bound what a pack can hold.
MAX_HEADER_BYTES = 1024  # readers of the format may read the header through a 1 KiB window
MAX_ENCODING = 23  # the mask has 24 bits


def latin1_table():
    """The code page whose bytes 128..255 are U+0080..U+00FF."""
    return list(range(0x80, 0x100))


def koi8r_table():
    """A Cyrillic code page (KOI8-R): its table is not in ascending order."""
    return [ord(bytes([b]).decode("koi8_r")) for b in range(0x80, 0x100)]


class Language:
    """One language of a pack: name of 1 to 5 letters, encoding, the flag byte kept by readers."""

    def __init__(self, name, encoding, flag=0):
        self.name = name
        self.encoding = encoding
        self.flag = flag


class Chunk:
    """One chunk of strings 1..: flags (CHUNK_LANGUAGE_INDEPENDENT, CHUNK_TWO_BYTE), storage group
    (1 to group count - 1), and its strings per language (one list each; a language-independent
    chunk gives one list, used for every language)."""

    def __init__(self, strings, group=1, flags=0):
        self.strings = strings
        self.group = group
        self.flags = flags

    def count(self):
        return len(self.strings[0])

    def texts_of(self, language):
        return self.strings[0] if self.flags & CHUNK_LANGUAGE_INDEPENDENT else self.strings[language]


class TextPack:
    """Languages, header strings (one list of H per language), chunks 1.., code pages
    ({encoding: 128 Unicode values}) and the chunk file layout."""

    def __init__(self, languages, header, chunks, code_pages=None, layout=1):
        self.languages = languages
        self.header = header
        self.chunks = chunks
        self.code_pages = code_pages or {}
        self.layout = layout
        self.validate()

    def validate(self):
        if not 1 <= len(self.languages) <= 255:
            raise ValueError(f"{len(self.languages)} languages: 1 to 255 allowed")
        if not 0 <= len(self.chunks) <= 255:
            raise ValueError(f"{len(self.chunks) + 1} chunks: 1 to 256 allowed")
        if self.layout not in (0, 1):
            raise ValueError(f"chunk file layout {self.layout}: 0 or 1 allowed")
        for e in self.code_pages:
            if not 2 <= e <= MAX_ENCODING or len(self.code_pages[e]) != 128:
                raise ValueError(f"code page {e}: encodings 2 to {MAX_ENCODING} with 128 entries")
            if e in (7, 15):
                # The mask's lower two bytes are read as signed bytes and widened: a set top bit
                # would fill the bits above it.
                raise ValueError(f"code page {e}: bits 7 and 15 of the mask cannot be stored")
        for lang in self.languages:
            if not 1 <= len(lang.name) <= 5 or " " in lang.name or not lang.name.isascii():
                raise ValueError(f"language name {lang.name!r}: 1 to 5 ASCII letters, no space")
            if lang.encoding not in (TWO_BYTE, ASCII) and lang.encoding not in self.code_pages:
                raise ValueError(f"language {lang.name}: encoding {lang.encoding} has no code page")
        if len(self.header) != len(self.languages) or len({len(h) for h in self.header}) > 1:
            raise ValueError("header strings: one list of the same length per language")
        if self.header_count() > 0x7FFF:
            raise ValueError(f"{self.header_count()} header strings: at most 32767")
        for n, chunk in enumerate(self.chunks, 1):
            if not 1 <= chunk.group < self.group_count():
                raise ValueError(f"chunk {n}: storage group {chunk.group} outside 1..{self.group_count() - 1}")
            if chunk.flags & ~(CHUNK_LANGUAGE_INDEPENDENT | CHUNK_TWO_BYTE):
                raise ValueError(f"chunk {n}: flags {chunk.flags:#x}")
            lists = 1 if chunk.flags & CHUNK_LANGUAGE_INDEPENDENT else len(self.languages)
            if len(chunk.strings) != lists or len({len(s) for s in chunk.strings}) != 1:
                raise ValueError(f"chunk {n}: {lists} string lists of one length expected")
            if chunk.count() > 0x7FFF:
                raise ValueError(f"chunk {n}: {chunk.count()} strings, at most 32767")

    def header_count(self):
        return len(self.header[0])

    def group_count(self):
        """Storage groups: group 0 holds the header strings, chunks use 1..highest."""
        return 1 + max((c.group for c in self.chunks), default=0)

    def mask(self):
        return sum(1 << e for e in self.code_pages)

    def total(self):
        return self.header_count() + sum(c.count() for c in self.chunks)

    def chunk_encoding(self, chunk, language):
        """The encoding a reader gives the strings of `chunk` (0 = header) in `language`."""
        if chunk == 0 or self.chunks[chunk - 1].flags:
            return TWO_BYTE
        return self.languages[language].encoding

    def file_language(self, chunk, language):
        """The language whose file holds `chunk` for `language`."""
        return 0 if self.chunks[chunk - 1].flags & CHUNK_LANGUAGE_INDEPENDENT else language

    # Encoding strings.

    def encode(self, text, encoding):
        """The bytes of `text` in `encoding`; ValueError when a character does not fit."""
        if encoding == TWO_BYTE:
            if any(ord(c) > 0xFFFF for c in text):
                raise ValueError(f"{text!r}: characters beyond U+FFFF do not fit two-byte text")
            return text.encode("utf-16-be")
        table = self.code_pages.get(encoding, [])
        out = bytearray()
        for c in text:
            code = ord(c)
            if code < 128:
                out.append(code)
            elif code in table:
                out.append(128 + table.index(code))
            else:
                raise ValueError(f"{text!r}: {c!r} is not in encoding {encoding}")
        return bytes(out)

    def decode(self, data, encoding):
        """The text of `data` in `encoding` (two-byte: UTF-16 code units)."""
        if encoding == TWO_BYTE:
            return data.decode("utf-16-be")
        table = self.code_pages.get(encoding)
        return "".join(chr(b) if b < 128 else chr(table[b - 128]) if table else "\ufffd" for b in data)

    def string_bytes(self, string_id, language):
        """(encoding, bytes) of a string as a reader hands it out."""
        if string_id < self.header_count():
            return TWO_BYTE, self.encode(self.header[language][string_id], TWO_BYTE)
        first = self.header_count()
        for n, chunk in enumerate(self.chunks, 1):
            if string_id < first + chunk.count():
                enc = self.chunk_encoding(n, language)
                text = chunk.texts_of(self.file_language(n, language))[string_id - first]
                return enc, self.encode(text, enc)
            first += chunk.count()
        raise IndexError(f"string {string_id} past the {self.total()} strings")

    # The files.

    def chunk_strings(self, n, language):
        """The encoded strings of chunk n (1..) for `language`."""
        enc = self.chunk_encoding(n, language)
        return [self.encode(t, enc) for t in self.chunks[n - 1].texts_of(language)]

    def chunk_bytes(self, n, language):
        """Chunk n (1..) as stored in `language`'s file: offsets, then string bytes."""
        return pack_strings(self.chunk_strings(n, language), f"chunk {n}")

    def header_bytes(self):
        h = self.header_count()
        out = bytearray([0, self.layout])
        out += self.mask().to_bytes(3, "big")
        out += struct.pack(">hBBB", h, len(self.languages), self.group_count() - 1, len(self.chunks))
        blob = bytearray()
        for language, lang in enumerate(self.languages):
            out += lang.name.ljust(5).encode("ascii") + struct.pack(">bB", lang.encoding, lang.flag)
            if h > 0:
                offsets = [len(blob)]
                for text in self.header[language]:
                    blob += self.encode(text, TWO_BYTE)
                    offsets.append(len(blob))
                if len(blob) > 0xFFFF:
                    raise ValueError("header strings: more than 65535 bytes")
                out += struct.pack(f">{h + 1}H", *offsets)
        out += blob
        for n, chunk in enumerate(self.chunks, 1):
            # A language-independent chunk is read from language 0's file whatever the language.
            sizes = [sum(map(len, self.chunk_strings(n, self.file_language(n, lang)))) for lang in range(len(self.languages))]
            if max(sizes) > 0xFFFF:
                raise ValueError(f"chunk {n}: {max(sizes)} string bytes, at most 65535")
            out += struct.pack(">Bh", chunk.flags | chunk.group, chunk.count())
            out += struct.pack(f">{len(sizes)}H", *sizes)
        if len(out) > MAX_HEADER_BYTES:
            raise ValueError(f"text header of {len(out)} bytes: at most {MAX_HEADER_BYTES}")
        return bytes(out)

    def chunk_file_name(self, language, n=None):
        return "t_" + self.languages[language].name + ("" if n is None else str(n))

    def chunk_files(self):
        """{file name: bytes} of every chunk file of the layout."""
        files = {}
        for language in range(len(self.languages)):
            if self.layout == 1:
                for n, chunk in enumerate(self.chunks, 1):
                    if self.file_language(n, language) == language:
                        files[self.chunk_file_name(language, n)] = self.chunk_bytes(n, language)
            else:
                own = [n for n in range(1, len(self.chunks) + 1) if self.file_language(n, language) == language]
                files[self.chunk_file_name(language)] = b"".join(self.chunk_bytes(n, language) for n in own)
        return files

    def charmap_bytes(self):
        return b"".join(struct.pack(">128H", *self.code_pages[e]) for e in sorted(self.code_pages))

    def files(self):
        """{file name: bytes} of the whole pack."""
        files = {"hdr": self.header_bytes(), **self.chunk_files()}
        if self.code_pages:
            files["charmap"] = self.charmap_bytes()
        return files

    # Tables for the readers' tests.

    def strings_json(self):
        """{language name: {id: text}} of every string."""
        table = {}
        for language, lang in enumerate(self.languages):
            strings = table[lang.name] = {}
            for i in range(self.total()):
                enc, data = self.string_bytes(i, language)
                strings[str(i)] = self.decode(data, enc)
        return table

    def strings_txt(self):
        """The pack line by line, for readers without JSON:
        layout L / header H / total N / mask M
        language INDEX NAME ENCODING
        chunk N FLAGS GROUP COUNT
        string LANGUAGE ID ENCODING BYTES CHARS
        BYTES is the string's bytes in hex and CHARS its characters as 4-digit hex Unicode values
        (one-byte text through its code page), each "-" when the string is empty."""
        lines = [
            "# respack text pack; string lines: language id encoding bytes(hex) characters(4-digit hex)",
            f"layout {self.layout}",
            f"header {self.header_count()}",
            f"total {self.total()}",
            f"mask {self.mask()}",
        ]
        lines += [f"language {i} {lang.name} {lang.encoding}" for i, lang in enumerate(self.languages)]
        lines += [f"chunk {n} {c.flags} {c.group} {c.count()}" for n, c in enumerate(self.chunks, 1)]
        for language in range(len(self.languages)):
            for i in range(self.total()):
                enc, data = self.string_bytes(i, language)
                chars = "".join(f"{ord(c):04X}" for c in self.decode(data, enc))
                lines.append(f"string {language} {i} {enc} {data.hex().upper() or '-'} {chars or '-'}")
        return "\n".join(lines) + "\n"

    def write(self, folder):
        """Writes the pack's files, strings.json and strings.txt into `folder`; only files whose
        bytes changed are written again. Returns the names written."""
        os.makedirs(folder, exist_ok=True)
        out = dict(self.files())
        out["strings.json"] = (json.dumps(self.strings_json(), ensure_ascii=False, indent=0) + "\n").encode("utf-8")
        out["strings.txt"] = self.strings_txt().encode("utf-8")
        return [name for name, data in out.items() if write_if_changed(os.path.join(folder, name), data)]


def pack_strings(encoded, what):
    """Offsets (count + 1 uint16) followed by the concatenated string bytes."""
    offsets = [0]
    for data in encoded:
        offsets.append(offsets[-1] + len(data))
    if offsets[-1] > 0xFFFF:
        raise ValueError(f"{what}: {offsets[-1]} string bytes, at most 65535")
    return struct.pack(f">{len(offsets)}H", *offsets) + b"".join(encoded)


def write_if_changed(path, data):
    """Writes `data` to `path` unless the file already holds exactly these bytes."""
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    except FileNotFoundError:
        pass
    with open(path, "wb") as f:
        f.write(data)
    return True


def game_pack():
    """The game's texts: English (one-byte), French (Latin-1 code page 2), Russian (two-byte);
    the header strings in "hdr", every other string in chunk 1."""
    languages = [Language(name, encoding) for name, encoding in texts.LANGUAGES]
    n = range(len(languages))
    header = [[texts.text(lang, i) for i in range(texts.HEADER_COUNT)] for lang in n]
    chunk1 = Chunk([[texts.text(lang, i) for i in range(texts.HEADER_COUNT, texts.TOTAL)] for lang in n])
    return TextPack(languages, header, [chunk1], {2: latin1_table()}, layout=1)


def fixture_pack(layout):
    """A small pack for the readers' tests: a five-letter language name, two code pages (Latin-1
    as encoding 2, the unsorted Cyrillic KOI8-R as encoding 4), a language-independent chunk 2,
    a two-byte chunk 3 sharing storage group 1 with chunk 1, and chunk 4 in group 2."""
    languages = [Language("en", ASCII), Language("fr_FR", 2), Language("ru", 4)]
    header = [["Hello", "Go"], ["Bonjour", "Allez"], ["Привет", "Вперёд"]]
    chunks = [
        Chunk([["one", "two", "", "Lap \\0 of \\1"], ["un", "deux", "", "Tour \\0 sur \\1"], ["один", "два", "", "Круг \\0 из \\1"]], group=1),
        Chunk([["VOSKET", "\\\\", "ok"]], group=3, flags=CHUNK_LANGUAGE_INDEPENDENT),
        Chunk([["wide", "x"], ["été", "y"], ["ширь", "z"]], group=1, flags=CHUNK_TWO_BYTE),
        Chunk([["four"], ["quatre"], ["четыре"]], group=2),
    ]
    return TextPack(languages, header, chunks, {2: latin1_table(), 4: koi8r_table()}, layout=layout)


def write_fixtures(folder):
    """The fixture pack in both layouts, in `folder`/layout0 and `folder`/layout1."""
    written = []
    for layout in (0, 1):
        sub = os.path.join(folder, f"layout{layout}")
        written += [os.path.join(f"layout{layout}", name) for name in fixture_pack(layout).write(sub)]
    return written
