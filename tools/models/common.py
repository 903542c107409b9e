"""Shared helpers of the model scripts: shapes, colours, baked ambient occlusion and the export.

Every script builds one prop in an empty scene and calls export(name). Blender's +z is up and
its -y the prop's front; the exporter turns that into glTF's +y up and +z front. Colours are
given as shown (sRGB) and stored linear, as glTF wants. Ambient occlusion is worked out per
vertex with fixed ray directions against the prop itself and the ground below it, and stored in
the vertex colours, so the game needs no pass of its own for it and two runs give the same file.
"""
import math
import os
import sys

import bmesh
import bpy
from mathutils import Matrix, Vector
from mathutils.bvhtree import BVHTree

OUT_DIR = None


def out_dir():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if argv:
        return argv[0]
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "Models")


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)


def linear(c):
    def one(v):
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    return (one(c[0]), one(c[1]), one(c[2]), c[3] if len(c) > 3 else 1.0)


_materials = {}


def material(name, color, emission=None, double_sided=False):
    """A plain material of a shown colour; the same name gives the same material."""
    if name in _materials:
        return _materials[name]
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = linear(color)
    bsdf.inputs["Roughness"].default_value = 0.8
    bsdf.inputs["Metallic"].default_value = 0.0
    if emission:
        bsdf.inputs["Emission"].default_value = linear(emission)
        bsdf.inputs["Emission Strength"].default_value = 1.0
    m.use_backface_culling = not double_sided
    _materials[name] = m
    return m


def _object(name, bm, mat, parent=None, location=(0, 0, 0), smooth=False):
    me = bpy.data.meshes.new(name)
    bm.to_mesh(me)
    bm.free()
    if smooth:
        for p in me.polygons:
            p.use_smooth = True
    obj = bpy.data.objects.new(name, me)
    bpy.context.scene.collection.objects.link(obj)
    obj.location = location
    if parent is not None:
        obj.parent = parent
    if mat is not None:
        me.materials.append(mat)
    return obj


def empty(name, parent=None, location=(0, 0, 0), rotation=(0, 0, 0)):
    obj = bpy.data.objects.new(name, None)
    bpy.context.scene.collection.objects.link(obj)
    obj.location = location
    obj.rotation_euler = rotation
    if parent is not None:
        obj.parent = parent
    return obj


def box(name, size, mat, bevel=0.02, parent=None, location=(0, 0, 0), segments=2):
    """A box of size (x, y, z) standing on its base at location, edges bevelled."""
    bm = bmesh.new()
    bmesh.ops.create_cube(bm, size=1.0)
    for v in bm.verts:
        v.co = Vector((v.co.x * size[0], v.co.y * size[1], v.co.z * size[2] + size[2] / 2))
    if bevel > 0:
        bmesh.ops.bevel(bm, geom=list(bm.edges), offset=min(bevel, min(size) * 0.45),
                        segments=segments, affect='EDGES', profile=0.5)
    return _object(name, bm, mat, parent, location)


def lathe(name, profile, mat, sides=24, parent=None, location=(0, 0, 0), smooth=True):
    """A shape turned about z from a profile of (radius, height) points, bottom to top. A radius
    of 0 closes the shape there."""
    bm = bmesh.new()
    rings = []
    for r, z in profile:
        if r <= 1e-6:
            rings.append([bm.verts.new((0.0, 0.0, z))])
            continue
        ring = []
        for i in range(sides):
            a = 2 * math.pi * i / sides
            ring.append(bm.verts.new((r * math.cos(a), r * math.sin(a), z)))
        rings.append(ring)
    for lo, hi in zip(rings, rings[1:]):
        if len(lo) == 1 and len(hi) == 1:
            continue
        for i in range(sides):
            j = (i + 1) % sides
            if len(lo) == 1:
                bm.faces.new((lo[0], hi[i], hi[j]))
            elif len(hi) == 1:
                bm.faces.new((lo[i], hi[0], lo[j]))
            else:
                bm.faces.new((lo[i], lo[j], hi[j], hi[i]))
    if len(rings[0]) > 1:
        bm.faces.new(list(reversed(rings[0])))
    if len(rings[-1]) > 1:
        bm.faces.new(rings[-1])
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    return _object(name, bm, mat, parent, location, smooth)


def tube(name, points, radius, mat, sides=8, parent=None, location=(0, 0, 0)):
    """A round bar along a curve of points, closed at both ends."""
    bm = bmesh.new()
    rings = []
    for k, p in enumerate(points):
        p = Vector(p)
        d = (Vector(points[min(k + 1, len(points) - 1)]) - Vector(points[max(k - 1, 0)])).normalized()
        side = d.cross(Vector((0, 0, 1)) if abs(d.z) < 0.9 else Vector((1, 0, 0))).normalized()
        up = side.cross(d).normalized()
        r = radius(k / (len(points) - 1)) if callable(radius) else radius
        rings.append([bm.verts.new(p + r * (math.cos(2 * math.pi * i / sides) * side +
                                             math.sin(2 * math.pi * i / sides) * up))
                      for i in range(sides)])
    for lo, hi in zip(rings, rings[1:]):
        for i in range(sides):
            j = (i + 1) % sides
            bm.faces.new((lo[i], lo[j], hi[j], hi[i]))
    bm.faces.new(list(reversed(rings[0])))
    bm.faces.new(rings[-1])
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    return _object(name, bm, mat, parent, location, smooth=True)


def extrude(name, outline, depth, mat, bevel=0.01, parent=None, location=(0, 0, 0)):
    """A flat outline of (x, z) points, counter-clockwise, made `depth` thick along y."""
    bm = bmesh.new()
    front = [bm.verts.new((x, -depth / 2, z)) for x, z in outline]
    back = [bm.verts.new((x, depth / 2, z)) for x, z in outline]
    bm.faces.new(front)
    bm.faces.new(list(reversed(back)))
    n = len(outline)
    for i in range(n):
        j = (i + 1) % n
        bm.faces.new((front[j], front[i], back[i], back[j]))
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    if bevel > 0:
        bmesh.ops.bevel(bm, geom=list(bm.edges), offset=bevel, segments=1, affect='EDGES')
    return _object(name, bm, mat, parent, location)


def leaf(name, length, width, mat, droop=0.35, segments=6, parent=None, location=(0, 0, 0), turn=0.0):
    """A palm frond: a bent strip along x, notched into leaflets, seen from both sides."""
    bm = bmesh.new()
    rows = []
    for k in range(segments + 1):
        t = k / segments
        x = length * t
        z = -droop * length * t * t
        w = width * math.sin(math.pi * min(1.0, t * 1.1 + 0.05)) * (0.6 if k % 2 else 1.0)
        rows.append((bm.verts.new((x, -w, z - 0.02 * w)), bm.verts.new((x, 0.0, z + 0.03)),
                     bm.verts.new((x, w, z - 0.02 * w))))
    for a, b in zip(rows, rows[1:]):
        bm.faces.new((a[0], b[0], b[1], a[1]))
        bm.faces.new((a[1], b[1], b[2], a[2]))
    obj = _object(name, bm, mat, parent, location)
    obj.rotation_euler = (0, 0, turn)
    return obj


def centred(obj, centre):
    """The object's origin moved to `centre` without moving its mesh (joining leaves it at the
    first part's)."""
    obj.data.transform(Matrix.Translation(Vector(obj.location) - Vector(centre)))
    obj.location = centre


def join(objects, name):
    """One mesh of several objects (kept as one node in the file)."""
    bpy.ops.object.select_all(action='DESELECT')
    for o in objects:
        o.select_set(True)
    bpy.context.view_layer.objects.active = objects[0]
    bpy.ops.object.join()
    objects[0].name = name
    objects[0].data.name = name
    return objects[0]


def bake_occlusion(rays=24, reach=0.6, strength=0.75, ground=0.0):
    """Ambient occlusion per face corner into the colour attribute "Col": the share of a fixed
    set of hemisphere rays that hit the prop or the ground plane at height `ground` within
    `reach`, darkening that corner by up to `strength`."""
    bpy.context.view_layer.update()
    depsgraph = bpy.context.evaluated_depsgraph_get()
    meshes = [o for o in bpy.context.scene.objects if o.type == 'MESH']
    verts, polys = [], []
    for o in meshes:
        m = o.matrix_world
        base = len(verts)
        verts.extend(m @ v.co for v in o.data.vertices)
        polys.extend([base + i for i in p.vertices] for p in o.data.polygons)
    tree = BVHTree.FromPolygons(verts, polys) if polys else None
    golden = math.pi * (3 - math.sqrt(5))
    dirs = []
    for i in range(rays):
        z = (i + 0.5) / rays
        r = math.sqrt(1 - z * z)
        dirs.append(Vector((r * math.cos(golden * i), r * math.sin(golden * i), z)))
    for o in meshes:
        me = o.data
        attr = me.color_attributes.get("Col") or me.color_attributes.new("Col", 'BYTE_COLOR', 'CORNER')
        m = o.matrix_world
        nm = m.to_3x3().inverted().transposed()
        cache = {}
        for p in me.polygons:
            for li in p.loop_indices:
                vi = me.loops[li].vertex_index
                n = (nm @ (me.vertices[vi].normal if p.use_smooth else p.normal)).normalized()
                key = (vi, round(n.x, 3), round(n.y, 3), round(n.z, 3))
                if key not in cache:
                    pos = m @ me.vertices[vi].co + n * 0.004
                    t = n.orthogonal().normalized()
                    b = n.cross(t)
                    hits = 0.0
                    for d in dirs:
                        w = t * d.x + b * d.y + n * d.z
                        hit = tree.ray_cast(pos, w, reach)[0] if tree else None
                        if hit is None and w.z < -1e-4:
                            dist = (pos.z - ground) / -w.z
                            hit = dist < reach
                        if hit:
                            hits += 1
                    k = 1.0 - strength * hits / rays
                    cache[key] = k
                k = cache[key]
                attr.data[li].color = (k, k, k, 1.0)
    del depsgraph


def export(name):
    path = os.path.join(out_dir(), name + ".glb")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    bpy.ops.export_scene.gltf(
        filepath=path, export_format='GLB', export_apply=True, export_yup=True,
        export_colors=True, export_normals=True, export_texcoords=True,
        export_materials='EXPORT', export_cameras=False, export_lights=False,
        export_animations=False, export_skins=False, export_morph=False,
        export_extras=False, use_selection=False)
    print("wrote", path)
