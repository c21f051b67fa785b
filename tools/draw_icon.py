#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the program's icon, a list of names on a card on a blue tile, and writes it as a
Windows .ico of 16, 32 and 48 pixels (32-bit, with its alpha). The same bytes every time.
    tools/draw_icon.py packaging/windows/tolmir.ico"""

import struct
import sys

BLUE = (0x1F, 0x4E, 0x8C, 0xFF)
EDGE = (0x14, 0x33, 0x5C, 0xFF)
CARD = (0xF4, 0xF1, 0xE6, 0xFF)
INK = (0x2B, 0x2B, 0x2B, 0xFF)
MARK = (0xD9, 0x8E, 0x04, 0xFF)
CLEAR = (0, 0, 0, 0)


def draw(n):
    """The picture at n x n pixels, rows from the top, each pixel (r, g, b, a)."""
    u = n / 16.0  # the drawing is made on a 16 x 16 grid
    radius = 2.5 * u

    def inside_tile(x, y):
        cx = min(max(x, radius), n - radius)
        cy = min(max(y, radius), n - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius**2

    picture = []
    for row in range(n):
        line = []
        for col in range(n):
            x, y = col + 0.5, row + 0.5
            gx, gy = x / u, y / u
            if not inside_tile(x, y):
                pixel = CLEAR
            elif not inside_tile(x - u * 0.6, y - u * 0.6) or not inside_tile(
                    x + u * 0.6, y + u * 0.6):
                pixel = EDGE
            else:
                pixel = BLUE
            if 3 <= gx < 13 and 2.5 <= gy < 13.5:
                pixel = CARD
                # Four names, the third marked as the one being put right.
                for i, top in enumerate((4, 6.5, 9, 11.5)):
                    if top <= gy < top + 1:
                        if 4.5 <= gx < (11.5 if i % 2 == 0 else 10):
                            pixel = MARK if i == 2 else INK
            line.append(pixel)
        picture.append(line)
    return picture


def bitmap(picture):
    """The icon image as a bottom-up BGRA DIB with its AND mask."""
    n = len(picture)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for line in reversed(picture):
        for r, g, b, a in line:
            pixels += bytes((b, g, r, a))
    mask_stride = ((n + 31) // 32) * 4
    mask = bytearray()
    for line in reversed(picture):
        bits = bytearray(mask_stride)
        for col, (_, _, _, a) in enumerate(line):
            if a == 0:
                bits[col // 8] |= 0x80 >> (col % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def main():
    sizes = (16, 32, 48)
    images = [bitmap(draw(n)) for n in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(sys.argv[1], "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main()
