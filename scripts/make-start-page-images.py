#!/usr/bin/env python3
"""Draws the start page's pictures into the resources folder.

"logo_48.png": the product's mark, a teal disc holding a white check.
"cover_web_testing.png" and "cover_video_tutorials.png": the two cover
pictures the start page shows beside its links, a colour band with a title in
the 3x5 font of make-icons.py (and its PNG writer). Only the standard library:
python3 scripts/make-start-page-images.py [output-folder]
"""
import importlib.util
import os
import sys

EXTRA_GLYPHS = {'W': ['#.#', '#.#', '###', '###', '#.#'], ' ': ['...', '...', '...', '...', '...'],
                'K': ['#.#', '#.#', '##.', '#.#', '#.#'], 'Z': ['###', '..#', '.#.', '#..', '###']}


def load_icons_script():
    here = os.path.dirname(os.path.abspath(__file__))
    spec = importlib.util.spec_from_file_location('make_icons', os.path.join(here, 'make-icons.py'))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def logo():
    size = 48
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if d <= 22:
                t = y / (size - 1)
                px[y][x] = (int(20 + 10 * t), int(140 - 40 * t), int(150 - 30 * t), 255)
            elif d <= 23:
                px[y][x] = (15, 90, 100, 255)
    # A check mark, four pixels thick.
    for i in range(9):
        for w in range(4):
            px[24 + i - w][12 + i] = (255, 255, 255, 255)
    for i in range(17):
        for w in range(4):
            px[32 - i - w][20 + i] = (255, 255, 255, 255)
    return px


def cover(title, left, right, font, width=240, height=135, scale=4):
    def blend(t):
        return tuple(int(left[i] + (right[i] - left[i]) * t) for i in range(3)) + (255,)
    px = [[blend(x / (width - 1)) for x in range(width)] for _ in range(height)]
    glyph_w = 3 * scale
    gap = scale
    total = len(title) * glyph_w + (len(title) - 1) * gap
    x0 = (width - total) // 2
    y0 = (height - 5 * scale) // 2
    for n, ch in enumerate(title):
        for gy, row in enumerate(font[ch]):
            for gx, dot in enumerate(row):
                if dot != '#':
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        px[y0 + gy * scale + dy][x0 + n * (glyph_w + gap) + gx * scale + dx] = (255, 255, 255, 255)
    for y in range(y0 + 5 * scale + 8, y0 + 5 * scale + 11):
        for x in range(x0, x0 + total):
            px[y][x] = (250, 190, 60, 255)
    return px


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'resources')
    icons = load_icons_script()
    font = dict(icons.FONT, **EXTRA_GLYPHS)
    pictures = {
        'logo_48.png': logo(),
        'cover_web_testing.png': cover('WEB TESTS', (20, 40, 90), (20, 120, 130), font),
        'cover_video_tutorials.png': cover('VIDEOS', (90, 30, 80), (200, 90, 40), font),
    }
    for name, pixels in sorted(pictures.items()):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(icons.png(pixels))
    print('wrote %d pictures to %s' % (len(pictures), os.path.normpath(out)))


if __name__ == '__main__':
    main()
