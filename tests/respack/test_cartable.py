"""cars.bin (tools/respack/cartable.py): the writer against the format, read back by the format's
own reader (tablereaders.py), and the sample table against what the game needs of it."""

import struct
import unittest

from tools.respack import cartable, lookups, names, texts
from tools.respack.tablereaders import read_cars as decode
from tools.respack.cartable import ONE, Car

L = lookups.CAR_LOOKUPS


class WriterTest(unittest.TestCase):
    def test_bytes_of_one_car(self):
        car = Car(make=49, description=48, sector=1, chassis=8, texture=71, bodykit=72, unlock_sector=2,
                  unlock_event=-1, style_points=500, price=12000, upgrade_scale=ONE + ONE // 2, flags=1,
                  colour=0x336699, wheels=-3, chassis_y=(-1, 2, -3, 4), handling=(1, 2, 3, 4, 5, 6, 7),
                  gears=[(ONE, 10), (ONE // 2, 20), (ONE // 4, 30)], engine=(50, 51, 52))
        expected = (bytes([L.index(49), L.index(48), L.index(1), L.index(8), L.index(71), L.index(72)])
                    + b"\x02\xff" + struct.pack(">4i", 500, 12000, 98304, 1) + b"\x00\x33\x66\x99" + b"\xfd"
                    + struct.pack(">4i", -1, 2, -3, 4) + struct.pack(">7i", 1, 2, 3, 4, 5, 6, 7)
                    + b"\x03" + struct.pack(">6i", ONE, 10, ONE // 2, 20, ONE // 4, 30)
                    + bytes([L.index(50), L.index(51), L.index(52)]))
        self.assertEqual(cartable.encode_car(car), expected)
        self.assertEqual(len(expected), 77 + 8 * 3)
        self.assertEqual(cartable.encode([car, car]), b"\x02" + expected + expected)

    def test_an_id_the_lookup_table_lacks_is_a_writer_error(self):
        car = cartable.sample_cars()[0]
        for field in ("make", "chassis", "texture", "engine"):
            with self.subTest(field):
                bad = Car(**{**car.__dict__, field: (999, 51, 52) if field == "engine" else 999})
                with self.assertRaisesRegex(ValueError, "999 is not in CAR_LOOKUPS"):
                    cartable.encode_car(bad)


class SampleTableTest(unittest.TestCase):
    CARS = decode(cartable.cars_bin())

    def test_one_named_car_per_textured_model_with_its_own_resources(self):
        textured = [c for c in self.CARS if not c["flags"] & cartable.FLAG_CIVILIAN]
        self.assertGreaterEqual(len(textured), 21)
        for field in ("make", "description", "chassis", "texture", "bodykit"):
            values = [c[field] for c in textured if field != "bodykit" or c["flags"] & cartable.FLAG_SHOP]
            self.assertEqual(len(set(values)), len(values), field)
        for n, car in enumerate(textured):
            with self.subTest(car=n):
                self.assertTrue(texts.TEXTS[car["make"]][0] and texts.TEXTS[car["description"]][0])
                self.assertRegex(names.NAMES[car["chassis"]], r"^car_\w+\.m3g$")
                self.assertRegex(names.NAMES[car["texture"]], r"^texture_car_\w+\.m3g$")
                self.assertTrue(names.NAMES[car["bodykit"]].startswith(names.NAMES[car["texture"]][:-4]))

    def test_shop_cars_come_first_and_police_is_car_20(self):
        shop = [n for n, c in enumerate(self.CARS) if c["flags"] & cartable.FLAG_SHOP]
        self.assertEqual(shop, list(range(len(shop))))
        self.assertIn(17, shop)  # the tutorial's car
        self.assertTrue(self.CARS[20]["flags"] & cartable.FLAG_POLICE)
        self.assertTrue(any(c["flags"] & cartable.FLAG_CIVILIAN for c in self.CARS))

    def test_gears_rise_and_engines_are_whole_sets(self):
        for n, car in enumerate(self.CARS):
            with self.subTest(car=n):
                tops = [top for _, top in car["gears"]]
                if car["flags"] & cartable.FLAG_SHOP:
                    self.assertIn(len(tops), (5, 6))
                self.assertEqual(tops, sorted(set(tops)))
                high, mid, low = car["engine"]
                self.assertEqual((mid, low), (high + 1, high + 2))
                self.assertEqual((high - 50) % 3, 0)
                self.assertTrue(50 <= high <= 107)

    def test_prices_rise_with_where_the_car_opens(self):
        shop = [c for c in self.CARS if c["flags"] & cartable.FLAG_SHOP]
        order = sorted(shop, key=lambda c: (c["unlock_sector"], c["unlock_event"]))
        prices = [c["price"] for c in order]
        self.assertEqual(prices, sorted(prices))
        self.assertLessEqual(min(prices), 25000)  # a new career can buy its first car


if __name__ == "__main__":
    unittest.main()
