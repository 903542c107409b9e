"""The village of the second level at dusk: a folded paper house with a recessed doorway and its
plank door, the well, the shed's planks and its gabled roof, the cellar hatch, a stone step and
a small flat gear. Each is one node, placed alone (`Models/Level2_Village#House`) as the look of
a scene node that keeps its own colliders. They are built apart for the occlusion bake; a node's
own pose is dropped when it is placed, so each is modelled about its own origin.

Kept low: the houses, steps and gears repeat, and the whole village is one view."""
import math
import os
import sys

import bmesh

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
paper = c.material("Paper", (0.88, 0.82, 0.7, 1))
paper_dark = c.material("PaperShade", (0.74, 0.68, 0.58, 1))
indigo = c.material("Roof", (0.3, 0.32, 0.52, 1))
wood = c.material("Wood", (0.52, 0.34, 0.2, 1))
wood_dark = c.material("WoodDark", (0.34, 0.22, 0.13, 1))
stone = c.material("Stone", (0.58, 0.57, 0.6, 1))
stone_dark = c.material("StoneDark", (0.44, 0.43, 0.47, 1))
iron = c.material("Iron", (0.24, 0.24, 0.27, 1))
brass = c.material("Brass", (0.82, 0.64, 0.28, 1))
hollow = c.material("Hollow", (0.08, 0.07, 0.08, 1))
water = c.material("Water", (0.1, 0.16, 0.24, 1))

_gap = [0.0]


def piece(name, parts):
    """Joins the parts into one node whose origin is the modelling origin, then moves it aside
    so that the bake does not see its neighbours."""
    anchor = c._object(name, bmesh.new(), None)
    obj = c.join([anchor] + parts, name)
    obj.location.x = _gap[0]
    _gap[0] += 12.0
    return obj


def gable(name, width, rise, depth, mat, base=0.0, bevel=0.0):
    """A triangle of `width` and `rise` in x-z, `depth` thick along y, its foot at z = base."""
    return c.extrude(name, [(-width / 2, base), (width / 2, base), (0.0, base + rise)], depth, mat, bevel=bevel)


def roof(name, width, rise, depth, thick, mat, base):
    """A roof along y: a wedge `width` across at its eaves rising `rise` to the ridge, `thick`
    at the eaves, on a flat underside at z = base. From the lanes it reads as folded paper."""
    half = width / 2
    outline = [(-half, base), (half, base), (half, base + thick), (0.0, base + rise + thick), (-half, base + thick)]
    return c.extrude(name, outline, depth, mat, bevel=0.01)


# --- The house: 3 x 3 x 2.8 m of cream paper under an indigo roof, its front (-y) with a
# doorway 0.9 m wide and 0.4 m deep, and two shuttered windows. ---
W, D, H, REC, DW, DH = 3.0, 3.0, 2.8, 0.4, 0.9, 1.9
parts = [
    c.box("Body", (W, D - REC, H), paper, bevel=0.03, segments=1, location=(0, REC / 2, 0)),
    c.box("FrontL", ((W - DW) / 2, REC, H), paper, bevel=0.0, location=(-(W + DW) / 4, -D / 2 + REC / 2, 0)),
    c.box("FrontR", ((W - DW) / 2, REC, H), paper, bevel=0.0, location=((W + DW) / 4, -D / 2 + REC / 2, 0)),
    c.box("FrontTop", (DW, REC, H - DH), paper, bevel=0.0, location=(0, -D / 2 + REC / 2, DH)),
    c.box("Inside", (DW, 0.01, DH), hollow, bevel=0.0, location=(0, -D / 2 + REC - 0.005, 0)),
    gable("Gable", W, 1.4, D - 0.02, paper_dark, base=H),
    roof("Roof", W + 0.5, 1.55, D + 0.5, 0.12, indigo, H - 0.1),
    c.box("Chimney", (0.35, 0.35, 1.1), stone_dark, bevel=0.0, location=(0.75, 0.6, H + 0.5)),
    c.box("Step", (1.2, 0.4, 0.12), stone, bevel=0.02, segments=1, location=(0, -D / 2 - 0.2, 0)),
    c.box("Lintel", (DW + 0.2, 0.06, 0.12), wood_dark, bevel=0.0, location=(0, -D / 2 - 0.03, DH)),
]
for s in (-1, 1):
    x = s * 1.0
    parts += [
        c.box("Window%d" % s, (0.5, 0.02, 0.6), hollow, bevel=0.0, location=(x, -D / 2 - 0.01, 1.3)),
        c.box("ShutterL%d" % s, (0.25, 0.04, 0.62), wood, bevel=0.0, location=(x - 0.125, -D / 2 - 0.03, 1.29)),
        c.box("ShutterR%d" % s, (0.25, 0.04, 0.62), wood, bevel=0.0, location=(x + 0.125, -D / 2 - 0.03, 1.29)),
        c.box("Sill%d" % s, (0.66, 0.1, 0.05), wood_dark, bevel=0.0, location=(x, -D / 2 - 0.05, 1.25)),
    ]
# A crease down each corner: a paper house is folded, not built.
for sx in (-1, 1):
    for sy in (-1, 1):
        parts.append(c.box("Crease%d%d" % (sx, sy), (0.04, 0.04, H), paper_dark, bevel=0.0,
                           location=(sx * W / 2, sy * D / 2, 0)))
piece("House", parts)

# --- The house door: planks on two battens, hinged at its left edge (the origin), 0.9 x 1.9 m,
# its face toward -y, a brass ring to pull. ---
parts = []
for k in range(4):
    parts.append(c.box("Plank%d" % k, (0.215, 0.05, DH - 0.02), wood if k % 2 else wood_dark, bevel=0.0,
                       location=(0.1125 + k * 0.225, 0, 0.0)))
for z in (0.35, 1.45):
    parts.append(c.box("Batten%d" % int(z * 10), (0.8, 0.03, 0.12), wood_dark, bevel=0.0,
                       location=(0.45, -0.035, z)))
parts.append(c.lathe("Ring", [(0.0, -0.02), (0.06, -0.02), (0.06, 0.0), (0.0, 0.0)], brass, sides=8,
                     location=(0.75, -0.05, 1.0)))
parts[-1].rotation_euler = (math.pi / 2, 0, 0)
piece("HouseDoor", parts)

# --- The well: a stone ring 1.15 m across its lip, dark water inside, two posts under a little
# roof and a crank with its bucket. Its origin is the foot of the ring's centre. ---
ring = [(0.8, 0.0), (1.0, 0.0), (1.0, 0.82), (1.12, 0.82), (1.12, 0.92), (0.8, 0.92), (0.8, 0.0)]
bm = bmesh.new()
sides = 16
loops = []
for r, z in ring[:-1]:
    loops.append([bm.verts.new((r * math.cos(2 * math.pi * i / sides), r * math.sin(2 * math.pi * i / sides), z))
                  for i in range(sides)])
for a, b in zip(loops, loops[1:] + loops[:1]):
    for i in range(sides):
        j = (i + 1) % sides
        bm.faces.new((a[i], a[j], b[j], b[i]))
bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
stone_ring = c._object("Ring", bm, stone)
parts = [
    stone_ring,
    c.lathe("Water", [(0.0, 0.6), (0.8, 0.6)], water, sides=16, smooth=False),
    c.box("PostL", (0.14, 0.14, 2.2), wood_dark, bevel=0.0, location=(-0.9, 0, 0.85)),
    c.box("PostR", (0.14, 0.14, 2.2), wood_dark, bevel=0.0, location=(0.9, 0, 0.85)),
    c.tube("Crank", [(-0.95, 0, 2.2), (0.95, 0, 2.2), (1.12, 0, 2.2), (1.12, -0.02, 1.98)], 0.04, wood, sides=6),
    c.tube("Rope", [(0.0, 0, 2.2), (0.0, 0, 1.55)], 0.012, wood_dark, sides=4),
    c.lathe("Bucket", [(0.0, 1.3), (0.13, 1.3), (0.16, 1.55), (0.0, 1.55)], wood, sides=8, smooth=False),
]
for s in (-1, 1):
    parts.append(c.box("RoofBoard%d" % s, (2.5, 0.9, 0.06), indigo, bevel=0.0, location=(0, s * 0.38, 2.72)))
    parts[-1].rotation_euler = (s * math.radians(-32), 0, 0)
piece("Well", parts)

# --- Planks: a unit wall of vertical boards over a dark backing, 1 x 1 x 1 about its centre,
# scaled to each wall of the shed. Both faces show boards. ---
parts = [c.box("Back", (0.98, 0.6, 1.0), wood_dark, bevel=0.0, location=(0, 0, -0.5))]
for k in range(6):
    x = -0.5 + (k + 0.5) / 6
    for s in (-1, 1):
        parts.append(c.box("Board%d%d" % (k, s), (1 / 6 - 0.012, 0.2, 0.99), wood if (k + (s > 0)) % 2 else
                           c.material("WoodPale", (0.6, 0.42, 0.26, 1)), bevel=0.0, location=(x, s * 0.4, -0.495)))
piece("Planks", parts)

# --- The shed's roof: two indigo boards on a ridge along x, 6.2 x 5.2 m, its foot at the
# origin, the gables filled with boards. ---
parts = [
    roof("ShedRoof", 5.4, 1.3, 6.2, 0.14, indigo, 0.0),
    gable("GableL", 4.9, 1.15, 0.12, wood_dark, base=0.0),
]
parts[0].rotation_euler = (0, 0, math.pi / 2)
parts[1].rotation_euler = (0, 0, math.pi / 2)
parts[1].location = (-2.45, 0, 0)
parts.append(gable("GableR", 4.9, 1.15, 0.12, wood_dark, base=0.0))
parts[-1].rotation_euler = (0, 0, math.pi / 2)
parts[-1].location = (2.45, 0, 0)
parts.append(c.box("Ridge", (6.3, 0.14, 0.1), wood_dark, bevel=0.0, location=(0, 0, 1.36)))
piece("ShedRoof", parts)

# --- The cellar hatch: a planked board 3.4 x 1.7 m about its centre, its face toward -y,
# crossed by two iron bands, a brass ring below the middle. ---
parts = []
for k in range(7):
    x = -1.7 + (k + 0.5) * 3.4 / 7
    parts.append(c.box("HPlank%d" % k, (3.4 / 7 - 0.02, 0.08, 1.7), wood if k % 2 else wood_dark, bevel=0.0,
                       location=(x, 0, -0.85)))
for z in (-0.55, 0.55):
    parts.append(c.box("Band%d" % (z > 0), (3.3, 0.02, 0.12), iron, bevel=0.0, location=(0, -0.05, z - 0.06)))
parts.append(c.tube("HRing", [(0.16 * math.cos(2 * math.pi * i / 10), -0.07, -0.35 + 0.16 * math.sin(2 * math.pi * i / 10))
                              for i in range(11)], 0.025, brass, sides=5))
piece("Hatch", parts)

# --- A stone step, 2.4 x 0.5 x 0.4 m about its centre. ---
piece("Step", [c.box("Stone", (2.4, 0.5, 0.4), stone, bevel=0.04, segments=1, location=(0, 0, -0.2))])

# --- A small flat gear of ten teeth, 0.2 m to the teeth's tips, turning about y, with a hub
# that shows its axle. Scaled for every gear of the train; the kit's gear is finer than a
# board of twenty-six wants. ---
outline = []
TEETH, R, T = 10, 0.16, 0.04
for i in range(TEETH):
    a = 2 * math.pi * i / TEETH
    step = 2 * math.pi / TEETH
    for f, r in ((0.0, R), (0.15, R + T), (0.4, R + T), (0.55, R)):
        outline.append((r * math.cos(a + f * step), r * math.sin(a + f * step)))
wheel = c.extrude("Wheel", outline, 0.04, brass, bevel=0.0)
hub = c.lathe("Hub", [(0.0, -0.035), (0.05, -0.035), (0.05, 0.035), (0.0, 0.035)], iron, sides=6, smooth=False)
hub.rotation_euler = (math.pi / 2, 0, 0)
piece("Gear", [wheel, hub])

# --- The cupboard at the start: 1.6 x 0.7 x 2.2 m about its centre, two panelled doors on its
# face (-y) with brass knobs, a cornice and feet. ---
CW, CD, CH = 1.6, 0.7, 2.2
parts = [
    c.box("Carcass", (CW - 0.04, CD - 0.04, CH - 0.2), wood, bevel=0.02, segments=1, location=(0, 0, -CH / 2 + 0.1)),
    c.box("Cornice", (CW, CD, 0.1), wood_dark, bevel=0.02, segments=1, location=(0, 0, CH / 2 - 0.1)),
    c.box("Plinth", (CW, CD, 0.1), wood_dark, bevel=0.0, location=(0, 0, -CH / 2)),
]
for s in (-1, 1):
    x = s * CW / 4
    parts += [
        c.box("Panel%d" % s, (CW / 2 - 0.2, 0.02, 0.7), wood_dark, bevel=0.0, location=(x, -CD / 2 + 0.01, 0.05)),
        c.box("PanelLow%d" % s, (CW / 2 - 0.2, 0.02, 0.6), wood_dark, bevel=0.0, location=(x, -CD / 2 + 0.01, -0.85)),
        c.lathe("Knob%d" % s, [(0.0, 0.0), (0.035, 0.0), (0.045, 0.05), (0.0, 0.07)], brass, sides=6, smooth=False,
                location=(s * 0.1, -CD / 2 + 0.02, -0.05)),
    ]
    parts[-1].rotation_euler = (math.pi / 2, 0, 0)
parts.append(c.box("Seam", (0.02, 0.02, CH - 0.3), wood_dark, bevel=0.0, location=(0, -CD / 2 + 0.01, -CH / 2 + 0.15)))
piece("Cupboard", parts)

c.bake_occlusion(reach=0.5, strength=0.5, ground=0.0)
c.export("Level2_Village")
