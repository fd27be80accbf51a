"""The game's quad layer (quads.bin): which group, mesh, texture region and animation number shows
what, as the game's screens address them.

Every number the game's code uses is declared here in the section of the screen that uses it,
with its place on a 1024 x 600 screen, its picture (a region of a texture image) and the
animations that move it. Numbers no screen uses yet are hidden records: hidden groups without
children, hidden meshes that belong to a hidden group of their own, animations with no attributes
and a single keyframe, so that the tables keep the numbering the code relies on.

Region r is the whole of image r, and image r is image-table number r (its texture is resource
QUAD_TEXTURE[r]); the images of reserved resource rows are never shown, so their regions cut the
first image instead.
"""

import itertools
import os

from . import mapquads, names, textures
from .quads import describe, description_json, encode
from .quads import (ANCHOR_BOTTOM, ANCHOR_HCENTER, ANCHOR_RIGHT, ANCHOR_VCENTER, BLEND_ADD, BLEND_ALPHA,
                    CENTRE, HEIGHT, ONE, OFFSET_X, OFFSET_Y, QUAD_TEXTURE, ROTATION, WIDTH, ALPHA, Animation, Group,
                    Mesh, QuadData, Region)

# Scope bits: the render passes that draw a mesh.
SCOPE_SCREEN = 0x1  # the scenes' and widgets' ordinary pass
SCOPE_ENGINE = 0x2  # the engine's own pass: soft keys
SCOPE_WINDOW = 0x4  # the message window
SCOPE_LOADING_BAR = 0x80  # the loading screen's bar
SCOPE_LOADING_OVER = 0x100  # the loading screen's quads over the bar
SCOPE_NITRO_LOW = 0x8  # the race's nitro fill up to half, drawn under a clip
SCOPE_NITRO_HIGH = 0x10  # the race's nitro fill beyond half, drawn under a clip
SCOPE_CLIPPED = 0x200  # the race HUD's bars, drawn under a clip
SCOPE_CAROUSEL = 0x1000  # the car carousel's select button
SCOPE_VOLUME_FILL = 0x2000  # the volume screen's fills, drawn under a clip
SCOPE_MAP = 0x40  # the career map's overlays, drawn by the map's own pass over its screen

W, H = 1024, 600  # the canvas the positions are laid out for


class Layout:
    """Named records, declared screen by screen, then numbered into a QuadData."""

    def __init__(self):
        self.groups = {}  # number: (parent, visible, mesh numbers)
        self.meshes = {}  # number: Mesh
        self.anims = {}  # number: Animation
        self.regions = {}  # number: Region, where a region is not the whole of its image
        self.notes = {}  # "group 58": what it is

    def group(self, n, note, meshes=(), parent=-1, visible=True):
        assert n not in self.groups, f"group {n} declared twice"
        self.groups[n] = (parent, visible, list(meshes))
        self.notes[f"group {n}"] = note

    def mesh(self, n, group, region, note, x=0, y=0, width=64, height=64, anchor=0, scope=SCOPE_SCREEN, layer=1,
             alpha=ONE, visible=True, rotation=0):
        assert n not in self.meshes, f"mesh {n} declared twice"
        assert n in self.groups[group][2], f"mesh {n} lies outside group {group}'s meshes"
        self.meshes[n] = Mesh(group=group, region=region, x=x, y=y, width=width, height=height, anchor=anchor,
                              scope=scope, layer=layer, rotation=rotation, alpha=alpha, visible=visible)
        self.notes[f"mesh {n}"] = note

    def anim(self, n, note, attributes, keyframes):
        assert n not in self.anims, f"animation {n} declared twice"
        self.anims[n] = Animation(tag=n, attributes=list(attributes), keyframes=[(ms, list(v)) for ms, v in keyframes])
        self.notes[f"animation {n}"] = note

    def build(self, image_sizes):
        """The QuadData: named records where declared, hidden ones elsewhere."""
        q = QuadData(images=list(range(len(QUAD_TEXTURE))))
        for r, size in enumerate(image_sizes):
            if r in self.regions:
                q.regions.append(self.regions[r])
            elif size is None:  # a reserved resource row: never shown
                w, h = image_sizes[0]
                q.regions.append(Region(image=0, x=0, y=0, width=w, height=h))
            else:
                glow = textures._kind(textures.texture_name(QUAD_TEXTURE[r])) == "glow"
                q.regions.append(Region(image=r, x=0, y=0, width=size[0], height=size[1],
                                        blend=BLEND_ADD if glow else BLEND_ALPHA))
        extra = sorted(n for n in self.regions if n >= len(image_sizes))
        assert extra == list(range(len(image_sizes), len(image_sizes) + len(extra))), "region numbers leave gaps"
        q.regions += [self.regions[n] for n in extra]

        mesh_count = max(list(self.meshes) + [m for _, _, ms in self.groups.values() for m in ms]) + 1
        group_count = max(self.groups) + 1
        owner = {}
        for g, (_, _, ms) in self.groups.items():
            for m in ms:
                assert m not in owner, f"mesh {m} in groups {owner[m]} and {g}"
                owner[m] = g
        # Runs of meshes no group declares get a hidden group each, unnamed numbers first.
        spare = [g for g in range(group_count) if g not in self.groups]
        runs, run = [], []
        for m in range(mesh_count):
            if m in owner:
                if run:
                    runs.append(run)
                run = []
            else:
                run.append(m)
        if run:
            runs.append(run)
        groups = {g: list(v) for g, v in self.groups.items()}
        for run in runs:
            g = spare.pop(0) if spare else max(groups) + 1
            groups[g] = [-1, False, run]
            for m in run:
                owner[m] = g
        group_count = max(max(groups) + 1, group_count)

        for g in range(group_count):
            parent, visible, ms = groups.get(g, (-1, False, []))
            assert ms == list(range(ms[0], ms[0] + len(ms))) if ms else True, f"group {g}: meshes not consecutive"
            kids = sorted(c for c, v in groups.items() if v[0] == g)
            assert kids == list(range(kids[0], kids[0] + len(kids))) if kids else True, f"group {g}: children"
            q.groups.append(Group(parent=parent, visible=visible, first_child=kids[0] if kids else 0,
                                  child_count=len(kids), first_mesh=ms[0] if ms else 0, mesh_count=len(ms)))
        for m in range(mesh_count):
            q.meshes.append(self.meshes.get(m) or Mesh(group=owner[m], region=0, visible=False))
        for n in range(max(self.anims) + 1):
            q.animations.append(self.anims.get(n) or Animation(tag=n, keyframes=[(0, [])]))
        return q


def _fade(mesh, ms, *alphas):
    """Attributes and keyframes of an alpha fade through the given alphas, ms apart."""
    return [(mesh, ALPHA)], [(ms if i + 1 < len(alphas) else 0, [a]) for i, a in enumerate(alphas)]


# --- the engine's layer: soft keys, flashes, volume screen ----------------------------------------------------


def _soft_keys(L):
    """Five soft keys, the left ones at the top left and the right ones at the bottom right, four
    meshes each (backing, glow, label, edge; three for the last), in group 17. Each key is stored
    off its side of the screen, where the layer starts it: its slide (keyframe 0 as stored, keyframe
    1 on screen) brings it in. A tapped key's glow flashes; the accept key's flash (105) also serves
    the leaderboard key, which shows in the same place, so it lights both glows."""
    keys = [  # first mesh, slide animation, flash animation, right side, label region
        (383, 102, 103, False, 154), (387, 104, 105, True, 155), (391, 106, 107, False, 156),
        (395, 108, 109, True, 157), (399, 110, 105, True, 158)]
    L.group(17, "the engine's quads: soft keys; its child groups hold the engine's other widgets",
            meshes=range(383, 402))
    # The start-up loads groups 17 and 18 and nothing else of the engine's: the icon menu (55), the
    # volume screen (58), the title bar (59), the touch ripple (60), the car carousel (20, under 56)
    # and the loading screen (77, under 57) load with the soft keys.
    L.group(56, "holds the car carousel under the engine's quads", parent=17)
    L.group(57, "holds the loading screen under the engine's quads", parent=17)
    glows = {}  # flash animation: the glow meshes it lights
    for first, slide, flash, right, label in keys:
        count = 402 - first if first == 399 else 4  # mesh 402 opens the icon menu's group
        side = -1 if right else 1
        slide_in = side * 260  # from the stored place off screen to the shown one
        # Left keys sit at the top left (the title bar's height and the suspension drag band are measured
        # from them), right keys at the bottom right.
        anchor, x, y = (ANCHOR_RIGHT | ANCHOR_BOTTOM, -100, -36) if right else (0, 100, 36)
        parts = [(0, 160, "backing", 0, 200, 56, 4), (1, 45, "tap glow", 0, 196, 72, 7),
                 (2, label, "label", 0, 176, 44, 6), (3, 159, "edge", side * 92, 16, 56, 6)]
        for i, region, what, dx, w, h, layer in parts[:count]:
            L.mesh(first + i, 17, _picture(region), f"soft key {what}", x=x + dx - slide_in, y=y, width=w, height=h,
                   anchor=anchor, scope=SCOPE_ENGINE, layer=layer, alpha=0 if i == 1 else ONE)
        L.anim(slide, f"soft key of mesh {first} slides in (keyframe 1) or out (keyframe 0)",
               [(first + i, OFFSET_X) for i in range(count)], [(250, [0] * count), (0, [slide_in * ONE] * count)])
        glows.setdefault(flash, []).append(first + 1)
    for flash, meshes in glows.items():
        n = len(meshes)
        L.anim(flash, f"soft key glow of meshes {meshes} flashes when tapped", [(m, ALPHA) for m in meshes],
               [(90, [0] * n), (90, [ONE] * n), (90, [ONE // 2] * n), (0, [0] * n)])


def _bar(L, n, note, mesh, width):
    """A bar animation: its time, snapped from 0 to 65536, is the filled fraction of the mesh's width."""
    L.anim(n, note, [(mesh, WIDTH)], [(ONE, [0]), (0, [width * ONE])])


def _car_stats(L):
    """The car statistics panel: group 22 (car choice, orientation mesh 164, rows 29-32, bars 46-57,
    slide 58) and group 23 (upgrades, orientation mesh 197, rows 33-36, bars 59-78, slide 79). The
    garage places each row's group at the orientation mesh's left edge plus 217 (car choice) or 264
    (upgrades) and at its centre y plus -20, -6, 8 and 22 / 320 of the height, and writes the row
    labels 15 / 480 of the width inside the left edge; each bar fills from its left end."""
    bar = 150
    layouts = [(22, 164, range(29, 33), 46, 3, 58, 166, 217), (23, 197, range(33, 37), 59, 5, 79, 198, 264)]
    for g, orient, rows, first_anim, per_row, slide, first_bar, to_bars in layouts:
        own = range(orient, orient + (2 if g == 22 else 1))
        L.group(g, f"car statistics panel, layout {g - 22}", meshes=own, parent=16, visible=False)
        width, left, y0 = to_bars + bar // 2 + 24, 16, 250
        L.mesh(orient, g, 0, "car statistics panel; its left edge and centre y place the rows", x=left + width // 2,
               y=y0, width=width, height=130, layer=1)
        if g == 22:
            L.mesh(165, g, 85, "car statistics title backing", x=left + width // 2, y=y0 - 80, width=width, height=32,
                   layer=2, visible=False)
        for r, rg in enumerate(rows):
            meshes = range(first_bar + per_row * r, first_bar + per_row * (r + 1))
            L.group(rg, f"car statistics row {r}, layout {g - 22}", meshes=meshes, parent=g)
            names_ = ["maximum bar", "base bar", "current bar", "preview bar", "highlight"]
            regions = [90, 92, 94, 96, 45]
            for k, m in enumerate(meshes):
                L.mesh(m, rg, regions[k], f"car statistics row {r}: {names_[k]}", x=left + to_bars,
                       y=y0 + (-20 + 14 * r) * H // 320, width=bar if k < 4 else bar + 40, height=14 if k < 4 else 30,
                       layer=2 + k if k < 4 else 2, alpha=ONE if k < 4 else 0)
                anim = first_anim + per_row * r + k
                if k < 4:
                    _growing_bar(L, anim, f"car statistics row {r}: {names_[k]}", m, bar)
                else:
                    L.anim(anim, f"car statistics row {r}: highlight pulse, looped", *_fade(m, 300, 0, ONE, 0))
        L.anim(slide, f"car statistics panel {g - 22} slides in (forward) or out (backward)", [(orient, OFFSET_X)],
               [(300, [-500 * ONE]), (0, [0])])


PADLOCK = 344  # the garage's padlock over a locked car


def _front_end(L):
    """The front end's quads: group 16 (loaded whole after the smooth loading of 48, 49, 50, 37,
    40) with the map's scan bands 355/356 and badge 358, and the child groups 21-28 (21 the garage
    padlock and the map's drifting lights 346-349, car statistics 22/23, the cash backing 365 in
    24, the career map 25 (mapquads.py), the ride-height arrows 363/364 in 26, the paint page 28
    with the knob tracks 376/378/380 and knobs 377/379/381); the item backing 52 (367-369), the
    purse 53 (372-374), game complete 15 (panel 152); animations 41, 45, 86-88, 98-101, 128, 129."""
    L.group(16, "front end", meshes=range(355, 363))
    L.group(21, "front end: garage padlock and the map's drifting lights", meshes=range(PADLOCK, 350), parent=16)
    L.mesh(345, 21, 0, "front end spare", visible=False)
    # The padlock shows through its animation (45) alone.
    L.mesh(PADLOCK, 21, 1, "garage padlock", x=0, y=-40, width=96, height=96, anchor=CENTRE, layer=5, alpha=0)
    # Soft lights drifting over the career map (animations 86 and 87), drawn by the map's own pass.
    for m, (x, y) in zip(range(346, 350), ((250, 180), (760, 150), (330, 470), (820, 520))):
        L.mesh(m, 21, _picture(109), "career map: drifting light", x=x, y=y, width=360, height=240, layer=1,
               scope=SCOPE_MAP, alpha=ONE // 8)
    # Scan lines over the map whose alpha the map flickers each frame.
    for m, y in ((355, 150), (356, 450)):
        L.mesh(m, 16, _picture(98), "career map: flickering scan band", x=0, y=y - H // 2, width=-1, height=120,
               anchor=CENTRE, layer=8, scope=SCOPE_MAP, alpha=ONE // 16)
    L.mesh(357, 16, 0, "front end spare", visible=False)
    L.mesh(358, 16, mapquads.PROGRESS_REGIONS[0], "career map: progress badge (the map sets its picture with 236's)",
           visible=False)
    for m in range(359, 363):
        L.mesh(m, 16, 0, "front end spare", visible=False)
    L.group(24, "front end: cash backing", meshes=range(365, 367), parent=16)
    L.mesh(365, 24, 150, "cash backing", x=-140, y=100, width=256, height=48, anchor=ANCHOR_RIGHT, layer=3,
           visible=False)
    L.mesh(366, 24, 0, "front end spare", visible=False)
    L.group(27, "front end spare", meshes=range(382, 383), parent=16, visible=False)
    L.mesh(382, 27, 0, "front end spare", visible=False)
    _car_stats(L)
    mapquads.career_map(L)
    # The ride-height page's arrows, placed by the page beside the car (animation 99 bobs them).
    L.group(26, "tuner shop visuals page: ride-height arrows", meshes=range(363, 365), parent=16, visible=False)
    for m, rotation in ((363, 90), (364, -90)):  # counter-clockwise on screen: the right arrow turned up, down
        L.mesh(m, 26, _picture(36), "ride height: drag " + ("up" if m == 363 else "down"), x=879, y=215,
               width=72, height=72, layer=4, rotation=rotation)
    L.group(28, "tuner shop paint page", meshes=range(376, 382), parent=16, visible=False)
    for i in range(3):
        track, knob = 376 + 2 * i, 377 + 2 * i
        # Above the item backing (group 52), which the page shows below them.
        L.mesh(track, 28, _picture(152), f"paint knob track {i}", x=-390 + 130 * i, y=-30, width=32, height=280,
               anchor=ANCHOR_RIGHT | ANCHOR_VCENTER, layer=2)
        L.mesh(knob, 28, _picture(208), f"paint knob {i}", x=-390 + 130 * i, y=-30, width=64, height=24,
               anchor=ANCHOR_RIGHT | ANCHOR_VCENTER, layer=3)
    # The smooth loading of 40 loads its child groups, the backings the screens show and hide.
    L.group(40, "front end smooth-loaded group")
    L.group(52, "tuner shop item backing", meshes=range(367, 370), parent=40, visible=False)
    # The name and cost plates over the strip; the shop writes at their centres.
    for m, region, x, width, layer in ((367, 151, -180, 340, 2), (368, 89, 0, 740, 1), (369, 151, 200, 260, 2)):
        L.mesh(m, 52, region, "item backing: " + {367: "name", 368: "strip", 369: "cost"}[m], x=x, y=-130,
               width=width, height=56 if m != 368 else 68, anchor=ANCHOR_HCENTER | ANCHOR_BOTTOM, layer=layer)
    L.group(53, "car purse", meshes=range(372, 375), parent=40, visible=False)
    # The cash and price plates over the strip; the garage writes at their centres. They stand at
    # the foot of the screen, under the carousel's select button and clear of the answer buttons
    # of the purchase's confirmation (their centres 80 pixels under the window's text, which ends
    # 64 + 481 - 15 pixels down).
    for m, region, x, width, layer in ((372, 150, -170, 320, 2), (373, 89, 0, 700, 1), (374, 150, 170, 320, 2)):
        L.mesh(m, 53, region, "car purse: " + {372: "cash", 373: "strip", 374: "price"}[m], x=x, y=-34,
               width=width, height=56 if m != 373 else 68, anchor=ANCHOR_HCENTER | ANCHOR_BOTTOM, layer=layer)
    L.group(15, "career complete", meshes=range(150, 153), visible=False)
    L.mesh(150, 15, 84, "career complete background", width=-1, height=-1, anchor=CENTRE, layer=0)
    L.mesh(151, 15, _picture(35), "career complete glow", x=0, y=-100, width=512, height=128, anchor=CENTRE, layer=1, alpha=0)
    L.mesh(152, 15, 99, "career complete panel", x=W, y=300, width=480, height=200, layer=2)
    L.anim(41, "career complete glow", *_fade(151, 400, 0, ONE, 0))
    L.anim(45, "padlock: hidden at keyframe 0, shown at 1", [(PADLOCK, ALPHA)], [(200, [0]), (0, [ONE])])
    for n, meshes in ((86, (346, 349)), (87, (347, 348))):
        L.anim(n, f"career map: lights {meshes} drift to and fro", [(m, OFFSET_X) for m in meshes],
               [(2000, [0, 0]), (2000, [40 * ONE, -40 * ONE]), (0, [0, 0])])
    L.anim(88, "career map slides in (forward) or out (backward)", [(235, OFFSET_Y), (237, OFFSET_Y)],
           [(300, [H * ONE, H * ONE]), (0, [0, 0])])
    L.anim(98, "event preview pulse (the game gives it the selected event's preview)",
           *_fade(241, 500, ONE, ONE // 2, ONE))
    L.anim(99, "ride-height arrows bob away from the car and back, looped", [(363, OFFSET_Y), (364, OFFSET_Y)],
           [(300, [0, 0]), (300, [-12 * ONE, 12 * ONE]), (0, [0, 0])])
    L.anim(100, "tuner shop item backing and cash slide in (forward) or out (backward)",
           [(365, OFFSET_X), (367, OFFSET_Y), (368, OFFSET_Y), (369, OFFSET_Y)],
           [(250, [400 * ONE, 200 * ONE, 200 * ONE, 200 * ONE]), (0, [0, 0, 0, 0])])
    L.anim(101, "paint page slides in (forward) or out (backward)", [(m, OFFSET_X) for m in range(376, 382)],
           [(250, [400 * ONE] * 6), (0, [0] * 6)])
    L.anim(128, "leaderboard panel opens", [(438, ALPHA), (438, HEIGHT)], [(250, [0, 40 * ONE]), (0, [ONE, 420 * ONE])])
    L.anim(129, "leaderboard panel closes", [(438, ALPHA), (438, HEIGHT)],
           [(250, [ONE, 420 * ONE]), (0, [0, 40 * ONE])])


def _flashes(L):
    """The flashing effect: 18 glints (meshes 6-23, animations 3-20) in group 1 that grow and fade
    at random points of an area mesh."""
    L.group(1, "flashing effect: 18 glints", meshes=range(6, 24))
    for i in range(18):
        mesh, anim = 6 + i, 3 + i
        L.mesh(mesh, 1, 7 + i % 2, f"flash {i}", width=32, height=32, anchor=0, layer=8, alpha=0)
        size = 48 + 8 * (i % 6)
        L.anim(anim, f"flash {i}: grows and fades on mesh {mesh}",
               [(mesh, ALPHA), (mesh, WIDTH), (mesh, HEIGHT)],
               [(120 + 10 * (i % 4), [0, 16 * ONE, 16 * ONE]),
                (200, [ONE, size * ONE, size * ONE]),
                (0, [0, 2 * size * ONE, 2 * size * ONE])])


def _volume(L):
    """The volume screen: group 58 (hidden until opened) with two bars; animation 130 opens it. The
    bars lie over the sliders' touch bands (x 433-731; music y 420-490, effects 491-562 on 1024 x
    600); each fill spans its bar and is clipped to the volume."""
    L.group(58, "volume screen", meshes=range(439, 445), parent=17, visible=False)
    left, right, top, band = 203 * W // 480, 343 * W // 480, 224 * H // 320, 38 * H // 320
    bar_x, bar_w, music_y, effects_y = (left + right) // 2, right - left, top + band // 2, top + band + band // 2
    L.mesh(439, 58, _picture(209), "music bar backing; its centre is the music bar's y", x=bar_x, y=music_y,
           width=bar_w + 12, height=40)
    # The title bar names the screen: nothing is written on this backing, so it stays hidden.
    L.mesh(440, 58, _picture(210), "volume title backing", x=0, y=150, width=560, height=64, anchor=ANCHOR_HCENTER,
           visible=False)
    L.mesh(441, 58, _picture(208), "music fill, drawn under a clip", x=bar_x, y=music_y, width=bar_w, height=28,
           scope=SCOPE_VOLUME_FILL, layer=2, visible=False)
    L.mesh(442, 58, _picture(209), "effects bar backing; its centre is the effects bar's y", x=bar_x, y=effects_y,
           width=bar_w + 12, height=40)
    L.mesh(443, 58, 0, "volume panel", x=0, y=100, width=-1, height=380, anchor=CENTRE, layer=0,
           alpha=ONE * 3 // 4)
    L.mesh(444, 58, _picture(208), "effects fill, drawn under a clip", x=bar_x, y=effects_y, width=bar_w, height=28,
           scope=SCOPE_VOLUME_FILL, layer=2, visible=False)
    L.anim(130, "volume screen opens (forward) or closes (reverse)",
           [(443, ALPHA), (440, OFFSET_Y), (439, OFFSET_X), (442, OFFSET_X)],
           [(300, [0, -200 * ONE, W * ONE, W * ONE]), (0, [ONE * 3 // 4, 0, 0, 0])])


def _message_window(L):
    """The engine's message window (group 18, loaded at start-up): frame 426 (stretched to the
    window; also the next-page arrow and the popup's backing), header 427 (hidden until a window
    asks for it), extra element 425, the accept (71, hit area 428) and decline (74, hit area 435)
    buttons, the Korean notice (72, mesh 431), group 73 (mesh 432); animation 127 opens it (fading
    the frame and the buttons in and lifting the frame into place), 124 and 126 flash the buttons.
    The window places each button group with one anchor point, so a button's meshes share their
    centre: its frame behind, the button, the press glow over it."""
    L.group(18, "the engine's quads: message window", meshes=range(425, 428))
    L.mesh(425, 18, _picture(218), "window extra frame element (flag 0x40): an accent line", x=0, y=60, width=560,
           height=6, anchor=CENTRE, scope=SCOPE_WINDOW, layer=3, visible=False)
    L.mesh(426, 18, 48, "window frame, stretched to the window; next-page arrow", x=0, y=0, width=640, height=240,
           anchor=CENTRE, scope=SCOPE_WINDOW, layer=2)
    # Only the unlock pages show the header, and nothing is written in it: an open padlock over the
    # window's title strip rather than a band.
    L.mesh(427, 18, 206, "window header: an open padlock over the unlock pages", x=0, y=-100, width=40, height=40,
           anchor=CENTRE, scope=SCOPE_WINDOW, layer=3, visible=False)
    buttons = [(71, 428, 204, 124, "accept", 115), (74, 435, 205, 126, "decline", -115)]
    for g, first, region, flash, what, dx in buttons:
        L.group(g, f"window {what} button", meshes=range(first, first + 3), parent=18, visible=False)
        x, y = dx * W // 480, 80
        L.mesh(first, g, region, f"window {what} button: hit area", x=x, y=y, width=176, height=48, anchor=CENTRE,
               scope=SCOPE_WINDOW, layer=4)
        L.mesh(first + 1, g, 45, f"window {what} button: press glow", x=x, y=y, width=200, height=72, anchor=CENTRE,
               scope=SCOPE_WINDOW, layer=5, alpha=0)
        L.mesh(first + 2, g, _picture(209), f"window {what} button: frame", x=x, y=y, width=192, height=60, anchor=CENTRE,
               scope=SCOPE_WINDOW, layer=3)
        L.anim(flash, f"window {what} button flashes when pressed (keyframe 1: done)",
               *_fade(first + 1, 150, ONE, 0))
    L.group(72, "window notice on the last page (Korean)", meshes=range(431, 432), parent=18, visible=False)
    L.mesh(431, 72, 203, "window notice", x=0, y=60, width=256, height=64, anchor=CENTRE, scope=SCOPE_WINDOW, layer=4)
    L.group(73, "window page counter", meshes=range(432, 435), parent=18, visible=False)
    L.mesh(432, 73, 151, "window page counter backing", x=0, y=100, width=128, height=32, anchor=CENTRE,
           scope=SCOPE_WINDOW, layer=4)
    faded = [426, 427, 425, 428, 430, 435, 437]
    L.anim(127, "window opens (forward) or closes (backward): fades in, the frame rising 40 pixels into place",
           [(m, ALPHA) for m in faded] + [(426, OFFSET_Y), (427, OFFSET_Y)],
           [(200, [0] * len(faded) + [40 * ONE, 40 * ONE]), (0, [ONE] * len(faded) + [0, 0])])


def _ripple(L):
    """The touch ripple: group 60 (hidden until a touch turns a page), played by animation 132."""
    L.group(60, "touch ripple", meshes=range(450, 452), parent=17, visible=False)
    L.mesh(450, 60, 113, "touch ripple ring", width=32, height=32, anchor=CENTRE, layer=7, alpha=0)
    L.mesh(451, 60, _picture(35), "touch ripple glow", width=32, height=32, anchor=CENTRE, layer=7, alpha=0)
    L.anim(132, "touch ripple grows and fades", [(450, WIDTH), (450, HEIGHT), (450, ALPHA), (451, WIDTH),
                                                  (451, HEIGHT), (451, ALPHA)],
           [(250, [32 * ONE, 32 * ONE, ONE, 16 * ONE, 16 * ONE, ONE]),
            (0, [128 * ONE, 128 * ONE, 0, 96 * ONE, 96 * ONE, 0])])


# The icons the scenes give the icon menu's buttons (by region number, through setMeshTexture): the
# main menu's, the options menu's, the pause menu's, the garage's and the tuner shop's (its types,
# and its groups as tunershop.bin names them). Each is the whole picture of its icon image; the
# career has no icon of its own and shows the career map's start marker.
MENU_ICON_REGIONS = {
    124: "menu_button_icon_drift_events",  # main menu: bonus events
    208: "menu_button_icon_race",  # main menu: quick race
    209: "menu_levelselect_icon_startpoint",  # main menu: career map
    210: "menu_button_icon_mycars",  # main menu: garage
    212: "menu_button_icon_reset_data",  # options: new career
    213: "menu_button_icon_options", 214: "menu_button_icon_help", 215: "menu_button_icon_restart_race",
    216: "menu_button_icon_return_to_menu", 217: "menu_button_icon_markers_off", 218: "menu_button_icon_markers_on",
    219: "menu_button_icon_option_mph", 220: "menu_button_icon_option_kph", 221: "menu_button_icon_sound",
    222: "menu_button_icon_tutorial", 223: "menu_button_icon_about_zvt",
    224: "menu_button_icon_select_car", 225: "menu_button_icon_buy_car", 226: "menu_button_icon_sell_car",
    227: "menu_button_icon_upgrade_car", 228: "menu_button_icon_mycars", 229: "menu_button_icon_select_car",
    230: "menu_button_icon_performance", 231: "menu_button_icon_visuals",
    232: "menu_button_icon_top_speed", 233: "menu_button_icon_accelerator", 234: "menu_button_icon_handling",
    235: "menu_button_icon_nitro", 236: "menu_button_icon_bodykit", 237: "menu_button_icon_bodykit_sell",
    238: "menu_button_icon_paint_job", 239: "menu_button_icon_spoilers", 240: "menu_button_icon_suspension_height",
    241: "menu_button_icon_decals", 242: "menu_button_icon_wheels",
}
# Region numbers with a meaning of their own: the icons, the map screens' pictures (mapquads.py)
# and the icon menu's two button backings.
CLAIMED_REGIONS = set(MENU_ICON_REGIONS) | mapquads.CLAIMED_REGIONS | {195, 197}
# The race's cuts of its HUD pictures, numbered after the images.
RACE_CUT_REGIONS = range(244, 253)


def _moved_regions():
    """The images whose own region number is claimed, each with the region that shows it instead
    (numbered from the first free one after the images), and the next free region number."""
    taken = CLAIMED_REGIONS | set(RACE_CUT_REGIONS)
    free = (n for n in itertools.count(len(QUAD_TEXTURE)) if n not in taken)
    moved = {k: next(free) for k in sorted(CLAIMED_REGIONS)
             if k < len(QUAD_TEXTURE) and QUAD_TEXTURE[k] not in names.RESERVED_ROWS}
    return moved, next(free)


MOVED_REGIONS, R_TACHO = _moved_regions()
R_DRIFT_DIAL, R_DRIFT_NEEDLE = R_TACHO + 1, R_TACHO + 2  # the drift gauge's cuts


def _picture(image):
    """The region showing the whole of an image."""
    return MOVED_REGIONS.get(image, image)


def _image_of(texture):
    """The image-table number of a texture, by its name."""
    return next(r for r, row in enumerate(QUAD_TEXTURE)
                if row not in names.RESERVED_ROWS and textures.texture_name(row) == texture)


def _whole(image):
    w, h = textures.texture_image(textures.texture_name(QUAD_TEXTURE[image])).size
    blend = BLEND_ADD if textures._kind(textures.texture_name(QUAD_TEXTURE[image])) == "glow" else BLEND_ALPHA
    return Region(image=image, x=0, y=0, width=w, height=h, blend=blend)


def _menu_icons(L):
    """The claimed regions (icons, the map screens' pictures) and the regions that show the images
    they displace."""
    for region, icon in MENU_ICON_REGIONS.items():
        L.regions[region] = _whole(_image_of(icon))
    for region, (texture, cut) in mapquads.claimed_pictures().items():
        image = _image_of(texture)
        L.regions[region] = _whole(image) if cut is None else Region(image, *cut)
    for image, region in MOVED_REGIONS.items():
        L.regions[region] = _whole(image)


def _title_and_icon_menu(L):
    """Title bar (group 59 with children 75, 76; mesh 445 title with subtitle, 448 the title-only
    backing, 449 the title-only text box, animation 131) and icon menu (group 55 with bar 402 and
    children 61-67: highlight 61 with meshes 403/404 and children 68 (the label stems 405/406), 69
    and 70 (the label of each style: left end, middle, right end 407-409 and 410-412); button
    groups 62-67 with meshes 413-424;
    animations 112 (label width), 113 (bar), 114-123 (buttons)). The engine places every button
    group at x 0: the slide animation of each button count carries the buttons to their places
    across the screen. Regions 195 and 197 are the two button backings the engine gives the
    buttons."""
    L.regions[195] = Region(image=160, x=0, y=0, width=128, height=32)
    L.regions[197] = Region(image=159, x=0, y=0, width=128, height=32)
    # The title bar hangs from the top edge. The engine writes the title and the subtitle inside
    # 445 at its centre + 18/320 and - 5/320 of the height, 6/480 of the width in from its right
    # edge; the title alone right of the invisible box 449 (20/480 in from its right edge, 10/320
    # below its bottom), inside the backing 448.
    L.group(59, "title bar", meshes=range(445, 446), parent=17, visible=False)
    L.mesh(445, 59, _picture(210), "title with subtitle, clear of the back key and the cash backing", x=-34, y=44,
           width=548, height=96, anchor=ANCHOR_HCENTER, layer=3)
    # A screen without a title (the main menu, the race's pause menu) shows a trim along the top
    # edge, not a header band that would stand empty.
    L.group(75, "title bar without texts", meshes=range(446, 448), parent=59, visible=False)
    L.mesh(446, 75, _picture(210), "title bar trim along the top edge", x=0, y=4, width=-1, height=8,
           anchor=ANCHOR_HCENTER, layer=2)
    L.group(76, "title only", meshes=range(448, 450), parent=59, visible=False)
    L.mesh(448, 76, _picture(210), "title-only backing, running off the right edge", x=-224, y=36, width=480,
           height=80, anchor=ANCHOR_RIGHT, layer=3)
    L.mesh(449, 76, 99, "title-only text box: its right and bottom edges place the title", x=-228, y=12, width=440,
           height=56, anchor=ANCHOR_RIGHT, layer=3, visible=False)
    L.anim(131, "title bar slides in (forward) or out (backward)", [(m, OFFSET_Y) for m in (445, 446, 448, 449)],
           [(250, [-120 * ONE] * 4), (0, [0] * 4)])

    bar_y, slide = -110, 200
    L.group(55, "icon menu bar", meshes=range(402, 403), parent=17, visible=False)
    L.mesh(402, 55, 4, "icon bar area", x=0, y=bar_y, width=-1, height=140, anchor=ANCHOR_HCENTER | ANCHOR_BOTTOM,
           layer=1)
    L.group(61, "icon menu press highlight", meshes=range(403, 405), parent=55, visible=False)
    L.mesh(403, 61, 2, "press highlight", width=150, height=150, anchor=CENTRE, layer=4)
    L.mesh(404, 61, 3, "press highlight (item 29)", width=150, height=150, anchor=CENTRE, layer=4)
    for i in range(6):
        g, button, icon = 62 + i, 413 + 2 * i, 414 + 2 * i
        L.group(g, f"icon menu button {i}", meshes=range(button, icon + 1), parent=55)
        L.mesh(button, g, 195, f"icon menu button {i}: hit area and backing", x=0, y=bar_y, width=128, height=128,
               anchor=ANCHOR_BOTTOM, layer=2)
        L.mesh(icon, g, _picture(168 + i), f"icon menu button {i}: icon", x=0, y=bar_y, width=96, height=96,
               anchor=ANCHOR_BOTTOM, layer=3)
    L.group(68, "icon menu label stems", meshes=range(405, 407), parent=61)
    L.mesh(405, 68, 89, "icon menu label stem", width=12, height=24, anchor=CENTRE, layer=5)
    L.mesh(406, 68, 151, "icon menu label stem (item 29)", width=12, height=24, anchor=CENTRE, layer=5)
    end = 24  # width of a label end
    for g, first, region in ((69, 407, 89), (70, 410, 151)):
        L.group(g, f"icon menu label, style {g - 68}", meshes=range(first, first + 3), parent=61)
        for m, what in zip(range(first, first + 3), ("left end", "middle", "right end")):
            L.mesh(m, g, region, f"icon menu label {what}, style {g - 68}", width=end if what != "middle" else 0,
                   height=44, anchor=CENTRE, layer=5)
    L.anim(112, "icon menu label stretches to the text width (time = width)",
           [a for m in (407, 410) for a in ((m + 1, WIDTH), (m, OFFSET_X), (m + 2, OFFSET_X))],
           [(1024, [0, -end // 2 * ONE, end // 2 * ONE] * 2),
            (0, [1024 * ONE, -(512 + end // 2) * ONE, (512 + end // 2) * ONE] * 2)])
    L.anim(113, "icon bar slides in (keyframe 1) or out (keyframe 0)", [(402, OFFSET_Y)],
           [(250, [slide * ONE]), (0, [0])])
    for n in range(2, 7):
        meshes = [(m, W // 2 + (2 * i - (n - 1)) * 75) for i in range(n) for m in (413 + 2 * i, 414 + 2 * i)]
        xs = [x * ONE for _, x in meshes]
        attributes = [(m, OFFSET_X) for m, _ in meshes] + [(m, OFFSET_Y) for m, _ in meshes]
        L.anim(112 + 2 * (n - 1), f"icon menu of {n} buttons slides on", attributes,
               [(250, xs + [slide * ONE] * len(meshes)), (0, xs + [0] * len(meshes))])
        L.anim(113 + 2 * (n - 1), f"icon menu of {n} buttons slides off", attributes,
               [(250, xs + [0] * len(meshes)), (0, xs + [slide * ONE] * len(meshes))])


# The carousel's text line (the touch area's centre), its strip (centre, height) and the select
# button's centre (from the screen's bottom): the description's descenders end 24 pixels under the
# text line, clear of the unlock line the purchase page writes from 432 to 447 (237/320 of the
# height, its baseline); the strip holds all three lines, the button stands under it.
CAROUSEL_TEXT_LINE = 398
CAROUSEL_STRIP = (415, 100)
CAROUSEL_BUTTON_Y = -110


def _carousel(L):
    """The car carousel: group 20, select button 154, touch area 156 (its centre is the text line);
    animations 42 (slide in), 43 (select button shown at 0, hidden at 1), 44 (button press). The
    names stand on the frame strip 153: the make 2/320 of the height over the text line, the
    description 11/320 under it, and under them the line the purchase page writes at 237/320 of the
    height for a locked car. The select button lies below the strip inside the touch area, so a tap
    on it starts as a press on the row."""
    L.group(20, "car carousel", meshes=range(153, 158), parent=56, visible=False)
    L.mesh(153, 20, 88, "carousel frame: the names and the unlock line", x=0, y=CAROUSEL_STRIP[0],
           width=-1, height=CAROUSEL_STRIP[1], anchor=ANCHOR_HCENTER, layer=2)
    L.mesh(154, 20, 155, "carousel select button", x=0, y=CAROUSEL_BUTTON_Y, width=200, height=48,
           anchor=ANCHOR_HCENTER | ANCHOR_BOTTOM, scope=SCOPE_CAROUSEL, layer=4)
    L.mesh(155, 20, 87, "carousel select button press flash", x=0, y=CAROUSEL_BUTTON_Y, width=220, height=64,
           anchor=ANCHOR_HCENTER | ANCHOR_BOTTOM, scope=SCOPE_CAROUSEL, layer=5, alpha=0)
    L.mesh(156, 20, 86, "carousel touch area", x=0, y=CAROUSEL_TEXT_LINE, width=-1, height=220,
           anchor=ANCHOR_HCENTER, layer=1, alpha=ONE // 4)
    L.anim(42, "carousel slides in (forward) or out (backward)", [(153, OFFSET_X), (156, OFFSET_X)],
           [(300, [W * ONE, W * ONE]), (0, [0, 0])])
    L.anim(43, "carousel select button: shown at keyframe 0, hidden at 1", [(154, ALPHA), (154, OFFSET_Y)],
           [(200, [ONE, 0]), (0, [0, 200 * ONE])])
    L.anim(44, "carousel select button press", *_fade(155, 120, ONE, 0))


# The loading screen's tip pictures, meshes 458-468, in the order of their images 219-229 (the
# visual_tutorial_ textures): the four free camera pictures, brake, drift, nitro, pause,
# Chronoslip and the two steering pictures. The engine pairs each tip text with one of these meshes
# (AppEngine::LOADING_TUTES): the brake hint with 462, drift 463, nitro 464, pause 465,
# Chronoslip 466, steering 467 and 468, the free camera's hints with 458-461.
LOADING_TIP_PICTURES = tuple((458 + i, 219 + i) for i in range(11))


def _loading_screen(L):
    """The loading screen: group 77 (hidden until opened), bar fill 456 (scope 128), backing 457 over
    it (scope 256), the tip pictures 458-468."""
    L.group(77, "loading screen", meshes=range(456, 469), parent=57, visible=False)
    L.mesh(456, 77, _picture(218), "loading bar fill", x=0, y=-60, width=600, height=20,
           anchor=ANCHOR_HCENTER | ANCHOR_BOTTOM, scope=SCOPE_LOADING_BAR, layer=1)
    L.mesh(457, 77, _picture(217), "loading bar frame", x=0, y=-60, width=600, height=20,
           anchor=ANCHOR_HCENTER | ANCHOR_BOTTOM, scope=SCOPE_LOADING_OVER, layer=2)
    for m, region in LOADING_TIP_PICTURES:
        L.mesh(m, 77, _picture(region), "loading tip picture", x=-240, y=-40, width=384, height=192, anchor=CENTRE,
               layer=1, alpha=0)


def _intro(L):
    """The front end's intro: group 0 with the flash area (mesh 0) and the progress fill (mesh 1),
    animations 0-2; its child group 19 the title (mesh 2, also placed by the race) that appears once
    animation 0 passes keyframe 2."""
    L.group(0, "intro: flash area and progress", meshes=range(0, 2))
    L.mesh(0, 0, 6, "intro splash; flashes appear inside it", x=0, y=0, width=-1, height=-1, anchor=CENTRE, layer=0)
    L.mesh(1, 0, _picture(218), "intro progress fill", x=0, y=-60, width=0, height=12,
           anchor=ANCHOR_HCENTER | ANCHOR_BOTTOM, layer=3)
    L.anim(0, "intro: the splash fades in over four steps; passes keyframe 2 before the title shows",
           [(0, ALPHA)], [(300, [0]), (300, [ONE // 4]), (300, [ONE // 2]), (300, [ONE * 3 // 4]), (0, [ONE])])
    L.anim(1, "intro progress: the fill grows over 100 ms, snapped to the loading progress", [(1, WIDTH)],
           [(100, [0]), (0, [400 * ONE])])
    L.anim(2, "intro progress fill pulses, looped", *_fade(1, 400, ONE, ONE // 2, ONE))
    # Under group 0, so the intro's end (which frees group 0) takes the title with it.
    L.group(19, "title logo", meshes=range(2, 6), parent=0, visible=False)
    L.mesh(2, 19, 5, "title logo", x=0, y=-40, width=512, height=256, anchor=CENTRE, layer=5)
    L.mesh(3, 19, 7, "title flare, blue", x=-300, y=-120, width=128, height=128, anchor=CENTRE, layer=6, alpha=ONE // 2)
    L.mesh(4, 19, 8, "title flare, red", x=300, y=-120, width=128, height=128, anchor=CENTRE, layer=6, alpha=ONE // 2)
    L.mesh(5, 19, 9, "title light strip", x=0, y=100, width=-1, height=64, anchor=CENTRE, layer=4, alpha=ONE // 2)


def _panel(L, g, meshes, note, named, regions, visible=True, parent=-1, scope=SCOPE_SCREEN, top=120):
    """A group of quads laid out in rows of four across the screen, the named ones with their note."""
    L.group(g, note, meshes=meshes, parent=parent, visible=visible)
    for i, m in enumerate(meshes):
        x, y = (i % 4) * 220 - 330, top + (i // 4) * 90
        L.mesh(m, g, regions[i % len(regions)], named.get(m, f"{note}: part {i}"), x=x, y=y, width=192, height=72,
               anchor=ANCHOR_HCENTER, scope=scope, layer=2)


def _two_keyframes(L, n, note, attributes, start, end, ms=250):
    """An animation from the start values to the end values (one per attribute)."""
    L.anim(n, note, attributes, [(ms, list(start)), (0, list(end))])


# The race HUD's own texture regions: cuts of shared pictures, and whole pictures whose region
# number the race gives another cut (regions 60-64 cut the nitro fills; 73-76 show the cop takeout's
# and chasedown's counters, swapped onto meshes 133 and 134 by event type).
R_NITRO_FRAME, R_STRIP, R_TAB, R_BOUNTY_TROUGH, R_BOUNTY_TITLE, R_PLAYER_FILL, R_PROGRESS, R_MARKER, \
    R_HEALTH_FRAME = RACE_CUT_REGIONS
NITRO_LEVEL_REGIONS = range(60, 65)  # the nitro meter's fill by upgrade level, level 0 first
NITRO_BAND = (28, 132)  # the nitro fills' band (top, bottom): y0 - b to y0 with y0 = 66/300 H, b = 52/300 H
STRIP_Y = 100  # where the race places the message strip's centre (mesh 97)
STRIP_HOLD = W // 2  # the strip slides' offset on screen: the race places the strip at x 0
BUSTED_FRAME = 469  # the busted meter's frame, a mesh after the others
DRIFT_GAUGE_TOP = 136  # the drift gauge's dial, below the message strip and its slide
DRIFT_NEEDLE_LENGTH = 82  # from the pivot to the needle's tip, inside the dial's band


def _hud_regions(L):
    """The HUD's cuts of its pictures (hudart.py draws them)."""
    from . import hudart

    L.regions[R_TACHO] = Region(image=49, x=0, y=0, width=hudart.TACHO_DIAL[2], height=hudart.TACHO_DIAL[3])
    drift = _image_of("visual_tutorial_drift")
    L.regions[R_DRIFT_DIAL] = Region(drift, *hudart.DRIFT_DIAL)
    L.regions[R_DRIFT_NEEDLE] = Region(drift, *hudart.DRIFT_NEEDLE)
    L.regions[R_NITRO_FRAME] = Region(image=49, x=hudart.NITRO_FRAME[0], y=hudart.NITRO_FRAME[1],
                                      width=hudart.NITRO_FRAME[2], height=hudart.NITRO_FRAME[3])
    for level, r in enumerate(NITRO_LEVEL_REGIONS):
        L.regions[r] = Region(image=54, x=level * hudart.NITRO_LEVEL_COLUMN + hudart.NITRO_LEVEL_CUT[0], y=0,
                              width=hudart.NITRO_LEVEL_CUT[1], height=128)
    L.regions[R_STRIP] = Region(image=62, x=hudart.STRIP[0], y=hudart.STRIP[1], width=hudart.STRIP[2],
                                height=hudart.STRIP[3])
    L.regions[R_TAB] = Region(image=62, x=hudart.TAB[0], y=hudart.TAB[1], width=hudart.TAB[2], height=hudart.TAB[3])
    for r, image in ((73, 63), (74, 64), (75, 65), (76, 66), (R_BOUNTY_TROUGH, 60), (R_BOUNTY_TITLE, 61),
                     (R_PLAYER_FILL, 73), (R_PROGRESS, 74), (R_MARKER, 75), (R_HEALTH_FRAME, 76)):
        L.regions[r] = Region(image=image, x=0, y=0, width=0, height=0)


def _hud_quad(L, n, group, region, note, centre, size, scope=SCOPE_SCREEN, layer=2, visible=True, alpha=ONE,
              rotation=0):
    """A HUD quad by its centre on the 1024 x 600 screen; quads on the right half keep their
    distance from the right edge."""
    (x, y), (w, h) = centre, size
    right = x > W // 2 + 200
    L.mesh(n, group, region, note, x=x - W if right else x, y=y, width=w, height=h,
           anchor=ANCHOR_RIGHT if right else 0, scope=scope, layer=layer, visible=visible, alpha=alpha,
           rotation=rotation)


def _trough(centre, size):
    """Centre and size of a frame's trough (hudart.FRAME_TROUGH) when the frame has this centre and size."""
    from . import hudart

    (x, y), (w, h), (pw, ph) = centre, size, hudart.FRAME_SIZE
    l, t, r, b = hudart.FRAME_TROUGH
    left, top = x - w // 2 + round(l * w / pw), y - h // 2 + round(t * h / ph)
    right, bottom = x - w // 2 + round(r * w / pw), y - h // 2 + round(b * h / ph)
    return ((left + right) // 2, (top + bottom) // 2), (right - left, bottom - top)


def _growing_bar(L, n, note, mesh, width, from_right=False):
    """A bar animation whose time (0 to 65536) is the filled fraction: the mesh's width grows from
    its left edge (or its right one) as the centre moves with it."""
    side = 1 if from_right else -1
    L.anim(n, note, [(mesh, WIDTH), (mesh, OFFSET_X)],
           [(ONE, [0, side * width * ONE // 2]), (0, [width * ONE, 0])])


def _race_hud(L):
    """The race's quads on the 1024 x 600 screen. Group 5: the message and window title strip 97
    with its header tab 96 (the race places the strip at x 0, y 100; slides 28 and 29 bring it to
    the middle). Group 6, the common HUD: the nitro fills 103/104 (pass 8, the first half) and 105
    (pass 16, the second half, textured by upgrade level) over the band y 28-132 on the right, the
    ready flash 102, the laps and position backing 106 under the texts at y 290-312 on the left,
    the Chronoslip gauge 107 with its fill 108 (pass 512) at the bottom, the tutorial hand 109-111;
    its child group 41 the tachometer 98 with needle 99 (animation 30) round the speed at x 871 and
    the nitro gauge's frame 101; its child group 42 the drift gauge 140 with needle 141 (animation
    39) at the top middle below the message strip, shown while a drift runs. The event panels down the left below the mini map: bounty 7,
    hot car 8, highway battle 9, lap knock-out 10, cop takeout and chasedown 11, drift 12; the
    busted meter 13 (fill 138 and flash 139 in pass 512, frame 469 in child group 14) on the right
    below the tachometer. No two pass-512 quads share a column, since the busted bar's pass is
    clipped to a column of the screen."""
    from . import hudart

    _hud_regions(L)
    L.group(5, "race: message and window title strip", meshes=range(96, 98))
    strip = (540, 60)
    L.mesh(97, 5, R_STRIP, "message and window title strip; the race places it", x=0, y=STRIP_Y, width=strip[0],
           height=strip[1], layer=3, visible=False)
    tab_dx, tab = -110, (280, 34)
    L.mesh(96, 5, R_TAB, "header tab over the strip's top edge; its x places the header text; shown by the "
           "message slide", x=tab_dx, y=STRIP_Y - strip[1] // 2 + 8 - tab[1] // 2, width=tab[0], height=tab[1],
           layer=3, alpha=0)
    off_right, off_left = (W + STRIP_HOLD) * ONE, -STRIP_HOLD * ONE
    hold = STRIP_HOLD * ONE
    L.anim(28, "race message strip and its tab slide in, hold and slide out (2.5 s)",
           [(97, OFFSET_X), (96, OFFSET_X), (96, ALPHA)],
           [(250, [off_right, off_right, ONE]), (2000, [hold, hold, ONE]), (250, [hold, hold, ONE]),
            (0, [off_left, off_left, 0])])
    L.anim(29, "window title strip: slides in (0 to 1) and out (1 to 2); the tab stays hidden, since windows "
           "place the strip at heights of their own", [(97, OFFSET_X), (96, OFFSET_X), (96, ALPHA)],
           [(250, [off_right, off_right, 0]), (250, [hold, hold, 0]), (0, [off_left, off_left, 0])])

    L.group(6, "race: common HUD", meshes=range(102, 112), visible=False)
    L.group(41, "race: tachometer and nitro gauge frame", meshes=range(98, 102), parent=6)
    dial = (871, 150)
    _hud_quad(L, 98, 41, R_TACHO, "tachometer dial round the speed", dial, (170, 170))
    _hud_quad(L, 99, 41, _picture(50), "tachometer needle, turning about its centre (animation 30)", dial, (150, 18), layer=4,
              rotation=hudart.NEEDLE_REST)
    L.mesh(100, 41, 0, "race spare", visible=False)
    top, bottom = NITRO_BAND
    frame_h = round((bottom - top) * hudart.NITRO_FRAME[3] / (hudart.NITRO_BAND[3] - hudart.NITRO_BAND[1]))
    frame_top = top - round(hudart.NITRO_BAND[1] * frame_h / hudart.NITRO_FRAME[3])
    nitro_x, frame_w = 990, 48
    band_w = round((hudart.NITRO_BAND[2] - hudart.NITRO_BAND[0]) * frame_w / hudart.NITRO_FRAME[2])
    _hud_quad(L, 101, 41, R_NITRO_FRAME, "nitro gauge frame; shown once the cars are loaded",
              (nitro_x, frame_top + frame_h // 2), (frame_w, frame_h), visible=False)
    band = ((nitro_x, (top + bottom) // 2), (band_w, bottom - top))
    _hud_quad(L, 102, 6, 53, "nitro ready flash", (nitro_x, frame_top + frame_h // 2), (64, frame_h + 20), layer=1,
              visible=False)
    _hud_quad(L, 103, 6, _picture(51), "nitro fill, first half, not usable (pass 8)", *band, scope=SCOPE_NITRO_LOW, layer=3)
    _hud_quad(L, 104, 6, _picture(52), "nitro fill, first half, usable (pass 8)", *band, scope=SCOPE_NITRO_LOW, layer=3)
    _hud_quad(L, 105, 6, NITRO_LEVEL_REGIONS[0], "nitro meter: second half (pass 16), textured by upgrade level",
              *band, scope=SCOPE_NITRO_HIGH, layer=3)
    _hud_quad(L, 106, 6, 55, "laps and position backing under the texts the race writes", (95, 303), (160, 36))
    chrono = (480, 56)
    L.mesh(107, 6, 56, "Chronoslip gauge; the race places it over the tutorial box", x=0, y=-9 - chrono[1] // 2,
           width=chrono[0], height=chrono[1], anchor=ANCHOR_HCENTER | ANCHOR_BOTTOM, layer=2, visible=False)
    L.mesh(108, 6, 57, "Chronoslip gauge fill (pass 512)", x=0, y=-9 - chrono[1] // 2, width=chrono[0],
           height=chrono[1], anchor=ANCHOR_HCENTER | ANCHOR_BOTTOM, scope=SCOPE_CLIPPED, layer=3)
    hand = ((109, 58, "tutorial hand: tablet tipped left", ONE), (110, 59, "tutorial hand: tablet tipped right", 0),
            (111, _picture(228), "tutorial hand: tablet level", 0))
    for m, region, note, alpha in hand:
        _hud_quad(L, m, 6, region, note, (W // 2, 330), (160, 160), layer=5, visible=False, alpha=alpha)
    L.anim(30, "tachometer needle, snapped to the revs (time 0 at rest to 65536 at the top of the gear)",
           [(99, ROTATION)], [(ONE, [hudart.NEEDLE_REST * ONE]), (0, [hudart.NEEDLE_TOP * ONE])])
    # The drift gauge: the dial at one texel a pixel, the needle turning about its pivot.
    L.group(42, "race: drift gauge, shown while a drift runs", meshes=range(140, 142), parent=6, visible=False)
    dial_left, dial_top = W // 2 - hudart.DRIFT_DIAL[2] // 2, DRIFT_GAUGE_TOP
    pivot = (dial_left + hudart.DRIFT_PIVOT[0], dial_top + hudart.DRIFT_PIVOT[1])
    _hud_quad(L, 140, 42, R_DRIFT_DIAL, "drift gauge: the needle's sweep with a red mark at either limit",
              (W // 2, dial_top + hudart.DRIFT_DIAL[3] // 2), hudart.DRIFT_DIAL[2:])
    _hud_quad(L, 141, 42, R_DRIFT_NEEDLE, "drift gauge needle, turning about its centre (animation 39)", pivot,
              (2 * (DRIFT_NEEDLE_LENGTH * hudart.DRIFT_NEEDLE[2] // (hudart.DRIFT_NEEDLE[2] - 4)), 18), layer=4,
              rotation=90)
    L.anim(39, "drift gauge needle, snapped to (needle + 1.0) / 2: time 0 at -1.0 (the right mark) to 65536 at "
           "+1.0 (the left mark)", [(141, ROTATION)],
           [(ONE, [(90 - hudart.DRIFT_SWEEP) * ONE]), (0, [(90 + hudart.DRIFT_SWEEP) * ONE])])
    # Left, level, right, level, left: each pose fades into the next as the three sway together.
    poses = [(-60, (ONE, 0, 0)), (0, (0, 0, ONE)), (60, (0, ONE, 0)), (0, (0, 0, ONE)), (-60, (ONE, 0, 0))]
    L.anim(31, "tutorial hand: the tablet tips left and right, looped",
           [(m, ALPHA) for m, *_ in hand] + [(m, OFFSET_X) for m, *_ in hand],
           [(400 if i + 1 < len(poses) else 0, list(alphas) + [dx * ONE] * 3) for i, (dx, alphas) in enumerate(poses)])

    column = 135  # the left column's centre, below the mini map (y 16-184)
    frame = (240, 50)
    # The race writes the target from 200 px left of the banner's centre, 3/320 of the height over
    # it, and the money won 1/40 of the height under the trough's centre: both panels stand still
    # round their texts, the fill grows over the trough's dark band above the money.
    L.group(7, "race: bounty panel", meshes=range(112, 115), visible=False)
    bounty_x = 232
    _hud_quad(L, 113, 7, R_BOUNTY_TITLE, "bounty target banner; the target is written from 200 px left of its "
              "centre", (bounty_x, 213), (432, 60))
    _hud_quad(L, 114, 7, R_BOUNTY_TROUGH, "bounty progress trough; the money won is written under its centre",
              (bounty_x, 278), (420, 64))
    _hud_quad(L, 112, 7, R_PLAYER_FILL, "bounty progress fill over the trough's dark band", (bounty_x, 262), (404, 12),
              layer=3)
    _growing_bar(L, 32, "bounty progress, snapped to score / target (0 to 65536)", 112, 404)

    L.group(8, "race: hot-car panel", meshes=range(115, 120), visible=False)
    health, progress = (column, 215), (column, 275)
    _hud_quad(L, 115, 8, R_HEALTH_FRAME, "hot-car health frame", health, frame)
    _hud_quad(L, 118, 8, 78, "hot-car damage warning glow (animation 34)", health, (frame[0] + 30, frame[1] + 30),
              layer=1, alpha=0)
    _hud_quad(L, 119, 8, 77, "hot-car health bar (pass 512), clipped from the left as damage nears the limit",
              *_trough(health, frame), scope=SCOPE_CLIPPED, layer=3)
    _hud_quad(L, 116, 8, R_PROGRESS, "hot-car progress to the finish", progress, frame)
    (tx, ty), (tw, _) = _trough(progress, frame)
    start, run = tx - tw // 2 + 13, tw - 31  # from the start of the track line to the flag
    _hud_quad(L, 117, 8, R_MARKER, "hot-car progress marker (animation 33)", (start, ty), (26, 26), layer=4)
    L.anim(33, "hot-car progress marker, snapped to the way to the finish (0 to 65536)", [(117, OFFSET_X)],
           [(ONE, [0]), (0, [run * ONE])])
    L.anim(34, "hot-car damage warning, looped", *_fade(118, 200, 0, ONE, 0))

    L.group(9, "race: highway-battle panel", meshes=range(120, 123), visible=False)
    battle = (column, 215)
    _hud_quad(L, 120, 9, 71, "highway battle: YOU and RIVAL over one trough", battle, frame)
    (bx, by), (bw, bh) = _trough(battle, frame)
    _hud_quad(L, 121, 9, R_PLAYER_FILL, "highway battle: the player's lead, from the left", (bx, by), (bw, bh), layer=3)
    _hud_quad(L, 122, 9, 72, "highway battle: the rival's lead, from the right", (bx, by), (bw, bh), layer=3)
    _growing_bar(L, 35, "highway battle: the rival's share (0 to 65536)", 122, bw, from_right=True)
    _growing_bar(L, 36, "highway battle: the player's share (0 to 65536)", 121, bw)

    L.group(10, "race: lap knock-out panel", meshes=range(123, 133), visible=False)
    icon, rows = (150, 30), [215 + 36 * i for i in range(5)]
    _hud_quad(L, 123, 10, 79, "lap knock-out: first place", (110, rows[0]), icon, visible=False)
    for i in range(1, 5):
        _hud_quad(L, 123 + i, 10, 81, f"lap knock-out: place {i + 1}, racing", (110, rows[i]), icon, visible=False)
        _hud_quad(L, 127 + i, 10, 80, f"lap knock-out: place {i + 1}, to be knocked out", (110, rows[i]), icon,
                  visible=False)
    _hud_quad(L, 132, 10, 82, "lap knock-out: the player's place; the race places its left edge 87 px inside "
              "the icons' right edge", (110 + icon[0] // 2 - 87 + 63, rows[0]), (126, 34), layer=4)

    L.group(11, "race: cop takeout and chasedown panel", meshes=range(133, 136), visible=False)
    counter = (192, 48)
    _hud_quad(L, 133, 11, 75, "goal reached", (111, 222), counter, visible=False)
    _hud_quad(L, 134, 11, 76, "goal not reached; the wreck count is written at its upper left", (111, 222), counter)
    _hud_quad(L, 135, 11, 67, "event timer; the time is written at its upper left", (111, 280), counter)

    L.group(12, "race: drift panel", meshes=range(136, 138), visible=False)
    _hud_quad(L, 136, 12, 100, "drift panel; three lines are written from 39 px below its top", (140, 260),
              (250, 124))
    L.mesh(137, 12, 0, "race spare", visible=False)

    L.group(13, "race: busted meter", meshes=range(138, 140), visible=False)
    L.group(14, "race: busted meter frame", meshes=range(BUSTED_FRAME, BUSTED_FRAME + 1), parent=13)
    busted = (895, 262)
    _hud_quad(L, BUSTED_FRAME, 14, 68, "busted meter frame, clear where the bar shows through", busted, frame)
    _hud_quad(L, 138, 13, 69, "busted meter bar (pass 512)", *_trough(busted, frame), scope=SCOPE_CLIPPED, layer=1)
    _hud_quad(L, 139, 13, 70, "busted meter flash (pass 512); its extent clips the bar", *_trough(busted, frame),
              scope=SCOPE_CLIPPED, layer=2, alpha=0)
    _two_keyframes(L, 37, "busted meter shows (keyframe 1) or hides (keyframe 0)",
                   [(138, ALPHA), (BUSTED_FRAME, ALPHA)], [0, 0], [ONE, ONE])
    L.anim(38, "busted meter warning, looped: the bar dims as the flash lights", [(138, ALPHA), (139, ALPHA)],
           [(150, [ONE, 0]), (150, [ONE // 3, ONE]), (0, [ONE, 0])])


def _about_menu(L):
    """The about menu: group 2 with four buttons (hit meshes 25, 30, 35, 40; pressed meshes
    27/28, 32/33, 37/38, 42/43), press animations 21-24 and the group's slide 25."""
    L.group(2, "about menu buttons", meshes=range(24, 44), visible=False)
    L.mesh(24, 2, 202, "about menu backing", x=0, y=0, width=640, height=400, anchor=CENTRE, layer=1)
    for b in range(4):
        first = 25 + 5 * b
        y = 140 + 90 * b
        # The label is written over the middle of the hit area, as wide as the area at most; the
        # icon stands left of the area, level with it, so no label runs under it.
        parts = [(0, 15, "hit area", 0, 320, 72), (1, 182, "icon", -190, 44, 44), (2, 87, "pressed glow", 0, 320, 72),
                 (3, 45, "pressed flash", 0, 320, 72)]
        for i, region, what, dx, w, h in parts:
            L.mesh(first + i, 2, region, f"about button {b}: {what}", x=dx, y=y, width=w, height=h,
                   anchor=ANCHOR_HCENTER, layer=2 + i, visible=i < 2)
        if b < 3:  # mesh 44 opens the quick-race screen
            L.mesh(first + 4, 2, _picture(159), f"about button {b}: edge", x=0, y=y + 36, width=320, height=8,
                   anchor=ANCHOR_HCENTER, layer=3)
        L.anim(21 + b, f"about button {b} press (forward) and release (backward)",
               [(first + 2, ALPHA), (first + 3, ALPHA)], [(150, [0, 0]), (0, [ONE, ONE])])
    L.anim(25, "about menu slides in (forward) or out (backward)", [(m, OFFSET_X) for m in (24, 25, 30, 35, 40)],
           [(300, [W * ONE] * 5), (0, [0] * 5)])


SECTIONS = [_intro, _about_menu, mapquads.quick_race, _race_hud, _front_end, _flashes, _soft_keys, _message_window, _ripple,
            _menu_icons, _title_and_icon_menu, _carousel, _volume, _loading_screen]


def image_sizes():
    """(width, height) of the texture of each image-table number; None for reserved rows."""
    out = []
    for row in QUAD_TEXTURE:
        if row in names.RESERVED_ROWS:
            out.append(None)
        else:
            out.append(textures.texture_image(textures.texture_name(row)).size)
    return out


def layout():
    L = Layout()
    for section in SECTIONS:
        section(L)
    return L


def game_quads():
    """(QuadData, notes) of the game's quads.bin."""
    L = layout()
    return L.build(image_sizes()), L.notes


def write(outdir):
    """Writes OUTDIR/quads.bin and its description OUTDIR/quads.json; returns the names written."""
    from .textpack import write_if_changed

    q, notes = game_quads()
    os.makedirs(outdir, exist_ok=True)
    files = {"quads.bin": encode(q), "quads.json": description_json(describe(q, notes)).encode()}
    return [n for n, data in files.items() if write_if_changed(os.path.join(outdir, n), data)]
