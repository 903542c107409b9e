"""Level 1's drums by the river: a capstan of wooden staves bound by two iron hoops, a brass cap
with a red arrow inlaid pointing to the front (-y), and a bar to turn it by sticking out at the
back. One node, `Drum`, its origin at the drum's middle (0.8 across, 0.7 high)."""
import math
import os
import sys

import bmesh

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
wood = c.material("Stave", (0.62, 0.45, 0.3, 1))
iron = c.material("Hoop", (0.26, 0.25, 0.26, 1))
brass = c.material("Cap", (0.8, 0.62, 0.26, 1))
red = c.material("Arrow", (0.85, 0.3, 0.2, 1))
H, R = 0.7, 0.4

# Staves: a faceted barrel, a little fuller at its middle.
parts = [c.lathe("Staves", [(0.0, -H / 2), (R * 0.94, -H / 2), (R, -H / 4), (R, H / 4), (R * 0.94, H / 2 - 0.02),
                            (0.0, H / 2 - 0.02)], wood, sides=14, smooth=False)]
for z in (-H / 2 + 0.1, H / 2 - 0.12):
    parts.append(c.lathe("Hoop%d" % int(z * 100 + 50), [(R * 0.97, z), (R + 0.02, z), (R + 0.02, z + 0.05),
                                                        (R * 0.97, z + 0.05)], iron, sides=14, smooth=False))
parts.append(c.lathe("Cap", [(0.0, H / 2 - 0.025), (R * 0.86, H / 2 - 0.025), (R * 0.86, H / 2),
                             (R * 0.8, H / 2 + 0.02), (0.0, H / 2 + 0.02)], brass, sides=14, smooth=False))
# The arrow on the cap, pointing to the front.
parts.append(c.extrude("ArrowShaft", [(-0.03, -0.01), (0.03, -0.01), (0.03, 0.01), (-0.03, 0.01)], 0.24, red,
                       bevel=0.0, location=(0, 0.02, H / 2 + 0.03)))
head = bmesh.new()
tip = [head.verts.new(v) for v in ((0, -0.3, 0), (-0.08, -0.13, 0), (0.08, -0.13, 0),
                                     (0, -0.3, 0.02), (-0.08, -0.13, 0.02), (0.08, -0.13, 0.02))]
head.faces.new((tip[0], tip[1], tip[2]))
head.faces.new((tip[3], tip[5], tip[4]))
for a, b in ((0, 1), (1, 2), (2, 0)):
    head.faces.new((tip[a], tip[b], tip[b + 3], tip[a + 3]))
bmesh.ops.recalc_face_normals(head, faces=head.faces)
parts.append(c._object("ArrowHead", head, red, location=(0, 0, H / 2 + 0.02)))
# The bar to turn it by, at the back, with a knob.
parts.append(c.tube("Bar", [(0, R - 0.05, 0.12), (0, R + 0.12, 0.12)], 0.03, iron, sides=6))
parts.append(c.lathe("Knob", [(0.0, -0.05), (0.05, -0.04), (0.05, 0.04), (0.0, 0.05)], brass, sides=8,
                     location=(0, R + 0.15, 0.12), smooth=False))
drum = c.join(parts, "Drum")
c.bake_occlusion(reach=0.15, strength=0.45, ground=-H / 2)
print("triangles", drum.name, sum(len(p.vertices) - 2 for p in drum.data.polygons))
c.export("Level1_Drum")
