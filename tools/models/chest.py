"""The chest: a planked body with iron bands and a lock plate, and a barrel lid on its hinge."""
import math
import os
import sys

import bmesh

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
wood = c.material("Wood", (0.55, 0.34, 0.18, 1))
dark = c.material("WoodDark", (0.40, 0.24, 0.12, 1))
iron = c.material("Iron", (0.30, 0.30, 0.32, 1))
brass = c.material("Brass", (0.85, 0.66, 0.25, 1))

W, D, H = 1.0, 0.6, 0.5
body = c.box("Body", (W, D, H), wood, bevel=0.03)
parts = [body]
for i, x in enumerate((-0.35, 0.35)):
    parts.append(c.box("Band%d" % i, (0.07, D + 0.02, H + 0.01), iron, bevel=0.01, location=(x, 0, -0.005)))
for k in range(1, 4):
    parts.append(c.box("Plank%d" % k, (W + 0.004, D + 0.004, 0.012), dark, bevel=0.0,
                       location=(0, 0, H * k / 4 - 0.006)))
parts.append(c.box("Plate", (0.16, 0.03, 0.18), brass, bevel=0.01, location=(0, -D / 2 - 0.01, H - 0.2)))
parts.append(c.lathe("Keyhole", [(0.0, 0), (0.025, 0), (0.025, 0.02), (0.0, 0.02)], iron, sides=10,
                     location=(0, -D / 2 - 0.03, H - 0.1)))
parts[-1].rotation_euler = (math.pi / 2, 0, 0)
c.join(parts, "Body")

# The lid turns about its hinge at the back top edge, so its node sits there.
hinge = c.empty("Lid", location=(0, D / 2, H))


def shell(name, x0, x1, r, mat):
    """Half a flattened barrel along x, its flat side down on the body."""
    bm = bmesh.new()
    ring = [(r * math.cos(math.pi * i / 10), r * 0.55 * math.sin(math.pi * i / 10)) for i in range(11)]
    a = [bm.verts.new((x0, y - D / 2, z)) for y, z in ring]
    b = [bm.verts.new((x1, y - D / 2, z)) for y, z in ring]
    for i in range(len(ring) - 1):
        bm.faces.new((a[i], a[i + 1], b[i + 1], b[i]))
    bm.faces.new(a)
    bm.faces.new(list(reversed(b)))
    bm.faces.new((a[0], b[0], b[-1], a[-1]))
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    sharp = [e for e in bm.edges if len(e.link_faces) == 2 and
             e.link_faces[0].normal.dot(e.link_faces[1].normal) < 0.5]
    bmesh.ops.bevel(bm, geom=sharp, offset=0.015, segments=2, affect='EDGES')
    return c._object(name, bm, mat, parent=hinge, smooth=True)


lid = [shell("LidShell", -W / 2, W / 2, D / 2, wood)]
for i, x in enumerate((-0.35, 0.35)):
    lid.append(shell("LidBand%d" % i, x - 0.035, x + 0.035, D / 2 + 0.012, iron))
c.join(lid, "LidShell")
c.bake_occlusion(reach=0.35, strength=0.6)
c.export("Chest")
