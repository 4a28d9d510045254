#!/usr/bin/env python3
"""Draws the 16x16 icons of the git pane (row badges, buttons, menu items)
into the resources.

Standard library only: python3 scripts/make-git-icons.py [output-folder]
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location('status_icons', os.path.join(HERE, 'make-status-icons.py'))
status_icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(status_icons)

SIZE = status_icons.SIZE
CLEAR = status_icons.CLEAR
WHITE = (255, 255, 255, 255)

# 6 x 8 glyphs drawn white on the badges.
GLYPHS = {
    'A': ['..##..', '.#..#.', '#....#', '#....#', '######', '#....#', '#....#', '#....#'],
    'D': ['####..', '#...#.', '#....#', '#....#', '#....#', '#....#', '#...#.', '####..'],
    'L': ['#.....', '#.....', '#.....', '#.....', '#.....', '#.....', '#.....', '######'],
    '!': ['..##..', '..##..', '..##..', '..##..', '..##..', '......', '..##..', '..##..'],
    '?': ['.####.', '#....#', '.....#', '....#.', '...#..', '...#..', '......', '...#..'],
}


def canvas():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def badge(colour, letter):
    """A filled square with a white letter: the status of a changed file."""
    px = canvas()
    for y in range(2, 14):
        for x in range(2, 14):
            px[y][x] = colour
    for row, line in enumerate(GLYPHS[letter]):
        for col, mark in enumerate(line):
            if mark == '#':
                px[4 + row][5 + col] = WHITE
    return px


def arrow(colour, up):
    """A vertical arrow over a bar: push goes up, pull comes down."""
    px = canvas()
    bar = 14 if up else 1
    for x in range(2, 14):
        px[bar][x] = colour
    for y in range(4, 12):
        for x in (7, 8):
            px[y][x] = colour
    tip = 2 if up else 13
    step = 1 if up else -1
    for i in range(5):
        y = tip + i * step
        for x in range(7 - i, 9 + i):
            px[y][x] = colour
    return px


def commit(colour):
    """A commit: a ring on a horizontal line."""
    px = canvas()
    for x in range(0, SIZE):
        for y in (7, 8):
            px[y][x] = colour
    for y in range(SIZE):
        for x in range(SIZE):
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if d <= 20:
                px[y][x] = colour if d >= 8 else WHITE
    return px


def plus(colour):
    """A screen with a green plus: add a file."""
    px = canvas()
    frame = (80, 90, 105, 255)
    for y in range(1, 11):
        for x in range(0, 13):
            edge = y in (1, 10) or x in (0, 12)
            px[y][x] = frame if edge else (205, 220, 240, 255)
    for x in range(4, 9):
        px[12][x] = frame
    for i in range(9, 16):
        px[12][i] = colour
        px[i][12] = colour
        px[11][i] = colour
        px[i][11] = colour
    return px


def diff():
    """Two columns of lines, removed in red and added in green."""
    px = canvas()
    red = (210, 50, 50, 255)
    green = (40, 160, 60, 255)
    for y in (2, 5, 8, 11, 14):
        for x in range(1, 7):
            px[y][x] = red
        for x in range(9, 15):
            px[y][x] = green
    return px


def revert(colour):
    """An arrow that turns back to the left."""
    px = canvas()
    for y in range(SIZE):
        for x in range(SIZE):
            d = (x - 8) ** 2 + (y - 9) ** 2
            if 16 <= d <= 30 and not (x < 8 and y > 9):
                px[y][x] = colour
    # The arrow head at the left end.
    for i in range(4):
        for x in range(2 + i, 6):
            px[9 - i][x] = colour
        px[6 + i][2 + i] = colour
    return px


ICONS = {
    'git_add.png': badge((40, 160, 60, 255), 'A'),
    'git_deleted.png': badge((200, 50, 50, 255), 'D'),
    'git_conflicts.png': badge((150, 60, 170, 255), '!'),
    'git_lost.png': badge((120, 120, 120, 255), 'L'),
    'git_unknown.png': badge((70, 120, 200, 255), '?'),
    'git-pull.png': arrow((40, 110, 200, 255), up=False),
    'git-push.png': arrow((40, 150, 70, 255), up=True),
    'git-commit.png': commit((220, 120, 30, 255)),
    'computer--plus.png': plus((40, 160, 60, 255)),
    'edit-diff.png': diff(),
    'revert.png': revert((60, 100, 190, 255)),
}


if __name__ == '__main__':
    status_icons.write(ICONS)
