#!/usr/bin/env python3
"""Draws the main icon, app/skarvel.ico: a plan sheet with a route line and a small aircraft,
32 x 32 in the 16 standard colours. Run it after changing the picture and commit its output."""
import struct
import sys
from pathlib import Path

PALETTE = [  # the 16 standard VGA colours, as (red, green, blue)
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, NAVY, SILVER, GRAY, RED, BLUE, WHITE = 0, 4, 7, 8, 9, 12, 15
SIZE = 32


def line(pixels, x0, y0, x1, y1, colour):
    steps = max(abs(x1 - x0), abs(y1 - y0))
    for i in range(steps + 1):
        pixels[(round(y0 + (y1 - y0) * i / steps), round(x0 + (x1 - x0) * i / steps))] = colour


def draw():
    pixels = {}  # (y, x) -> colour; missing pixels are transparent
    left, top, right, bottom, fold = 4, 1, 24, 30, 6
    for y in range(top, bottom + 1):  # the sheet, its top right corner folded over
        for x in range(left, right + 1):
            if x - left + y - top >= 0 and (right - x) + (y - top) >= fold:
                pixels[(y, x)] = WHITE
    line(pixels, left, top, right - fold, top, BLACK)
    line(pixels, right - fold, top, right, top + fold, BLACK)
    line(pixels, right, top + fold, right, bottom, BLACK)
    line(pixels, left, bottom, right, bottom, BLACK)
    line(pixels, left, top, left, bottom, BLACK)
    line(pixels, right - fold, top, right - fold, top + fold, GRAY)
    line(pixels, right - fold, top + fold, right, top + fold, GRAY)
    for y in (5, 8, 11):  # lines of text at the head of the plan
        line(pixels, left + 3, y, right - fold - 2, y, SILVER)
    route = [(7, 27), (11, 20), (17, 17), (20, 11)]
    for (x0, y0), (x1, y1) in zip(route, route[1:]):
        line(pixels, x0, y0, x1, y1, RED)
    for x, y in route:  # the waypoints
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                pixels[(y + dy, x + dx)] = NAVY
    # A small aircraft seen from above, nose up, over the sheet's lower right corner.
    cx = 25
    line(pixels, cx, 16, cx, 30, BLUE)
    line(pixels, cx - 1, 18, cx - 1, 28, BLUE)
    line(pixels, cx + 1, 18, cx + 1, 28, BLUE)
    line(pixels, cx - 6, 23, cx + 6, 23, BLUE)
    line(pixels, cx - 5, 22, cx + 5, 22, BLUE)
    line(pixels, cx - 3, 29, cx + 3, 29, BLUE)
    pixels[(16, cx)] = NAVY
    return pixels


def ico(pixels):
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):  # bitmaps are stored bottom row first
        row = [pixels.get((y, x)) for x in range(SIZE)]
        for x in range(0, SIZE, 2):
            xor.append(((row[x] or 0) << 4) | (row[x + 1] or 0))
        bits = 0
        for x in range(SIZE):
            bits = bits << 1 | (row[x] is None)
        mask += bits.to_bytes(4, "big")
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0, len(xor) + len(mask),
                         0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("skarvel.ico")
    out.write_bytes(ico(draw()))
