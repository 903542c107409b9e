#include "camera/ground.hpp"

#include <cmath>

#include "camera/camera_controller.hpp"
#include "camera/pov.hpp"
#include "camera/tap.hpp"
#include "engine/node.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"
#include "frontend/guide.hpp"
#include "runtime/global.hpp"

namespace game {

namespace {
// Unsigned angle in degrees between two directions; 0 when either is zero.
float angleBetween(const eng::Vec3& a, const eng::Vec3& b) {
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-6f || lb < 1e-6f) return 0.f;
  return std::acos(eng::clampf(glm::dot(a, b) / (la * lb), -1.f, 1.f)) * eng::kRad2Deg;
}
}  // namespace

void Ground::OnUp(const eng::Vec3& pos) {
  CameraController* cc = Global::CC.get();
  if (!cc || cc->moved || !cc->CheckDragables()) return;
  eng::Node* points = Global::Points.get();
  eng::Node* here = cc->target.get();
  // Floor taps only work while standing on a walkable point.
  if (!points || !here || here->parent() != points) return;
  eng::Node* camNode = cc->node();
  const eng::Vec3 eye = camNode->position();
  const eng::Vec3 ahead = camNode->forward();
  POV* best = nullptr;
  float bestDist = 10000;
  for (size_t i = 0; i < points->childCount(); ++i) {
    eng::Node* c = points->child(i);
    if (c == here || !c->activeInHierarchy()) continue;
    POV* pov = c->get<POV>();
    if (!pov || pov->Restrict()) continue;
    float a = angleBetween(c->position() - eye, ahead);
    float dist = glm::distance(pos, c->position());
    if (dist < bestDist && a < kMaxAngle) {
      bestDist = dist;
      best = pov;
    }
  }
  if (best) best->OnUp();
}

void Ground::lateUpdate() {
  std::optional<eng::RaycastHit> hit = TapThisFrame(*world());
  if (hit && hit->node() == node()) {
    Guide::Learned("ground");
    OnUp(hit->point);
  }
}

PAPER_REGISTER(Ground) {}

}  // namespace game
