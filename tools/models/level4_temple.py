"""The temple of locks: its gates and doors, the number locks' plaques, the vessels' bands, the
stone faces and their parts, the hall's pillars, the wall lamps and two cupboards.

Each piece is one node with its origin where the scene places it (the middle of a slab or door,
the back of a plaque, the foot of a pillar), laid out apart so their occlusion stays their own.
Sizes are the scene's: a gate slab is 0.3 thick, 3 wide and 3.5 high.
"""
import math
import os
import sys

from mathutils import Matrix

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
stone = c.material("TempleStone", (0.6, 0.5, 0.38, 1))
carved = c.material("TempleCarved", (0.46, 0.37, 0.27, 1))
dark = c.material("TempleDark", (0.22, 0.17, 0.13, 1))
wood = c.material("TempleWood", (0.42, 0.27, 0.15, 1))
iron = c.material("TempleIron", (0.2, 0.19, 0.19, 1))
copper = c.material("TempleCopper", (0.66, 0.4, 0.22, 1))
glow = c.material("TempleFlame", (1.0, 0.62, 0.2, 1), emission=(1.0, 0.72, 0.3, 1))


def turned(obj, axis, degrees):
    """Turns the mesh itself: a node's own pose is left out where the scene places it."""
    obj.data.transform(Matrix.Rotation(math.radians(degrees), 4, axis))
    return obj


def whole(parts, name):
    """One node of the parts, its origin at the world's origin, where its parts were laid out."""
    o = c.join(parts, name)
    o.data.transform(Matrix.Translation(o.location))
    o.location = (0, 0, 0)
    return o


# A gate slab: a stone leaf with a raised border, a carved lock-wheel on its face and a dark
# seam at the foot where it sinks. Faces -x and +x alike (players see both sides).
parts = [c.box("SlabCore", (0.3, 3.0, 3.5), stone, bevel=0.03, location=(0, 0, -1.75))]
for s in (-1, 1):
    parts.append(c.box("SlabRimV%d" % s, (0.36, 0.22, 3.3), carved, bevel=0.03, location=(0, s * 1.32, -1.65)))
    parts.append(c.box("SlabRimH%d" % s, (0.36, 2.5, 0.22), carved, bevel=0.03,
                       location=(0, 0, -1.75 + (1.65 if s > 0 else 0.1) + (0 if s > 0 else 0))))
parts.append(turned(c.lathe("SlabWheel", [(0.0, -0.2), (0.55, -0.2), (0.6, -0.17), (0.6, 0.17), (0.55, 0.2),
                                          (0.0, 0.2)], carved, sides=12, smooth=False), 'Y', 90))
parts[-1].location.z = 0.15
parts.append(turned(c.lathe("SlabHub", [(0.0, -0.23), (0.18, -0.23), (0.18, 0.23), (0.0, 0.23)], dark, sides=8,
                            smooth=False), 'Y', 90))
parts[-1].location.z = 0.15
for k in range(4):
    a = math.radians(45 + 90 * k)
    parts.append(c.box("SlabSpoke%d" % k, (0.44, 0.08, 0.08), dark, bevel=0.0,
                       location=(0, 0.38 * math.cos(a), 0.15 + 0.38 * math.sin(a) - 0.04)))
slab = whole(parts, "Slab")

# A door: planks between iron bands, a ring to pull, 0.3 thick, 3 wide and 3.5 high.
parts = []
for k in range(6):
    parts.append(c.box("DoorPlank%d" % k, (0.24, 0.49, 3.46), wood, bevel=0.025,
                       location=(0, -1.25 + 0.5 * k, -1.73)))
for z in (-1.2, 1.1):
    parts.append(c.box("DoorBand%d" % (z > 0), (0.3, 2.96, 0.16), iron, bevel=0.01, location=(0, 0, z)))
parts.append(turned(c.tube("DoorRing", [(0.0, 0.18 * math.cos(math.pi * i / 6), 0.18 * math.sin(math.pi * i / 6) - 0.1)
                                        for i in range(13)], 0.02, iron, sides=6), 'Z', 0))
for o in parts[-1:]:
    o.location = (-0.16, 0.7, 0)
door = whole(parts, "Door")

# A gate leaf of the cave's gate: 1.5 wide, 0.2 thick, planks across and a studded band.
parts = []
for k in range(5):
    parts.append(c.box("LeafPlank%d" % k, (1.48, 0.16, 0.69), wood, bevel=0.02, location=(0, 0, -1.75 + 0.7 * k)))
for z in (-1.0, 0.9):
    parts.append(c.box("LeafBand%d" % (z > 0), (1.5, 0.22, 0.14), iron, bevel=0.01, location=(0, 0, z)))
    for k in range(4):
        parts.append(c.lathe("LeafStud%d%d" % (z > 0, k), [(0.0, 0), (0.03, 0), (0.02, 0.03), (0.0, 0.035)], iron,
                             sides=6, location=(-0.55 + 0.36 * k, 0.11, z + 0.07)))
        turned(parts[-1], "X", -90)
leaf = whole(parts, "Leaf")

# A number lock's plaque on the wall: a stone tablet under a lintel, on a sill; its middle at
# the origin, its face toward -x, where the lock's windows, display and buttons sit.
parts = [c.box("PlaqueBody", (0.1, 1.9, 1.6), carved, bevel=0.02, location=(0, 0, -0.8))]
parts.append(c.box("PlaqueLintel", (0.16, 2.0, 0.14), stone, bevel=0.02, location=(-0.02, 0, 0.78)))
parts.append(c.box("PlaqueSill", (0.16, 2.0, 0.1), stone, bevel=0.02, location=(-0.02, 0, -0.85)))
plaque = whole(parts, "Plaque")

# A copper band round a vessel (radius 2.7 in the vessels' own units), set at its foot and rim.
band = c.lathe("Band", [(2.55, 0.0), (2.8, 0.0), (2.85, 0.25), (2.8, 0.5), (2.55, 0.5)], copper, sides=20,
               smooth=False)
band = whole([band], "Band")

# A stone face: a brow ridge, a nose, cheeks and a dark mouth over the wall, 2.8 wide and 3.6
# high with its middle at the origin, its face toward -x.
parts = [c.box("FaceSlab", (0.14, 2.8, 3.6), stone, bevel=0.04, location=(0, 0, -1.8))]
parts.append(c.box("FaceBrowRidge", (0.22, 2.2, 0.22), carved, bevel=0.05, location=(-0.06, 0, 1.08)))
nose = c.extrude("FaceNose", [(-0.22, 0.0), (0.22, 0.0), (0.1, 0.8), (-0.1, 0.8)], 0.3, carved, bevel=0.03)
turned(nose, 'Z', 90)
nose.location = (-0.14, 0, 0.0)
parts.append(nose)
for s in (-1, 1):
    parts.append(c.box("FaceCheek%d" % s, (0.12, 0.6, 0.5), carved, bevel=0.05, location=(-0.05, s * 0.8, -0.2)))
parts.append(c.box("FaceMouth", (0.06, 1.3, 0.22), dark, bevel=0.0, location=(-0.07, 0, -0.75)))
face = whole(parts, "Face")

# A face's jaw: a slab with teeth, 0.2 thick, 1.1 wide, 0.4 high, its middle at the origin.
parts = [c.box("JawSlab", (0.2, 1.1, 0.4), carved, bevel=0.03, location=(0, 0, -0.2))]
for k in range(5):
    parts.append(c.box("JawTooth%d" % k, (0.06, 0.14, 0.12), stone, bevel=0.01,
                       location=(-0.11, -0.4 + 0.2 * k, 0.06)))
jaw = whole(parts, "Jaw")

# A face's brow: a round stone, 0.8 across and 0.12 thick, carved with a ridge along its top
# so its turn shows.
parts = [turned(c.lathe("BrowDisc", [(0.0, -0.06), (0.37, -0.06), (0.4, -0.03), (0.4, 0.03), (0.37, 0.06),
                                     (0.0, 0.06)], stone, sides=14, smooth=False), 'Y', 90)]
parts.append(c.box("BrowRidge", (0.08, 0.6, 0.1), carved, bevel=0.02, location=(-0.07, 0, 0.18)))
parts.append(c.box("BrowEyeline", (0.04, 0.5, 0.05), dark, bevel=0.0, location=(-0.07, 0, -0.05)))
brow = whole(parts, "Brow")

# A pillar of the hall: a square foot, a turned shaft of eight sides and a capital, 5 high.
parts = [c.box("PillarFoot", (0.9, 0.9, 0.3), carved, bevel=0.03)]
parts.append(c.lathe("PillarShaft", [(0.0, 0.3), (0.34, 0.3), (0.3, 0.5), (0.28, 4.4), (0.34, 4.55), (0.0, 4.55)],
                     stone, sides=8, smooth=False))
parts.append(c.box("PillarCap", (0.9, 0.9, 0.45), carved, bevel=0.03, location=(0, 0, 4.55)))
pillar = whole(parts, "Pillar")

# A wall lamp: an iron bracket holding a bowl, and the flame that glows in it. The bracket's
# back is at the origin, the bowl toward -x.
parts = [c.box("SconcePlate", (0.04, 0.16, 0.3), iron, bevel=0.005, location=(0, 0, -0.15))]
parts.append(c.tube("SconceArm", [(0, 0, -0.08), (-0.12, 0, -0.1), (-0.22, 0, -0.02)], 0.018, iron, sides=6))
parts.append(c.lathe("SconceBowl", [(0.0, -0.05), (0.05, -0.05), (0.11, 0.0), (0.12, 0.04), (0.1, 0.04),
                                    (0.0, 0.0)], iron, sides=10, location=(-0.22, 0, -0.02)))
sconce = whole(parts, "Sconce")
flame = whole([c.lathe("SconceFlame", [(0.0, 0.0), (0.1, 0.03), (0.08, 0.14), (0.0, 0.3)], glow, sides=8,
                        location=(-0.22, 0, 0.02))], "SconceFlame")



def cupboard(name, depth, width, height):
    """A wooden cupboard with its middle at the origin and its two doors toward -x: a carcass,
    a cornice and a plinth, each door a frame round a sunk panel, an upright handle on each."""
    parts = [c.box(name + "Carcass", (depth, width, height), wood, bevel=0.03, location=(0, 0, -height / 2))]
    parts.append(c.box(name + "Cornice", (depth + 0.12, width + 0.12, 0.16), carved, bevel=0.03,
                       location=(0, 0, height / 2 - 0.16)))
    parts.append(c.box(name + "Plinth", (depth + 0.06, width + 0.06, 0.14), carved, bevel=0.02,
                       location=(0, 0, -height / 2)))
    door_w = width / 2 - 0.08
    for s in (-1, 1):
        y = s * (width / 4)
        parts.append(c.box(name + "Panel%d" % s, (0.04, door_w - 0.2, height - 0.7), carved, bevel=0.01,
                           location=(-depth / 2 - 0.005, y, -height / 2 + 0.35)))
        parts.append(c.box(name + "Handle%d" % s, (0.05, 0.05, 0.36), iron, bevel=0.01,
                           location=(-depth / 2 - 0.04, s * 0.12, -0.2)))
    parts.append(c.box(name + "Seam", (0.03, 0.03, height - 0.34), dark, bevel=0.0,
                       location=(-depth / 2 - 0.005, 0, -height / 2 + 0.17)))
    return whole(parts, name)


cabinet = cupboard("Cabinet", 1.0, 3.6, 4.0)
wardrobe = cupboard("Wardrobe", 1.0, 2.8, 2.6)

# The game mirrors the file's x (its world turns the other way round), so what is built toward
# -x above is turned to +x here and shows toward -x there.
for o in (plaque, face, jaw, brow, sconce, flame, cabinet, wardrobe):
    turned(o, 'Z', 180)

for x, o in enumerate((slab, door, leaf, plaque, band, face, jaw, brow, pillar, cabinet, wardrobe)):
    o.location.x = 8 * x
sconce.location.x = 100
flame.location.x = 100
c.bake_occlusion(reach=0.25, strength=0.5)
c.export("Level4_Temple")
