"""respack's copy of the lookup tables (tools/respack/lookups.py) against the game's
(framework/ResourceLookups.cpp and the bounds declared in framework/ResourceManager.h)."""

import os
import re
import unittest

from tools.respack import lookups

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")


def _read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


def _cpp_tables():
    """{name: (declared bound, defined bound, values)} of every short table of ResourceLookups.cpp."""
    declared = dict(re.findall(r"static const short (\w+)\[(\d+)\];", _read("framework/ResourceManager.h")))
    tables = {}
    for name, bound, body in re.findall(r"const short ResourceManager::(\w+)\[(\d+)\] = \{([^}]*)\};",
                                        _read("framework/ResourceLookups.cpp")):
        body = re.sub(r"//[^\n]*", "", body)
        tables[name] = (int(declared.get(name, -1)), int(bound), [int(v) for v in body.replace(",", " ").split()])
    return tables


class LookupTablesTest(unittest.TestCase):
    def test_every_table_matches_the_game_in_length_and_values(self):
        cpp = _cpp_tables()
        self.assertEqual(sorted(cpp), sorted(lookups.TABLES))
        for name, values in lookups.TABLES.items():
            with self.subTest(name):
                declared, defined, cpp_values = cpp[name]
                self.assertEqual((declared, defined), (len(values), len(values)))
                self.assertEqual(cpp_values, list(values))

    def test_track_sections_reach_every_model_once_in_order(self):
        table = lookups.TRACK_SECTION_LOOKUPS
        self.assertEqual(len(table), 695)
        self.assertEqual([table[n] for n in (0, 1, 2, 3, 4, 7, 14, 24, 52)], [0, 1, 2, 3, 3, 6, 6, 4, 1])
        first_use = [table.index(i) for i in range(646)]
        self.assertEqual(first_use, sorted(first_use))  # new indices appear in rising order
        self.assertEqual(set(table), set(range(646)))

    def test_index_of_refuses_an_id_the_table_lacks(self):
        self.assertEqual(lookups.index_of("OBJECT_LOOKUPS", -1), 0)
        self.assertEqual(lookups.index_of("CAR_LOOKUPS", 52), 1)  # the first of two entries
        with self.assertRaisesRegex(ValueError, "999 is not in CAR_LOOKUPS"):
            lookups.index_of("CAR_LOOKUPS", 999)


if __name__ == "__main__":
    unittest.main()
