"""Rocks: a lumpy boulder from a subdivided ball pushed about by fixed noise, flat below."""
import math
import os
import sys

import bmesh

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
stone = c.material("Stone", (0.55, 0.53, 0.5, 1))


def lump(x, y, z):
    return (0.18 * math.sin(3.1 * x + 1.3) * math.cos(2.7 * y - 0.4) + 0.12 * math.sin(5.3 * z + 2.1 * x)
            + 0.06 * math.cos(7.7 * y + 3.3 * z))


for name, size, seed in (("Rock", (0.8, 0.6, 0.5), 0.0),):
    bm = bmesh.new()
    bmesh.ops.create_icosphere(bm, subdivisions=2, radius=1.0)
    for v in bm.verts:
        d = v.co.normalized()
        k = 1.0 + lump(d.x + seed, d.y, d.z)
        v.co = d * k
        v.co.x *= size[0]
        v.co.y *= size[1]
        v.co.z = max(v.co.z * size[2], -0.05) + 0.05
    c._object(name, bm, stone)
c.bake_occlusion(reach=0.3, strength=0.6)
c.export("Rock")
