#include "camera/camera_controller.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "camera/smooth_damp.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/types.hpp"
#include "engine/ui.hpp"
#include "engine/world.hpp"
#include "frontend/sound.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/level_link.hpp"
#include "runtime/minput.hpp"
#include "state/recorder.hpp"
#include "util/utils.hpp"

namespace game {

void CameraController::start() { startRoutine(level::StartUp(*this)); }

void CameraController::BeginLevel() {
  eng::Node* backNode = Utils::FindChild(Global::UI.get(), "BackButton");
  gb = backNode ? backNode->get<eng::Button>() : nullptr;
  infly = inact = false;
  velX = velY = axisX = axisY = 0;
  first = true;
  CP::StartCoroutine2(this, Fly(target.get()));
}

std::string CameraController::AmbientClip(const std::string& scene) {
  std::string s = scene;
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

eng::Camera* CameraController::cam() const {
  if (eng::Camera* c = Global::Camera.get(); c && c->node() == node()) return c;
  return node()->get<eng::Camera>();
}

eng::Vec3 CameraController::pointerViewport() const {
  const eng::World& w = *world();
  eng::Vec3 px = MInput::mousePosition(w);
  eng::Camera* c = cam();
  if (!c) return {px.x / w.screenSize.x, px.y / w.screenSize.y, 0.f};
  eng::Vec2 v = c->screenToViewport({px.x, px.y});
  return {v.x, v.y, 0.f};
}

void CameraController::update() {
  eng::World& w = *world();
  Utils::calcFPS(w);
  // The sky turns a degree a second.
  if (auto* rs = w.service<eng::RenderSettings>(); rs && rs->skybox)
    rs->skybox->setFloat("_Rotation", -static_cast<float>(w.time()));

  // Every press starts as a tap, whatever this frame does with it: a press over the UI or at a
  // close-up never reaches the orbit input, and must not inherit the last drag's `moved`.
  if (MInput::GetMouseButtonDown(w, 0)) {
    lastPosition = pointerViewport();
    moved = false;
  }
  if (!level::TakesInput() || (MInput::GetMouseButton(w, 0) && Utils::IsPointerOverUIObject(w))) {
    lastPosition = pointerViewport();
    return;
  }
  if (infly) return;
  if (!inact && back && CheckDragables()) backNavigation();
  if (infly) return;  // a back flight has just begun
  if (lockrot) return;
  orbitInput();
  if (infly || inshow) return;
  eng::Vec3 e = node()->localEulerAngles();
  float pitch = Utils::ClampAngle(e.x + axisY * ySpeed, yMinLimit, yMaxLimit);
  // Writing an unchanged pose back would only add rounding.
  if (axisX == 0.f && axisY == 0.f && pitch == Utils::NormAngle2(e.x)) return;
  node()->setLocalEulerAngles({pitch, e.y - axisX * xSpeed, e.z});
}

void CameraController::orbitInput() {
  eng::World& w = *world();
  bool held = MInput::GetMouseButton(w, 0);
  eng::Vec3 p = pointerViewport();
  eng::Vec2 d(0.f);
  if (held) {
    deltaV = eng::Vec2(0.f);
    d = eng::Vec2(p - lastPosition);
    float len = glm::length(d);
    if (len > kMaxStep) d *= kMaxStep / len;
    // lastPosition stays at the press point until then: the press has left its tap circle.
    if (glm::length(d) > kTapRadius) moved = true;
  }
  float dt = w.deltaTime();
  if (held && !inact && moved) {
    deltaT = SmoothDamp(deltaT, d, deltaV, 0.025f, dt);
    axisX = deltaT.x;
    axisY = deltaT.y;
    lastPosition = p;
    velX = velY = 0;
  } else {
    deltaT = eng::Vec2(0.f);
    if (Global::Recorder && Global::Recorder->rec) {
      // A recorded solution must not depend on leftover spin.
      axisX = axisY = 0;
    } else {
      axisX = SmoothDamp(axisX, 0.f, velX, 0.25f, dt);
      axisY = SmoothDamp(axisY, 0.f, velY, 0.25f, dt);
    }
  }
}

namespace {
bool colliderEnabled(const eng::Node& n) {
  auto* c = n.get<eng::Collider>();
  return c && c->enabled();
}
}  // namespace

void CameraController::backNavigation() {
  back = false;
  if (history.size() < 2) return;
  history.pop_back();  // where the camera stands
  eng::Ref<eng::Node> cand;
  while (!history.empty()) {
    cand = history.back();
    history.pop_back();
    // Points a level script has switched off are passed over.
    if (cand && cand != target && colliderEnabled(*cand)) break;
  }
  if (cand && (!history.empty() || cand != target)) {
    if (Global::Sound) Global::Sound->Play("foot", false, false, 1);
    inback = true;
    CP::StartCoroutine2(this, Fly(cand.get()));
    return;
  }
  if (cand)
    history.push_back(cand);
  else if (target)
    history.push_back(target);
  setBackButton(false);
}

void CameraController::setBackButton(bool interactable) {
  if (!gb) return;
  gb->interactable = interactable;
  eng::Node* n = gb->node();
  if (n->childCount() == 0) return;
  if (auto* text = n->child(0)->get<eng::Text>())
    text->color = interactable ? eng::Color(1.f) : gb->disabledColor;
}

void CameraController::stopMotion() {
  axisX = axisY = velX = velY = 0;
  lastPosition = pointerViewport();
}

void CameraController::HistoryLast() {
  if (history.size() > 2) history.erase(history.begin(), history.end() - 2);
}

bool CameraController::CheckDragables() const {
  if (!Global::Level) return true;
  for (DragableSimple* d : Global::Level->getAllInChildren<DragableSimple>())
    if (d->enabled() && d->tm < 10) return false;
  return true;
}

bool CameraController::CheckDragablesDrag() const {
  if (!Global::Level) return false;
  for (DragableSimple* d : Global::Level->getAllInChildren<DragableSimple>())
    if (d->enabled() && d->drag) return true;
  return false;
}

void CameraController::ResetPlane() {
  if (eng::Camera* c = cam()) {
    c->orthographic = false;
    c->farClip = 500;
    c->nearClip = 0.1f;
  }
}

void CameraController::Reset() {
  infly = inact = false;
  // A show that did not return leaves its flag; the saver's restore ends it.
  inshow = false;
  velX = velY = axisX = axisY = 0;
  first = true;
}

void CameraController::SaveCam() {
  scp = node()->position();
  scr = node()->rotation();
}

void CameraController::LoadCam() {
  // Nothing saved yet: a zero rotation is no orientation.
  if (glm::dot(scr, scr) < 1e-6f) {
    eng::logWarn("camera: LoadCam without a saved pose is ignored");
    return;
  }
  node()->setPositionAndRotation(scp, glm::normalize(scr));
}

void CameraController::Aspect(float targetaspect) {
  eng::Camera* c = cam();
  eng::Vec2 s = world()->screenSize;
  if (!c || !(targetaspect > 0.f) || !std::isfinite(targetaspect) || !(s.x > 0.f && s.y > 0.f)) {
    eng::logWarn("camera: Aspect(" + std::to_string(targetaspect) + ") ignored");
    return;
  }
  float r = (s.x / s.y) / targetaspect;
  if (r < 1.f)
    c->viewport = {0.f, (1.f - r) / 2.f, 1.f, r};
  else
    c->viewport = {(1.f - 1.f / r) / 2.f, 0.f, 1.f / r, 1.f};
}

void CameraController::AspectReset() {
  if (eng::Camera* c = cam()) c->viewport = {0.f, 0.f, 1.f, 1.f};
}

PAPER_REGISTER(CameraController) {
  t.field("target", &CameraController::target)
      .field("xSpeed", &CameraController::xSpeed)
      .field("ySpeed", &CameraController::ySpeed)
      .field("camSpeed", &CameraController::camSpeed)
      .field("yMinLimit", &CameraController::yMinLimit)
      .field("yMaxLimit", &CameraController::yMaxLimit)
      .method("Aspect", &CameraController::Aspect)
      .method("AspectReset", &CameraController::AspectReset)
      .method("SaveCam", &CameraController::SaveCam)
      .method("LoadCam", &CameraController::LoadCam)
      .method("ResetPlane", &CameraController::ResetPlane)
      .method("HistoryLast", &CameraController::HistoryLast);
}

}  // namespace game
