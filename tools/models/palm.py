"""A palm: a curved, ringed trunk and a crown of drooping fronds around a few coconuts."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
bark = c.material("Bark", (0.55, 0.42, 0.28, 1))
green = c.material("Frond", (0.3, 0.58, 0.22, 1), double_sided=True)
nut = c.material("Coconut", (0.42, 0.28, 0.14, 1))
HEIGHT = 3.4
pts = [(0.5 * (k / 12) ** 2, 0.0, HEIGHT * k / 12) for k in range(13)]
c.tube("Trunk", pts, lambda t: 0.19 - 0.07 * t + 0.015 * math.cos(t * 12 * 2 * math.pi), bark, sides=10)
top = pts[-1]
fronds = []
for i in range(9):
    a = 2 * math.pi * i / 9 + (0.2 if i % 2 else 0)
    length = 1.6 + 0.3 * ((i * 7) % 3) / 2
    f = c.leaf("Frond%d" % i, length, 0.28, green, droop=0.45 + 0.1 * (i % 3), segments=8,
               location=top, turn=a)
    f.rotation_euler = (0, -0.25, a)
    fronds.append(f)
c.join(fronds, "Fronds")
nuts = []
for i in range(3):
    a = 2 * math.pi * i / 3 + 0.4
    nuts.append(c.lathe("Nut%d" % i, [(0.0, -0.09), (0.06, -0.07), (0.09, 0.0), (0.06, 0.07), (0.0, 0.09)],
                        nut, sides=10, location=(top[0] + 0.13 * math.cos(a), 0.13 * math.sin(a), top[2] - 0.1)))
c.join(nuts, "Coconuts")
c.bake_occlusion(reach=0.4, strength=0.55)
c.export("Palm")
