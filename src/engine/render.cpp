/*
 * Gives mesh renderers their copy-on-write material and world bounds, and registers the fields of
 * three component types. A renderer's box comes from the MeshFilter on the same node, so the two
 * components work as a pair.
 */
#include "engine/render.hpp"

#include "engine/mesh_codec.hpp"
#include "engine/node.hpp"

namespace eng {

float Material::getFloat(const std::string& n, float def) const {
  auto it = floats.find(n);
  return it == floats.end() ? def : it->second;
}

// ownMaterial_ stays null, so the copy's first material() call clones instead of writing into the
// source's material.
MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : ComponentT<MeshRenderer>(o),
      sharedMaterial(o.sharedMaterial),
      visible(o.visible),
      castShadows(o.castShadows) {}

Material& MeshRenderer::material() {
  // A replaced sharedMaterial no longer matches ownMaterial_, so it is cloned again before a
  // write.
  if (!sharedMaterial || sharedMaterial.get() != ownMaterial_) {
    sharedMaterial = sharedMaterial ? std::make_shared<Material>(*sharedMaterial)
                                    : std::make_shared<Material>();
    ownMaterial_ = sharedMaterial.get();
  }
  return *sharedMaterial;
}

Bounds MeshRenderer::worldBounds() const {
  if (!node_) return Bounds{};
  auto* f = node_->get<MeshFilter>();
  if (!f || !f->mesh) {
    Vec3 p = node_->position();
    return Bounds{p, p};
  }
  return transformBounds(f->mesh->bounds, node_->localToWorld());
}

}  // namespace eng

PAPER_REGISTER_AS(eng::MeshFilter, "MeshFilter") { t.field("mesh", &eng::MeshFilter::mesh); }

PAPER_REGISTER_AS(eng::MeshRenderer, "MeshRenderer") {
  t.field("material", &eng::MeshRenderer::sharedMaterial)
      .field("castShadows", &eng::MeshRenderer::castShadows);
}

PAPER_REGISTER_AS(eng::Light, "Light") {
  t.field("kind", &eng::Light::kind)
      .field("color", &eng::Light::color)
      .field("intensity", &eng::Light::intensity)
      .field("range", &eng::Light::range);
}
