#include "camera/tap.hpp"

#include "camera/camera_controller.hpp"
#include "runtime/global.hpp"
#include "runtime/level_link.hpp"
#include "runtime/minput.hpp"
#include "util/utils.hpp"

namespace game {

namespace {
// This frame's answer, kept per world.
struct TapCast {
  explicit TapCast(eng::World&) {}
  uint64_t frame = ~uint64_t{0};
  bool hasHit = false;
  eng::RaycastHit hit;
  eng::Ref<eng::Collider> collider;
};

bool tapReleased(eng::World& w) {
  if (!MInput::GetMouseButtonUp(w, 0)) return false;
  if (Utils::IsPointerOverUIObject(w)) return false;
  if (!level::TakesInput()) return false;
  CameraController* cc = Global::CC.get();
  return cc && !cc->moved && !cc->wasdrag;
}
}  // namespace

const eng::RaycastHit* TapThisFrame(eng::World& w) {
  TapCast& tc = w.ensureService<TapCast>();
  if (tc.frame != w.frame()) {
    tc.frame = w.frame();
    tc.hasHit = false;
    tc.collider = nullptr;
    if (MInput::GetMouseButtonDown(w, 0) && Global::CC) Global::CC->wasdrag = Global::CC->inact;
    eng::Camera* cam = Global::Camera.get();
    if (cam && tapReleased(w)) {
      eng::Vec3 px = MInput::mousePosition(w);
      tc.hasHit = eng::physics::raycast(w, cam->screenPointToRay({px.x, px.y}), tc.hit,
                                        eng::kInfinity, cam->cullingMask);
      tc.collider = tc.hit.collider;
    }
  }
  if (!tc.hasHit || !tc.collider) return nullptr;
  return &tc.hit;
}

}  // namespace game
