#!/usr/bin/env python3
"""Draws the 16x16 file-kind icons into the resources folder.

Each icon is a page with a folded corner and a coloured band carrying a short
label in a 3x5 pixel font. Only the standard library is used, so the icons can
be regenerated anywhere: python3 scripts/make-icons.py [output-folder]
"""
import os
import struct
import sys
import zlib

SIZE = 16

# 3x5 glyphs, one string per row, '#' is ink.
FONT = {
    'A': ['.#.', '#.#', '###', '#.#', '#.#'],
    'B': ['##.', '#.#', '##.', '#.#', '##.'],
    'C': ['.##', '#..', '#..', '#..', '.##'],
    'D': ['##.', '#.#', '#.#', '#.#', '##.'],
    'E': ['###', '#..', '##.', '#..', '###'],
    'F': ['###', '#..', '##.', '#..', '#..'],
    'G': ['.##', '#..', '#.#', '#.#', '.##'],
    'H': ['#.#', '#.#', '###', '#.#', '#.#'],
    'I': ['###', '.#.', '.#.', '.#.', '###'],
    'J': ['..#', '..#', '..#', '#.#', '.#.'],
    'L': ['#..', '#..', '#..', '#..', '###'],
    'M': ['#.#', '###', '###', '#.#', '#.#'],
    'N': ['##.', '#.#', '#.#', '#.#', '#.#'],
    'O': ['.#.', '#.#', '#.#', '#.#', '.#.'],
    'P': ['##.', '#.#', '##.', '#..', '#..'],
    'Q': ['.#.', '#.#', '#.#', '##.', '.##'],
    'R': ['##.', '#.#', '##.', '#.#', '#.#'],
    'S': ['.##', '#..', '.#.', '..#', '##.'],
    'T': ['###', '.#.', '.#.', '.#.', '.#.'],
    'U': ['#.#', '#.#', '#.#', '#.#', '###'],
    'V': ['#.#', '#.#', '#.#', '#.#', '.#.'],
    'X': ['#.#', '#.#', '.#.', '#.#', '#.#'],
    'Y': ['#.#', '#.#', '.#.', '.#.', '.#.'],
    '3': ['##.', '..#', '.#.', '..#', '##.'],
    '+': ['...', '.#.', '###', '.#.', '...'],
    '{': ['.##', '.#.', '#..', '.#.', '.##'],
    '}': ['##.', '.#.', '..#', '.#.', '##.'],
}

WHITE = (255, 255, 255, 255)
DARK = (40, 40, 40, 255)

# icon file -> (label, band colour, label colour)
ICONS = {
    'source_test.png': ('TST', (46, 160, 67), WHITE),
    'source_page.png': ('PG', (33, 110, 200), WHITE),
    'source_helper.png': ('HLP', (130, 80, 190), WHITE),
    'source_selected.png': ('DBG', (230, 120, 20), WHITE),
    'source_text.png': ('TXT', (120, 120, 120), WHITE),
    'source_xml.png': ('XML', (0, 128, 128), WHITE),
    'source_html.png': ('HTM', (220, 80, 40), WHITE),
    'source_css.png': ('CSS', (40, 90, 220), WHITE),
    'source_ruby.png': ('RB', (190, 20, 30), WHITE),
    'source_sql.png': ('SQL', (140, 90, 40), WHITE),
    'document_excel.png': ('XLS', (30, 115, 70), WHITE),
    'source_java.png': ('JAV', (180, 100, 30), WHITE),
    'source_c.png': ('C', (60, 90, 160), WHITE),
    'source_cpp.png': ('C++', (0, 90, 150), WHITE),
    'source_php.png': ('PHP', (110, 120, 180), WHITE),
    'source_h.png': ('H', (100, 60, 150), WHITE),
    'source_batch.png': ('BAT', (70, 70, 70), WHITE),
    'source_javascript.png': ('JS', (240, 210, 40), DARK),
    'source_perl.png': ('PL', (0, 100, 160), WHITE),
    'source_autoit3.png': ('AU3', (50, 120, 200), WHITE),
    'source_python.png': ('PY', (55, 110, 170), (255, 215, 60, 255)),
    'source_yaml.png': ('YML', (200, 50, 120), WHITE),
    'source_nsis.png': ('NSI', (120, 40, 40), WHITE),
    'source_vbscript.png': ('VBS', (70, 110, 60), WHITE),
    'source_shellscript.png': ('SH', (30, 30, 30), (90, 230, 90, 255)),
    'source_image.png': ('IMG', (0, 150, 200), WHITE),
    'source_cucumber.png': ('CUC', (35, 180, 80), WHITE),
    'source_json.png': ('{}', (90, 90, 90), (255, 200, 60, 255)),
}


def draw(label, band, ink):
    px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
    outline = (90, 90, 90, 255)
    paper = (250, 250, 250, 255)
    fold = (205, 205, 205, 255)
    left, right, top, bottom, corner = 2, 13, 0, 15, 4
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if x - (right - corner) > y - top:  # cut-off corner
                continue
            edge = x in (left, right) or y in (top, bottom) or x - (right - corner) == y - top
            px[y][x] = outline if edge else paper
    # The folded flap.
    for y in range(top + 1, top + corner + 1):
        for x in range(right - corner, right - corner + (y - top)):
            px[y][x] = fold
        px[y][right - corner] = outline
    for x in range(right - corner, right):
        px[top + corner][x] = outline
    # A couple of text lines above the band.
    for y in (3, 5):
        for x in range(left + 2, right - corner - 1 if y == 3 else right - 1):
            px[y][x] = (170, 170, 170, 255)
    # Coloured band with the label.
    colour = band + (255,)
    for y in range(7, 14):
        for x in range(1, 15):
            px[y][x] = colour
    width = len(label) * 4 - 1
    x0 = 1 + (14 - width + 1) // 2
    for i, ch in enumerate(label):
        glyph = FONT[ch]
        for gy, row in enumerate(glyph):
            for gx, cell in enumerate(row):
                if cell == '#':
                    px[8 + gy][x0 + i * 4 + gx] = ink
    return px


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    raw = b''.join(b'\x00' + bytes(c for p in row for c in p) for row in pixels)
    header = struct.pack('>IIBBBBB', len(pixels[0]), len(pixels), 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'resources')
    for name, (label, band, ink) in sorted(ICONS.items()):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(png(draw(label, band, ink)))
    print('wrote %d icons to %s' % (len(ICONS), os.path.normpath(out)))


if __name__ == '__main__':
    main()
