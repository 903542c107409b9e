// The filtered ray cast level scripts use to see what lies along a line.
#include "levels/level_script.hpp"

#include "engine/render.hpp"
#include "engine/world.hpp"

namespace game {

eng::RaycastHit LevelScript::PickHit(const std::vector<eng::RaycastHit>& hits, const eng::Node* t,
                                 const std::string& blocker) {
  eng::RaycastHit best;
  float bestDist = 10000;
  for (const eng::RaycastHit& h : hits) {
    eng::Node* n = h.collider ? h.collider->node() : nullptr;
    if (!n || !(h.distance < bestDist)) continue;
    auto* r = n->get<eng::MeshRenderer>();
    if (!r || !r->enabled()) continue;
    if (n == t) continue;
    if (t && n->findChild(t->name)) continue;  // the caster's own parts, or one named like it
    if (!blocker.empty() && n->name.find(blocker) == std::string::npos) continue;
    best = h;
    bestDist = h.distance;
  }
  return best;
}

eng::RaycastHit LevelScript::CastRay(eng::Node* t, eng::Vec3 o, eng::Vec3 dd,
                                 const std::string& blocker) {
  eng::World* w = world();
  if (!w || glm::dot(dd, dd) == 0.f) return {};
  eng::Ray ray{o, glm::normalize(dd)};
  return PickHit(eng::physics::raycastAll(*w, ray, 10000), t, blocker);
}

}  // namespace game
