"""Level 0's island: a sandy top at 1.2 m with a wavy shoreline, falling through a wet-sand
beach into the water. A lathe whose radius changes with the angle, so the coast has coves."""
import math
import os
import sys

import bmesh

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
sand = c.material("Sand", (0.93, 0.83, 0.6, 1))
SIDES = 72


BOAT = math.atan2(-0.8, 10.4)  # where Level 0's boat lies (the game's (-10.4, 0.8), x mirrored)


def coast(a):
    d = math.atan2(math.sin(a - BOAT), math.cos(a - BOAT))
    cove = 0.17 * math.exp(-(d / 0.4) ** 2)  # a cove the boat lies in
    return 1.0 + 0.07 * math.sin(3 * a + 1.0) + 0.045 * math.sin(5 * a + 2.3) + 0.03 * math.sin(9 * a) - cove


# (share of the coast's radius, height, shade): top, the edge of the top, beach, wet sand, under water.
PROFILE = [(0.0, 1.2, 1.0), (0.55, 1.2, 1.0), (0.86, 1.16, 1.0), (0.95, 1.0, 0.97), (1.0, 0.7, 0.9),
           (1.06, 0.36, 0.8), (1.12, 0.08, 0.72), (1.2, -0.4, 0.6)]
R = 8.3
bm = bmesh.new()
col = bm.loops.layers.color.new("Col")
rings = []
for share, z, shade in PROFILE:
    if share == 0.0:
        rings.append([bm.verts.new((0, 0, z))])
        continue
    rings.append([bm.verts.new((R * share * coast(2 * math.pi * i / SIDES) * math.cos(2 * math.pi * i / SIDES),
                                R * share * coast(2 * math.pi * i / SIDES) * math.sin(2 * math.pi * i / SIDES), z))
                  for i in range(SIDES)])
shades = [p[2] for p in PROFILE]
wet = (0.82, 0.72, 0.52)
for k, (lo, hi) in enumerate(zip(rings, rings[1:])):
    for i in range(SIDES):
        j = (i + 1) % SIDES
        f = bm.faces.new((lo[0], hi[j], hi[i])) if len(lo) == 1 else bm.faces.new((lo[i], lo[j], hi[j], hi[i]))
        for loop in f.loops:
            ring = k if loop.vert in lo else k + 1
            s = shades[ring]
            # The wet band below the dry edge is darker and a little greyer.
            t = min(max((ring - 3) / 3.0, 0.0), 1.0)
            base = tuple((1 - t) * 1.0 + t * w / d for w, d in zip(wet, (0.93, 0.83, 0.6)))
            loop[col] = (s * base[0], s * base[1], s * base[2], 1.0)
bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
c._object("Shore", bm, sand, smooth=True)
c.export("Island")
