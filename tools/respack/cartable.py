"""cars.bin (resource 36): the car table.

Big-endian, headerless. An unsigned byte N, then N records of 77 + 8G bytes: six unsigned byte
indices into CAR_LOOKUPS (make text, description text, sector value, chassis mesh, texture and
body-kit texture resources); signed bytes unlock sector and unlock event; int32 style points,
price, upgrade scale (16.16), flag word and default colour (RGB: the reader sets the alpha byte);
a signed byte default wheel mesh; four int32 chassis heights (16.16: low, high, low and high with
the body kit); seven int32 handling values (16.16: tyres, steering increment, steering recentre
increment, steering maximum, roll offset, roll slope, roll steer); a signed byte G and G gears of
int32 acceleration (16.16) and int32 top speed in sixteenths of a unit per second; three unsigned
byte indices into CAR_LOOKUPS (engine sound ids high, mid, low).

The writer takes the ids themselves and maps each back through CAR_LOOKUPS: an id the table lacks
is an error here, never a wrong index in the file.
"""

import struct
from dataclasses import dataclass, field

from . import lookups, names

ONE = 1 << 16

FLAG_SHOP = 1  # sold in the shop
FLAG_POLICE = 4
FLAG_CIVILIAN = 8


@dataclass
class Car:
    make: int  # text id of the make and model
    description: int  # text id
    sector: int  # sector value, 0 to 2
    chassis: int  # resource id of the chassis scene
    texture: int  # resource id
    bodykit: int  # resource id of the body-kit texture
    unlock_sector: int
    unlock_event: int  # -1: open as soon as the sector is
    style_points: int
    price: int
    upgrade_scale: int  # 16.16
    flags: int
    colour: int  # 0xRRGGBB
    wheels: int  # default wheel mesh id
    chassis_y: tuple  # 16.16: low, high, low and high with the body kit
    handling: tuple  # 16.16: tyres, steering inc, recentre inc, steering max, roll offset, slope, steer
    gears: list = field(default_factory=list)  # (acceleration 16.16, top speed in sixteenths)
    engine: tuple = (0, 0, 0)  # sound ids high, mid, low


def _index(value):
    index = lookups.index_of("CAR_LOOKUPS", value)
    if index > 255:
        raise ValueError(f"{value} is stored past the byte range of CAR_LOOKUPS")
    return index


def encode_car(car):
    ids = (car.make, car.description, car.sector, car.chassis, car.texture, car.bodykit)
    out = bytes(_index(v) for v in ids)
    out += struct.pack(">bb", car.unlock_sector, car.unlock_event)
    out += struct.pack(">iiii", car.style_points, car.price, car.upgrade_scale, car.flags)
    out += struct.pack(">I", car.colour & 0xFFFFFF)  # the reader forces the alpha byte
    out += struct.pack(">b", car.wheels)
    out += struct.pack(">4i", *car.chassis_y)
    out += struct.pack(">7i", *car.handling)
    out += struct.pack(">b", len(car.gears))
    for acceleration, top in car.gears:
        out += struct.pack(">ii", acceleration, top)
    out += bytes(_index(v) for v in car.engine)
    return out


def encode(cars):
    if len(cars) > 255:
        raise ValueError("a car table holds at most 255 cars")
    return bytes([len(cars)]) + b"".join(encode_car(c) for c in cars)


# --- the sample table ------------------------------------------------------------------------------

# The textured car models in car order: the 20 shop cars from the slowest to the fastest, then the
# police car (car 20). Each with the first sound id of its engine set (high, mid, low follow).
_SHOP_MODELS = (
    ("golf", 101), ("240sx", 50), ("solstice", 92), ("67mustang", 107), ("mazda3", 74),
    ("rx8", 86), ("350zse", 80), ("300c", 95), ("lancerevox", 59), ("m3", 71),
    ("sl65amg", 89), ("firebird", 62), ("gtr", 83), ("gt2", 53), ("viper", 98),
    ("mustanggt", 77), ("gallardo", 65), ("fordgt", 68), ("carreragt", 56), ("zondaf", 104),
)
_POLICE_MODEL = ("cop_mustang", 77)
_CIVILIAN_MODELS = ("civ_hatch", "civ_lorry", "civ_sedan", "civ_suv", "civ_taxi", "civ_van", "civ_wagon")

# Where each shop car opens in the career: (sector, the event of it that must be passed first).
_UNLOCKS = (
    (0, -1), (0, -1), (0, -1), (0, 1), (0, 3), (0, 5), (0, 7),
    (1, -1), (1, 1), (1, 3), (1, 5), (1, 7),
    (2, -1), (2, 1), (2, 3), (2, 5), (2, 6), (2, 7), (2, 7), (2, 7),
)
_PRICES = (
    12000, 15000, 18000, 24000, 30000, 36000, 42000,
    55000, 62000, 70000, 80000, 90000,
    110000, 125000, 140000, 160000, 180000, 210000, 250000, 300000,
)
_COLOURS = (
    0xC81E1E, 0x1E5AC8, 0xE6B41E, 0x1E8C3C, 0xF0F0F0, 0x282828, 0xE66E14, 0x6E1EA0, 0x14A0B4, 0xB4B4BE,
    0xA01432, 0x323C8C, 0xDCDC3C, 0x5A5A64, 0xC83C14, 0x0A3C78, 0xF0C814, 0x1E1E96, 0xB4B4B4, 0xDC2828,
)


def _text_ids(car):
    """(make, description): description at even ids 48 to 84 and the make at the next odd id for
    cars 0 to 18; car 19 86 and 88, the police car 94 and 95."""
    if car < 19:
        return 49 + 2 * car, 48 + 2 * car
    return {19: (88, 86), 20: (95, 94)}[car]


_ROWS = {name: row for row, name in names.NAMES.items()}


def _row(name):
    return _ROWS[name]


def _model_rows(model):
    """(chassis, texture, body-kit texture) resource rows of a textured model; the police car has no
    body-kit texture and keeps its own."""
    chassis = _row(f"car_{model}.m3g")
    texture = _row(f"texture_car_{model}.m3g")
    bodykit = _row(f"texture_car_{model}_bodykit.m3g") if model != "cop_mustang" else texture
    return chassis, texture, bodykit


def _gears(count, top_speed, acceleration):
    """count gears whose top speeds rise to top_speed (units per second) and whose acceleration falls
    from acceleration (units per second squared) as the gears rise."""
    gears = []
    for g in range(count):
        share = (g + 1) / count
        top = round(top_speed * (0.25 + 0.75 * share) * 16)
        gears.append((round(acceleration * (1.0 - 0.55 * g / count) * ONE), top))
    return gears


def _handling(rank):
    """Handling values that sharpen with a car's rank (0 to 1)."""
    return (
        round((1.0 + 0.5 * rank) * ONE),  # tyres
        round((1.2 + 0.8 * rank) * ONE),  # steering increment per second
        round((1.8 + 0.8 * rank) * ONE),  # recentre increment per second
        round((0.12 + 0.06 * rank) * ONE),  # steering maximum
        round(0.02 * ONE), round((0.012 - 0.006 * rank) * ONE), round(0.03 * ONE),  # roll
    )


def sample_cars():
    cars = []
    for n, (model, engine) in enumerate(_SHOP_MODELS):
        rank = n / (len(_SHOP_MODELS) - 1)
        make, description = _text_ids(n)
        chassis, texture, bodykit = _model_rows(model)
        unlock_sector, unlock_event = _UNLOCKS[n]
        cars.append(Car(
            make=make, description=description, sector=unlock_sector, chassis=chassis, texture=texture,
            bodykit=bodykit, unlock_sector=unlock_sector, unlock_event=unlock_event,
            style_points=0 if n < 3 else 250 * n * n, price=_PRICES[n],
            upgrade_scale=round((1.0 + 2.0 * rank) * ONE), flags=FLAG_SHOP, colour=_COLOURS[n],
            wheels=50 + n % 4, chassis_y=(-ONE // 16, ONE // 16, -ONE // 10, ONE // 32),
            handling=_handling(rank), gears=_gears(5 if n < 10 else 6, 6.0 + 3.5 * rank, 2.0 + 1.5 * rank),
            engine=(engine, engine + 1, engine + 2)))
    model, engine = _POLICE_MODEL
    make, description = _text_ids(20)
    chassis, texture, bodykit = _model_rows(model)
    cars.append(Car(
        make=make, description=description, sector=0, chassis=chassis, texture=texture, bodykit=bodykit,
        unlock_sector=0, unlock_event=-1, style_points=0, price=0, upgrade_scale=ONE, flags=FLAG_POLICE,
        colour=0x101828, wheels=54, chassis_y=(-ONE // 16, ONE // 16, -ONE // 16, ONE // 16),
        handling=_handling(0.8), gears=_gears(6, 8.8, 3.0), engine=(engine, engine + 1, engine + 2)))
    # Traffic: the civilian models share the civilian and police texture and have no names.
    master = _row("texture_civilian_and_cop_mastertexture.m3g")
    for k, model in enumerate(_CIVILIAN_MODELS):
        cars.append(Car(
            make=2, description=2, sector=0, chassis=_row(f"car_{model}.m3g"), texture=master,
            bodykit=master, unlock_sector=0, unlock_event=-1, style_points=0, price=0, upgrade_scale=ONE,
            flags=FLAG_CIVILIAN, colour=0x8C8C8C + 0x0A0A0A * k, wheels=54,
            chassis_y=(-ONE // 16, ONE // 16, -ONE // 16, ONE // 16), handling=_handling(0.0),
            gears=_gears(4, 3.75, 0.625), engine=(107, 108, 109)))
    return cars


def cars_bin():
    return encode(sample_cars())
