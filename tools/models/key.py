"""A key: a round bow with a hole, a turned shank and a toothed bit, lying along x."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
brass = c.material("Brass", (0.86, 0.68, 0.26, 1))
ring = [(0.05 * math.cos(2 * math.pi * i / 16), 0.05 * math.sin(2 * math.pi * i / 16)) for i in range(16)]
bow = c.tube("Bow", [(-0.06 + 0.045 * math.cos(2 * math.pi * i / 16), 0, 0.045 * math.sin(2 * math.pi * i / 16))
                     for i in range(17)], 0.014, brass, sides=8)
shank = c.lathe("Shank", [(0.0, 0), (0.014, 0), (0.016, 0.02), (0.012, 0.05), (0.012, 0.2), (0.0, 0.2)],
                brass, sides=10)
shank.rotation_euler = (0, math.pi / 2, 0)
bit = c.extrude("Bit", [(0.14, 0), (0.19, 0), (0.19, -0.05), (0.175, -0.05), (0.175, -0.03),
                        (0.16, -0.03), (0.16, -0.05), (0.14, -0.05)], 0.012, brass, bevel=0.002)
c.join([shank, bow, bit], "Key")
c.bake_occlusion(reach=0.05, strength=0.4, ground=-1)
c.export("Key")
