"""Level 3's statue on the island: a robed stone keeper on a plinth, holding a round socket at its
chest, and its head, which turns on its neck. The head's back is flat, for the clue plate that
shows once it has turned. Front -y as usual; both parts stand to the measures of the level's
boxes (body 0.8 x 1.6 x 0.6 from the ground, head 0.6 x 0.7 x 0.6 about its centre)."""
import math
import os
import sys

from mathutils import Matrix

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
stone = c.material("Stone", (0.80, 0.76, 0.68, 1))
plinth = c.material("StoneDark", (0.60, 0.57, 0.52, 1))
carved = c.material("StoneCarved", (0.36, 0.33, 0.30, 1))


def squashed(obj, k):
    obj.data.transform(Matrix.Diagonal((1.0, k, 1.0, 1.0)))
    return obj


body = [
    c.box("Plinth", (0.8, 0.6, 0.22), plinth, bevel=0.03, segments=1),
    squashed(c.lathe("Robe", [(0.34, 0.22), (0.30, 0.8), (0.33, 1.32), (0.26, 1.5), (0.12, 1.6), (0.0, 1.6)],
                     stone, sides=10, smooth=False), 0.8),
]
# The socket's stone ring on the chest, and the arms that hold it.
ring = [(0.22 * math.cos(2 * math.pi * i / 12), -0.27, 1.0 + 0.22 * math.sin(2 * math.pi * i / 12))
        for i in range(13)]
body.append(c.tube("Ring", ring, 0.03, carved, sides=6))
for s in (-1, 1):
    body.append(c.tube("Arm%d" % s, [(s * 0.33, -0.02, 1.38), (s * 0.34, -0.14, 1.12),
                                      (s * 0.24, -0.26, 0.92)], 0.06, stone, sides=6))
body = c.join(body, "Body")


c.centred(body, (0, 0, 0))

# The head about its centre, at the height it has on the body.
HZ = 1.95
head = [
    c.box("Skull", (0.54, 0.6, 0.6), stone, bevel=0.07, segments=1, location=(0, 0, HZ - 0.33)),
    c.box("Cap", (0.6, 0.6, 0.08), plinth, bevel=0.02, segments=1, location=(0, 0, HZ + 0.27)),
    c.box("Brow", (0.46, 0.05, 0.05), stone, bevel=0.015, segments=1, location=(0, -0.3, HZ + 0.06)),
    c.box("Nose", (0.07, 0.07, 0.14), stone, bevel=0.02, segments=1, location=(0, -0.31, HZ - 0.14)),
    c.box("Mouth", (0.16, 0.02, 0.025), carved, bevel=0.0, location=(0, -0.301, HZ - 0.2)),
]
for s in (-1, 1):
    head.append(c.box("Eye%d" % s, (0.11, 0.02, 0.05), carved, bevel=0.0, location=(s * 0.12, -0.301, HZ - 0.02)))
head = c.join(head, "Head")
c.centred(head, (0, 0, HZ))
c.bake_occlusion(reach=0.3, strength=0.55)
c.export("Level3_Statue")
