#include "engine/render.hpp"

#include "engine/frustum.hpp"
#include "engine/node.hpp"

namespace eng {

float Material::getFloat(const std::string& n, float def) const {
  auto it = floats.find(n);
  return it == floats.end() ? def : it->second;
}

Material& MeshRenderer::material() {
  if (!ownMaterial_ || !sharedMaterial) {
    sharedMaterial = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material{});
    ownMaterial_ = true;
  }
  return *sharedMaterial;
}

Bounds MeshRenderer::worldBounds() const {
  Bounds b;
  if (!node()) return b;
  const Mat4& m = node()->localToWorld();
  auto* f = node()->get<MeshFilter>();
  if (!f || !f->mesh) {
    b.min = b.max = Vec3(m[3]);
    return b;
  }
  return transformBounds(f->mesh->bounds, m);
}

}  // namespace eng
