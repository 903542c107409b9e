#!/usr/bin/env python3
"""Draws the round UI sprites (the replay's finger, the hint's pulse ring) as PNG files into
content/Sprites. Pure Python, so it runs anywhere: python3 tools/make-ui-sprites.py"""
import math
import os
import struct
import zlib

SIZE = 128


def png(path, pixels):
    rows = b"".join(b"\x00" + bytes(row) for row in pixels)
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    head = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(rows, 9))
                + chunk(b"IEND", b""))


def draw(shade):
    """shade(r) -> (grey, alpha) in 0..1 for r the distance from the centre in radii."""
    out = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            # 4x4 samples a pixel, so the edges are smooth.
            g = a = 0.0
            for sy in range(4):
                for sx in range(4):
                    dx = (x + (sx + 0.5) / 4) / SIZE * 2 - 1
                    dy = (y + (sy + 0.5) / 4) / SIZE * 2 - 1
                    sg, sa = shade(math.hypot(dx, dy))
                    g += sg * sa
                    a += sa
            grey = g / a if a > 0 else 1.0
            row += [round(grey * 255)] * 3 + [round(a / 16 * 255)]
        out.append(row)
    return out


def finger(r):
    # A dark-rimmed white disc: seen on sand, sea and sky alike.
    if r <= 0.78:
        return 1.0, 0.85
    if r <= 0.96:
        return 0.1, 0.9
    return 1.0, 0.0


def ring(r):
    if 0.80 <= r <= 0.96:
        return 1.0, 1.0
    if 0.70 <= r < 0.80:
        return 0.1, 0.8  # a dark inner rim keeps it readable on light ground
    return 1.0, 0.0


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "Sprites")
png(os.path.join(here, "Finger.png"), draw(finger))
png(os.path.join(here, "Ring.png"), draw(ring))
