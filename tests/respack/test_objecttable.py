"""objects.bin (tools/respack/objecttable.py): the writer against the format, read back by the
format's own reader (tablereaders.py), and the sample table against what the race needs of it."""

import struct
import unittest

from tools.respack import cartable, lookups, objecttable
from tools.respack.tablereaders import read_objects as decode
from tools.respack.objecttable import ONE, ObjectType

L = lookups.OBJECT_LOOKUPS


class WriterTest(unittest.TestCase):
    def test_bytes_of_two_types(self):
        types = [ObjectType(car=20, mesh=0x105, flags=-1, cost=-300, weight=ONE // 2, health=0, colour=0x336699),
                 ObjectType()]
        expected = (b"\x02" + struct.pack(">hhbhiiI", L.index(20), L.index(0x105), -1, -300, ONE // 2, 0, 0x336699)
                    + struct.pack(">hhbhiiI", 0, 0, 0, 0, 0, ONE, 0))
        self.assertEqual(objecttable.encode(types), expected)

    def test_a_value_the_lookup_table_lacks_is_a_writer_error(self):
        for bad in (ObjectType(car=5), ObjectType(mesh=0x119)):
            with self.assertRaisesRegex(ValueError, "is not in OBJECT_LOOKUPS"):
                objecttable.encode_object(bad)


class SampleTableTest(unittest.TestCase):
    TYPES = decode(objecttable.objects_bin())
    CAR_COUNT = len(cartable.sample_cars())

    def test_every_object_type_with_start_and_finish_kinds(self):
        self.assertEqual(len(self.TYPES), 47)
        self.assertEqual([t["flags"] & 0x20 for t in self.TYPES[45:]], [0x20, 0x20])
        self.assertFalse(any(t["flags"] & 0x20 for t in self.TYPES[:45]))

    def test_car_types_name_cars_and_props_name_objects_roots(self):
        for n, t in enumerate(self.TYPES):
            with self.subTest(type=n):
                self.assertTrue(-1 <= t["car"] < self.CAR_COUNT)
                self.assertTrue(t["mesh"] == -1 or 0x100 <= t["mesh"] < 0x200)  # a root of objects.m3g
        self.assertEqual({self.TYPES[n]["car"] for n in (11, 12)}, {20})  # police cars
        self.assertTrue(all(self.TYPES[n]["car"] >= 0 and self.TYPES[n]["flags"] & 4 for n in range(12, 19)))
        props = self.TYPES[19:42]
        self.assertEqual(len({p["mesh"] for p in props}), len(props))
        self.assertTrue(all(p["mesh"] != -1 and p["weight"] > 0 for p in props))
        # The race plays its hit sounds by these types.
        self.assertEqual([objecttable.PROPS[n - 19][0] for n in (19, 21, 28, 40)],
                         ["road block", "dumpster", "cone", "crate"])


if __name__ == "__main__":
    unittest.main()
