"""The tuner shop's catalogue (tools/respack/tunershop.py): the writer against the format, read back
by the format's own reader (tablereaders.py), and the sample shop."""

import unittest

from tools.respack import tunershop
from tools.respack.lookups import TUNERSHOP_QUAD_LOOKUPS
from tools.respack.tablereaders import read_shop
from tools.respack.tunershop import ONE, Group, Item, Type


class WriterTest(unittest.TestCase):
    def test_bytes_of_a_small_shop(self):
        data = tunershop.encode([Type(136, [Group(143, 232, 27, [Item(214, 1000, ONE, -1)]), Group(158, 242, 23, [])]),
                                 Type(137, [])])
        self.assertEqual(data.hex(" "), "02 00 02 01 00 41 01 53 00 00 03 e8 00 01 00 00 ff ff ff ff "
                                        "19 09 06 00 18 00")

    def test_values_the_lookups_lack_are_errors(self):
        cases = [
            ("type name", [Type(135, [])]),
            ("group icon", [Type(136, [Group(143, 237, 23, [])])]),
            ("purchase sound", [Type(136, [Group(143, 232, 28, [])])]),
            ("item name", [Type(136, [Group(143, 232, 23, [Item(1, 0, 0, 0)])])]),
        ]
        for what, shop in cases:
            with self.subTest(what):
                self.assertRaises(ValueError, tunershop.encode, shop)


class SampleShopTest(unittest.TestCase):
    def setUp(self):
        self.shop = read_shop(tunershop.table_files()["tunershop.bin"])

    def test_shape_and_names(self):
        (perf_name, perf), (visual_name, visual) = self.shop
        self.assertEqual((perf_name, visual_name), (136, 137))
        self.assertEqual([g[0] for g in perf], [143, 148, 153, 138])
        self.assertEqual([g[0] for g in visual], [158, 160, 162, 180, 182, 197])  # wheels at 5
        self.assertEqual([g[1] for g in perf + visual], list(TUNERSHOP_QUAD_LOOKUPS))
        for name, _icon, _sound, items in perf:
            self.assertEqual([i[0] for i in items], [name + 1 + k for k in range(4)])

    def test_costs_rise_and_performance_multiplies_above_one(self):
        for t, (_name, groups) in enumerate(self.shop):
            for name, _icon, _sound, items in groups:
                with self.subTest(group=name):
                    costs = [i[1] for i in items if i[1] > 0]
                    self.assertEqual(costs, sorted(set(costs)))
                    multipliers = [i[2] for i in items]
                    if t == 0:
                        self.assertTrue(ONE < multipliers[0])
                        self.assertEqual(multipliers, sorted(set(multipliers)))

    def test_visual_assets(self):
        _spoilers, _height, vinyls, wheels = (g[3] for g in self.shop[1][1][2:])
        self.assertEqual([i[3] for i in vinyls], list(range(-1, 13)))  # none, then the 13 vinyl rows
        self.assertEqual(wheels[0][3], -1)  # the car's own wheels
        self.assertEqual(len({i[3] for i in wheels}), len(wheels))


if __name__ == "__main__":
    unittest.main()
