/*
 * Places two marks on the level UI to show where to touch. Each update picks one mode, in this
 * order: a replay shows its finger, a running nudge pulses on its target, and otherwise an idle
 * player may be taught an unknown move. A nudge starts from a recorded press, and a non-empty
 * gesture is what marks it as running. Learned moves are kept in the preferences, so they outlast
 * the session.
 */
#include "frontend/guide.hpp"

#include <cmath>

#include "camera/ground.hpp"
#include "camera/pov.hpp"
#include "engine/node.hpp"
#include "engine/physics.hpp"
#include "engine/prefs.hpp"
#include "engine/types.hpp"
#include "engine/ui.hpp"
#include "engine/world.hpp"
#include "frontend/level_ui.hpp"
#include "objects/dragable_simple.hpp"
#include "objects/inventory.hpp"
#include "runtime/global.hpp"
#include "runtime/process.hpp"
#include "util/utils.hpp"

namespace game {

namespace {

eng::Node* levelNode(const std::string& name) {
  if (eng::Node* n = Utils::FindActiveChild(Global::Level.get(), name)) return n;
  return Global::Inventory ? Utils::FindActiveChild(Global::Inventory->node(), name) : nullptr;
}

// Any alpha above 0 counts, so a panel still fading in is already open.
bool panelOpen(const LevelUI& u) {
  for (const eng::CanvasGroup* g : {u.cgDone.get(), u.cgPause.get(), u.cgConfex.get(), u.cgConfres.get()})
    if (g && g->alpha > 0) return true;
  return false;
}

}  // namespace

// The slot test works on the name alone and comes before the lookup, so "slot2" gives "item" even
// if no such node is active. A node with both POV and Ground counts as "pov".
std::string Guide::KindOf(const std::string& name) {
  if (name.find("slot") != std::string::npos) return "item";
  eng::Node* n = levelNode(name);
  if (!n) return "";
  if (n->get<POV>()) return "pov";
  if (n->get<Ground>()) return "ground";
  if (const auto* d = n->get<DragableSimple>())
    if (d->dtype == DragableSimple::DType::isDragable || d->dtype == DragableSimple::DType::isRotable)
      return "drag";
  return "";
}

void Guide::Learned(const std::string& kind) {
  // Leaving early for a known kind avoids writing the preferences on each repeat of the move.
  if (kind.empty() || Knows(kind)) return;
  eng::prefs().setInt("learned." + kind, 1);
  eng::prefs().save();
}

bool Guide::Knows(const std::string& kind) { return eng::prefs().getInt("learned." + kind, 0) != 0; }

bool Guide::NudgeFor(const std::string& task) {
  Recorder* r = Global::Recorder.get();
  const Recorder::Touch* press = r ? r->FirstPress(task) : nullptr;
  if (!press) return false;
  startNudge(*press, false);
  return true;
}

void Guide::startNudge(const Recorder::Touch& press, bool teaching) {
  Recorder* r = Global::Recorder.get();
  gesture_ = r ? r->Gesture(&press) : std::vector<Recorder::Touch>{};
  // The gesture is never empty after this, which nudging(), targetPoint() and showNudge() rely on.
  if (gesture_.empty()) gesture_.push_back(press);
  teaching_ = teaching;
  nudgeStart_ = world()->unscaledTime();
}

void Guide::stopNudge() {
  gesture_.clear();
  teaching_ = false;
  for (eng::Node* m : {nudge_.get(), finger_.get()})
    if (m) m->setActive(false);
}

// Needs a non-empty gesture. Buttons under this node win over level objects of the same name. The
// point is worked out anew each frame, so the mark follows a moving camera or object.
bool Guide::targetPoint(eng::Vec2& px) const {
  const std::string& on = gesture_.front().on;
  if (eng::Node* b = Utils::FindActiveChild(node(), on); b && b->get<eng::Button>() && b->get<eng::UIRect>()) {
    eng::Rect r = b->get<eng::UIRect>()->screenRect();
    px = {r.x + r.w / 2, r.y + r.h / 2};
    return true;
  }
  eng::Node* n = levelNode(on);
  if (!n || !Global::Camera) return false;
  // The sand is wide: the finger goes where the recorded tap was, not to its middle.
  if (n->get<Ground>()) {
    px = Recorder::TouchScreenPoint(*world(), gesture_.front());
    return true;
  }
  const auto* c = n->get<eng::Collider>();
  eng::Vec3 p = c ? c->worldBounds().center() : n->position();
  eng::Vec3 s = Global::Camera->worldToScreenPoint(p);
  if (s.z <= 0) return false;  // behind the camera
  px = {s.x, s.y};
  return true;
}

void Guide::place(eng::Node* mark, eng::Vec2 px, float size, float alpha) {
  if (!mark) return;
  mark->setActive(true);
  const auto* canvas = node()->get<eng::Canvas>();
  float k = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.f;
  if (auto* r = mark->get<eng::UIRect>()) {
    r->setAnchors(eng::Vec2(0.f), eng::Vec2(0.f));
    r->pivot = eng::Vec2(0.5f);
    // Screen pixels become canvas units: with a scale factor of 2, pixel (400, 300) lands at (200,
    // 150). The size is already in canvas units and is not divided.
    r->anchoredPosition = px / k;
    r->sizeDelta = eng::Vec2(size);
  }
  if (auto* img = mark->get<eng::Image>()) img->color.a = alpha;
}

// The caller must have checked that the recorder exists.
void Guide::showReplayFinger() {
  const Recorder::Finger& f = Global::Recorder->finger;
  const double now = world()->unscaledTime();
  if (nudge_) nudge_->setActive(false);
  if (!f.shown) {
    if (finger_) finger_->setActive(false);
    // Forgetting the press here keeps a finger that vanished while down from starting a lift fade
    // later.
    wasDown_ = false;
    return;
  }
  if (f.down) {
    place(finger_.get(), f.screen, 64.f, 0.9f);
    wasDown_ = true;
    return;
  }
  // Lifted: the mark widens and fades, so a release reads apart from a press.
  if (wasDown_) upAt_ = now;
  wasDown_ = false;
  // Runs from 0 to 1 over 0.35 s after the lift; with no lift recorded yet it is 1, which hides
  // the mark. At 0.07 s it is 0.2, giving size 74 and alpha 0.72.
  float k = upAt_ < 0 ? 1.f : static_cast<float>((now - upAt_) / 0.35);
  if (k >= 1) {
    if (finger_) finger_->setActive(false);
    return;
  }
  place(finger_.get(), f.screen, 64.f + 50.f * k, 0.9f * (1 - k));
}

void Guide::showNudge() {
  const float t = static_cast<float>(world()->unscaledTime() - nudgeStart_);
  // A teaching nudge has no time limit: it stays until the player presses or a replay starts.
  if (!teaching_ && t > kNudgeSeconds) return stopNudge();
  eng::Vec2 at;
  // The marks are only hidden, and the nudge goes on, so they return once the target can be placed
  // again.
  if (!targetPoint(at)) {
    for (eng::Node* m : {nudge_.get(), finger_.get()})
      if (m) m->setActive(false);
    return;
  }
  // The mark swings between sizes 102 and 138, 1.4 times a second.
  place(nudge_.get(), at, 120.f * (1.f + 0.15f * std::sin(6.2831853f * 1.4f * t)), 0.95f);
  // The finger shows the move itself: along the recorded path for a drag, a press for a tap.
  const Recorder::Touch& first = gesture_.front();
  // A drag lasting 1.2 s repeats every 2 s: 1.2 s of movement, then 0.8 s hidden. A tap has almost
  // no span, so its finger shows for 0.4 s of a 1.2 s cycle.
  const double span = gesture_.back().tm - first.tm;
  const double cycle = std::max(span, 0.4) + 0.8;
  const double local = std::fmod(static_cast<double>(t), cycle);
  if (local > std::max(span, 0.4)) {
    if (finger_) finger_->setActive(false);
    return;
  }
  // Picks the last sample already reached, without interpolating; this takes the samples to be in
  // time order.
  const Recorder::Touch* at_t = &first;
  for (const Recorder::Touch& g : gesture_)
    if (g.tm - first.tm <= local) at_t = &g;
  // Both axes scale by the screen height, so the path keeps its shape at any aspect ratio: an x
  // change of 0.1 on a 1080-pixel-high screen is 108 pixels.
  const float h = world()->screenSize.y;
  eng::Vec2 off(static_cast<float>(at_t->x - first.x) * h, static_cast<float>(at_t->y - first.y) * h);
  place(finger_.get(), at + off, 60.f, 0.85f);
}

void Guide::maybeTeach() {
  LevelUI* u = Global::LevelUI.get();
  Process* p = Global::Process.get();
  const double now = world()->unscaledTime();
  if (!u || !u->inited || u->freeze || u->Busy() || panelOpen(*u) || !p) return;
  // Any press restarts the idle wait, and both tests come before the search for a recorded press.
  if (now - lastPress_ < kIdleBeforeTeaching || now < nextLook_) return;
  nextLook_ = now + 0.5;  // the solution is not searched every frame
  // With every task done there is no next move to teach.
  bool open = false;
  for (const Process::SS& t : p->Tasks) open = open || !t.value;
  if (!open || !Global::Recorder) return;
  const Recorder::Touch* press = Global::Recorder->FirstPress(p->GetCurTask());
  if (!press) return;
  const std::string kind = KindOf(press->on);
  if (!kind.empty() && !Knows(kind)) startNudge(*press, true);
}

void Guide::update() {
  eng::World& w = *world();
  if (!finger_) finger_ = Utils::FindChild(node(), "Finger");
  if (!nudge_) nudge_ = Utils::FindChild(node(), "Nudge");
  const double now = w.unscaledTime();
  // Zero means not yet set: the idle time counts from the first update, not from the clock's zero.
  if (lastPress_ == 0) lastPress_ = now;
  if (w.pointer().down()) {
    lastPress_ = now;
    if (nudging()) stopNudge();  // the player acts: the hint has done its work
  }
  // A replay takes precedence and ends a nudge, since both use the same finger mark.
  if (Global::Recorder && Global::Recorder->play) {
    if (nudging()) stopNudge();
    return showReplayFinger();
  }
  if (nudging()) return showNudge();
  // Once a replay ends, showReplayFinger no longer runs, so a finger it left visible is hidden
  // here.
  if (finger_ && finger_->activeSelf()) finger_->setActive(false);
  maybeTeach();
}

PAPER_REGISTER(Guide) {}

}  // namespace game
