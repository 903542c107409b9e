"""A lever: a bevelled base plate with a slot, and an arm with a round knob on its own pivot
node, so the arm turns about x."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
iron = c.material("Iron", (0.32, 0.32, 0.35, 1))
dark = c.material("IronDark", (0.14, 0.14, 0.16, 1))
red = c.material("Knob", (0.75, 0.16, 0.12, 1))
base = c.box("Base", (0.22, 0.34, 0.05), iron, bevel=0.015)
slot = c.box("Slot", (0.05, 0.24, 0.012), dark, bevel=0.0, location=(0, 0, 0.045))
c.join([base, slot], "Base")
pivot = c.empty("Arm", location=(0, 0, 0.05))
arm = c.lathe("Rod", [(0.0, 0), (0.025, 0), (0.02, 0.02), (0.016, 0.05), (0.016, 0.4), (0.0, 0.4)],
              iron, sides=12, parent=pivot)
knob = c.lathe("Knob", [(0.0, 0.36), (0.03, 0.365), (0.045, 0.4), (0.043, 0.44), (0.025, 0.465), (0.0, 0.47)],
               red, sides=16, parent=pivot)
c.join([arm, knob], "Rod")
c.bake_occlusion(reach=0.12, strength=0.5)
c.export("Lever")
