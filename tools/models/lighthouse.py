"""The lighthouse: a tapering striped tower on a stone base, a gallery with a rail, a glowing
lamp room and a domed roof."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
white = c.material("White", (0.95, 0.94, 0.9, 1))
red = c.material("Red", (0.78, 0.18, 0.14, 1))
stone = c.material("Stone", (0.58, 0.56, 0.52, 1))
iron = c.material("Iron", (0.18, 0.18, 0.2, 1))
lamp = c.material("Lamp", (1.0, 0.92, 0.6, 1), emission=(0.8, 0.65, 0.3, 1))
c.lathe("Base", [(0.0, 0), (1.5, 0), (1.45, 0.5), (1.2, 0.6), (0.0, 0.6)], stone, sides=16, smooth=False)
H, R0, R1, BANDS = 6.0, 0.95, 0.6, 5
for k in range(BANDS):
    z0, z1 = 0.6 + H * k / BANDS, 0.6 + H * (k + 1) / BANDS
    r0, r1 = R0 + (R1 - R0) * k / BANDS, R0 + (R1 - R0) * (k + 1) / BANDS
    c.lathe("Band%d" % k, [(0.0, z0), (r0, z0), (r1, z1), (0.0, z1)], red if k % 2 else white, sides=20)
top = 0.6 + H
c.lathe("Gallery", [(0.0, top), (R1 + 0.35, top), (R1 + 0.35, top + 0.12), (0.0, top + 0.12)], iron, sides=20,
        smooth=False)
posts = []
for i in range(16):
    a = 2 * math.pi * i / 16
    posts.append(c.box("Post%d" % i, (0.03, 0.03, 0.4), iron, bevel=0.0,
                       location=((R1 + 0.3) * math.cos(a), (R1 + 0.3) * math.sin(a), top + 0.12)))
posts.append(c.tube("Rail", [((R1 + 0.3) * math.cos(2 * math.pi * i / 32), (R1 + 0.3) * math.sin(2 * math.pi * i / 32),
                              top + 0.52) for i in range(33)], 0.02, iron, sides=6))
c.join(posts, "Rail")
c.lathe("LampRoom", [(0.0, top + 0.12), (0.45, top + 0.12), (0.45, top + 0.9), (0.0, top + 0.9)], lamp, sides=12,
        smooth=False)
c.lathe("Roof", [(0.0, top + 0.9), (0.6, top + 0.9), (0.55, top + 1.0), (0.35, top + 1.3), (0.08, top + 1.55),
                 (0.1, top + 1.65), (0.0, top + 1.75)], red, sides=16)
c.bake_occlusion(reach=0.8, strength=0.55)
c.export("Lighthouse")
