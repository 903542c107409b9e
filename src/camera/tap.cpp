#include "camera/tap.hpp"

#include "camera/camera_controller.hpp"
#include "runtime/global.hpp"
#include "runtime/level_link.hpp"
#include "runtime/minput.hpp"
#include "util/utils.hpp"

namespace game {

namespace {
// This frame's answer, kept per world. It outlives the frame, so it holds no plain pointer:
// a level restart frees every collider.
struct TapCast {
  explicit TapCast(eng::World&) {}
  uint64_t frame = ~uint64_t{0};
  eng::Ref<eng::Collider> collider;  // null: no tap, or nothing hit
  eng::Vec3 point{0.f}, normal{0.f};
  float distance = 0;
};

bool tapReleased(eng::World& w) {
  if (!MInput::GetMouseButtonUp(w, 0)) return false;
  if (Utils::IsPointerOverUIObject(w)) return false;
  if (!level::TakesInput()) return false;
  CameraController* cc = Global::CC.get();
  return cc && !cc->moved && !cc->wasdrag;
}
}  // namespace

std::optional<eng::RaycastHit> TapThisFrame(eng::World& w) {
  TapCast& tc = w.ensureService<TapCast>();
  if (tc.frame != w.frame()) {
    tc.frame = w.frame();
    tc.collider = nullptr;
    // A press an object took (held, or acted on at once) is no tap on what lies behind it: a
    // picked item leaves the ground under the pointer.
    if (MInput::GetMouseButtonDown(w, 0) && Global::CC)
      Global::CC->wasdrag = Global::CC->inact || Global::CC->pressTaken == w.frame();
    eng::Camera* cam = Global::Camera.get();
    eng::RaycastHit hit;
    if (cam && tapReleased(w)) {
      eng::Vec3 px = MInput::mousePosition(w);
      if (eng::physics::raycast(w, cam->screenPointToRay({px.x, px.y}), hit, eng::kInfinity,
                                cam->cullingMask)) {
        tc.collider = hit.collider;
        tc.point = hit.point;
        tc.normal = hit.normal;
        tc.distance = hit.distance;
      }
    }
  }
  // A point's tap may destroy what a later caller in the same frame would have been told of.
  if (!tc.collider) return std::nullopt;
  return eng::RaycastHit{tc.point, tc.normal, tc.distance, tc.collider.get()};
}

}  // namespace game
