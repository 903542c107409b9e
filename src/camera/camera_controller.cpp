#include "camera/camera_controller.hpp"

#include <algorithm>
#include <cctype>

#include "engine/camera.hpp"
#include "engine/physics.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"
#include "runtime/global.hpp"
#include "state/recorder.hpp"

namespace game {

void CameraController::start() { startRoutine(Init()); }

std::string CameraController::AmbientClip(const std::string& scene) {
  std::string s = scene;
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

eng::Routine CameraController::Fly(eng::Node* tar) {
  eng::Ref<eng::Node> goal(tar);
  if (!goal || (Global::Recorder && Global::Recorder->play) || (!first && goal == target) ||
      infly)
    co_return;
  inact = false;
  infly = true;
  history.emplace_back(goal);
  axisX = axisY = 0;
  eng::Node* cam = node();
  eng::Vec3 fromPos = cam->position();
  eng::Quat fromRot = cam->rotation();
  if (first) {
    cam->setPositionAndRotation(goal->position(), goal->rotation());
    first = false;
  } else {
    eng::World* w = world();
    for (float t = 0; t < camSpeed;) {
      t = std::min(t + w->deltaTime(), camSpeed);
      float f = camSpeed > 0 ? t / camSpeed : 1.f;
      cam->setPositionAndRotation(eng::lerp(fromPos, goal->position(), f),
                                  eng::nlerp(fromRot, goal->rotation(), f));
      co_await eng::nextFrame();
      if (!goal) break;
    }
  }
  axisX = axisY = velX = velY = 0;
  // The point the camera stands on cannot be tapped; the one it left can again.
  if (target)
    if (auto* c = target->get<eng::Collider>()) c->setEnabled(true);
  target = goal;
  if (goal)
    if (auto* c = goal->get<eng::Collider>()) c->setEnabled(false);
  infly = false;
}

void CameraController::ResetPlane() {
  eng::Camera* c = Global::Camera ? Global::Camera.get() : node()->get<eng::Camera>();
  if (!c) return;
  c->orthographic = false;
  c->farClip = 500;
  c->nearClip = 0.1f;
}

void CameraController::Reset() {
  infly = inact = false;
  velX = velY = axisX = axisY = 0;
  first = true;
}

PAPER_REGISTER(CameraController) {
  t.field("target", &CameraController::target).field("camSpeed", &CameraController::camSpeed);
}

}  // namespace game
