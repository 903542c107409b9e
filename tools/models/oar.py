"""An oar: a turned loom with a grip, and a flat blade, along the y axis from the grip at 0."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
wood = c.material("Oar", (0.7, 0.5, 0.3, 1))
paint = c.material("Tip", (0.85, 0.25, 0.18, 1))
loom = c.lathe("Loom", [(0.0, 0), (0.025, 0), (0.03, 0.04), (0.025, 0.16), (0.032, 0.2), (0.035, 0.9),
                        (0.03, 1.2), (0.0, 1.22)], wood, sides=10)
loom.rotation_euler = (-math.pi / 2, 0, 0)
blade = c.extrude("Blade", [(-0.02, 1.1), (0.02, 1.1), (0.08, 1.3), (0.085, 1.6), (0.06, 1.68),
                            (-0.06, 1.68), (-0.085, 1.6), (-0.08, 1.3)], 0.02, wood, bevel=0.006)
# The outline is in x and z; turn it so the blade runs along y.
blade.rotation_euler = (-math.pi / 2, 0, 0)
tip = c.extrude("TipPaint", [(-0.086, 1.55), (0.086, 1.55), (0.062, 1.685), (-0.062, 1.685)], 0.024, paint,
                bevel=0.004)
tip.rotation_euler = (-math.pi / 2, 0, 0)
c.join([loom, blade, tip], "Oar")
c.bake_occlusion(reach=0.06, strength=0.35, ground=-1)
c.export("Oar")
