"""The shapes of the sample cars, drawn in units of their own (+z forward, +y up, the ground at
y = 0) and written into the chassis scenes at CAR_SCALE of that size. A race shows one chassis unit
as 0.0128 world units, so the 74 drawn units of the hatchback make a car 0.66 world units long and
0.3 wide: about half a lane of 0.6, as a car is about half a lane wide on a real street. The chase
camera, 0.32 above the car and 0.72 behind its middle, then sees the whole car in the lower half of
the picture with the road ahead over its roof, and the garage's camera poses frame it as they
should.

A body is a loft of cross sections along z. Each section is an octagon: the lower sides at the full
half width from the sill to the belt line, the wings' crest (raised over the wheel arches), then
the top (bonnet, roof or boot lid), whose height follows the car's profile. The picture of the car texture is drawn
from the same numbers (cartextures.py), so windows, lights and wheel arches land on the body.
"""

import math
from dataclasses import dataclass

# Chassis scene units per drawn unit: every mesh and locator of a car (its body and parts, its
# wheels, its shadow, lights and flames) is written at this size.
CAR_SCALE = 0.7

# Wheel sizes (drawn units): the wheel scene's meshes are shared by all cars (wheels.py).
WHEEL_RADIUS = 6.4  # shop wheels 50-53 and 101-116
WHEEL_RADIUS_LARGE = 7.0  # wheel 54 of the police car and the traffic
WHEEL_WIDTH = 4.8
# A wheel carrier sits 5.2 chassis units above its locator (the car model's lift of 0.52 after
# x 0.1), whatever the car's size.
WHEEL_LIFT = 5.2
RIDE_HEIGHT_LOCATOR_Y = 0.5  # locator 36 (chassis units): the model raises the body by 1.1 x this


def scene_point(point):
    """A drawn point in chassis scene units."""
    return tuple(c * CAR_SCALE for c in point)


@dataclass(frozen=True)
class Style:
    length: float
    width: float
    sill: float  # lowest body edge above the ground
    belt: float  # where the sides turn into the shoulders
    bonnet: float
    deck: float  # boot lid, hatch top or cargo box top
    roof: float
    # Fractions of the length from the rear: rear window base, roof rear edge, roof front edge,
    # windscreen base.
    cabin: tuple
    shoulder: float = 3.0  # how far the shoulders draw in beside the glasshouse
    overhang: tuple = (0.19, 0.17)  # rear and front overhang, fractions of the length


STYLES = {
    "super": Style(78, 35, 3.0, 9.0, 9.5, 11.0, 18.0, (0.28, 0.42, 0.56, 0.67), 4.0),
    "coupe": Style(78, 34, 3.5, 11.0, 12.0, 12.5, 21.0, (0.20, 0.33, 0.58, 0.68)),
    "roadster": Style(72, 33, 3.5, 10.5, 11.5, 12.0, 18.5, (0.30, 0.38, 0.55, 0.62)),
    "muscle": Style(80, 35, 3.5, 12.0, 13.0, 13.0, 21.5, (0.20, 0.32, 0.56, 0.66)),
    "sedan": Style(80, 34, 3.5, 12.5, 13.0, 13.5, 23.0, (0.20, 0.30, 0.60, 0.70)),
    "hatch": Style(74, 33, 3.5, 12.5, 13.0, 15.5, 23.5, (0.03, 0.10, 0.62, 0.72), overhang=(0.14, 0.16)),
    "wagon": Style(82, 34, 3.5, 12.5, 13.0, 15.5, 23.5, (0.03, 0.07, 0.60, 0.70)),
    "suv": Style(80, 36, 6.0, 17.0, 17.5, 19.0, 30.0, (0.04, 0.08, 0.62, 0.72), 2.5),
    "van": Style(84, 36, 5.5, 17.0, 17.5, 20.0, 33.0, (0.02, 0.04, 0.76, 0.86), 1.5, (0.12, 0.12)),
    "lorry": Style(100, 38, 6.0, 20.0, 20.0, 36.0, 32.0, (0.68, 0.70, 0.86, 0.93), 1.0, (0.15, 0.08)),
}

MODEL_STYLES = {
    "golf": "hatch", "240sx": "coupe", "solstice": "roadster", "67mustang": "muscle", "mazda3": "hatch",
    "rx8": "coupe", "350zse": "coupe", "300c": "sedan", "lancerevox": "sedan", "m3": "coupe",
    "sl65amg": "coupe", "firebird": "muscle", "gtr": "coupe", "gt2": "super", "viper": "super",
    "mustanggt": "muscle", "gallardo": "super", "fordgt": "super", "carreragt": "super", "zondaf": "super",
    "cop_mustang": "muscle",
    "civ_hatch": "hatch", "civ_lorry": "lorry", "civ_sedan": "sedan", "civ_suv": "suv", "civ_taxi": "sedan",
    "civ_van": "van", "civ_wagon": "wagon",
}


def is_traffic(model):
    return model.startswith("civ_")


def wheel_radius(model):
    return WHEEL_RADIUS_LARGE if is_traffic(model) or model == "cop_mustang" else WHEEL_RADIUS


@dataclass(frozen=True)
class Section:
    z: float
    bottom: float
    belt: float
    crest: float  # the wing's crest: just above the belt, raised over the wheels
    top: float
    half_width: float
    crest_outer: float  # half widths of the crest's outer and inner edges
    crest_inner: float
    top_half_width: float

    def ring(self):
        """The decagon (x, y) counter-clockwise seen from the front (+z): right sill, belt, the
        crest's outer and inner edges and the top, then the same on the left. Away from the wheel
        arches the crest's two edges coincide."""
        right = [(self.half_width, self.bottom), (self.half_width, self.belt), (self.crest_outer, self.crest),
                 (self.crest_inner, self.crest), (self.top_half_width, self.top)]
        return right + [(-x, y) for x, y in reversed(right)]


class CarShape:
    def __init__(self, model):
        self.model = model
        s = self.style = STYLES[MODEL_STYLES[model]]
        self.length, self.width = s.length, s.width
        self.rear_z, self.front_z = -s.length / 2, s.length / 2
        self.wheel_radius = wheel_radius(model)
        self.front_axle = self.front_z - s.overhang[1] * s.length
        self.rear_axle = self.rear_z + s.overhang[0] * s.length
        self.track = s.width / 2 - WHEEL_WIDTH / 2 + 0.2  # wheel centres' x
        self.height = max(s.roof, s.deck) + 1.0
        rear_base, roof_back, roof_front, screen_base = (self.rear_z + f * s.length for f in s.cabin)
        self.cabin = (rear_base, roof_back, roof_front, screen_base)
        # The profile: (z, top height) from the rear bumper to the front bumper.
        self.profile = [
            (self.rear_z, s.deck - 2.0), (self.rear_z + 2.5, s.deck), (rear_base, s.deck), (roof_back, s.roof),
            (roof_front, s.roof), (screen_base, s.bonnet), (self.front_z - 3.0, s.bonnet - 1.0),
            (self.front_z, s.bonnet - 2.5),
        ]

    def top_at(self, z):
        p = self.profile
        for (z0, y0), (z1, y1) in zip(p, p[1:]):
            if z0 <= z <= z1:
                return y0 if z1 == z0 else y0 + (y1 - y0) * (z - z0) / (z1 - z0)
        return p[0][1] if z < p[0][0] else p[-1][1]

    def in_glasshouse(self, z):
        rear_base, _, _, screen_base = self.cabin
        return rear_base < z < screen_base

    def arch_height(self, z):
        """Height of the wing over the wheel arches at z (0 away from them)."""
        r = self.wheel_radius + 1.2
        best = 0.0
        for axle in (self.rear_axle, self.front_axle):
            d = abs(z - axle) / (r + 1.5)
            if d < 1:
                best = max(best, self.wheel_radius + r * math.sqrt(1 - d * d))
        return best

    def section(self, z):
        s = self.style
        end = z <= self.rear_z + 0.01 or z >= self.front_z - 0.01
        half = s.width / 2 - (1.2 if end else 0.0)
        top = self.top_at(z)
        glass = self.in_glasshouse(z) and top > s.belt + 0.5
        belt = min(s.belt if glass else top - 1.5, top - 0.8)
        top_half = half - (s.shoulder if glass else 1.5)
        crest, outer = belt + 0.8, half - 0.4
        inner = outer
        arch = self.arch_height(z)
        if not glass and arch > crest:
            # A wing over the wheel: wide enough to cover the tyre, the bonnet or boot lid between.
            crest, outer = arch, half - 0.8
            inner = min(outer - 0.01, self.track - WHEEL_WIDTH / 2 - 0.6)
            top_half = min(top_half, inner - 0.6)
        return Section(z, s.sill + (1.0 if end else 0.0), belt, crest, top, half, outer, inner, top_half)

    def lamps(self, front):
        """Where the head lamps (front) or tail lamps sit on an end of the body: (x inner, x outer,
        y low, y high) of the right-hand lamp, just under the end's top edge."""
        section = self.section(self.front_z if front else self.rear_z)
        height = min(2.2, (section.top - section.bottom) * 0.5)
        outer = section.half_width - 1.0
        return (outer - (5.5 if front else 5.0), outer, section.top - 0.4 - height, section.top - 0.4)

    def stations(self, detail=True):
        """z of the loft's sections: every corner of the profile, plus the wheel arches' edges when
        detailed."""
        zs = {round(z, 3) for z, _ in self.profile}
        if detail:
            reach = self.wheel_radius + 2.7
            for axle in (self.rear_axle, self.front_axle):
                for d in (-1.0, -0.75, -0.45, 0.0, 0.45, 0.75, 1.0):
                    zs.add(round(min(self.front_z, max(self.rear_z, axle + d * reach)), 3))
            zs.add(round((self.cabin[1] + self.cabin[2]) / 2, 3))
        else:
            zs = {round(self.rear_z, 3), round(self.cabin[0], 3), round(self.cabin[1], 3), round(self.cabin[2], 3),
                  round(self.cabin[3], 3), round(self.front_z, 3)}
        return sorted(zs)
