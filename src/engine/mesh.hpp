#pragma once
// Triangle meshes: vertices, triangles, vertex colours, normals and bounds, with generators for
// the primitives content files use.
#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"

namespace eng {

struct Bounds {
  Vec3 min{0.f}, max{0.f};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  void encapsulate(const Vec3& p);
  void encapsulate(const Bounds& b);
  bool contains(const Vec3& p) const;
  bool intersects(const Bounds& b) const;
};

// Axis-aligned bounds of b after the affine matrix m.
Bounds transformBounds(const Bounds& b, const Mat4& m);

// Front faces: triangle (a, b, c) faces along cross(b - a, c - a), which is clockwise seen from
// the front in this left-handed world.
struct Mesh {
  std::string name;
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;    // per vertex; computed when empty
  std::vector<Color> colors;    // per vertex; empty means white
  std::vector<Vec2> uvs;        // per vertex; may be empty
  std::vector<uint32_t> triangles;  // 3 indices a triangle
  Bounds bounds;
  uint64_t version = 0;  // bumped by changed(); renderers re-upload on change

  // Coarser stand-ins the renderer draws instead when the mesh is small on screen, finest
  // first. `error` is the furthest the stand-in's surface strays from the true shape, in mesh
  // units. The round primitives make their own; changed() drops them, since an edited mesh no
  // longer matches them.
  struct Lod {
    std::shared_ptr<Mesh> mesh;
    float error = 0.f;
  };
  std::vector<Lod> lods;

  void recalculateBounds();
  void recalculateNormals();  // flat by shared vertex, area weighted
  // Call after editing vertices, colours or triangles: recomputes the bounds, and the normals
  // when their count no longer matches the vertices (clear them to force it).
  void changed();
  // Every vertex this colour, stand-ins included (they are copied first: they may be shared).
  void paint(Color c);

  // Unit primitives centred on the origin unless stated.
  static std::shared_ptr<Mesh> box(Vec3 size = Vec3(1.f));
  static std::shared_ptr<Mesh> plane(Vec2 size = Vec2(10.f), int cells = 1);  // xz, facing +y
  static std::shared_ptr<Mesh> quad(Vec2 size = Vec2(1.f));                   // xy, facing -z
  static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 2.f, int sides = 24);
  static std::shared_ptr<Mesh> cone(float radius = 0.5f, float height = 1.f, int sides = 24);
  static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int rings = 12, int sectors = 24);
  // A flat sheet in the xz plane: a convex outline (x, z), counter-clockwise or clockwise, with
  // a face up (+y) in `front` and a face down in `back`, each with its own corners, so the two
  // faces never share a colour. std::invalid_argument for fewer than 3 corners or an outline
  // that is not convex.
  static std::shared_ptr<Mesh> sheet(const std::vector<Vec2>& outline, Color front, Color back);
  // Explicit lists; validates indices (throws std::invalid_argument naming the bad index).
  static std::shared_ptr<Mesh> fromLists(std::vector<Vec3> vertices, std::vector<uint32_t> tris,
                                         std::vector<Color> colors = {});
};

}  // namespace eng
