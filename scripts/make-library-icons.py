#!/usr/bin/env python3
"""Draws the script library's framework pictures "script-<framework>.png".

One 16x16 rounded tile per framework of the pane's choice, in the framework's
colour with a short label in the 3x5 font of make-icons.py (and its PNG
writer). Only the standard library: python3 scripts/make-library-icons.py [output-folder]
"""
import importlib.util
import os
import sys

SIZE = 16
WHITE = (255, 255, 255, 255)
DARK = (40, 40, 40, 255)

# framework (lower case) -> (label, tile colour, label colour)
TILES = {
    'all': ('ALL', (110, 110, 110), WHITE),
    'selenium-ruby': ('SR', (67, 176, 42), WHITE),
    'selenium-js': ('SJ', (240, 210, 40), DARK),
    'selenium-python': ('SP', (55, 110, 170), (255, 215, 60, 255)),
    'rspec': ('RS', (190, 20, 30), WHITE),
    'pytest': ('PT', (0, 150, 200), WHITE),
    'mocha': ('MO', (140, 90, 40), WHITE),
    'watir': ('WA', (230, 120, 20), WHITE),
    'appium-ruby': ('AP', (130, 80, 190), WHITE),
}

EXTRA_GLYPHS = {'W': ['#.#', '#.#', '###', '###', '#.#']}


def load_icons_script():
    here = os.path.dirname(os.path.abspath(__file__))
    spec = importlib.util.spec_from_file_location('make_icons', os.path.join(here, 'make-icons.py'))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def draw(label, tile, ink, font):
    px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
    colour = tile + (255,)
    edge = tuple(max(0, c - 50) for c in tile) + (255,)
    for y in range(1, 15):
        for x in range(1, 15):
            corner = (x in (1, 14)) and (y in (1, 14))
            if corner:
                continue
            border = x in (1, 14) or y in (1, 14)
            px[y][x] = edge if border else colour
    width = len(label) * 4 - 1
    x0 = (SIZE - width) // 2
    for i, ch in enumerate(label):
        for gy, row in enumerate(font[ch]):
            for gx, dot in enumerate(row):
                if dot == '#':
                    px[6 + gy][x0 + i * 4 + gx] = ink
    return px


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'resources')
    icons = load_icons_script()
    font = dict(icons.FONT, **EXTRA_GLYPHS)
    for name, (label, tile, ink) in sorted(TILES.items()):
        with open(os.path.join(out, 'script-%s.png' % name), 'wb') as f:
            f.write(icons.png(draw(label, tile, ink, font)))
    print('wrote %d pictures to %s' % (len(TILES), os.path.normpath(out)))


if __name__ == '__main__':
    main()
