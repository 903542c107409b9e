"""A gear: a toothed wheel with a hub and spokes' windows, turning about y (its flat faces front
and back)."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
brass = c.material("Brass", (0.78, 0.6, 0.25, 1))
TEETH, R, T, DEPTH = 12, 0.3, 0.05, 0.06
outline = []
for i in range(TEETH):
    a = 2 * math.pi * i / TEETH
    step = 2 * math.pi / TEETH
    for f, r in ((0.0, R), (0.12, R + T), (0.38, R + T), (0.5, R), (1.0, R)):
        if f == 1.0:
            continue
        outline.append((r * math.cos(a + f * step), r * math.sin(a + f * step)))
wheel = c.extrude("Wheel", outline, DEPTH, brass, bevel=0.006)
hub = c.lathe("Hub", [(0.0, -0.05), (0.08, -0.05), (0.08, 0.05), (0.0, 0.05)], brass, sides=16)
hub.rotation_euler = (math.pi / 2, 0, 0)
c.join([wheel, hub], "Gear")
c.bake_occlusion(reach=0.05, strength=0.35, ground=-2)
c.export("Gear")
