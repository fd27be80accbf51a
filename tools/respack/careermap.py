"""Where the career map and the sector views put things on the 1024 x 600 screen: the sectors'
touch rectangles (stored in events.bin, drawn in the map picture), the events' start points on
the map and in the sector views, and the place of the track map behind a sector view. The
events (events.py), the quads (mapquads.py) and the pictures (menuart.py) all read them here, so
the picture, the touch areas and the markers agree.
"""

import math

W, H = 1024, 600

# (x, y, width, height) of each sector on the map, edges included: the harbour by the water on the
# left, downtown in the middle, the ridge on the right, and the drift yard (reached from the main
# menu, never tapped on the map) at the bottom between the harbour and the ridge.
SECTOR_RECTS = ((60, 250, 340, 230), (420, 110, 290, 240), (720, 240, 280, 240), (430, 410, 260, 110))
CITY_SECTORS = 3  # the sectors the map's touch test walks
EVENTS_PER_SECTOR = (8, 8, 8, 5)

START_POINT_SIZE = 44  # a start point's quad on the map and in the sector views
VIEW_START_POINT_SIZE = 56


def sector_centre(sector):
    x, y, w, h = SECTOR_RECTS[sector]
    return x + w // 2, y + h // 2


def map_start_point(sector, event):
    """Centre of an event's start point on the career map: round an ellipse inside the sector's
    rectangle, clear of its centre where the next-race marker and the lock sit."""
    x, y, w, h = SECTOR_RECTS[sector]
    n = EVENTS_PER_SECTOR[sector]
    if sector == 3:  # a row across the drift yard
        return x + w * (2 * event + 1) // (2 * n), y + h * 2 // 3
    a = math.radians(-150 + event * 360 / n)
    return round(x + w / 2 + w * 0.36 * math.cos(a)), round(y + h / 2 + h * 0.34 * math.sin(a))


# The sector views: the event window stands on one side (where the event select writes its rows),
# the view with the start points on the other.
def view_centre(sector):
    """Centre of a sector view's open side: right of the window for the harbour, left for the
    others; the drift yard's start points run along the bottom under its window."""
    return ((766, 330), (262, 330), (262, 330), (W // 2, 420))[sector]


def view_start_point(sector, event):
    """Centre of an event's start point in its sector view: a winding road of start points."""
    cx, cy = view_centre(sector)
    n = EVENTS_PER_SECTOR[sector]
    if sector == 3:
        return 170 + event * (W - 340) // (n - 1), cy + (36 if event % 2 else -20)
    return cx - 196 + event * 392 // (n - 1), round(cy + 120 * math.sin(event * 1.05 + 0.4))


# The track map picture: the course lies in its lower part (TRACK_MAP_BOX of the picture), so that
# the quick race's event page can write the event's facts above the course.
TRACK_MAP_SIZE = 256
TRACK_MAP_BOX = (14, 96, 242, 222)  # left, top, right, bottom
PREVIEW_SIZE = 400  # an event's track map behind its sector view


def preview_centre(sector):
    """Centre of the preview quad that lays the course's box over the view's centre."""
    cx, cy = view_centre(sector)
    box_mid = (TRACK_MAP_BOX[1] + TRACK_MAP_BOX[3]) / 2
    return cx, round(cy - (box_mid - TRACK_MAP_SIZE / 2) * PREVIEW_SIZE / TRACK_MAP_SIZE)
