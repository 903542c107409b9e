"""Level 1's water mill by the river: the house (`House`: plastered walls in a timber frame, a
plank door and a lit window on its front, a pyramid roof; standing on its origin, 2.4 wide, 2.2 to
the eaves) and its wheel (`Wheel`: two rims on spokes round a hub, eight paddles between them;
turning about x, its origin at the hub, 1.2 to the rims)."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
plaster = c.material("Plaster", (0.84, 0.79, 0.7, 1))
timber = c.material("Timber", (0.42, 0.3, 0.2, 1))
roof = c.material("Roof", (0.58, 0.3, 0.22, 1))
door = c.material("Door", (0.5, 0.36, 0.24, 1))
window = c.material("Window", (1.0, 0.82, 0.5, 1), emission=(0.55, 0.38, 0.14, 1))
wood = c.material("Wheel", (0.55, 0.41, 0.27, 1))
W, H = 2.4, 2.2

# The house.
parts = [c.box("Walls", (W, W, H), plaster, bevel=0.02, segments=1)]
for sx in (-1, 1):
    for sy in (-1, 1):
        parts.append(c.box("Corner%d%d" % (sx + 1, sy + 1), (0.14, 0.14, H + 0.02), timber, bevel=0.01, segments=1,
                           location=(sx * (W / 2 - 0.05), sy * (W / 2 - 0.05), 0)))
for z in (0.05, H - 0.1):
    for sy in (-1, 1):
        parts.append(c.box("BeamX%d%d" % (int(z * 10), sy + 1), (W + 0.04, 0.1, 0.1), timber, bevel=0.01, segments=1,
                           location=(0, sy * (W / 2 + 0.01), z)))
    for sx in (-1, 1):
        parts.append(c.box("BeamY%d%d" % (int(z * 10), sx + 1), (0.1, W + 0.04, 0.1), timber, bevel=0.01, segments=1,
                           location=(sx * (W / 2 + 0.01), 0, z)))
# The front (-y): a plank door and a window beside it, its light on in the evening.
parts.append(c.box("Door", (0.62, 0.06, 1.3), door, bevel=0.015, segments=1, location=(-0.45, -W / 2 - 0.02, 0.1)))
for k in range(3):
    parts.append(c.box("DoorPlank%d" % k, (0.02, 0.08, 1.26), timber, bevel=0.0,
                       location=(-0.45 - 0.2 + k * 0.2, -W / 2 - 0.03, 0.12)))
parts.append(c.box("Window", (0.5, 0.04, 0.45), window, bevel=0.0, location=(0.5, -W / 2 - 0.01, 1.05)))
parts.append(c.box("WindowFrame", (0.6, 0.06, 0.06), timber, bevel=0.01, segments=1,
                   location=(0.5, -W / 2 - 0.03, 1.0)))
parts.append(c.box("WindowBar", (0.04, 0.07, 0.45), timber, bevel=0.0, location=(0.5, -W / 2 - 0.03, 1.05)))
parts.append(c.box("WindowSill", (0.66, 0.12, 0.05), timber, bevel=0.01, segments=1,
                   location=(0.5, -W / 2 - 0.05, 0.98)))
cap = c.lathe("Roof", [(0.0, H - 0.02), (W * 0.82, H - 0.02), (W * 0.82, H + 0.06), (0.0, H + 1.25)], roof, sides=4,
              smooth=False)
cap.rotation_euler = (0, 0, math.pi / 4)
parts.append(cap)
house = c.join(parts, "House")

# The wheel, its axle along x.
parts = [c.lathe("Hub", [(0.0, -0.38), (0.22, -0.38), (0.25, -0.3), (0.25, 0.3), (0.22, 0.38), (0.0, 0.38)], timber,
                 sides=10, smooth=False)]
parts[0].rotation_euler = (0, math.pi / 2, 0)
R = 1.2
for sx in (-0.28, 0.28):
    ring = [(sx, R * math.cos(2 * math.pi * k / 16), R * math.sin(2 * math.pi * k / 16)) for k in range(17)]
    parts.append(c.tube("Rim%d" % int(sx * 100 + 50), ring, 0.045, wood, sides=5))
    for k in range(8):
        a = 2 * math.pi * (k + 0.5) / 8
        spoke = c.box("Spoke%d%d" % (int(sx * 100 + 50), k), (0.06, 0.06, R - 0.2), timber, bevel=0.0,
                      location=(sx, 0.2 * math.cos(a), 0.2 * math.sin(a)))
        spoke.rotation_euler = (a - math.pi / 2, 0, 0)
        parts.append(spoke)
for k in range(8):
    a = 2 * math.pi * k / 8
    paddle = c.box("Paddle%d" % k, (0.62, 0.06, 0.42), wood, bevel=0.01, segments=1,
                   location=(0, (R - 0.22) * math.cos(a), (R - 0.22) * math.sin(a)))
    paddle.rotation_euler = (a - math.pi / 2, 0, 0)
    parts.append(paddle)
wheel = c.join(parts, "Wheel")

# Side by side in the file; a level places each node by itself.
wheel.location = (3.0, 0, 1.4)
c.bake_occlusion(reach=0.3, strength=0.5)
for o in (house, wheel):
    print("triangles", o.name, sum(len(p.vertices) - 2 for p in o.data.polygons))
c.export("Level1_Mill")
