"""The coffer: a low planked chest with iron straps, a cushion it shows its contents on, and a
lid hinged along its back top edge. Its measures are the prefab kit's Coffer, so the kit shows it
over its own colliders: Blender's x is the kit's z (its width), -y the kit's -x (its front)."""
import os
import sys


sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
wood = c.material("Wood", (0.55, 0.34, 0.18, 1))
inner = c.material("WoodInner", (0.40, 0.25, 0.13, 1))
dark = c.material("WoodDark", (0.34, 0.20, 0.10, 1))
iron = c.material("Iron", (0.28, 0.28, 0.30, 1))
cloth = c.material("Cloth", (0.66, 0.20, 0.18, 1))

W, D, H, T = 1.4, 0.98, 0.7, 0.06
FRONT = 0.42  # the lid's lip closes the rest of the front
parts = [
    c.box("Floor", (W, D, 0.08), inner, bevel=0.0),
    c.box("Front", (W, T, FRONT), wood, bevel=0.012, segments=1, location=(0, -D / 2 + T / 2 + 0.0, 0)),
    c.box("Back", (W, T, H), wood, bevel=0.012, segments=1, location=(0, D / 2 - T / 2, 0)),
    c.box("Left", (T, D, H), wood, bevel=0.012, segments=1, location=(-W / 2 + T / 2, 0, 0)),
    c.box("Right", (T, D, H), wood, bevel=0.012, segments=1, location=(W / 2 - T / 2, 0, 0)),
    # The cushion on its block, where what the coffer holds lies.
    c.box("Block", (0.5, 0.4, 0.28), inner, bevel=0.0, location=(0, 0, 0.08)),
    c.box("Cushion", (0.6, 0.5, 0.05), cloth, bevel=0.015, segments=1, location=(0, 0, 0.34)),
]
# A plank seam along the outside, and iron straps down the corners.
for s in (-1, 1):
    parts.append(c.box("SeamSide%d" % s, (0.008, D - 0.08, 0.012), dark, bevel=0.0,
                       location=(s * (W / 2 + 0.003), 0, H * 0.5)))
    parts.append(c.box("StrapF%d" % s, (0.07, 0.012, FRONT + 0.01), iron, bevel=0.0,
                       location=(s * (W / 2 - 0.04), -D / 2 - 0.004, -0.005)))
    parts.append(c.box("StrapB%d" % s, (0.07, 0.012, H + 0.01), iron, bevel=0.0,
                       location=(s * (W / 2 - 0.04), D / 2 + 0.004, -0.005)))
parts.append(c.box("SeamBack", (W - 0.08, 0.008, 0.012), dark, bevel=0.0, location=(0, D / 2 + 0.003, H * 0.5)))
body = c.join(parts, "Body")


c.centred(body, (0, 0, 0))

# The lid: a board over the whole top, its lip down the front, two iron bands over it and a hasp
# on the lip above the lock. Its origin is the hinge.
hinge = (0, D / 2, H)
LW, LD = 1.44, 1.02
lid = [
    c.box("LidBoard", (LW, LD, 0.1), wood, bevel=0.02, segments=1, location=(0, D / 2 - 0.5, H)),
    c.box("LidLip", (LW, 0.06, 0.28), wood, bevel=0.012, segments=1, location=(0, D / 2 - 0.98, H - 0.28)),
    c.box("Hasp", (0.12, 0.014, 0.16), iron, bevel=0.0, location=(0, D / 2 - 1.015, H - 0.2)),
]
for s in (-1, 1):
    lid.append(c.box("Band%d" % s, (0.08, LD + 0.02, 0.112), iron, bevel=0.0,
                     location=(s * 0.45, D / 2 - 0.5, H - 0.006)))
    lid.append(c.box("BandLip%d" % s, (0.08, 0.072, 0.29), iron, bevel=0.0,
                     location=(s * 0.45, D / 2 - 0.98, H - 0.285)))
lid = c.join(lid, "Lid")
c.centred(lid, hinge)
c.bake_occlusion(reach=0.3, strength=0.55)
c.export("Coffer")
