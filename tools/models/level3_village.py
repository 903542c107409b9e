"""Level 3's village: whitewashed houses under hipped terracotta roofs with a blue door and
shuttered window, and the plastered walls of its quarters on a stone plinth under a tiled
coping. Each wall is made at the length it stands in the level (no scaling, so its edges stay
true); houses stand on their ground centre, front -y; walls are centred on their middle."""
import math
import os
import sys

import bmesh

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

c.reset()
white = c.material("Whitewash", (0.95, 0.92, 0.86, 1))
plaster = c.material("Plaster", (0.84, 0.76, 0.63, 1))
stone = c.material("Plinth", (0.62, 0.55, 0.47, 1))
tile = c.material("Terracotta", (0.72, 0.34, 0.22, 1))
blue = c.material("DoorBlue", (0.24, 0.42, 0.62, 1))
frame = c.material("Frame", (0.55, 0.38, 0.24, 1))
dark = c.material("Dark", (0.16, 0.14, 0.14, 1))


def hip_roof(name, w, d, h, over, mat, location):
    """A hipped roof over a w x d top, reaching `over` past the walls, its ridge h higher."""
    bm = bmesh.new()
    x, y = w / 2 + over, d / 2 + over
    ridge = max(0.0, (w - d) / 2)
    z0 = location[2]
    lx, ly = location[0], location[1]
    base = [bm.verts.new((lx + sx * x, ly + sy * y, z0)) for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
    top = [bm.verts.new((lx - ridge, ly, z0 + h)), bm.verts.new((lx + ridge, ly, z0 + h))]
    bm.faces.new((base[0], base[1], top[1], top[0]))
    bm.faces.new((base[1], base[2], top[1]))
    bm.faces.new((base[2], base[3], top[0], top[1]))
    bm.faces.new((base[3], base[0], top[0]))
    bm.faces.new(list(reversed(base)))
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    return c._object(name, bm, mat)


def house(name, w, d, h, offset):
    """A house of walls w x d x h whose front is -y, built at `offset` and moved to the origin."""
    ox = offset
    p = [
        c.box(name + "Walls", (w, d, h), white, bevel=0.04, segments=1, location=(ox, 0, 0)),
        c.box(name + "Base", (w + 0.06, d + 0.06, 0.25), stone, bevel=0.0, location=(ox, 0, 0)),
        c.box(name + "Eave", (w + 0.12, d + 0.12, 0.1), white, bevel=0.02, segments=1, location=(ox, 0, h)),
        hip_roof(name + "Roof", w, d, 0.75, 0.22, tile, (ox, 0, h + 0.1)),
        # The door in its frame, a step before it.
        c.box(name + "DoorFrame", (0.96, 0.04, 1.72), frame, bevel=0.0, location=(ox - w * 0.18, -d / 2 - 0.01, 0.2)),
        c.box(name + "Door", (0.8, 0.05, 1.6), blue, bevel=0.0, location=(ox - w * 0.18, -d / 2 - 0.02, 0.22)),
        c.box(name + "Step", (1.1, 0.3, 0.12), stone, bevel=0.0, location=(ox - w * 0.18, -d / 2 - 0.15, 0)),
        # A window with its shutters open.
        c.box(name + "Window", (0.5, 0.03, 0.6), dark, bevel=0.0, location=(ox + w * 0.25, -d / 2 - 0.005, h * 0.5)),
    ]
    for s in (-1, 1):
        p.append(c.box(name + "Shutter%d" % s, (0.26, 0.04, 0.62), blue, bevel=0.0,
                       location=(ox + w * 0.25 + s * 0.39, -d / 2 - 0.02, h * 0.5 - 0.01)))
    o = c.join(p, name)
    c.centred(o, (ox, 0, 0))
    o.location = (ox, 0, 0)
    return o


def wall(name, t, length, h, offset):
    """A plastered wall t thick along y, on a plinth, under a coping; built standing on the
    ground for the occlusion bake, its origin then moved to its middle."""
    ox = offset
    z0 = 0.0
    p = [
        c.box(name + "Body", (t, length, h), plaster, bevel=0.03, segments=1, location=(ox, 0, z0)),
        c.box(name + "Plinth", (t + 0.06, length + 0.02, 0.35), stone, bevel=0.02, segments=1, location=(ox, 0, z0)),
        c.box(name + "Coping", (t + 0.12, length + 0.06, 0.12), tile, bevel=0.02, segments=1, location=(ox, 0, z0 + h - 0.02)),
    ]
    o = c.join(p, name)
    c.centred(o, (ox, 0, h / 2))
    return o


# Laid out side by side so that the occlusion bake of one never darkens another.
house("House", 2.8, 2.6, 2.6, 0.0)
house("HouseTall", 3.4, 3.0, 3.2, 6.0)
wall("WallCorner", 0.4, 6.4, 4, 12.0)
wall("WallWest", 0.4, 12.0, 4, 16.0)
wall("WallEast", 0.4, 14.0, 4, 20.0)
wall("WallInner", 0.3, 5.0, 4, 24.0)
c.bake_occlusion(reach=0.4, strength=0.5)
c.export("Level3_Village")
