#!/usr/bin/env python3
"""Draws the 16x16 images of the project tree's context menus into the
resources folder: new folder, new test script, new page, new file, delete,
reformat (indent) and rename.

Standard library only: python3 scripts/make-menu-icons.py [output-folder]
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
EDGE = (90, 90, 90, 255)
GREEN = (40, 150, 60, 255)
GREEN_DARK = (20, 100, 35, 255)


def blank():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def rect(px, x0, y0, x1, y1, fill, edge=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            on_edge = edge and (x in (x0, x1) or y in (y0, y1))
            px[y][x] = edge if on_edge else fill


def plus(px, cx, cy):
    """A small green plus in a white ring: something new."""
    for y in range(cy - 3, cy + 4):
        for x in range(cx - 3, cx + 4):
            if abs(x - cx) <= 3 and abs(y - cy) <= 3 and (abs(x - cx) == 3 or abs(y - cy) == 3):
                px[y][x] = WHITE
    for d in range(-2, 3):
        px[cy][cx + d] = GREEN
        px[cy + d][cx] = GREEN
    px[cy][cx] = GREEN_DARK


def page(px, band=None):
    """A white page with a folded top-right corner; an optional coloured band."""
    for y in range(1, 15):
        for x in range(2, 12):
            if x - 7 > y - 1:  # the cut-off corner
                continue
            edge = x == 2 or y == 14 or y == 1 or x == 11 or x - 7 == y - 1
            px[y][x] = EDGE if edge else WHITE
    for y in range(1, 6):
        px[y][7] = EDGE
    for x in range(7, 12):
        px[5][x] = EDGE
    if band:
        rect(px, 3, 8, 10, 10, band)
    else:
        for y in (8, 10, 12):
            for x in range(4, 10):
                px[y][x] = (170, 170, 170, 255)


def new_folder():
    px = blank()
    yellow, dark = (240, 200, 80, 255), (170, 130, 30, 255)
    rect(px, 0, 3, 6, 5, yellow, dark)
    rect(px, 0, 5, 12, 13, yellow, dark)
    plus(px, 12, 12)
    return px


def new_page(band):
    px = blank()
    page(px, band)
    plus(px, 12, 12)
    return px


def delete():
    """A red cross."""
    px = blank()
    red, dark = (215, 45, 45, 255), (150, 20, 20, 255)
    for i in range(2, 14):
        for w in (-1, 0, 1):
            for x, y in ((i + w, i), (15 - i + w, i)):
                if 0 <= x < SIZE:
                    px[y][x] = dark if w else red
    return px


def indent():
    """Lines of text, the inner ones moved right, with a blue arrow."""
    px = blank()
    grey, blue = (110, 110, 110, 255), (40, 100, 210, 255)
    for y, (x0, x1) in {2: (1, 14), 5: (6, 14), 8: (6, 14), 11: (6, 14), 14: (1, 14)}.items():
        for x in range(x0, x1 + 1):
            px[y][x] = grey
    for x in range(1, 4):
        px[8][x] = blue
    for i in range(3):
        px[8 - i][4 - i + 1] = blue
        px[8 + i][4 - i + 1] = blue
    return px


def rename():
    """A text field with a caret and a pencil."""
    px = blank()
    rect(px, 0, 5, 15, 11, WHITE, EDGE)
    for y in range(6, 11):
        px[y][4] = (20, 20, 20, 255)
    for x in range(2, 4):
        px[8][x] = (120, 120, 120, 255)
    wood, tip = (230, 150, 40, 255), (60, 60, 60, 255)
    for i in range(7):
        x, y = 8 + i, 10 - i
        if 0 <= y < SIZE and x < SIZE:
            px[y][x] = wood
            if x + 1 < SIZE:
                px[y][x + 1] = wood
    px[11][7] = tip
    return px


ICONS = {
    '16_new_folder.png': new_folder(),
    '16_new_spec.png': new_page(GREEN),
    '16_new_page.png': new_page((40, 100, 210, 255)),
    '16_new_file.png': new_page(None),
    '16_delete.png': delete(),
    '16_indent.png': indent(),
    '16_rename.png': rename(),
}


if __name__ == '__main__':
    _status.write(ICONS)
