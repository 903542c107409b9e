/*
 * Builds meshes from checked lists and keeps their derived data in step with the vertices.
 * fromLists() validates, fills a mesh and ends in changed(), which refreshes bounds and, where
 * needed, normals, drops the lods and raises version. Code that edits the vertices directly must
 * call changed() afterwards. paint() also goes through it but carries the lods across.
 */
#include "engine/mesh.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace eng {

void Bounds::encapsulate(const Vec3& p) {
  min = glm::min(min, p);
  max = glm::max(max, p);
}

void Bounds::encapsulate(const Bounds& b) {
  min = glm::min(min, b.min);
  max = glm::max(max, b.max);
}

bool Bounds::contains(const Vec3& p) const {
  return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
         p.z <= max.z;
}

// Boxes that merely touch count as intersecting.
bool Bounds::intersects(const Bounds& b) const {
  return min.x <= b.max.x && max.x >= b.min.x && min.y <= b.max.y && max.y >= b.min.y &&
         min.z <= b.max.z && max.z >= b.min.z;
}

Bounds transformBounds(const Bounds& b, const Mat4& m) {
  // Centre moves with the matrix; extents grow by the absolute rotation-scale part.
  Vec3 c = Vec3(m * Vec4(b.center(), 1.f));
  Vec3 e = b.extents();
  Vec3 we(0.f);
  // Each result axis sums the absolute share of every source axis. A quarter turn about z takes
  // extents (2, 1, 0) to (1, 2, 0); at other angles the box can be looser than the shape.
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) we[row] += std::abs(m[col][row]) * e[col];
  return Bounds{c - we, c + we};
}

void Mesh::recalculateBounds() {
  if (vertices.empty()) {
    bounds = Bounds{};
    return;
  }
  // Starts from a real vertex, so x values 5 and 7 give 5..7 with no other point drawn in.
  bounds = Bounds{vertices[0], vertices[0]};
  for (const Vec3& v : vertices) bounds.encapsulate(v);
}

void Mesh::recalculateNormals() {
  normals.assign(vertices.size(), Vec3(0.f));
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    // Triangles with a bad index are skipped, as the lists can be filled without fromLists().
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // Not normalised: larger triangles weigh more.
    Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) {
    float len = glm::length(n);
    // Vertices with no usable triangle have a near-zero sum; they get straight up instead of a
    // division by zero.
    n = len > 1e-20f ? n / len : Vec3(0.f, 1.f, 0.f);
  }
}

void Mesh::changed() {
  recalculateBounds();
  // Only a differing count triggers this. After moving vertices without adding any, call
  // recalculateNormals() as well.
  if (normals.size() != vertices.size()) recalculateNormals();
  lods.clear();
  ++version;
}

void Mesh::paint(Color c) {
  // Taken out first because changed() clears lods; a new colour leaves their shapes valid.
  std::vector<Lod> keep = std::move(lods);
  colors.assign(vertices.size(), c);
  changed();
  for (Lod& l : keep) {
    // Lod meshes are shared pointers, so a copy is painted and other holders keep their colours.
    // The call recurses into the copy's own lods.
    auto copy = std::make_shared<Mesh>(*l.mesh);
    copy->paint(c);
    l.mesh = std::move(copy);
  }
  lods = std::move(keep);
}

std::shared_ptr<Mesh> Mesh::fromLists(std::vector<Vec3> verts, std::vector<uint32_t> tris,
                                      std::vector<Color> cols) {
  if (tris.size() % 3 != 0)
    throw std::invalid_argument("triangles: " + std::to_string(tris.size()) +
                                " indices is not a whole number of triangles");
  for (size_t i = 0; i < tris.size(); ++i)
    if (tris[i] >= verts.size())
      throw std::invalid_argument("triangles[" + std::to_string(i) + "]: index " +
                                  std::to_string(tris[i]) + " is out of range for " +
                                  std::to_string(verts.size()) + " vertices");
  // No colours at all is allowed; otherwise there must be one per vertex.
  if (!cols.empty() && cols.size() != verts.size())
    throw std::invalid_argument("colors: " + std::to_string(cols.size()) + " colours for " +
                                std::to_string(verts.size()) + " vertices");
  auto m = std::make_shared<Mesh>();
  m->name = "Mesh";
  m->vertices = std::move(verts);
  m->triangles = std::move(tris);
  m->colors = std::move(cols);
  m->changed();
  return m;
}

}  // namespace eng
