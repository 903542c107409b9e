"""A lantern: a turned iron cap and base, four posts, a glowing glass and a ring to hang it by.
Kept light (about 500 triangles): a level may show thirty of them at once, and at the sizes
they are seen twelve sides and chamfered posts read as round and bevelled."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
iron = c.material("Iron", (0.22, 0.22, 0.24, 1))
glass = c.material("Glow", (1.0, 0.85, 0.5, 1), emission=(0.6, 0.45, 0.15, 1))
parts = [c.lathe("Base", [(0.0, 0), (0.12, 0), (0.12, 0.03), (0.1, 0.05), (0.0, 0.05)], iron, sides=12)]
for i in range(4):
    a = math.pi / 4 + i * math.pi / 2
    parts.append(c.box("Post%d" % i, (0.018, 0.018, 0.24), iron, bevel=0.004, segments=1,
                       location=(0.085 * math.cos(a), 0.085 * math.sin(a), 0.05)))
parts.append(c.lathe("Cap", [(0.0, 0.29), (0.12, 0.29), (0.11, 0.32), (0.05, 0.38), (0.025, 0.4), (0.0, 0.41)],
                     iron, sides=12))
parts.append(c.tube("Ring", [(0.04 * math.cos(math.pi * i / 6), 0, 0.41 + 0.04 * math.sin(math.pi * i / 6))
                             for i in range(7)], 0.008, iron, sides=5))
c.join(parts, "Frame")
# The glass has its origin at its middle, where a lit copy of it is placed.
c.lathe("Glass", [(0.0, -0.12), (0.075, -0.12), (0.085, -0.05), (0.085, 0.05), (0.075, 0.12), (0.0, 0.12)],
           glass, sides=12, location=(0, 0, 0.17))
c.bake_occlusion(reach=0.1, strength=0.5)
c.export("Lantern")
