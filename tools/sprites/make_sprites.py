#!/usr/bin/env python3
"""Draws the small sprites under content/Sprites/ (deterministic: same bytes every run).

    tools/sprites/make_sprites.py content/Sprites
"""
import struct
import sys
import zlib


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def inside(p, tri):
    (x, y), ((ax, ay), (bx, by), (cx, cy)) = p, tri
    d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by)
    d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy)
    d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def shard(size=64):
    """A folded paper shard: two triangles in warm and cool paper tones, a dark outline."""
    left = ((6, 58), (30, 4), (34, 60))
    right = ((30, 4), (58, 40), (34, 60))
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            # 4x4 samples per pixel for soft edges.
            hits_l = hits_r = 0
            for sy in range(4):
                for sx in range(4):
                    p = (x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)
                    hits_l += inside(p, left)
                    hits_r += inside(p, right)
            cover = min(hits_l + hits_r, 16) / 16
            if hits_l >= hits_r:
                base = (244 - y, 214 - y // 2, 150)
            else:
                base = (120, 170 + y // 2, 230 - y // 3)
            edge = 0 < hits_l + hits_r < 16 or (0 < hits_l < 16 and 0 < hits_r < 16)
            r, g, b = (60, 40, 30) if edge else base
            row += [max(0, min(255, c)) for c in (r, g, b)] + [int(round(cover * 255))]
        rows.append(row)
    return png(size, size, rows)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "content/Sprites"
    with open(out + "/Shard.png", "wb") as f:
        f.write(shard())


if __name__ == "__main__":
    main()
