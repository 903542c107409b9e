"""A push button: a turned collar and a domed cap on its own node, so the cap can sink."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
brass = c.material("Brass", (0.8, 0.63, 0.28, 1))
red = c.material("Cap", (0.82, 0.2, 0.15, 1))
c.lathe("Collar", [(0.0, 0), (0.16, 0), (0.16, 0.02), (0.14, 0.045), (0.11, 0.05), (0.11, 0.03), (0.0, 0.03)],
        brass, sides=24)
cap_node = c.empty("Cap", location=(0, 0, 0.03))
c.lathe("CapShape", [(0.0, 0), (0.1, 0), (0.1, 0.03), (0.09, 0.05), (0.06, 0.065), (0.0, 0.07)],
        red, sides=24, parent=cap_node)
c.bake_occlusion(reach=0.06, strength=0.5)
c.export("Button")
