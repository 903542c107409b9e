"""The chest: an open planked box with iron corners, a drawer under its shelf and a barrel lid on
its hinge. Its measures are the prefab kit's chest, so the kit shows it over its own colliders."""
import math
import os
import sys

import bmesh

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
wood = c.material("Wood", (0.55, 0.34, 0.18, 1))
inner = c.material("WoodInner", (0.42, 0.26, 0.14, 1))
dark = c.material("WoodDark", (0.36, 0.21, 0.11, 1))
iron = c.material("Iron", (0.30, 0.30, 0.32, 1))
brass = c.material("Brass", (0.85, 0.66, 0.25, 1))

# Walls 4 cm thick; the front wall stops above the drawer, which fills the box's foot.
W, D, H, T = 1.4, 0.9, 0.8, 0.04
parts = [
    c.box("Back", (W, T, H), wood, bevel=0.01, location=(0, D / 2 - T / 2, 0)),
    c.box("Front", (W, T, H - 0.3), wood, bevel=0.01, location=(0, -D / 2 + T / 2, 0.3)),
    c.box("Left", (T, D, H), wood, bevel=0.01, location=(-W / 2 + T / 2, 0, 0)),
    c.box("Right", (T, D, H), wood, bevel=0.01, location=(W / 2 - T / 2, 0, 0)),
    c.box("Shelf", (W - 2 * T, D - 2 * T, 0.04), inner, bevel=0.0, location=(0, 0, 0.28)),
    c.box("Floor", (W - 2 * T, D - 2 * T, 0.03), inner, bevel=0.0, location=(0, 0, 0)),
]
# Plank seams on the outside, and iron on the corners and round the rim.
for k in (1, 2, 3):
    z = H * k / 4
    if z > 0.3:
        parts.append(c.box("SeamF%d" % k, (W - 0.1, 0.006, 0.012), dark, bevel=0.0, location=(0, -D / 2 - 0.002, z)))
    parts.append(c.box("SeamB%d" % k, (W - 0.1, 0.006, 0.012), dark, bevel=0.0, location=(0, D / 2 + 0.002, z)))
    for s in (-1, 1):
        parts.append(c.box("SeamS%d%d" % (k, s), (0.006, D - 0.1, 0.012), dark, bevel=0.0,
                           location=(s * (W / 2 + 0.002), 0, z)))
for sx in (-1, 1):
    for sy in (-1, 1):
        x, y = sx * (W / 2 - 0.03), sy * (D / 2 - 0.03)
        parts.append(c.box("CornerA%d%d" % (sx, sy), (0.08, 0.012, H + 0.01), iron, bevel=0.004,
                           location=(x, sy * (D / 2 + 0.004), -0.005)))
        parts.append(c.box("CornerB%d%d" % (sx, sy), (0.012, 0.08, H + 0.01), iron, bevel=0.004,
                           location=(sx * (W / 2 + 0.004), y, -0.005)))
parts.append(c.box("RimF", (W + 0.01, 0.012, 0.05), iron, bevel=0.004, location=(0, -D / 2 - 0.004, H - 0.05)))
parts.append(c.box("RimB", (W + 0.01, 0.012, 0.05), iron, bevel=0.004, location=(0, D / 2 + 0.004, H - 0.05)))
body = c.join(parts, "Body")


c.centred(body, (0, 0, 0))

# The drawer: a tray behind a front panel with a brass pull; its origin is the drawer's centre.
DW, DD, DH = 1.28, 0.86, 0.24
DC = (0, -0.02, 0.16)
x0, y0, z0 = DC[0], DC[1], DC[2] - DH / 2
drawer = [
    c.box("Panel", (DW + 0.02, 0.03, DH + 0.01), wood, bevel=0.01, location=(x0, y0 - DD / 2 + 0.015, z0)),
    c.box("TrayFloor", (DW - 0.04, DD - 0.04, 0.02), inner, bevel=0.0, location=(x0, y0, z0)),
    c.box("TrayBack", (DW - 0.04, 0.02, DH - 0.04), inner, bevel=0.0, location=(x0, y0 + DD / 2 - 0.02, z0)),
    c.box("TrayLeft", (0.02, DD - 0.04, DH - 0.04), inner, bevel=0.0, location=(x0 - DW / 2 + 0.03, y0, z0)),
    c.box("TrayRight", (0.02, DD - 0.04, DH - 0.04), inner, bevel=0.0, location=(x0 + DW / 2 - 0.03, y0, z0)),
    c.tube("Pull", [(-0.13, y0 - DD / 2 - 0.0, DC[2]), (-0.12, y0 - DD / 2 - 0.04, DC[2]),
                    (0.12, y0 - DD / 2 - 0.04, DC[2]), (0.13, y0 - DD / 2 - 0.0, DC[2])], 0.012, brass),
]
drawer = c.join(drawer, "Drawer")
c.centred(drawer, DC)

# The lid turns about its hinge at the back top edge, so its node sits there.
LW, LD = 1.46, 0.94
hinge = c.empty("Lid", location=(0, D / 2, H))


def shell(name, x0, x1, r, mat, lift=0.0):
    """Half a flattened barrel along x, its flat side down on the body, raised by `lift`."""
    bm = bmesh.new()
    ring = [(r * math.cos(math.pi * i / 10), lift + r * 0.3 * math.sin(math.pi * i / 10)) for i in range(11)]
    a = [bm.verts.new((x0, y - LD / 2, z)) for y, z in ring]
    b = [bm.verts.new((x1, y - LD / 2, z)) for y, z in ring]
    for i in range(len(ring) - 1):
        bm.faces.new((a[i], a[i + 1], b[i + 1], b[i]))
    bm.faces.new(a)
    bm.faces.new(list(reversed(b)))
    bm.faces.new((a[0], b[0], b[-1], a[-1]))
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    sharp = [e for e in bm.edges if len(e.link_faces) == 2 and
             e.link_faces[0].normal.dot(e.link_faces[1].normal) < 0.5]
    bmesh.ops.bevel(bm, geom=sharp, offset=0.012, segments=2, affect='EDGES')
    return c._object(name, bm, mat, parent=hinge, smooth=True)


lid = [shell("LidShell", -LW / 2, LW / 2, LD / 2, wood)]
for i, x in enumerate((-0.5, 0.5)):
    # Their flat sides just above the lid's, so the open lid's underside hides them.
    lid.append(shell("LidBand%d" % i, x - 0.04, x + 0.04, LD / 2 + 0.01, iron, lift=0.004))
c.join(lid, "LidShell")
c.bake_occlusion(reach=0.35, strength=0.6)
c.export("Chest")
