"""A bell: a turned bronze body flared at the lip, a crown loop and a clapper inside."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
bronze = c.material("Bronze", (0.72, 0.5, 0.22, 1), double_sided=True)
iron = c.material("Iron", (0.2, 0.2, 0.22, 1))
outside = [(0.0, 0.42), (0.08, 0.42), (0.13, 0.4), (0.15, 0.33), (0.16, 0.2), (0.2, 0.08), (0.26, 0.02), (0.27, 0.0)]
inside = [(0.24, 0.0), (0.22, 0.04), (0.17, 0.1), (0.135, 0.22), (0.12, 0.34), (0.06, 0.38), (0.0, 0.38)]
c.lathe("Body", list(reversed(outside)) + inside, bronze, sides=24)
c.lathe("Crown", [(0.0, 0.42), (0.05, 0.42), (0.04, 0.48), (0.0, 0.5)], bronze, sides=12)
c.lathe("Clapper", [(0.0, 0.06), (0.04, 0.08), (0.04, 0.11), (0.012, 0.14), (0.012, 0.38), (0.0, 0.38)],
        iron, sides=10)
c.bake_occlusion(reach=0.12, strength=0.5, ground=-1)
c.export("Bell")
