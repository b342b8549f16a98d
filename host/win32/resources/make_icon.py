#!/usr/bin/env python3
"""Draws the program icon (a white page with lines of text and a red ribbon on a teal rounded
square) and writes it as app_icon.ico: one 48 by 48 image, 32 bits with an alpha channel.

    python3 make_icon.py [out.ico]
"""
import struct
import sys
from pathlib import Path

SIZE = 48
SAMPLES = 4  # per axis, for anti-aliased edges


def rounded_square(x, y, left, top, right, bottom, radius):
    if not (left <= x < right and top <= y < bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def page(x, y):
    left, top, right, bottom, fold = 13.0, 8.0, 35.0, 40.0, 8.0
    if not (left <= x < right and top <= y < bottom):
        return None
    # The folded corner: the triangle above the diagonal is cut away, the one below is the flap.
    dx, dy = x - (right - fold), y - top
    if dx > 0 and dy < fold:
        if dx > dy:
            return None
        return (178, 223, 219)
    return (255, 255, 255)


def text_line(x, y):
    for row, end in ((21, 31), (26, 31), (31, 31), (36, 26)):
        if 17 <= x < end and row <= y < row + 2:
            return True
    return False


def ribbon(x, y):
    left, right, top, bottom = 17.0, 22.0, 8.0, 17.0
    if not (left <= x < right and top <= y < bottom):
        return False
    # A notch at the bottom end.
    middle = (left + right) / 2
    return y < bottom - 2 + abs(x - middle) * 0.8


def colour_at(x, y):
    """The colour (r, g, b, a) of one sample point."""
    if not rounded_square(x, y, 1, 1, 47, 47, 9):
        return (0, 0, 0, 0)
    t = y / SIZE
    colour = (int(0 + 0 * t), int(137 - 60 * t), int(123 - 59 * t))  # teal, darker downwards
    paper = page(x, y)
    if paper:
        colour = paper
        if text_line(x, y):
            colour = (84, 110, 122)
    if ribbon(x, y):
        colour = (229, 57, 53)
    return colour + (255,)


def render():
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            total = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    r, g, b, a = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    total[3] += a
            alpha = total[3] / (SAMPLES * SAMPLES)
            if total[3]:
                rgb = [round(c / total[3]) for c in total[:3]]
            else:
                rgb = [0, 0, 0]
            row.append((rgb[0], rgb[1], rgb[2], round(alpha)))
        pixels.append(row)
    return pixels


def ico(pixels):
    colour = bytearray()
    for row in reversed(pixels):  # bottom-up
        for r, g, b, a in row:
            colour += bytes((b, g, r, a))
    mask_stride = ((SIZE + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(colour) + len(mask),
                         0, 0, 0, 0)
    image = header + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("app_icon.ico")
    out.write_bytes(ico(render()))


if __name__ == "__main__":
    main()
