#!/usr/bin/env python3
"""Draws the 16x16 server, spacer and git-status icons into the resources.

Standard library only: python3 scripts/make-status-icons.py [output-folder]
"""
import os
import struct
import sys
import zlib

SIZE = 16
CLEAR = (0, 0, 0, 0)


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    raw = b''.join(b'\x00' + bytes(c for p in row for c in p) for row in pixels)
    header = struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def server(light):
    """Two stacked server units; the lamps show the environment's colour."""
    px = [[CLEAR] * SIZE for _ in range(SIZE)]
    case = (70, 78, 90, 255)
    face = (150, 158, 170, 255)
    for top in (1, 8):
        for y in range(top, top + 6):
            for x in range(1, 15):
                edge = y in (top, top + 5) or x in (1, 14)
                px[y][x] = case if edge else face
        for x in (3, 4):
            for y in (top + 2, top + 3):
                px[y][x] = light
        for x in range(7, 13):
            px[top + 3][x] = case
    return px


def spacer():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def letter_badge(colour):
    """A filled square with a white "M" for a modified file."""
    px = [[CLEAR] * SIZE for _ in range(SIZE)]
    for y in range(2, 14):
        for x in range(2, 14):
            px[y][x] = colour
    white = (255, 255, 255, 255)
    for y in range(4, 12):
        px[y][4] = white
        px[y][11] = white
    for i in range(3):
        px[5 + i][5 + i] = white
        px[5 + i][10 - i] = white
    return px


ICONS = {
    'server.png': server((160, 160, 160, 255)),
    'server_1.png': server((40, 110, 230, 255)),
    'server_development.png': server((40, 180, 70, 255)),
    'server_production.png': server((230, 40, 40, 255)),
    'spacer.png': spacer(),
    'git_modified.png': letter_badge((220, 140, 20, 255)),
}


def write(icons):
    """Writes name -> pixels as PNG files into the folder given on the
    command line, else the resources folder."""
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'resources')
    for name, pixels in sorted(icons.items()):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(png(pixels))
    print('wrote %d icons to %s' % (len(icons), os.path.normpath(out)))


def main():
    write(ICONS)


if __name__ == '__main__':
    main()
