/*
 * Measures meshes from their vertices: the average point, the box of one node, and the box of a
 * node with its active descendants. Boxes start inverted and grow point by point.
 */
#include <stdexcept>

#include "engine/render.hpp"
#include "util/utils.hpp"

namespace {

const eng::Mesh* meshOf(const eng::Node& n) {
  auto* f = n.get<eng::MeshFilter>();
  return f && f->mesh ? f->mesh.get() : nullptr;
}

// Min starts above max so that the first folded point sets both corners; with no vertices the box
// is returned inverted.
eng::Bounds startBounds() {
  eng::Bounds b;
  b.min = eng::Vec3(10000.f);
  b.max = eng::Vec3(-10000.f);
  return b;
}

void fold(eng::Bounds& b, const eng::Vec3& p) {
  b.min = glm::min(b.min, p);
  b.max = glm::max(b.max, p);
}

void foldTree(const eng::Node& n, const eng::Mat4& toT, eng::Bounds& b) {
  if (const eng::Mesh* m = meshOf(n)) {
    // Goes from the node's own space through world space into the space of the node being
    // measured.
    eng::Mat4 toLocal = toT * n.localToWorld();
    for (const eng::Vec3& v : m->vertices) fold(b, eng::Vec3(toLocal * eng::Vec4(v, 1.f)));
  }
  // An inactive child drops out with its whole subtree; the starting node is not tested.
  for (const auto& c : n.children())
    if (c->activeSelf()) foldTree(*c, toT, b);
}

}  // namespace

eng::Vec3 Utils::GetCenter(const eng::Node& t) {
  const eng::Mesh* m = meshOf(t);
  if (!m) throw std::invalid_argument("GetCenter: node \"" + t.name + "\" has no mesh");
  eng::Vec3 sum(0.f);
  for (const eng::Vec3& v : m->vertices) sum += v;
  // This is the mean of the vertices, not the middle of the box, so densely meshed areas pull it
  // towards them.
  return sum / static_cast<float>(m->vertices.size());
}

eng::Bounds Utils::GetBounds(const eng::Node& t) {
  eng::Bounds b = startBounds();
  if (const eng::Mesh* m = meshOf(t))
    for (const eng::Vec3& v : m->vertices) fold(b, v);
  return b;
}

eng::Bounds Utils::GetAllBounds(const eng::Node& t) {
  eng::Bounds b = startBounds();
  foldTree(t, t.worldToLocal(), b);
  return b;
}
