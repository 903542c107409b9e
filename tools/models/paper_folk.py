"""The paper folk: Veya (a paper girl in a folded cloak), Crease (the oldest of the village folk,
creased like a map, a little bent) and a plain villager. Each is one node standing on its own
origin, facing -y (the front), a folded-paper figure of flat facets: a pleated body, a cut-gem
head with two ink eyes, flat sleeves and small folded feet. In the file they stand side by side;
a level places one of them as `Models/PaperFolk#Veya`, which leaves that side-by-side pose out.
"""
import math
import os
import sys

import bmesh
from mathutils import Matrix, Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
paper = c.material("Paper", (0.95, 0.92, 0.86, 1))
ink = c.material("Ink", (0.12, 0.12, 0.16, 1))
cloak = c.material("Cloak", (0.33, 0.48, 0.74, 1))
lining = c.material("Lining", (0.86, 0.66, 0.36, 1))
map_light = c.material("MapLight", (0.88, 0.8, 0.62, 1))
map_dark = c.material("MapDark", (0.74, 0.64, 0.46, 1))
tunic = c.material("Tunic", (0.78, 0.56, 0.4, 1))
stick = c.material("Stick", (0.45, 0.3, 0.18, 1))


def pleated(name, profile, mat, sides=12, pleat=0.16, alt=None, bend=0.0):
    """A folded skirt or body: a ring shape from (radius, height) points, bottom to top, every
    second corner pulled in by `pleat` so it reads as folds. `alt` gives every second face
    another material (panels of a folded map); `bend` leans the top forward (toward -y) by that
    much at the last ring, growing with height."""
    bm = bmesh.new()
    top = profile[-1][1]
    rings = []
    for r, z in profile:
        lean = -bend * (z / top) ** 2
        if r <= 1e-6:
            rings.append([bm.verts.new((0.0, lean, z))])
            continue
        ring = []
        for i in range(sides):
            a = 2 * math.pi * (i + 0.5) / sides
            k = r * (1 - pleat if i % 2 else 1)
            ring.append(bm.verts.new((k * math.cos(a), k * math.sin(a) + lean, z)))
        rings.append(ring)
    faces = []
    for lo, hi in zip(rings, rings[1:]):
        for i in range(sides):
            j = (i + 1) % sides
            if len(lo) == 1:
                faces.append(bm.faces.new((lo[0], hi[j], hi[i])))
            elif len(hi) == 1:
                faces.append(bm.faces.new((lo[i], lo[j], hi[0])))
            else:
                faces.append(bm.faces.new((lo[i], lo[j], hi[j], hi[i])))
    if len(rings[0]) > 1:
        bm.faces.new(list(reversed(rings[0])))
    if len(rings[-1]) > 1:
        bm.faces.new(rings[-1])
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    if alt is not None:
        for k, f in enumerate(faces):
            f.material_index = (k + k // sides) % 2
    obj = c._object(name, bm, mat)
    if alt is not None:
        obj.data.materials.append(alt)
    return obj


def head(name, radius, mat, at, tilt=0.0):
    """A cut-gem head: an eight-sided shape of flat facets, a little longer than wide."""
    r = radius
    obj = c.lathe(name, [(0.0, -r * 1.0), (r * 0.62, -r * 0.82), (r * 0.98, -r * 0.2), (r * 0.92, r * 0.45),
                         (r * 0.55, r * 0.9), (0.0, r * 1.05)], mat, sides=8, smooth=False)
    obj.rotation_euler = (tilt, 0, math.pi / 8)
    obj.location = at
    return obj


def eyes(name, at, spread, size, tilt=0.0):
    """Two ink eyes, small flat slits on the face (toward -y)."""
    parts = []
    for s in (-1, 1):
        e = c.box(name + ("L" if s < 0 else "R"), (size * 1.4, size * 0.6, size), ink, bevel=0.0,
                  location=(at[0] + s * spread, at[1], at[2]))
        e.rotation_euler = (tilt, 0, 0)
        parts.append(e)
    return parts


def sleeve(name, top, bottom, width, mat):
    """A flat folded sleeve hanging from a shoulder point to a wrist point: a thin bent plate."""
    t, b = Vector(top), Vector(bottom)
    d = b - t
    mid = t + d * 0.5 + Vector((math.copysign(0.03, t.x), 0, 0))
    pts = [t, mid, b]
    return c.tube(name, pts, lambda k: width * (1.0 - 0.35 * k), mat, sides=4)


def hand(name, at, mat, size=0.045):
    """A folded mitten: a small square pyramid pointing down."""
    return c.lathe(name, [(0.0, size * 0.6), (size, 0.0), (size * 0.7, -size), (0.0, -size * 1.5)], mat,
                   sides=4, location=at, smooth=False)


def neck(name, base, top, mat):
    return c.lathe(name, [(0.0, 0.0), (0.055, 0.0), (0.045, top - base), (0.0, top - base)], mat, sides=6,
                   location=(0, 0, base), smooth=False)


def feet(name, spread, mat, size=0.07, forward=-0.08):
    parts = []
    for s in (-1, 1):
        f = c.box(name + ("L" if s < 0 else "R"), (size, size * 1.7, size * 0.55), mat, bevel=0.012,
                  segments=1, location=(s * spread, forward, 0.0))
        parts.append(f)
    return parts


def place(obj, x):
    obj.location = (x, 0, 0)
    n = sum(len(p.vertices) - 2 for p in obj.data.polygons)
    print("triangles", obj.name, n)


# Veya: slight, in a blue cloak folded into pleats, a warm lining showing at the collar and the
# hood's point lying on her back; head at about 1.05.
parts = [pleated("VeyaCloakBody", [(0.29, 0.04), (0.27, 0.3), (0.21, 0.6), (0.13, 0.84), (0.1, 0.88)], cloak,
                 sides=12, pleat=0.18)]
parts.append(pleated("VeyaCollar", [(0.1, 0.84), (0.2, 0.88), (0.17, 0.93), (0.08, 0.94)], lining, sides=10,
                     pleat=0.12))
parts.append(neck("VeyaNeck", 0.9, 0.96, paper))
parts.append(head("VeyaHead", 0.15, paper, (0, 0, 1.06)))
parts += eyes("VeyaEye", (0, -0.135, 1.07), 0.055, 0.026)
# The hood lies folded down her back, a three-sided point.
hood = c.extrude("VeyaHood", [(-0.13, 0.0), (0.13, 0.0), (0.0, -0.26)], 0.03, cloak, bevel=0.006)
hood.location = (0, 0.16, 0.92)
hood.rotation_euler = (math.radians(-18), 0, 0)
parts.append(hood)
for s in (-1, 1):
    parts.append(sleeve("VeyaSleeve%d" % (s + 1), (s * 0.15, -0.02, 0.82), (s * 0.21, -0.07, 0.5), 0.05, cloak))
    parts.append(hand("VeyaHand%d" % (s + 1), (s * 0.21, -0.08, 0.46), paper))
parts += feet("VeyaFoot", 0.08, paper)
veya = c.join(parts, "Veya")

# Crease: old and a little bent, his body folded like a map into light and dark panels, a cream
# beard and a stick; head at about 0.98, forward of his feet.
parts = [pleated("CreaseBody", [(0.3, 0.04), (0.28, 0.32), (0.24, 0.62), (0.16, 0.82), (0.1, 0.86)], map_light,
                 sides=12, pleat=0.1, alt=map_dark, bend=0.07)]
parts.append(head("CreaseHead", 0.145, map_light, (0, -0.11, 0.99), tilt=math.radians(10)))
parts += eyes("CreaseEye", (0, -0.245, 1.0), 0.052, 0.022, tilt=math.radians(10))
# The beard hangs from his chin over his chest, a folded point.
beard = c.lathe("CreaseBeard", [(0.0, 0.0), (0.1, 0.13), (0.095, 0.16), (0.0, 0.17)], paper, sides=6,
                location=(0, -0.19, 0.7), smooth=False)
beard.rotation_euler = (math.radians(14), 0, 0)
parts.append(beard)
brows = c.box("CreaseBrow", (0.15, 0.02, 0.018), paper, bevel=0.0, location=(0, -0.25, 1.04))
brows.rotation_euler = (math.radians(10), 0, 0)
parts.append(brows)
for s in (-1, 1):
    parts.append(sleeve("CreaseSleeve%d" % (s + 1), (s * 0.15, -0.1, 0.8), (s * 0.24, -0.2, 0.56), 0.05, map_dark))
parts.append(hand("CreaseHand0", (-0.24, -0.21, 0.52), map_light))
parts.append(hand("CreaseHand2", (0.24, -0.21, 0.52), map_light))
# His stick, held in his right hand, standing on the ground in front of his foot.
parts.append(c.tube("CreaseStick", [(0.25, -0.21, 0.62), (0.26, -0.23, 0.3), (0.27, -0.25, 0.0)], 0.015, stick,
                    sides=5))
parts += feet("CreaseFoot", 0.09, map_dark, forward=-0.1)
crease = c.join(parts, "Crease")

# A villager: plain paper folk in a short folded tunic over a paper skirt; head at about 1.1.
parts = [pleated("VillagerBody", [(0.27, 0.04), (0.25, 0.32), (0.2, 0.42), (0.23, 0.46), (0.2, 0.7),
                                  (0.12, 0.88), (0.09, 0.92)], paper, sides=10, pleat=0.14)]
parts.append(pleated("VillagerTunic", [(0.235, 0.44), (0.205, 0.72), (0.125, 0.9), (0.1, 0.93)], tunic, sides=10,
                     pleat=0.14))
parts.append(neck("VillagerNeck", 0.9, 1.0, paper))
parts.append(head("VillagerHead", 0.15, paper, (0, 0, 1.1)))
parts += eyes("VillagerEye", (0, -0.135, 1.11), 0.055, 0.026)
for s in (-1, 1):
    parts.append(sleeve("VillagerSleeve%d" % (s + 1), (s * 0.14, -0.02, 0.86), (s * 0.21, -0.05, 0.52), 0.05,
                        tunic))
    parts.append(hand("VillagerHand%d" % (s + 1), (s * 0.21, -0.06, 0.48), paper))
parts += feet("VillagerFoot", 0.08, paper)
villager = c.join(parts, "Villager")

# Side by side in the file (a placement of one node leaves this out); far enough apart that the
# baked shading of one does not darken another.
place(veya, -1.2)
place(crease, 0.0)
place(villager, 1.2)
c.bake_occlusion(reach=0.25, strength=0.5)
c.export("PaperFolk")
