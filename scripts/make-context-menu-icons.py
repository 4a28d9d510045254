#!/usr/bin/env python3
"""Draws the 16x16 images of the editor's context menu into the resources
folder: go to a step definition (a cucumber with an arrow), create feature
steps (a cucumber with a speech bubble) and show an issue (a blue tracker
badge).

Standard library only: python3 scripts/make-context-menu-icons.py [output-folder]
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location('status_icons', os.path.join(HERE, 'make-status-icons.py'))
_status = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_status)

SIZE = 16
CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
GREEN = (70, 170, 60, 255)
GREEN_DARK = (30, 110, 35, 255)
BLUE = (40, 100, 210, 255)
BLUE_DARK = (20, 60, 150, 255)


def blank():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def cucumber(px, cx, cy, rx, ry):
    """A green oval with darker bumps along it."""
    for y in range(SIZE):
        for x in range(SIZE):
            d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
            if d <= 1.0:
                px[y][x] = GREEN_DARK if d > 0.7 else GREEN
    for x, y in ((cx - 1, cy - int(ry) + 3), (cx + 1, cy), (cx - 1, cy + int(ry) - 3)):
        px[y][x] = GREEN_DARK


def go():
    """The cucumber with a blue arrow pointing right."""
    px = blank()
    cucumber(px, 4, 7, 3.6, 6.5)
    for x in range(8, 14):
        px[11][x] = BLUE
    for i in range(1, 4):
        px[11 - i][14 - i] = BLUE
        px[11 + i][14 - i] = BLUE
    return px


def bubble():
    """The cucumber with a white speech bubble at its top right."""
    px = blank()
    cucumber(px, 5, 9, 3.6, 6.2)
    for y in range(1, 7):
        for x in range(8, 16):
            edge = y in (1, 6) or x in (8, 15)
            px[y][x] = BLUE_DARK if edge else WHITE
    px[7][10] = BLUE_DARK
    px[8][9] = BLUE_DARK
    for x in (10, 12, 14):
        if x < 15:
            px[3][x] = BLUE_DARK
            px[4][x] = BLUE_DARK
    return px


def tracker():
    """A blue diamond with a white centre: an issue of the tracker."""
    px = blank()
    c = 7.5
    for y in range(SIZE):
        for x in range(SIZE):
            d = abs(x - c) + abs(y - c)
            if d <= 7.5:
                px[y][x] = BLUE_DARK if d > 6.5 else BLUE
            if d <= 2.5:
                px[y][x] = WHITE
    return px


ICONS = {
    '16_cucumber_go.png': go(),
    '16_cucumber_bubble.png': bubble(),
    'jira.png': tracker(),
}


if __name__ == '__main__':
    _status.write(ICONS)
