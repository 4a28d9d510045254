#!/usr/bin/env python3
"""Draws the 16x16 editor margin and tab images into the resources folder:
execution arrow, bookmarks 1 to 5, pausepoint pin, error mark, the two fold
toggles, the idle tab image and the function row icon of the selectors.

Standard library only: python3 scripts/make-editor-icons.py [output-folder]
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

# 3x5 digits for the bookmark numbers.
DIGITS = {
    '1': ['.#.', '##.', '.#.', '.#.', '###'],
    '2': ['##.', '..#', '.#.', '#..', '###'],
    '3': ['##.', '..#', '.#.', '..#', '##.'],
    '4': ['#.#', '#.#', '###', '..#', '..#'],
    '5': ['###', '#..', '##.', '..#', '##.'],
}


def blank():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def disc(px, cx, cy, r, colour, rim=None):
    for y in range(SIZE):
        for x in range(SIZE):
            d = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2
            if d <= r * r:
                px[y][x] = rim if rim and d > (r - 1.2) ** 2 else colour


def execution_arrow():
    """A green disc with a white arrow pointing right."""
    px = blank()
    disc(px, 8, 8, 7, (60, 170, 70, 255), (30, 110, 40, 255))
    for x in range(4, 9):
        px[7][x] = WHITE
        px[8][x] = WHITE
    for i in range(4):
        for y in range(4 + i, 12 - i):
            px[y][9 + i] = WHITE
    return px


def bookmark(digit):
    """A blue ribbon with a notch at the bottom and its number in white."""
    px = blank()
    blue, edge = (40, 100, 210, 255), (20, 60, 150, 255)
    for y in range(1, 15):
        for x in range(3, 13):
            notch = y >= 11 and abs(x + 0.5 - 8) < (y - 10)
            if notch:
                continue
            px[y][x] = edge if x in (3, 12) or y == 1 else blue
    for gy, row in enumerate(DIGITS[digit]):
        for gx, cell in enumerate(row):
            if cell == '#':
                px[3 + gy][7 + gx - 1] = WHITE
    return px


def pin():
    """A red pin head on a grey needle."""
    px = blank()
    disc(px, 8, 5, 4, (220, 50, 50, 255), (150, 20, 20, 255))
    for y in range(9, 15):
        px[y][7] = (110, 110, 110, 255)
        px[y][8] = (150, 150, 150, 255)
    return px


def error_mark():
    """A red disc with a white exclamation mark."""
    px = blank()
    disc(px, 8, 8, 7, (215, 40, 40, 255), (150, 20, 20, 255))
    for y in range(4, 10):
        px[y][7] = WHITE
        px[y][8] = WHITE
    for y in (11, 12):
        px[y][7] = WHITE
        px[y][8] = WHITE
    return px


def toggle(collapsed):
    """A grey triangle: pointing right for a folded block, down for an open one."""
    px = blank()
    grey = (110, 110, 110, 255)
    for i in range(5):
        for j in range(i, 9 - i):
            if collapsed:
                px[4 + j][6 + i] = grey
            else:
                px[6 + i][4 + j] = grey
    return px


def idle():
    """A hollow grey circle: nothing is running."""
    px = blank()
    disc(px, 8, 8, 6, CLEAR, (150, 150, 150, 255))
    return px


def function():
    """A purple rounded square with a white italic-looking f."""
    px = blank()
    purple, edge = (130, 70, 190, 255), (90, 40, 140, 255)
    for y in range(2, 14):
        for x in range(2, 14):
            corner = (x in (2, 13)) and (y in (2, 13))
            if not corner:
                px[y][x] = edge if x in (2, 13) or y in (2, 13) else purple
    glyph = ['..##', '.#..', '####', '.#..', '.#..', '.#..', '#...']
    for row, line in enumerate(glyph):
        for col, mark in enumerate(line):
            if mark == '#':
                px[4 + row][6 + col] = WHITE
    return px


ICONS = {
    'bullet_go.png': execution_arrow(),
    'pin-small.png': pin(),
    'error_at_line.png': error_mark(),
    'toggle_small.png': toggle(True),
    'toggle_small_collapse.png': toggle(False),
    'idle-mac.png': idle(),
    'function.png': function(),
}
for n in '12345':
    ICONS['bookmark_%s.png' % n] = bookmark(n)


if __name__ == '__main__':
    _status.write(ICONS)
