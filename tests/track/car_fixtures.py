"""Small chassis and rig scenes for the car model's tests, written at build time:

    python3 tests/track/car_fixtures.py OUTDIR

A chassis scene is a group holding what every car needs: body 22 (a group with a quad), the
low-detail body 127 (a quad), the ride height locator 36 and group 37 whose first child is the
ground rectangle's mesh. Each damaged file lacks one of these (or holds a group where the mesh
belongs); the rig files lack rig node 12 or 13; garbage.m3g is no scene at all. complete.m3g and
rig.m3g are the undamaged counterparts.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path[:0] = [ROOT]

from tools.respack import m3g  # noqa: E402


def quad(user_id, half_x=1.0, half_z=1.0):
    """A flat quad in the xz plane, +-half_x by +-half_z, white, no appearance."""
    positions = m3g.VertexArray(
        component_type=m3g.VertexArray.SHORT,
        component_count=3,
        values=[(-100, 0, -100), (100, 0, -100), (-100, 0, 100), (100, 0, 100)],
    )
    buffer = m3g.VertexBuffer(positions=positions, position_scale=0.01)
    strips = m3g.TriangleStripArray(indices=[0, 1, 2, 3], strip_lengths=[4])
    mesh = m3g.Mesh(user_id=user_id, vertex_buffer=buffer, submeshes=[m3g.Submesh(index_buffer=strips)])
    mesh.scale = (half_x, 1.0, half_z)
    return mesh


def chassis(without=(), rect_child_group=False):
    parts = {
        22: m3g.Group(user_id=22, children=[quad(1022)]),
        127: quad(127),
        36: m3g.Group(user_id=36, translation=(0.0, 3.0, 0.0)),
        37: m3g.Group(user_id=37, children=[m3g.Group(user_id=1037) if rect_child_group else quad(1037)]),
    }
    return [m3g.Group(user_id=1, children=[node for uid, node in parts.items() if uid not in without])]


def rig(without=()):
    shadow = m3g.Group(user_id=13)
    ride = m3g.Group(user_id=12)
    children = [node for node in (ride, shadow) if node.user_id not in without]
    return [m3g.Group(user_id=11, children=children)]


def main(outdir):
    os.makedirs(outdir, exist_ok=True)
    files = {
        "complete.m3g": chassis(),
        "no_body.m3g": chassis(without=(22,)),
        "no_low_body.m3g": chassis(without=(127,)),
        "no_ride_height.m3g": chassis(without=(36,)),
        "no_ground_rect.m3g": chassis(without=(37,)),
        "ground_rect_without_mesh.m3g": chassis(rect_child_group=True),
        "rig.m3g": rig(),
        "rig_no_ride.m3g": rig(without=(12,)),
        "rig_no_shadow.m3g": rig(without=(13,)),
    }
    for name, objects in files.items():
        m3g.save_m3g(os.path.join(outdir, name), objects)
    with open(os.path.join(outdir, "garbage.m3g"), "wb") as f:
        f.write(b"\xabJSR184\xbb\r\n\x1a\n" + bytes(range(64)))


if __name__ == "__main__":
    main(sys.argv[1])
