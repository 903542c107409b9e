"""A keyhole plate: a bevelled brass escutcheon with the hole cut dark, facing -y."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
brass = c.material("Brass", (0.84, 0.66, 0.27, 1))
black = c.material("Hole", (0.05, 0.04, 0.03, 1))
plate = c.box("Plate", (0.16, 0.025, 0.22), brass, bevel=0.012, segments=3, location=(0, 0, -0.11))
hole = c.lathe("Hole", [(0.0, 0), (0.022, 0), (0.022, 0.01), (0.0, 0.01)], black, sides=12,
               location=(0, -0.004, 0.02))
hole.rotation_euler = (1.5708, 0, 0)
slot = c.box("Slot", (0.016, 0.01, 0.05), black, bevel=0.0, location=(0, -0.0135, -0.04))
c.join([plate, hole, slot], "Keyhole")
c.bake_occlusion(reach=0.03, strength=0.4, ground=-1)
c.export("Keyhole")
