"""Level 1's drawbridge over the river: a planked deck on two stringers with iron bands and rings
at its free end (`Deck`, its origin on the hinge, the deck running along +y, the front, 4 long),
a frame of two posts and a beam with pulleys that stands over the hinge (`Frame`), and one rope
(`Rope`: unit length, hanging from its origin along -z) that the level stretches from a pulley to
a ring as the deck comes down."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
plank = c.material("Plank", (0.6, 0.44, 0.28, 1))
dark = c.material("Beam", (0.42, 0.3, 0.2, 1))
iron = c.material("Iron", (0.24, 0.24, 0.26, 1))
hemp = c.material("Rope", (0.7, 0.6, 0.42, 1))
L, W, T = 4.0, 1.6, 0.12
POST_X, FRAME_H = 0.95, 4.4

# The deck: planks across with small gaps, two stringers under them, a rail on each side.
parts = []
n = 9
step = L / n
for i in range(n):
    y = (i + 0.5) * step
    parts.append(c.box("Plank%d" % i, (W, step - 0.03, 0.06), plank, bevel=0.012, segments=1,
                       location=(0, y, 0.0)))
for s in (-1, 1):
    parts.append(c.box("Stringer%d" % (s + 1), (0.12, L, 0.1), dark, bevel=0.015, segments=1,
                       location=(s * 0.55, L / 2, -0.1)))
    parts.append(c.box("Rail%d" % (s + 1), (0.06, L - 0.1, 0.06), dark, bevel=0.01, segments=1,
                       location=(s * 0.75, L / 2, 0.28)))
    for k in range(3):
        parts.append(c.box("RailPost%d%d" % (s + 1, k), (0.06, 0.06, 0.28), dark, bevel=0.008, segments=1,
                           location=(s * 0.75, 0.2 + k * (L - 0.4) / 2, 0.03)))
    # The ring at the free end the rope pulls on.
    parts.append(c.tube("Ring%d" % (s + 1), [(s * 0.75 + 0.07 * math.cos(2 * math.pi * k / 8), L - 0.1,
                                              0.34 + 0.07 * math.sin(2 * math.pi * k / 8)) for k in range(9)],
                        0.012, iron, sides=5))
for y in (0.35, L - 0.35):
    parts.append(c.box("Band%d" % int(y * 10), (W + 0.02, 0.08, 0.07), iron, bevel=0.01, segments=1,
                       location=(0, y, -0.005)))
deck = c.join(parts, "Deck")

# The frame over the hinge: two posts, a beam across their tops, a pulley near each end.
parts = []
for s in (-1, 1):
    parts.append(c.box("Post%d" % (s + 1), (0.22, 0.22, FRAME_H + 0.6), dark, bevel=0.02, segments=1,
                       location=(s * POST_X, 0, -0.6)))
    wheel = c.lathe("Pulley%d" % (s + 1), [(0.0, -0.03), (0.12, -0.03), (0.1, 0.0), (0.12, 0.03), (0.0, 0.03)],
                    iron, sides=12, smooth=False, location=(s * 0.75, 0.0, FRAME_H - 0.25))
    wheel.rotation_euler = (0, math.pi / 2, 0)
    parts.append(wheel)
parts.append(c.box("TopBeam", (2 * POST_X + 0.5, 0.26, 0.26), dark, bevel=0.02, segments=1,
                   location=(0, 0, FRAME_H - 0.1)))
frame = c.join(parts, "Frame")

# A rope: one unit long, hanging from its origin along -z, so the level can stretch it from a
# pulley to a ring without its look changing.
rope = c.tube("Rope", [(0, 0, 0), (0, 0, -0.5), (0, 0, -1.0)], 0.022, hemp, sides=6)

# Side by side in the file; a level places each node by itself.
frame.location = (3.0, 0, 0)
rope.location = (4.2, 0, 1.0)
c.bake_occlusion(reach=0.2, strength=0.45)
for o in (deck, frame, rope):
    print("triangles", o.name, sum(len(p.vertices) - 2 for p in o.data.polygons))
c.export("Level1_Drawbridge")
