#!/usr/bin/env python3
"""Draws the home-screen icons of the web page (src/web/page/icon-*.png) with the standard
library only, after the same design as icon.svg: a dark rounded square with a red power key
and three grey keys. Run it again after a change of the design and commit the files."""
import math
import pathlib
import struct
import zlib

PAGE = pathlib.Path(__file__).resolve().parent.parent / "src" / "web" / "page"
BACKGROUND = (0x26, 0x32, 0x38)
POWER = (0xE5, 0x39, 0x35)
KEY = (0xCF, 0xD8, 0xDC)
# Circles as (x, y, radius) in units of the icon's side, as in icon.svg (viewBox 0 0 100 100).
CIRCLES = [((0.50, 0.30, 0.12), POWER), ((0.34, 0.60, 0.07), KEY), ((0.66, 0.60, 0.07), KEY),
           ((0.50, 0.80, 0.07), KEY)]
CORNER = 0.22


def inside_rounded_square(x, y):
    dx = max(CORNER - x, 0.0, x - (1.0 - CORNER))
    dy = max(CORNER - y, 0.0, y - (1.0 - CORNER))
    return dx * dx + dy * dy <= CORNER * CORNER


def pixel(x, y):
    for (cx, cy, r), colour in CIRCLES:
        if math.hypot(x - cx, y - cy) <= r:
            return colour + (255,)
    return BACKGROUND + (255,) if inside_rounded_square(x, y) else (0, 0, 0, 0)


def sample(px, py, size):
    # 4x4 samples a pixel: smooth edges without a drawing library.
    total = [0, 0, 0, 0]
    for sy in range(4):
        for sx in range(4):
            value = pixel((px + (sx + 0.5) / 4) / size, (py + (sy + 0.5) / 4) / size)
            total = [t + v for t, v in zip(total, value)]
    return bytes(round(t / 16) for t in total)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(size):
    rows = b"".join(b"\0" + b"".join(sample(x, y, size) for x in range(size)) for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


for side in (192, 512):
    (PAGE / f"icon-{side}.png").write_bytes(png(side))
