// The camera's scripted shows, and the level-wide tests on interactive objects that
// navigation waits for.
#include <algorithm>

#include "camera/camera_controller.hpp"
#include "engine/world.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/global.hpp"
#include "state/recorder.hpp"

namespace game {

eng::Routine CameraController::Show(eng::Node* from, eng::Node* to, float sec, float panval,
                                    bool bck) {
  if (Global::Recorder && Global::Recorder->play) co_return;
  eng::Ref<eng::Node> a(from), b(to);
  if (!a) co_return;
  eng::Node* cam = node();
  eng::World* w = world();
  const eng::Vec3 keepPos = cam->position();
  const eng::Quat keepRot = cam->rotation();
  infly = inshow = true;
  eng::Quat look = a->rotation();
  if (b && b->position() != a->position())
    look = eng::lookRotation(b->position() - a->position());
  cam->setPositionAndRotation(a->position(), look);
  if (panval == 0) {
    co_await eng::waitSeconds(sec);
  } else {
    const eng::Vec3 p0 = a->position();
    const eng::Vec3 p1 = p0 + cam->forward() * panval;
    for (float t = 0; t < sec;) {
      t = std::min(t + w->deltaTime(), sec);
      cam->setPosition(eng::lerp(p0, p1, sec > 0 ? t / sec : 1.f));
      co_await eng::nextFrame();
    }
  }
  if (!bck) co_return;  // the closing show of a level stays where it ended
  axisX = axisY = velX = velY = 0;
  cam->setPositionAndRotation(keepPos, keepRot);
  infly = inshow = false;
}

bool CameraController::CheckDragables() {
  eng::Node* level = Global::Level.get();
  if (!level) return true;
  for (DragableSimple* d : level->getAllInChildren<DragableSimple>(false))
    if (d->enabled() && d->tm < 10) return false;
  return true;
}

bool CameraController::CheckDragablesDrag() {
  eng::Node* level = Global::Level.get();
  if (!level) return false;
  for (DragableSimple* d : level->getAllInChildren<DragableSimple>(false))
    if (d->enabled() && d->drag) return true;
  return false;
}

}  // namespace game
