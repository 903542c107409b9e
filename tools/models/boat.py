"""A rowing boat: a hull lofted through curved ribs, open on top, with a gunwale, two thwarts
and oarlocks. Bow along -y (the front)."""
import math
import os
import sys

import bmesh

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
hull_mat = c.material("Hull", (0.62, 0.38, 0.2, 1), double_sided=True)
paint = c.material("Paint", (0.92, 0.9, 0.84, 1))
wood = c.material("Thwart", (0.5, 0.32, 0.17, 1))
L, B, H = 2.4, 0.5, 0.45
RIBS, SIDES = 14, 8
bm = bmesh.new()
rows = []
for i in range(RIBS + 1):
    t = i / RIBS
    y = (t - 0.5) * L
    # Full beam amidships, a point at the bow and a small transom at the stern.
    w = B * (math.sin(math.pi * t) ** 0.6 * 0.85 + 0.15 * t)
    sheer = H + 0.12 * (2 * t - 1) ** 2
    keel = 0.04 + 0.1 * abs(2 * t - 1) ** 3
    ring = []
    for k in range(SIDES + 1):
        a = math.pi * k / SIDES
        ring.append(bm.verts.new((w * math.cos(a), y, keel + (sheer - keel) * (1 - math.sin(a)))))
    rows.append(ring)
for a, b in zip(rows, rows[1:]):
    for k in range(SIDES):
        bm.faces.new((a[k], a[k + 1], b[k + 1], b[k]))
bm.faces.new(rows[-1])  # the transom
bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
hull = c._object("Planks", bm, hull_mat, smooth=True)
gunwale_l = c.tube("GunwaleL", [(B * (math.sin(math.pi * i / RIBS) ** 0.6 * 0.85 + 0.15 * i / RIBS), (i / RIBS - 0.5) * L,
                     H + 0.12 * (2 * i / RIBS - 1) ** 2) for i in range(RIBS + 1)], 0.025, paint, sides=6)
gunwale_r = c.tube("GunwaleR", [(-B * (math.sin(math.pi * i / RIBS) ** 0.6 * 0.85 + 0.15 * i / RIBS),
                                 (i / RIBS - 0.5) * L, H + 0.12 * (2 * i / RIBS - 1) ** 2)
                                for i in range(RIBS + 1)], 0.025, paint, sides=6)
parts = [gunwale_l, gunwale_r]
for j, y in enumerate((-0.25, 0.45)):
    t = y / L + 0.5
    w = B * (math.sin(math.pi * t) ** 0.6 * 0.85 + 0.15 * t)
    parts.append(c.box("Thwart%d" % j, (2 * w - 0.04, 0.2, 0.04), wood, bevel=0.01, location=(0, y, H - 0.12)))
for s in (-1, 1):
    parts.append(c.lathe("Oarlock%d" % (s + 1), [(0.0, 0), (0.03, 0), (0.03, 0.06), (0.0, 0.06)], paint,
                         sides=8, location=(s * B * 0.98, 0.1, H + 0.02)))
c.join(parts, "Trim")
c.bake_occlusion(reach=0.3, strength=0.55)
c.export("Boat")
