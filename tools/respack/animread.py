"""Small readers of the animation files for the tests and the folder check, written from the formats on their own.
They raise AnimError on anything that runs past the bytes present or is left over."""

import struct


class AnimError(Exception):
    pass


class _Bytes:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            raise AnimError(f"cut off at byte {self.pos}")
        values = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += size
        return values

    def finish(self):
        if self.pos != len(self.data):
            raise AnimError(f"{len(self.data) - self.pos} bytes left over")


# Operands in file order and the order the game keeps them in (x, y, sub-image for images).
_FILE_OPERANDS = {0: ">hhh", 11: ">hhh", 7: ">hh", 10: ">B"}
_FILE_OPERANDS.update({t: ">hhhh" for t in (1, 2, 3, 4, 5, 6, 8, 12)})
# Slots the game's tables give each type, the type slot included.
SLOTS = {0: 4, 1: 5, 2: 5, 3: 5, 4: 5, 5: 5, 6: 5, 7: 3, 8: 5, 10: 2, 11: 4, 12: 5}


def read_animdata(data, count=27):
    """[[(duration, [(type, operands...)])]] with the operands in the game's order."""
    b = _Bytes(data)
    anims = []
    for _ in range(count):
        (frames,) = b.take(">B")
        anim = []
        for _ in range(frames):
            duration, prims = b.take(">hB")
            frame = []
            for _ in range(prims):
                (kind,) = b.take(">B")
                ops = b.take(_FILE_OPERANDS[kind]) if kind in _FILE_OPERANDS else ()
                if kind in (0, 11):
                    ops = (ops[1], ops[2], ops[0])
                frame.append((kind,) + tuple(ops))
            anim.append((duration, frame))
        anims.append(anim)
    b.finish()
    return anims


def slot_count(anims):
    """Primitive slots the frames take in the game's table (unknown types take one)."""
    return sum(SLOTS.get(p[0], 1) for anim in anims for _, prims in anim for p in prims)


def read_subimages(data, count=59):
    b = _Bytes(data)
    records = [b.take(">5H") for _ in range(count)]
    b.finish()
    return records


def read_palette(data):
    if len(data) % 3:
        raise AnimError("not whole RGB entries")
    return [tuple(data[i : i + 3]) for i in range(0, len(data), 3)]


def read_anim3d(data):
    """[(first, last, [(first, last, flags)])]."""
    b = _Bytes(data)
    (count,) = b.take(">h")
    table = []
    for _ in range(max(count, 0)):
        first, last, windows = b.take(">hhh")
        table.append((first, last, [b.take(">hhb") for _ in range(max(windows, 0))]))
    b.finish()
    return table
