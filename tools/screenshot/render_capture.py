#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Renders a tmux pane capture with colours (tmux capture-pane -e -p) to a PNG.

    render_capture.py CAPTURE.txt OUT.png [FONT.ttf]

Knows what the program draws: SGR colours 30-37/90-97, 40-47/100-107, 38;5 and 48;5
(the 256-colour cube and greys), bold, reverse and reset. Needs python3-pil and a
monospace TrueType font (fonts-dejavu-core).
"""
import re
import sys

from PIL import Image, ImageDraw, ImageFont

BASE = [(0, 0, 0), (170, 0, 0), (0, 170, 0), (170, 85, 0), (0, 0, 170), (170, 0, 170),
        (0, 170, 170), (170, 170, 170), (85, 85, 85), (255, 85, 85), (85, 255, 85),
        (255, 255, 85), (85, 85, 255), (255, 85, 255), (85, 255, 255), (255, 255, 255)]


def colour256(n):
    if n < 16:
        return BASE[n]
    if n < 232:
        n -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return (steps[n // 36], steps[n // 6 % 6], steps[n % 6])
    grey = 8 + (n - 232) * 10
    return (grey, grey, grey)


# Line-drawing characters as the directions their lines leave the cell's centre in
# (up, down, left, right) and whether they are double; the font's glyphs do not span a
# whole cell, so these are drawn as lines.
LINES = {}
for chars, double in (("─│┌┐└┘├┤┬┴┼", False), ("═║╔╗╚╝╠╣╦╩╬", True)):
    for ch, dirs in zip(chars, ("lr", "ud", "dr", "dl", "ur", "ul", "udr", "udl", "dlr", "ulr",
                                "udlr")):
        LINES[ch] = (dirs, double)
SHADES = {"░": 0.25, "▒": 0.5, "▓": 0.75, "█": 1.0}


def blend(a, b, share):
    return tuple(round(x * (1 - share) + y * share) for x, y in zip(a, b))


def draw_cell(draw, font, box, ch, fg, bg):
    x0, y0, x1, y1 = box
    draw.rectangle(box, fill=bg)
    cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
    if ch in LINES:
        dirs, double = LINES[ch]
        for offset in ((-1, 1) if double else (0,)):
            if "u" in dirs:
                draw.line((cx + offset, y0, cx + offset, cy), fill=fg)
            if "d" in dirs:
                draw.line((cx + offset, cy, cx + offset, y1), fill=fg)
            if "l" in dirs:
                draw.line((x0, cy + offset, cx, cy + offset), fill=fg)
            if "r" in dirs:
                draw.line((cx, cy + offset, x1, cy + offset), fill=fg)
    elif ch in SHADES:
        draw.rectangle(box, fill=blend(bg, fg, SHADES[ch]))
    elif ch == "▀":
        draw.rectangle((x0, y0, x1, cy), fill=fg)
    elif ch == "▄":
        draw.rectangle((x0, cy + 1, x1, y1), fill=fg)
    elif ch != " ":
        draw.text((x0, y0 + 1), ch, font=font, fill=fg)


def cells(text):
    """Yields rows of (char, fg, bg) cells."""
    fg, bg, bold, reverse = 7, 0, False, False
    for line in text.split("\n"):
        row = []
        for part in re.split(r"(\x1b\[[0-9;]*m)", line):
            match = re.fullmatch(r"\x1b\[([0-9;]*)m", part)
            if not match:
                for ch in part:
                    f, b = (bg, fg) if reverse else (fg, bg)
                    if bold and isinstance(f, int) and f < 8:
                        f += 8
                    row.append((ch, f, b))
                continue
            codes = [int(c) if c else 0 for c in match.group(1).split(";")]
            i = 0
            while i < len(codes):
                c = codes[i]
                if c == 0:
                    fg, bg, bold, reverse = 7, 0, False, False
                elif c == 1:
                    bold = True
                elif c == 22:
                    bold = False
                elif c == 7:
                    reverse = True
                elif c == 27:
                    reverse = False
                elif 30 <= c <= 37:
                    fg = c - 30
                elif 90 <= c <= 97:
                    fg = c - 90 + 8
                elif 40 <= c <= 47:
                    bg = c - 40
                elif 100 <= c <= 107:
                    bg = c - 100 + 8
                elif c == 39:
                    fg = 7
                elif c == 49:
                    bg = 0
                elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                    if c == 38:
                        fg = codes[i + 2]
                    else:
                        bg = codes[i + 2]
                    i += 2
                i += 1
        yield row


def main():
    capture, out = sys.argv[1], sys.argv[2]
    font_path = sys.argv[3] if len(sys.argv) > 3 else \
        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
    with open(capture, encoding="utf-8") as f:
        text = "\n".join(f.read().split("\n")[:25])
    rows = list(cells(text))
    font = ImageFont.truetype(font_path, 13)
    width = round(font.getlength("M"))
    height = 16
    columns = 80
    image = Image.new("RGB", (columns * width, len(rows) * height), (0, 0, 0))
    draw = ImageDraw.Draw(image)
    for y, row in enumerate(rows):
        for x, (ch, fg, bg) in enumerate(row[:columns]):
            box = (x * width, y * height, (x + 1) * width - 1, (y + 1) * height - 1)
            draw_cell(draw, font, box, ch, colour256(fg), colour256(bg))
        # The rest of a row that the capture ended early keeps the last background.
        if row and len(row) < columns:
            last_bg = row[-1][2]
            draw.rectangle((len(row) * width, y * height, columns * width - 1,
                            (y + 1) * height - 1), fill=colour256(last_bg))
    image = image.convert("P", palette=Image.ADAPTIVE, colors=64)
    image.save(out, optimize=True)


if __name__ == "__main__":
    main()
