#!/usr/bin/env python3
"""Draws the 16x16 row icons of the editor's insert pop-ups into the
resources folder: helper function, framework member, model attribute and
snippet.

Standard library only: python3 scripts/make-popup-icons.py [output-folder]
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


def blank():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def glyph(px, rows, x0, y0, colour):
    for dy, row in enumerate(rows):
        for dx, mark in enumerate(row):
            if mark == '#':
                px[y0 + dy][x0 + dx] = colour


def file_helper():
    """A sheet of paper with a folded corner and a green wrench-like h."""
    px = blank()
    paper, edge = (250, 250, 250, 255), (120, 120, 120, 255)
    for y in range(1, 15):
        for x in range(3, 13):
            if x >= 9 and y <= 13 - x + 9 - 9 + 4 and y < 5 and x - 9 > y - 1:
                continue  # the folded corner
            px[y][x] = edge if x in (3, 12) or y in (1, 14) else paper
    glyph(px, ['#...', '#...', '###.', '#..#', '#..#', '#..#'], 6, 6, (40, 140, 60, 255))
    return px


def node_select_next():
    """Three blue nodes on a line, the last one ringed: the next member."""
    px = blank()
    blue = (40, 100, 210, 255)
    for x in range(2, 14):
        px[8][x] = (150, 170, 200, 255)
    for cx in (3, 8):
        for y in range(7, 10):
            for x in range(cx - 1, cx + 2):
                px[y][x] = blue
    for y in range(5, 12):
        for x in range(10, 16):
            d = (x + 0.5 - 12.5) ** 2 + (y + 0.5 - 8.5) ** 2
            if d <= 9:
                px[y][x] = blue if d <= 3 else (20, 60, 150, 255)
    return px


def file_commander():
    """An orange tag with a white dot: an attribute of a model."""
    px = blank()
    orange, edge = (240, 150, 40, 255), (180, 100, 20, 255)
    for y in range(3, 13):
        for x in range(2, 14):
            if x > 10 and abs(y + 0.5 - 8) > 13.5 - x:
                continue  # the tag's pointed end
            px[y][x] = edge if y in (3, 12) or x == 2 else orange
    for y in (7, 8):
        for x in (5, 6):
            px[y][x] = WHITE
    return px


def arrow_small():
    """A small dark arrow pointing right."""
    px = blank()
    dark = (70, 70, 70, 255)
    for x in range(3, 10):
        px[7][x] = dark
        px[8][x] = dark
    for i in range(4):
        for y in range(4 + i, 12 - i):
            px[y][9 + i] = dark
    return px


ICONS = {
    'file_helper.png': file_helper(),
    'node-select-next.png': node_select_next(),
    '16_file_commander.png': file_commander(),
    'arrow-000-small.png': arrow_small(),
}


if __name__ == '__main__':
    _status.write(ICONS)
