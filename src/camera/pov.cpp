#include "camera/pov.hpp"

#include <string>

#include "camera/camera_controller.hpp"
#include "camera/tap.hpp"
#include "engine/node.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"
#include "engine/render.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/guide.hpp"
#include "frontend/sound.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/level_link.hpp"

namespace game {

namespace {
bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

bool walkable(const eng::Node& n) { return Global::Points && n.parent() == Global::Points.get(); }
}  // namespace

bool POV::Restrict() const { return RestrictFrom(Global::CC ? Global::CC->target.get() : nullptr); }

bool POV::RestrictFrom(const eng::Node* t) const {
  const eng::Node& self = *node();
  if (contains(self.name, "unrestrict")) return false;
  if (!t) return false;
  if (!walkable(self) && glm::distance(self.position(), t->position()) > kNearDistance)
    return true;
  if (!walkable(*t) || !walkable(self)) return false;
  return level::MoveRestricted(t->name, self.name);
}

void POV::OnUp() {
  CameraController* cc = Global::CC.get();
  if (!cc || cc->moved || !cc->CheckDragables() || Restrict()) return;
  eng::Node* self = node();
  if (contains(self->name, "interpov")) {
    level::ReportInteraction(*this, self, self);
    return;
  }
  eng::Node* t = cc->target.get();
  if (t && t->name == "bov_unrestrict" &&
      glm::distance(self->position(), t->position()) >= kNearDistance)
    return;
  if (Global::Sound) Global::Sound->Play("foot", false, false, 1);
  // Set before the flight so that it approaches along the travel direction.
  was = true;
  CP::StartCoroutine2(this, cc->Fly(self));
  was = true;
}

void POV::lateUpdate() {
  showMarker();
  std::optional<eng::RaycastHit> hit = TapThisFrame(*world());
  if (hit && hit->node() == node()) {
    Guide::Learned("pov");
    OnUp();
  }
}

void POV::showMarker() {
  // A marker is for walking; a cutscene is watched, and one the camera flies close to fills the
  // frame. Only the marker's own look goes: a point carried by a prop leaves the prop alone.
  auto* r = node()->get<eng::MeshRenderer>();
  if (!r || r->sharedMaterial->name != "PovMarker") return;
  bool watching = Cutscene::isPlaying;
  if (watching && r->enabled()) {
    r->setEnabled(false);
    markerHidden_ = true;
  } else if (!watching && markerHidden_) {
    r->setEnabled(true);
    markerHidden_ = false;
  }
}

PAPER_REGISTER(POV) {
  t.field("was", &POV::was).field("orbit", &POV::orbit).field("tarlook", &POV::tarlook);
}

}  // namespace game
