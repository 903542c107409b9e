// Contact tests between scene objects.
#include <algorithm>

#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/world.hpp"
#include "util/utils.hpp"

// Casts a ray from the node's position towards each mesh vertex and lists the other nodes hit,
// once each, in the order found. A null node, or one without world or mesh, gives an empty list.
std::vector<eng::Node*> Utils::CheckCol(eng::Node* c) {
  std::vector<eng::Node*> out;
  eng::World* w = c ? c->world() : nullptr;
  auto* mf = c ? c->get<eng::MeshFilter>() : nullptr;
  if (!w || !mf || !mf->mesh) return out;
  const eng::Vec3 origin = c->position();
  for (const eng::Vec3& v : mf->mesh->vertices) {
    eng::Vec3 d = c->transformPoint(v) - origin;
    float len = glm::length(d);
    if (len < 1e-6f) continue;  // a vertex at the pivot gives no direction
    // The ray is 10 units long whatever the vertex distance, since d / len keeps only the
    // direction.
    for (const eng::RaycastHit& h : eng::physics::raycastAll(*w, {origin, d / len}, 10.f)) {
      eng::Node* n = h.node();
      if (n && n != c && std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    }
  }
  return out;
}
