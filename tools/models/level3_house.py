"""Level 3's house on the island, where the bell hangs: whitewashed walls on a blue plinth, a
carved lintel over the opening its two disc doors close, a hipped roof, and inside the bell's
beam, the mallet that strikes it, the cupboard that keeps the mirror and the steps up to the
loft. Before it, the plank fence that sinks once its lever is pulled. Each part is made to the
measures of the level's box it dresses and keeps that box's origin (its middle, or its pivot)."""
import os
import sys

import bmesh
from mathutils import Matrix

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
white = c.material("Whitewash", (0.95, 0.92, 0.86, 1))
blue = c.material("PlinthBlue", (0.30, 0.46, 0.64, 1))
tile = c.material("Terracotta", (0.72, 0.34, 0.22, 1))
wood = c.material("Wood", (0.56, 0.38, 0.22, 1))
dark = c.material("WoodDark", (0.36, 0.23, 0.13, 1))
iron = c.material("Iron", (0.28, 0.28, 0.30, 1))
brass = c.material("Brass", (0.85, 0.66, 0.25, 1))
paint = c.material("Paint", (0.24, 0.42, 0.62, 1))


def wall(name, t, length, h, ox):
    """A whitewashed wall t thick along y, standing on the ground, its origin at its middle."""
    p = [
        c.box(name + "Body", (t, length, h), white, bevel=0.03, segments=1, location=(ox, 0, 0)),
        c.box(name + "Plinth", (t + 0.05, length + 0.02, 0.4), blue, bevel=0.015, segments=1, location=(ox, 0, 0)),
        c.box(name + "Coping", (t + 0.1, length + 0.06, 0.1), white, bevel=0.02, segments=1, location=(ox, 0, h - 0.02)),
    ]
    o = c.join(p, name)
    c.centred(o, (ox, 0, h / 2))
    return o


wall("ShrineWall", 0.3, 2.6, 4, 0)
wall("ShrineBack", 0.3, 8, 4, 3)
wall("ShrineSide", 0.3, 8, 4, 6)

# The lintel: a beam over the opening with a painted band, origin at its middle.
lin = [
    c.box("LintelBeam", (2.8, 0.34, 0.8), white, bevel=0.03, segments=1, location=(0, -10, 0)),
    c.box("LintelBand", (2.6, 0.02, 0.2), paint, bevel=0.0, location=(0, -10.18, 0.3)),
    c.box("LintelSill", (2.9, 0.4, 0.08), dark, bevel=0.01, segments=1, location=(0, -10, 0)),
]
lin = c.join(lin, "ShrineLintel")
c.centred(lin, (0, -10, 0.4))

# The roof over the house, its eaves at the origin's height, ridge along x.
bm = bmesh.new()
W, D, H, ox, oy = 8.6, 5.2, 1.3, 0, -20
ridge = (W - D) / 2
base = [bm.verts.new((ox + sx * W / 2, oy + sy * D / 2, 0)) for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
top = [bm.verts.new((ox - ridge, oy, H)), bm.verts.new((ox + ridge, oy, H))]
bm.faces.new((base[0], base[1], top[1], top[0]))
bm.faces.new((base[1], base[2], top[1]))
bm.faces.new((base[2], base[3], top[0], top[1]))
bm.faces.new((base[3], base[0], top[0]))
bm.faces.new(list(reversed(base)))
bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
roof = c._object("RoofTiles", bm, tile)
eave = c.box("RoofEave", (W + 0.1, D + 0.1, 0.15), white, bevel=0.02, segments=1, location=(ox, oy, -0.15))
roof = c.join([roof, eave], "ShrineRoof")
c.centred(roof, (ox, oy, 0))

# A disc door: planks 0.2 thick (along x) under two iron bands, 1.4 wide, 3.2 high.
door = [c.box("DoorSlab", (0.16, 1.4, 3.2), wood, bevel=0.02, segments=1, location=(0, -30, 0))]
for k in (-2, -1, 0, 1, 2):
    for s in (-1, 1):
        door.append(c.box("Seam%d%d" % (k, s), (0.012, 0.012, 3.1), dark, bevel=0.0,
                          location=(s * 0.082, -30 + k * 0.27, 0.05)))
for z in (0.8 + 0.4, 1.6 + 0.4, 0.15, 3.0):
    for s in (-1, 1):
        door.append(c.box("Band%d%d" % (int(z * 10), s), (0.02, 1.42, 0.06), iron, bevel=0.0,
                          location=(s * 0.09, -30, z)))
door = c.join(door, "ShrineDoor")
c.centred(door, (0, -30, 1.6))

# The mallet on its pivot: a handle up its y, the head across at the top.
mallet = [
    c.tube("Handle", [(0, -40, 0.0), (0, -40, 0.45), (0, -40, 0.86)], 0.028, wood, sides=8),
]
head = c.lathe("MalletHead", [(0.0, -0.11), (0.08, -0.11), (0.09, -0.09), (0.09, 0.09), (0.08, 0.11), (0.0, 0.11)],
               dark, sides=12)
head.data.transform(Matrix.Rotation(1.5708, 4, 'Y'))
head.location = (0, -40, 0.92)
ring = c.lathe("MalletRing", [(0.0, -0.02), (0.095, -0.02), (0.095, 0.02), (0.0, 0.02)], iron, sides=12)
ring.data.transform(Matrix.Rotation(1.5708, 4, 'Y'))
ring.location = (0, -40, 0.92)
mallet += [head, ring]
mallet = c.join(mallet, "Mallet")
c.centred(mallet, (0, -40, 0))

# The bell's beam, origin at its middle, hung from the roof by two posts, the yoke under it.
beam = [
    c.box("BeamBar", (1.6, 0.16, 0.16), dark, bevel=0.02, segments=1, location=(0, -50, -0.08)),
    c.box("BeamYoke", (0.2, 0.2, 0.12), iron, bevel=0.01, segments=1, location=(0, -50, -0.2)),
]
for s in (-1, 1):
    beam.append(c.box("Hanger%d" % s, (0.1, 0.12, 1.1), dark, bevel=0.01, segments=1,
                      location=(s * 0.7, -50, 0.08)))
beam = c.join(beam, "BellBeam")
c.centred(beam, (0, -50, 0))

# The cupboard standing on the ground, front -y: its body (no door) and the door on its hinge
# at the right front edge, the door reaching 1.2 to the left of it.
CY = -60
cup = [
    c.box("CupBack", (1.2, 0.06, 2.2), dark, bevel=0.0, location=(0, CY + 0.35, 0)),
    c.box("CupTop", (1.36, 0.74, 0.08), wood, bevel=0.015, segments=1, location=(0, CY + 0.03, 2.2)),
    c.box("CupFoot", (1.3, 0.7, 0.12), wood, bevel=0.015, segments=1, location=(0, CY + 0.03, 0)),
]
for s in (-1, 1):
    cup.append(c.box("CupSide%d" % s, (0.06, 0.7, 2.2), wood, bevel=0.01, segments=1,
                     location=(s * 0.64, CY + 0.03, 0)))
cup = c.join(cup, "CupboardBody")
c.centred(cup, (0, CY, 0))
cd = [
    c.box("CupDoor", (1.2, 0.06, 2.2), wood, bevel=0.012, segments=1, location=(0.6, CY - 70, -1.1)),
    c.tube("CupKnob", [(1.08, CY - 70 - 0.03, 0.0), (1.08, CY - 70 - 0.08, 0.0)], 0.025, brass, sides=8),
]
for z in (-0.95, 0.1):
    cd.append(c.box("CupPanel%d" % int(z * 10), (0.9, 0.02, 0.8), dark, bevel=0.0,
                    location=(0.6, CY - 70 - 0.035, z)))
cd = c.join(cd, "CupboardDoor")
c.centred(cd, (0, CY - 70, 0))

# Steps up to the loft: four treads rising toward +y, 1 wide, 1 high, 2 deep, about the middle.
st = []
for k in range(4):
    st.append(c.box("Step%d" % k, (1.0, 2.0 - 0.5 * k, 0.25), wood if k % 2 else dark, bevel=0.015,
                    segments=1, location=(0, -80 + 0.25 * k, 0.25 * k)))
st = c.join(st, "Stairs")
c.centred(st, (0, -80, 0.5))

# The plank fence before the house: 8 wide, 3 high, about its middle.
fence = []
for k in range(16):
    x = -3.75 + 0.5 * k
    fence.append(c.box("Picket%d" % k, (0.4, 0.06, 2.8 + 0.1 * (k % 2)), wood, bevel=0.0,
                       location=(x, -90, 0.0)))
for z in (0.5, 2.2):
    fence.append(c.box("Rail%d" % int(z * 10), (8.0, 0.08, 0.14), dark, bevel=0.0,
                       location=(0, -90 + 0.07, z)))
for x in (-4.0, 0.0, 4.0):
    fence.append(c.box("Post%d" % int(x), (0.16, 0.16, 3.0), dark, bevel=0.0, location=(x, -90 + 0.08, 0)))
fence = c.join(fence, "Fence")
c.centred(fence, (0, -90, 1.5))

c.bake_occlusion(reach=0.35, strength=0.5)
c.export("Level3_House")
