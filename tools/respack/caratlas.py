"""Where a car's pictures lie in its texture, shared by the meshes (carscenes.py) and the pictures
(cartextures.py).

A car's cell of the texture holds four views drawn to the car's own dimensions: the side (z along,
y up), the top (z along, x up), the front and the rear (x across, y up), and a row of plain
swatches. A mesh face takes the view it faces: its corners are projected onto that view's plane.
The shop cars and the police car fill their whole texture with one cell; the traffic cars share
the civilian and police master texture, a cell each, beside the effects' cell.
"""

from .meshkit import Atlas

SWATCHES = ("underbody", "plastic", "chrome", "plate", "paint", "glass", "red light", "white light")


class CarAtlas:
    def __init__(self, shape, texture_size, cell=None):
        width, height = texture_size
        self.atlas = Atlas(width, height)
        self.shape = shape
        x0, y0, w, h = cell or (0, 0, width, height)
        self.cell = (x0, y0, w, h)
        self.side_box = (x0, y0, x0 + w, y0 + 0.375 * h)
        self.top_box = (x0, y0 + 0.375 * h, x0 + w, y0 + 0.75 * h)
        self.front_box = (x0, y0 + 0.75 * h, x0 + w / 2, y0 + 0.96875 * h)
        self.rear_box = (x0 + w / 2, y0 + 0.75 * h, x0 + w, y0 + 0.96875 * h)
        self.swatch_row = (x0, y0 + 0.96875 * h, x0 + w, y0 + h)
        s = shape
        self.half_span = s.width / 2 + 1.5  # room for the body kit beside the body
        self.z_span = (s.rear_z - 1.5, s.front_z + 1.5)

    # Picture coordinates of the views, for the drawing.
    def side_px(self, z, y):
        return _px(self.side_box, self.z_span, (0.0, self.shape.height), z, y)

    def top_px(self, z, x):
        return _px(self.top_box, self.z_span, (-self.half_span, self.half_span), z, x)

    def front_px(self, x, y):
        return _px(self.front_box, (-self.half_span, self.half_span), (0.0, self.shape.height), x, y)

    def rear_px(self, x, y):
        return _px(self.rear_box, (self.half_span, -self.half_span), (0.0, self.shape.height), x, y)

    def swatch_box(self, name):
        left, top, right, bottom = self.swatch_row
        k = SWATCHES.index(name)
        step = (right - left) / len(SWATCHES)
        return (left + k * step, top, left + (k + 1) * step, bottom)

    # Texture coordinates for the meshes: a point's projection onto a view.
    def side(self, p):
        return self.atlas.st(*self.side_px(p[2], p[1]))

    def top(self, p):
        return self.atlas.st(*self.top_px(p[2], p[0]))

    def front(self, p):
        return self.atlas.st(*self.front_px(p[0], p[1]))

    def rear(self, p):
        return self.atlas.st(*self.rear_px(p[0], p[1]))

    def swatch(self, name):
        left, top, right, bottom = self.swatch_box(name)
        st = self.atlas.st((left + right) / 2, (top + bottom) / 2)
        return lambda _p: st

    def by_normal(self, p, n):
        """The view a face with normal n takes."""
        ax, ay, az = abs(n[0]), abs(n[1]), abs(n[2])
        if ay >= ax and ay >= az:
            return self.top(p) if n[1] > 0 else self.swatch("underbody")(p)
        if ax >= az:
            return self.side(p)
        return self.front(p) if n[2] > 0 else self.rear(p)


def _px(box, u_range, v_range, u, v):
    """The point of box (left, top, right, bottom) where u_range runs left to right and v_range
    bottom to top."""
    left, top, right, bottom = box
    a = (u - u_range[0]) / (u_range[1] - u_range[0])
    b = (v - v_range[0]) / (v_range[1] - v_range[0])
    return (left + a * (right - left), bottom - b * (bottom - top))
