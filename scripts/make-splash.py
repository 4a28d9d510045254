#!/usr/bin/env python3
"""Draws the About box's splash image "solvanta-splash.png" into the resources.

A dark blue band fading to teal, the product name in the blocky 3x5 font of
make-icons.py scaled up (and its PNG writer), and a thin accent line. Only the standard library:
python3 scripts/make-splash.py [output-folder]
"""
import importlib.util
import os
import sys

WIDTH, HEIGHT = 420, 120
SCALE = 8  # pixels per font dot


def load_icons_script():
    here = os.path.dirname(os.path.abspath(__file__))
    spec = importlib.util.spec_from_file_location('make_icons', os.path.join(here, 'make-icons.py'))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def blend(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def draw(text, font):
    left, right = (20, 40, 90), (20, 120, 130)
    pixels = [[blend(left, right, x / (WIDTH - 1)) + (255,) for x in range(WIDTH)] for _ in range(HEIGHT)]
    glyph_w = 3 * SCALE
    gap = SCALE
    total = len(text) * glyph_w + (len(text) - 1) * gap
    x0 = (WIDTH - total) // 2
    y0 = (HEIGHT - 5 * SCALE) // 2 - 6
    for n, ch in enumerate(text):
        rows = font[ch]
        for gy, row in enumerate(rows):
            for gx, dot in enumerate(row):
                if dot != '#':
                    continue
                for dy in range(SCALE):
                    for dx in range(SCALE):
                        x = x0 + n * (glyph_w + gap) + gx * SCALE + dx
                        y = y0 + gy * SCALE + dy
                        pixels[y][x] = (255, 255, 255, 255)
    accent_y = y0 + 5 * SCALE + 10
    for y in range(accent_y, accent_y + 3):
        for x in range(x0, x0 + total):
            pixels[y][x] = (250, 190, 60, 255)
    return pixels


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'resources')
    path = os.path.join(out, 'solvanta-splash.png')
    with open(path, 'wb') as f:
        icons = load_icons_script()
        f.write(icons.png(draw('SOLVANTA', icons.FONT)))
    print('wrote %s' % os.path.normpath(path))


if __name__ == '__main__':
    main()
