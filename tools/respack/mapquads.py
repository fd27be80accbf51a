"""The quads of the screens that show maps: the career map with its sector views and event window
(groups 25, 37, 38 and the sectors' groups), and the quick race's event and track pages (groups 3
and 4) with their track maps.

The region numbers below are the ones the game's code gives its quads (the start-point pictures
by event state, the map's progress badge, the quick race's track maps and buttons); the layout
(quadlayout.py) moves the images those numbers would otherwise show to regions of their own.
Places come from careermap.py, where the events and the map picture read them too.
"""

from . import careermap
from .careermap import H, SECTOR_RECTS, W

# Start points by event state (the map's table: open, cleared, selected and locked; index 1 of the
# open and cleared pairs is the drift yard's): region -> texture shown.
START_POINT_REGIONS = {
    141: "menu_levelselect_icon_startpoint_pt2", 144: "menu_drift_eventselect_icon_startpoint",
    146: "menu_levelselect_icon_replay_startpoint_pt2", 147: "menu_levelselect_icon_completed",
    149: "menu_drift_eventselect_icon_completed", 152: "menu_levelselect_icon_replay_endpoint",
    153: "menu_levelselect_icon_locked",
}
OPEN, CLEARED, LOCKED = (141, 144), (147, 149), 153
# The map's progress badge while sector 1 is locked, while sector 2 is locked, and with both open.
PROGRESS_REGIONS = (125, 126, 127)
# The quick race's buttons: track and random (idle, pressed), car (idle, pressed).
QUICK_RACE_BUTTON_REGIONS = {49: "QuickRaceSingleButton", 50: "QuickRaceSingleButton_Glow",
                             51: "QuickRaceMyCarButton", 52: "QuickRaceMyCarButton_Glow"}
# The quick race's map of each track (1-24), and the track page's map quads (shown, locked) of the
# tracks that have them.
TRACK_MAP_REGIONS = {1: 21, 2: 156, 3: 23, 4: 158, 5: 25, 6: 160, 7: 161, 8: 162, 9: 163, 10: 27, 11: 29, 12: 166,
                     13: 167, 14: 168, 15: 31, 16: 170, 17: 171, 18: 33, 19: 173, 20: 35, 21: 175, 22: 176, 23: 177,
                     24: 178}
TRACK_MAP_MESHES = {1: (80, 81), 3: (82, 83), 5: (84, 85), 10: (86, 87), 11: (88, 89), 15: (90, 91), 18: (92, 93),
                    20: (94, 95)}
CLAIMED_REGIONS = (set(START_POINT_REGIONS) | set(PROGRESS_REGIONS) | set(QUICK_RACE_BUTTON_REGIONS)
                   | set(TRACK_MAP_REGIONS.values()))

# Groups of the career map. The sectors' map groups (82-85) hang under the map's own group 37 and
# their event-select groups (48-51) under the event window's group 38, so each shows only on its
# screen; the marker groups 46 and 47 serve every sector.
MAP_GROUPS = (82, 83, 84, 85)
EVENT_SELECT_GROUPS = (48, 49, 50, 51)
VIEW_GROUPS = (78, 79, 80, 81)  # each sector view's backdrop and window, under its event-select group
PREVIEW_GROUP, MARKER_UNCLEARED, MARKER_CLEARED = 44, 46, 47
# Meshes of each sector's events: start point on the map, preview, start point in the view.
MAP_START_POINTS = (range(289, 297), range(312, 320), range(335, 343), None)
PREVIEWS = (range(241, 249), range(249, 257), range(257, 265), None)
VIEW_START_POINTS = (range(281, 289), range(304, 312), range(327, 335), range(350, 355))
DISTRICT_GLOWS = (297, 320, 343)  # a sector's rectangle lit by its zoom
DRIFT_BADGE = range(323, 325)
# Animations: each sector's zoom, second transition and event-select intro; the shared loop (the
# selected event's marker) and backdrop animations; the drift yard's intro and backdrop.
SECTOR_ANIMS = ((89, 90, 91), (92, 93, 94), (95, 96, 97), (-1, -1, 85))
LOOP_ANIM, BACKDROP_ANIM, DRIFT_BACKDROP_ANIM = 82, 84, 83
MAP_FADE = 300  # covers the map while a sector view opens and uncovers it on the way back
PRIZE_STRIP = 303  # the event window's prize row; the window writes the prize while it shows
EVENT_TITLE_STRIP_HEIGHT = 46  # the event window's title strip


def sector_quads(sector):
    """The nine quad ids of a sector's record in events.bin: map group, event-select group, zoom,
    second transition and intro animations, uncleared and cleared marker groups, loop and backdrop
    animations."""
    zoom, second, intro = SECTOR_ANIMS[sector]
    backdrop = DRIFT_BACKDROP_ANIM if sector == 3 else BACKDROP_ANIM
    return (MAP_GROUPS[sector], EVENT_SELECT_GROUPS[sector], zoom, second, intro, MARKER_UNCLEARED, MARKER_CLEARED,
            LOOP_ANIM, backdrop)


def event_quads(sector, event):
    """The four quad ids of an event: start point on the map, preview, start point in the sector
    view, selected start point (none: the marker groups mark the selected event)."""
    def at(ranges):
        return ranges[event] if ranges is not None else -1

    return at(MAP_START_POINTS[sector]), at(PREVIEWS[sector]), at(VIEW_START_POINTS[sector]), -1


def track_picture(track, quick_race=False, grey=False):
    """The texture name of a track's map picture."""
    from . import names, textures

    for row in names.TEXTURE_ROWS:
        if row in names.RESERVED_ROWS:
            continue
        x = textures.texture_name(row)
        from .menuart import track_of_texture

        if track_of_texture(x) == (track, grey) and x.startswith("QuickRace_") == quick_race:
            return x
    raise ValueError(f"no picture of track {track}")


def claimed_pictures():
    """{region: (texture, cut or None)} of every region number claimed here."""
    from .menuart import PROGRESS_ROWS, PROGRESS_TEXTURE

    out = {r: (x, None) for r, x in {**START_POINT_REGIONS, **QUICK_RACE_BUTTON_REGIONS}.items()}
    row = 128 // PROGRESS_ROWS
    for i, r in enumerate(PROGRESS_REGIONS):
        out[r] = (PROGRESS_TEXTURE, (0, i * row, 128, row))
    for track, r in TRACK_MAP_REGIONS.items():
        out[r] = (track_picture(track), None)
    return out


def _centred(L, n, group, region, note, centre, size, **kw):
    """A quad by its centre on the 1024 x 600 screen."""
    L.mesh(n, group, region, note, x=centre[0], y=centre[1], width=size[0], height=size[1], anchor=0, **kw)


def career_map(L):
    """Group 25 (under the front end's 16): the map picture 235, the progress badge 236, the title
    plate 237, the locks 238/239 of sectors 1 and 2, the next-race marker 240 (pulsed by 81).
    Group 37 (the map's own quads) holds the fade 300 (drawn by the map's own pass, over all) and the
    sectors' map groups 82-85 with the events' start points; group 38 (the sector views) the prize strip 303, the previews (44), the
    selected event's markers (46, 47) and the sectors' event-select groups 48-51, each with its
    view's backdrop and window (78-81) and its start points. Group 39 is the leaderboard."""
    from .quadlayout import CENTRE, ONE, SCOPE_MAP, _fade, _picture

    L.group(25, "career map", meshes=range(235, 241), parent=16, visible=False)
    L.mesh(235, 25, 104, "career map: the city, the whole screen", width=-1, height=-1, anchor=CENTRE, layer=0)
    _centred(L, 236, 25, PROGRESS_REGIONS[0], "career map: progress badge (regions 125-127 by open sectors)",
             (W // 2, 566), (132, 44), layer=2)
    _centred(L, 237, 25, 99, "career map: plate under the map's title", (190, 541), (360, 60), layer=1,
             alpha=ONE * 3 // 4)
    # The locks and the marker are drawn with the map, under a sector view's backdrop (layer 3 up).
    for m, s in ((238, 1), (239, 2)):
        _centred(L, m, 25, LOCKED, f"career map: lock of sector {s}", careermap.sector_centre(s), (72, 72), layer=2,
                 visible=False)
    _centred(L, 240, 25, _picture(113), "career map: next-race marker, centred on its sector by the game",
             careermap.sector_centre(0), (96, 96), layer=2, visible=False)
    L.anim(81, "next-race marker pulse", [(240, 2), (240, 3)],
           [(350, [80 * ONE, 80 * ONE]), (350, [120 * ONE, 120 * ONE]), (0, [80 * ONE, 80 * ONE])])

    L.group(37, "career map: the map's own quads", meshes=range(300, 303), parent=25, visible=False)
    L.mesh(MAP_FADE, 37, 84, "career map: fade over the map while a sector view opens", width=-1, height=-1,
           anchor=CENTRE, layer=9, scope=SCOPE_MAP, alpha=0)
    L.mesh(301, 37, _picture(109), "career map: sweep of light across the map", x=-600, y=0, width=360, height=-1,
           anchor=CENTRE, layer=1, alpha=ONE // 3)
    L.mesh(302, 37, 0, "career map spare", visible=False)
    L.group(38, "career map: sector views", meshes=range(PRIZE_STRIP, PRIZE_STRIP + 1), parent=25, visible=False)
    L.group(39, "leaderboard panel", meshes=range(438, 439), parent=25)
    # Over every start point and marker the map and the views show beside it.
    L.mesh(438, 39, 202, "leaderboard panel; a tap turns the page", x=0, y=0, width=900, height=420,
           anchor=CENTRE, layer=9, visible=False)

    # The sectors' map groups: the start points round each rectangle and the glow its zoom lights.
    for s, g in enumerate(MAP_GROUPS):
        if s < 3:
            meshes = range(MAP_START_POINTS[s].start, DISTRICT_GLOWS[s] + 1)
        else:
            meshes = DRIFT_BADGE
        L.group(g, f"career map: sector {s} on the map, shown while it is open", meshes=meshes, parent=37)
        if s < 3:
            for e, m in enumerate(MAP_START_POINTS[s]):
                _centred(L, m, g, OPEN[0], f"career map: sector {s} event {e} start point",
                         careermap.map_start_point(s, e), (careermap.START_POINT_SIZE,) * 2, layer=4)
            x, y, w, h = SECTOR_RECTS[s]
            _centred(L, DISTRICT_GLOWS[s], g, _picture(109), f"career map: sector {s} lit by its zoom",
                     careermap.sector_centre(s), (w + 40, h + 40), layer=3, alpha=0)
        else:
            x, y, w, h = SECTOR_RECTS[3]
            _centred(L, DRIFT_BADGE[0], g, _picture(121), "career map: drift yard glow", careermap.sector_centre(3),
                     (w, h), layer=2, alpha=ONE // 2)
            _centred(L, DRIFT_BADGE[1], g, _picture(101), "career map: drift yard badge", careermap.sector_centre(3),
                     (72, 72), layer=3)

    # The sector views, under the event window's group 38.
    L.mesh(PRIZE_STRIP, 38, 89, "sector view: prize ribbon; the prize is written on it while it shows", x=0,
           y=437 - H // 2, width=-1, height=40, anchor=CENTRE, layer=5, alpha=ONE // 2)
    L.group(PREVIEW_GROUP, "sector views: each event's track map", meshes=range(241, 265), parent=38)
    for s in range(3):
        for e, m in enumerate(PREVIEWS[s]):
            from .events import game_sectors

            track = game_sectors()[s].events[e].track
            region = TRACK_MAP_REGIONS.get(track, _picture(104))
            _centred(L, m, PREVIEW_GROUP, region, f"sector {s} view: event {e}'s track map (animation 98)",
                     careermap.preview_centre(s), (careermap.PREVIEW_SIZE,) * 2, layer=4, visible=False)
    L.group(45, "sector views spare", parent=38, visible=False)
    for g, meshes, region, glow, note in ((MARKER_UNCLEARED, range(298, 300), 146, 113, "open"),
                                          (MARKER_CLEARED, range(321, 323), 152, 121, "cleared")):
        L.group(g, f"sector views: marker of the selected event, {note}", meshes=meshes, parent=38, visible=False)
        _centred(L, meshes[0], g, _picture(glow), f"selected {note} event: glow ring (loop animation)", (0, 0),
                 (96, 96), layer=7)
        _centred(L, meshes[1], g, region, f"selected {note} event: start point", (0, 0),
                 (careermap.VIEW_START_POINT_SIZE + 12,) * 2, layer=8)
    L.anim(LOOP_ANIM, "the selected event's glow rings pulse", [(298, 2), (298, 3), (321, 2), (321, 3)],
           [(400, [80 * ONE] * 4), (400, [120 * ONE] * 4), (0, [80 * ONE] * 4)])

    backdrops = (108, 107, 106, 103)  # harbour, downtown, ridge, drift yard
    # The event window and its title strip: the front end writes the event's title with its
    # baseline at 104/320 of the height less 2/320 (48/320 in the drift yard), its capitals and
    # their accents reaching 20 pixels above the baseline, and the rows from one row height
    # (16/320) under it; the strip stands round the title, clear of the rows, 10 pixels under the
    # window's top.
    window = []
    for s, (left, right, bottom) in enumerate(((16, 500, 500), (524, 1008, 500), (524, 1008, 500), (330, 1008, 330))):
        title = (48 if s == 3 else 104) * H // 320 - 2 * H // 320
        strip_top = title - 8 - EVENT_TITLE_STRIP_HEIGHT // 2
        window.append((left, strip_top - 10, right, bottom))
    for s, (g, view) in enumerate(zip(EVENT_SELECT_GROUPS, VIEW_GROUPS)):
        first = 265 + 4 * s
        L.group(g, f"sector {s} view: its events' start points", meshes=VIEW_START_POINTS[s], parent=38,
                visible=False)
        for e, m in enumerate(VIEW_START_POINTS[s]):
            _centred(L, m, g, OPEN[1 if s == 3 else 0], f"sector {s} view: event {e} start point (tap target)",
                     careermap.view_start_point(s, e), (careermap.VIEW_START_POINT_SIZE,) * 2, layer=6)
        L.group(view, f"sector {s} view: backdrop and window", meshes=range(first, first + 4), parent=g)
        L.mesh(first, view, _picture(backdrops[s]), f"sector {s} view: backdrop", width=-1, height=-1,
               anchor=CENTRE, layer=3)
        left, top, right, bottom = window[s]
        _centred(L, first + 1, view, 110, f"sector {s} view: event window",
                 ((left + right) // 2, (top + bottom) // 2), (right - left, bottom - top), layer=4,
                 alpha=ONE * 7 // 8)
        _centred(L, first + 2, view, 99, f"sector {s} view: window title strip round the event's title",
                 ((left + right) // 2, top + 10 + EVENT_TITLE_STRIP_HEIGHT // 2),
                 (right - left - 20, EVENT_TITLE_STRIP_HEIGHT), layer=5)
        _centred(L, first + 3, view, _picture(105), f"sector {s} view: frame round the open side",
                 careermap.view_centre(s), (500, 400) if s < 3 else (W - 40, 150), layer=4, alpha=ONE // 2)

    # The animations the sectors name.
    for s in range(3):
        zoom, second, intro = SECTOR_ANIMS[s]
        glow = DISTRICT_GLOWS[s]
        x, y, w, h = SECTOR_RECTS[s]
        L.anim(zoom, f"sector {s}: its rectangle lights up and swells as the map zooms in",
               [(glow, 4), (glow, 2), (glow, 3)],
               [(200, [0, (w + 40) * ONE, (h + 40) * ONE]), (200, [ONE, (w + 80) * ONE, (h + 80) * ONE]),
                (0, [0, (w + 160) * ONE, (h + 160) * ONE])])
        L.anim(second, f"sector {s}: the map fades out (forward) or back in (backward)", *_fade(MAP_FADE, 250, 0, ONE))
    for s in range(4):
        intro = SECTOR_ANIMS[s][2]
        first = 265 + 4 * s
        window_mesh = first + 1
        side = -600 if s == 0 else 600
        L.anim(intro, f"sector {s} view: the backdrop fades in and the window slides in (forward) or out "
               "(backward)", [(first, 4), (window_mesh, 0), (first + 2, 0), (first + 3, 4)],
               [(300, [0, side * ONE, side * ONE, 0]), (0, [ONE, 0, 0, ONE // 2])])
    for n, note in ((BACKDROP_ANIM, "sector views"), (DRIFT_BACKDROP_ANIM, "drift yard view")):
        L.anim(n, f"{note}: the prize strip fades in", *_fade(PRIZE_STRIP, 600, 0, ONE * 3 // 4))


# The quick race's track page: three columns of two slots (the left one off screen until a slide
# brings it in), COLUMN_STEP apart; slot s is in column s // 2 - 1 and row s % 2.
COLUMN_CENTRES = (262 - 500, 262, 762)
COLUMN_STEP = 500
ROW_CENTRES = (219, 418)
SLOT_SIZE = (420, 186)
TRACK_MAP_QUAD = 140


def _slot_centre(s):
    return COLUMN_CENTRES[s // 2], ROW_CENTRES[s % 2]


def quick_race(L):
    """The quick race. Group 3, the event page: the info panel 44 on the right (its left edge bounds
    the scrollers, its centre x places the track map), the rows 45 (difficulty), 49 (event type)
    and 53 (car) whose centres place the row labels, the scrollers' swipe areas 46 and 50 and value
    boxes 48 and 52, their swipe hints 47 and 51. Group 4, the track page: per slot s (0-5) the
    open backing 54 + s, the locked backing 64 + s and its padlock 74 + s; the highlights 60-63 of
    the visible slots 56-59; the arrows 70 and 71 with their highlights 72 and 73; the tracks' map
    quads 80-95 (shown and locked), placed by the game. Animations 26 and 27 slide the slots one
    column right (26, back to rest at its end) and from one column right back to rest (27)."""
    from .quadlayout import ONE, OFFSET_X, _picture, _two_keyframes

    L.group(3, "quick race: event page", meshes=range(44, 54), visible=False)
    _centred(L, 44, 3, _picture(41), "quick race: info panel; the track map stands at its centre x",
             (791, 330), (438, 436), layer=1)
    rows = {45: ("difficulty", 202), 49: ("event type", 322), 53: ("car", 540)}
    for m, (what, y) in rows.items():
        _centred(L, m, 3, 89, f"quick race: {what} row; its centre y places the row's label", (290, y), (540, 64),
                 layer=1)
    # A scroller's items stand its swipe area's width / 3 + 34 apart (the game's rule): the side items
    # keep clear of the row's label on the left, of the swipe hint on the right and of the value box
    # between them in every language.
    for hit, hint, box, y, what, width in ((46, 47, 48, 202, "difficulty", 210),
                                           (50, 51, 52, 322, "event type", 246)):
        _centred(L, hit, 3, _picture(42), f"quick race: {what} scroller's swipe area", (294, y), (width, 52),
                 layer=2, alpha=ONE // 3)
        _centred(L, hint, 3, _picture(149), f"quick race: {what} scroller's swipe hint", (510, y), (36, 36),
                 layer=3, alpha=ONE * 2 // 3)
        _centred(L, box, 3, _picture(43), f"quick race: {what} scroller's value box", (294, y), (126, 44), layer=3)

    L.group(4, "quick race: track page", meshes=range(54, 96), visible=False)
    for s in range(6):
        centre = _slot_centre(s)
        _centred(L, 54 + s, 4, _picture(33), f"quick race: slot {s}, open", centre, SLOT_SIZE, layer=2)
        _centred(L, 64 + s, 4, _picture(34), f"quick race: slot {s}, locked", centre, SLOT_SIZE, layer=2,
                 visible=False)
        _centred(L, 74 + s, 4, LOCKED, f"quick race: slot {s}, padlock", (centre[0] - 120, centre[1] + 30), (56, 56),
                 layer=4, visible=False)
    for h in range(4):
        _centred(L, 60 + h, 4, _picture(35), f"quick race: highlight of slot mesh {56 + h}", _slot_centre(2 + h),
                 (SLOT_SIZE[0] + 40, SLOT_SIZE[1] + 40), layer=5, visible=False)
    for m, glow, x, image, glow_image, what in ((70, 72, 24, 37, 39, "left"), (71, 73, W - 24, 36, 38, "right")):
        _centred(L, m, 4, _picture(image), f"quick race: {what} arrow", (x, 318), (48, 96), layer=3)
        _centred(L, glow, 4, _picture(glow_image), f"quick race: {what} arrow highlight", (x, 318), (72, 120),
                 layer=4, visible=False)
    for track, (shown, locked) in TRACK_MAP_MESHES.items():
        for m, grey in ((shown, False), (locked, True)):
            region = _picture(_image_of_texture(track_picture(track, quick_race=True, grey=grey)))
            _centred(L, m, 4, region, f"quick race: map of track {track}" + (", locked" if grey else ""),
                     (-200, -200), (TRACK_MAP_QUAD, TRACK_MAP_QUAD), layer=3, visible=False)
    slides = [m for s in range(6) for m in (54 + s, 64 + s, 74 + s)] + list(range(60, 64))
    L.anim(26, "quick race: the slots slide one column right, then stand at rest again",
           [(m, OFFSET_X) for m in slides], [(250, [0] * len(slides)), (1, [COLUMN_STEP * ONE] * len(slides)),
                                             (0, [0] * len(slides))])
    _two_keyframes(L, 27, "quick race: the slots slide from one column right back to rest",
                   [(m, OFFSET_X) for m in slides], [COLUMN_STEP * ONE] * len(slides), [0] * len(slides))


def _image_of_texture(texture):
    from .quadlayout import _image_of

    return _image_of(texture)
