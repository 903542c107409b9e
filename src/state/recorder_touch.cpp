// The finger of a recorded solution: what the touches were, where they are on today's screen,
// and the first press of a task for the hint's nudge.
#include <cmath>

#include "camera/camera_controller.hpp"
#include "engine/node.hpp"
#include "engine/physics.hpp"
#include "engine/ui.hpp"
#include "engine/world.hpp"
#include "frontend/level_ui.hpp"
#include "objects/dragable_simple.hpp"
#include "objects/inventory.hpp"
#include "objects/press_hit.hpp"
#include "runtime/global.hpp"
#include "state/recorder.hpp"
#include "util/utils.hpp"

namespace game {

namespace {

eng::Node* uiButtonNamed(const std::string& name) {
  eng::Node* root = Global::LevelUI ? Global::LevelUI->node() : nullptr;
  eng::Node* n = Utils::FindActiveChild(root, name);
  return n && n->get<eng::Button>() && n->get<eng::UIRect>() ? n : nullptr;
}

double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

}  // namespace

void Recorder::Segment(const Steps& steps, const std::string& reco, float& start, float& dur) {
  if (reco.empty()) return;
  for (size_t k = 0; k < steps.tasks.size(); ++k)
    if (steps.tasks[k].name == reco) {
      start = k > 0 ? static_cast<float>(steps.tasks[k - 1].t) : 0.f;
      dur = static_cast<float>(steps.tasks[k].t) - start;
    }
}

eng::Vec2 Recorder::TouchScreenPoint(const eng::World& w, const Touch& t) {
  if (!t.on.empty())
    if (eng::Node* b = uiButtonNamed(t.on)) {
      eng::Rect r = b->get<eng::UIRect>()->screenRect();
      return {r.x + r.w / 2, r.y + r.h / 2};
    }
  const eng::Vec2 s = w.screenSize;
  return {s.x / 2 + static_cast<float>(t.x) * s.y, s.y / 2 + static_cast<float>(t.y) * s.y};
}

void Recorder::recordTouch(float tm) {
  eng::World& w = *world();
  const eng::Pointer& p = w.pointer();
  if (!p.down() && !p.held() && !p.up()) return;
  Touch t;
  t.tm = round3(tm);
  const eng::Vec2 s = w.screenSize;
  t.x = round3((p.position().x - s.x / 2) / s.y);
  t.y = round3((p.position().y - s.y / 2) / s.y);
  if (p.down()) {
    t.ph = Touch::kDown;
    if (Utils::IsPointerOverUIObject(w)) {
      auto* ui = w.service<eng::UIEvents>();
      if (eng::Node* b = ui ? ui->selected() : nullptr) t.on = b->name;
    } else if (Global::Camera) {
      // The frame's press cast: what the objects saw, before a picked item left for its slot.
      const PressHit& h = pressHit(w, Global::Camera->screenPointToRay(p.position()));
      if (h.hit && h.node) t.on = h.node->name;
    }
  } else if (p.up()) {
    t.ph = Touch::kUp;
  } else {
    // Moves at the sampling rate, and only when the finger went somewhere.
    t.ph = Touch::kMove;
    const Touch* last = recorded_.touches.empty() ? nullptr : &recorded_.touches.back();
    if (!last || last->ph == Touch::kUp) return;
    if (t.tm - last->tm < 1.0 / rate - 1e-9 || (t.x == last->x && t.y == last->y)) return;
  }
  recorded_.touches.push_back(std::move(t));
}

// A press the player has plainly made already: the item it picked is in the inventory, the
// point of view it flew to is where the camera is, the slot it used is empty.
// Nothing there to touch counts the same: a picked item is no longer in the level.
static bool alreadyDone(const std::string& on) {
  if (eng::Node* b = uiButtonNamed(on)) return on.find("slot") != std::string::npos && b->childCount() == 0;
  eng::Node* n = Utils::FindActiveChild(Global::Level.get(), on);
  return !n || (Global::CC && Global::CC->target.get() == n);
}

// A press that travelled on something that does not move turned the camera: the thing under
// the finger was only where the drag began.
static bool turnedTheCamera(const std::vector<Recorder::Touch>& all, size_t press) {
  const Recorder::Touch& p = all[press];
  eng::Node* n = Utils::FindActiveChild(Global::Level.get(), p.on);
  if (n && n->get<DragableSimple>()) return false;
  for (size_t i = press + 1; i < all.size() && all[i].ph != Recorder::Touch::kDown; ++i)
    if (std::hypot(all[i].x - p.x, all[i].y - p.y) > CameraController::kTapRadius) return true;
  return false;
}

const Recorder::Touch* Recorder::FirstPress(const std::string& reco) {
  std::shared_ptr<const Steps> solution = track();
  float start = 0, dur = 0;
  Segment(*solution, reco, start, dur);
  const std::vector<Touch>& all = solution->touches;
  for (size_t i = 0; i < all.size(); ++i) {
    const Touch& t = all[i];
    if (t.tm < start) continue;
    if (t.tm >= static_cast<double>(start) + dur) break;
    if (t.ph != Touch::kDown || t.on.empty() || alreadyDone(t.on) || turnedTheCamera(all, i)) continue;
    return &t;
  }
  return nullptr;
}

std::vector<Recorder::Touch> Recorder::Gesture(const Touch* press) {
  std::vector<Touch> out;
  if (!press || !track_) return out;
  const auto& all = track_->touches;
  if (press < all.data() || press >= all.data() + all.size()) return out;
  for (const Touch* t = press; t < all.data() + all.size(); ++t) {
    out.push_back(*t);
    if (t->ph == Touch::kUp) break;
  }
  return out;
}

}  // namespace game
