import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

from tools.respack.textread import Reader
from tools.respack import texts, textpack
from tools.respack.textpack import CHUNK_LANGUAGE_INDEPENDENT, CHUNK_TWO_BYTE, Chunk, Language, TextPack

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def small_pack(**changes):
    """English (one-byte) and a five-letter French in the Latin-1 code page, one header string,
    chunk 1 of two strings."""
    args = dict(
        languages=[Language("en", 1), Language("fr_FR", 2)],
        header=[["Hi"], ["Oui"]],
        chunks=[Chunk([["a", "bc"], ["é", "d"]])],
        code_pages={2: textpack.latin1_table()},
        layout=1,
    )
    args.update(changes)
    return TextPack(**args)


class TempFolder(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def path(self, *names):
        return os.path.join(self.tmp.name, *names)


class FormatTest(unittest.TestCase):
    def test_hand_assembled_header_chunks_and_charmap(self):
        hdr = bytes.fromhex(
            "00"  # not used
            "01"  # layout 1
            "000004"  # mask: code page 2
            "0001"  # one header string
            "02"  # two languages
            "01"  # two storage groups
            "01"  # two chunks
            + "656E202020" "01" "00" "0000" "0004"  # "en", encoding 1, flag, header offsets
            + "66725F4652" "02" "00" "0004" "000A"  # "fr_FR", encoding 2, flag, header offsets
            + "00480069" "004F00750069"  # "Hi", "Oui" two-byte
            + "01" "0002" "0003" "0002"  # chunk 1: group 1, 2 strings, 3 bytes en, 2 bytes fr
        )
        files = small_pack().files()
        self.assertEqual(files["hdr"], hdr)
        self.assertEqual(files["t_en1"], bytes.fromhex("000000010003616263"))
        self.assertEqual(files["t_fr_FR1"], bytes.fromhex("000000010002E964"))
        self.assertEqual(files["charmap"], b"".join(struct.pack(">H", c) for c in range(0x80, 0x100)))
        self.assertEqual(sorted(files), ["charmap", "hdr", "t_en1", "t_fr_FR1"])

    def test_header_without_header_strings(self):
        # H = 0: no offsets in the language blocks and no header string bytes.
        hdr = small_pack(header=[[], []]).files()["hdr"]
        self.assertEqual(hdr.hex().upper(), "0001000004" "0000" "020101" "656E202020" "0100" "66725F4652" "0200" "01" "0002" "0003" "0002")

    def test_shared_hand_assembled_tables(self):
        # The reader tests' hand-assembled header, chunk files and charmap: the writer given the
        # same records writes the same bytes.
        pack = TextPack(
            [Language("EN", 1), Language("FR", 2), Language("RU", 0)],
            [["Yes", "No"], ["Oui", "Non"], ["Да", "Нет"]],
            [
                Chunk([["", "Lap \\0 of \\1", "Race"], ["", "Tour \\0 sur \\1", "Départ"], ["", "Круг \\0 из \\1", "Гонка"]]),
                Chunk([["km/h"]], flags=CHUNK_LANGUAGE_INDEPENDENT),
            ],
            {2: textpack.latin1_table()},
        )
        folder = os.path.join(ROOT, "tests", "data", "sdk")
        names = sorted(n for n in os.listdir(folder) if n != "README.md")
        self.assertEqual(sorted(pack.files()), names)
        for name, data in pack.files().items():
            with open(os.path.join(folder, name), "rb") as f:
                self.assertEqual(data, f.read(), name)

    def test_layout_0_and_chunk_flags(self):
        pack = small_pack(
            layout=0,
            chunks=[
                Chunk([["a"], ["b"]]),
                Chunk([["Z"]], group=2, flags=CHUNK_LANGUAGE_INDEPENDENT),
                Chunk([["c"], ["é"]], flags=CHUNK_TWO_BYTE),
            ],
        )
        files = pack.files()
        self.assertEqual(files["hdr"][9], 3)
        # Chunks: flags | group, string count, size per language.
        self.assertEqual(files["hdr"][-21:], bytes.fromhex("01" "0001" "00010001" "42" "0001" "00020002" "81" "0001" "00020002"))
        chunk1, chunk2, chunk3 = "00000001" "{}", "00000002005A", "000000020063"
        self.assertEqual(files["t_en"].hex().upper(), chunk1.format("61") + chunk2 + chunk3)
        # The language-independent chunk is only in language 0's file; two-byte text in any language.
        self.assertEqual(files["t_fr_FR"].hex().upper(), chunk1.format("62") + "00000002" + "00E9")
        self.assertEqual(sorted(files), ["charmap", "hdr", "t_en", "t_fr_FR"])

    def test_unfit_packs_are_refused(self):
        cases = {
            "no language": dict(languages=[], header=[]),
            "storage group 0": dict(chunks=[Chunk([["a"], ["b"]], group=0)]),
            "name of six letters": dict(languages=[Language("en", 1), Language("french", 2)]),
            "name with a space": dict(languages=[Language("e n", 1), Language("fr", 2)]),
            "encoding without code page": dict(languages=[Language("en", 1), Language("fr", 3)]),
            "encoding 24": dict(code_pages={2: textpack.latin1_table(), 24: textpack.latin1_table()}),
            "code page 7 (sign bit of the mask byte)": dict(code_pages={2: textpack.latin1_table(), 7: textpack.latin1_table()}),
            "character outside the code page": dict(chunks=[Chunk([["a"], ["œ"]])]),
            "non-ASCII one-byte text": dict(chunks=[Chunk([["é"], ["a"]])]),
            "character beyond 16 bits": dict(header=[["\U0001F600"], ["a"]]),
            "chunk over 65535 bytes": dict(chunks=[Chunk([["x" * 40000, "y" * 30000], ["a", "b"]])]),
            "header over 1024 bytes": dict(header=[["x" * 600], ["y"]]),
            "lists of different lengths": dict(chunks=[Chunk([["a", "b"], ["c"]])]),
        }
        for name, change in cases.items():
            with self.subTest(name), self.assertRaises(ValueError):
                small_pack(**change).files()


class RoundTripTest(TempFolder):
    def check_every_string(self, pack, expected, folder):
        """Every string of every language, read back by the independent reader, equals
        `expected(language, id)`, and strings.json / strings.txt say the same."""
        pack.write(folder)
        reader = Reader(folder)
        self.assertEqual(reader.total(), pack.total())
        with open(os.path.join(folder, "strings.json"), encoding="utf-8") as f:
            table = json.load(f)
        with open(os.path.join(folder, "strings.txt"), encoding="utf-8") as f:
            lines = {tuple(map(int, line.split()[1:3])): line.split()[3:] for line in f if line.startswith("string ")}
        for language, lang in enumerate(pack.languages):
            for n in range(pack.total()):
                with self.subTest(language=lang.name, id=n):
                    text = expected(language, n)
                    self.assertEqual(reader.text(n, language), text)
                    self.assertEqual(table[lang.name][str(n)], text)
                    encoding, data = reader.string(n, language)
                    chars = "".join(f"{ord(c):04X}" for c in text)
                    self.assertEqual(lines[(language, n)], [str(encoding), data.hex().upper() or "-", chars or "-"])

    def test_game_texts_in_every_language(self):
        self.check_every_string(textpack.game_pack(), texts.text, self.path("game"))

    def test_fixture_packs_in_both_layouts(self):
        def expected(language, n):
            if n < 2:
                return [["Hello", "Go"], ["Bonjour", "Allez"], ["Привет", "Вперёд"]][language][n]
            strings = [c.texts_of(language) for c in textpack.fixture_pack(1).chunks]
            return [t for chunk in strings for t in chunk][n - 2]

        for layout in (0, 1):
            with self.subTest(layout=layout):
                self.check_every_string(textpack.fixture_pack(layout), expected, self.path(f"layout{layout}"))

    def test_layout_0_skips_earlier_chunks_of_the_file_language(self):
        textpack.fixture_pack(0).write(self.path("l0"))
        textpack.fixture_pack(1).write(self.path("l1"))
        reader = Reader(self.path("l0"))
        size = lambda name: os.path.getsize(self.path("l1", name))
        # Chunk 2 is language-independent: language 1's file leaves it out.
        self.assertEqual(reader.chunk_offset(3, 1), ("t_fr_FR", size("t_fr_FR1")))
        self.assertEqual(reader.chunk_offset(3, 0), ("t_en", size("t_en1") + size("t_en2")))
        self.assertEqual(reader.chunk_offset(2, 2), ("t_en", size("t_en1")))

    def test_mask_bits_2_and_4_select_charmap_tables_0_and_1(self):
        textpack.fixture_pack(1).write(self.path("p"))
        reader = Reader(self.path("p"))
        self.assertEqual(reader.header.mask, 0b10100)
        self.assertEqual(reader.charmap(2), textpack.latin1_table())
        cyrillic = reader.charmap(4)
        self.assertEqual(cyrillic, textpack.koi8r_table())
        self.assertNotEqual(cyrillic, sorted(cyrillic))  # a search by halves would miss characters
        self.assertEqual(os.path.getsize(self.path("p", "charmap")), 512)


class GameTextsTest(unittest.TestCase):
    def test_named_ids_have_text_in_every_language(self):
        pack = textpack.game_pack()
        self.assertEqual(pack.total(), 544)
        self.assertEqual(pack.header_count(), 2)
        self.assertEqual(len(pack.chunks), 1)  # the game loads chunk 1 only
        for n in set(texts.TEXTS) - {2}:
            for language in range(3):
                with self.subTest(id=n, language=language):
                    self.assertNotEqual(texts.text(language, n), "")
        self.assertEqual([texts.text(language, 2) for language in range(3)], ["", "", ""])
        self.assertEqual([texts.text(language, 530) for language in range(3)], ["", "", ""])
        self.assertEqual([texts.text(language, 531) for language in range(3)], ["LANGUAGE_EN", "LANGUAGE_FR", "LANGUAGE_RU"])

    def test_the_front_end_menus_and_notices_have_their_texts(self):
        # Menu items, titles, confirm and notice texts the front end's start-up, menus and about
        # menu draw by id.
        ids = [20, 24, 26, 27, 28, 30, 33, 34, 43, 44, 45, 46, 87, 89, 90, 91, 107, 130, 232, 233, 268, 381, 422,
               425, 437, 438, 465, 477, 485, 489, 509, 510, 511, 539, 540, 541, 542, 543]
        for n in ids:
            for language in range(3):
                with self.subTest(id=n, language=language):
                    self.assertNotEqual(texts.text(language, n).strip(), "")

    def test_placeholders_are_only_where_the_game_fills_them(self):
        pieces = {34: "0", 371: "0", 495: "0", 496: "01"}  # ids filled by the game, and their pieces
        for n in texts.TEXTS:
            for language in range(3):
                text = texts.text(language, n)
                with self.subTest(id=n, language=language):
                    self.assertEqual("".join(sorted(set(re.findall(r"\\(.)", text)))), pieces.get(n, ""))

    def test_units_and_toggles(self):
        # Miles unless text 466 starts with a k; French defaults to kilometres.
        self.assertEqual([texts.text(language, 466)[0].lower() == "k" for language in range(3)], [False, True, True])


class CommandTest(TempFolder):
    def respack(self, *args):
        env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
        return subprocess.run([sys.executable, "-m", "tools.respack", *args], cwd=ROOT, env=env, capture_output=True, text=True)

    def test_text_commands_write_the_tables(self):
        result = self.respack("text", self.path("text"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(self.path("text"))), ["charmap", "hdr", "strings.json", "strings.txt", "t_en1", "t_fr1", "t_ru1"])
        result = self.respack("text-fixtures", self.path("fx"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("t_en2", os.listdir(self.path("fx", "layout1")))
        self.assertIn("t_fr_FR", os.listdir(self.path("fx", "layout0")))

    def test_only_changed_files_are_written_again(self):
        folder = self.path("text")
        self.assertEqual(len(textpack.game_pack().write(folder)), 7)
        self.assertEqual(textpack.game_pack().write(folder), [])
        pack = textpack.game_pack()
        pack.chunks[0].strings[1][0] = "Rien"
        self.assertEqual(sorted(pack.write(folder)), ["hdr", "strings.json", "strings.txt", "t_fr1"])


if __name__ == "__main__":
    unittest.main()
