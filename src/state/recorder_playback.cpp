// Hint playback: the recorded solution replayed on a copy of the level.
#include <cmath>
#include <exception>

#include "camera/camera_controller.hpp"
#include "engine/camera.hpp"
#include "engine/log.hpp"
#include "engine/ui.hpp"
#include "engine/world.hpp"
#include "frontend/level_ui.hpp"
#include "objects/inventory.hpp"
#include "runtime/global.hpp"
#include "runtime/process.hpp"
#include "state/recorder.hpp"
#include "state/scene_nodes.hpp"

namespace game {

namespace {

using Index = std::unordered_map<std::string, eng::Ref<eng::Node>>;  // Recorder::NodeIndex

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

eng::Node* lookup(Index& index, const std::string& name) {
  auto it = index.find(name);
  if (it == index.end()) return nullptr;
  if (!it->second) {  // destroyed with a deleted parent
    index.erase(it);
    return nullptr;
  }
  return it->second.get();
}

void setActiveNamed(eng::Node* under, const char* name, bool on) {
  if (eng::Node* n = Utils::FindChild(under, name)) n->setActive(on);
}

void buttonsVisible(bool on) {
  for (const char* b : {"HelpButton", "BackButton", "MenuButton"})
    setActiveNamed(Global::UI.get(), b, on);
}

void overlayVisible(bool on) {
  LevelUI* lu = Global::LevelUI.get();
  if (!lu) return;
  // The level UI finds them at its start; look them up by name before that.
  eng::Node* film = lu->cgOldfilm ? lu->cgOldfilm.get() : Utils::FindChild(lu->node(), "Oldfilm");
  eng::Node* stop = lu->cgBreak ? lu->cgBreak.get() : Utils::FindChild(lu->node(), "BreakButton");
  for (eng::Node* n : {film, stop})
    if (n) n->setActive(on);
}

}  // namespace

// Empty, with a log line, when the file is missing or unusable: every level with tasks ships one.
std::shared_ptr<const Recorder::Steps> Recorder::track() {
  if (track_) return track_;
  const std::string name = sn + "/track";
  std::string problem;
  try {
    std::string text = Utils::LoadStringRes(name);
    // A restart makes a new recorder; the same text need not be parsed again. The tasks may
    // differ from the last level's, so the replay check runs each time.
    static struct {
      std::string name, text;
      std::shared_ptr<const Steps> steps;
    } last;
    if (!last.steps || last.name != name || last.text != text) {
      last.steps = std::make_shared<const Steps>(ParseSteps(text));
      last.name = name;
      last.text = std::move(text);
    }
    problem = Unplayable(*last.steps, Global::Process ? &Global::Process->Tasks : nullptr);
    if (problem.empty()) track_ = last.steps;
  } catch (const std::exception& e) {
    problem = e.what();
  }
  if (!problem.empty()) {
    eng::logError("recorder: the solution '" + name + "' cannot be used: " + problem);
    track_ = std::make_shared<const Steps>();
  }
  return track_;
}

void Recorder::applyTfm(const Tfm& e, Index& index) {
  eng::World& w = *world();
  eng::Node* n = lookup(index, e.name);
  if (!n && e.par == "del") return;
  if (!n) {
    std::string base = Utils::ClearNums(e.name);
    n = scene_nodes::copyFromTemplate(w, e.name, base, lookup(index, base));
    if (!n) return;
    index[e.name] = n;
  }
  if (e.par == "del") {
    index.erase(e.name);
    w.destroy(n);
    return;
  }
  eng::Node* parent = nullptr;
  if (e.par == "Rut") {
    parent = Global::Level ? Global::Level->parent() : nullptr;
  } else if (!e.par.empty()) {
    parent = lookup(index, e.par);
    Utils::SetLayerAll(n, contains(e.par, "slot") ? "UI" : "Default");
  }
  if (parent != n && !(parent && n->isAncestorOf(parent))) n->setParent(parent, false);
  eng::Vec3 pos = e.pos.V3f();
  if (sn4 && endsWith(e.name, "texter")) {
    int num = static_cast<int>(std::trunc(e.pos.z));
    if (auto* text = n->getInChildren<eng::Text>(true))
      text->text = (num < 10 ? "0" : "") + std::to_string(num);
    pos = eng::Vec3(0.f);
  }
  n->setLocalPosition(pos);
  n->setLocalRotation(e.rot.Qf());
  n->setLocalScale(e.sca.V3f());
  n->setActive(e.act);
}

void Recorder::applySample(const Step& s, Index& index) {
  if (Global::Camera) Global::Camera->node()->setPositionAndRotation(s.cp.V3f(), s.cr.Qf());
  for (const Tfm& e : s.tf) applyTfm(e, index);
}

eng::Routine Recorder::Playback(std::string reco, float start, float dur) {
  eng::World& w = *world();
  playbreak = false;
  eng::Ref<eng::Camera> cam = Global::Camera;
  if (cam) {
    curcampos = cam->node()->position();
    curcamrot = cam->node()->rotation();
    curcamort = cam->orthographic;
    curcamnear = cam->nearClip;
    curcamfar = cam->farClip;
  }
  if (Global::CC) Global::CC->ResetPlane();
  overlayVisible(true);

  // The pristine copy is shown; its backup is the next playback's pristine copy.
  if (lcopy && lcur) {
    lbk = scene_nodes::inactiveCopy(w, *lcopy, "LevelBackup");
    SetInstantiatedLightmap(lbk.get(), lcopy.get());
    Global::Level = lcopy;
    lcopy->name = "Level";
    lcopy->setActive(true);
    lcur->setActive(false);
    lcur->name = "LevelInact";
  }
  if (icopy && icur) {
    ibk = scene_nodes::inactiveCopy(w, *icopy, "InventoryBackup");
    Global::Inventory = icopy->get<Inventory>();
    icopy->name = "Inventory";
    icopy->setActive(true);
    icur->setActive(false);
    icur->name = "InventoryInact";
  }
  buttonsVisible(false);
  play = true;

  std::shared_ptr<const Steps> solution = track();
  const Steps& steps = *solution;
  Segment(steps, reco, start, dur);

  Index index;
  std::vector<eng::Node*> nodes;
  scene_nodes::appendSubtree(Global::Level.get(), nodes);
  if (Global::Inventory) scene_nodes::appendSubtree(Global::Inventory->node(), nodes);
  for (eng::Node* n : nodes)
    if (!index.emplace(n->name, n).second)
      eng::logError("recorder: two nodes are named '" + n->name + "'; the hint moves the first");

  size_t a = 0;
  double tm = start;
  // The finger follows the recorded touches of the segment only.
  size_t f = 0;
  while (f < steps.touches.size() && steps.touches[f].tm < start) ++f;
  finger = {};
  auto moveFinger = [&] {
    for (; f < steps.touches.size() && steps.touches[f].tm <= tm; ++f) {
      const Touch& t = steps.touches[f];
      finger.shown = true;
      finger.down = t.ph != Touch::kUp;
      finger.screen = TouchScreenPoint(w, t);
    }
  };
  while (a < steps.track.size()) {
    tm += w.deltaTime();
    const Step& s = steps.track[a];
    if (s.tm <= tm || s.tm < start) {
      if (s.tm < start) tm = start;
      applySample(s, index);
      ++a;
    }
    if (s.tm >= start) moveFinger();
    if (tm >= static_cast<double>(start) + dur || !play || playbreak) break;
    // Samples before the segment all land in the first frame; within it one per frame.
    if (s.tm >= start) co_await eng::nextFrame();
  }
  // The last picture stays a moment when the replay runs out; a stop asked for by the player
  // gives the level back at once.
  for (double held = 0; held < 2.0 && !playbreak; held += w.deltaTime()) co_await eng::nextFrame();

  // Whatever the replay made or moved out of the copies goes with them.
  eng::Node* shownLevel = Global::Level.get();
  eng::Node* shownInv = Global::Inventory ? Global::Inventory->node() : nullptr;
  for (auto& [name, ref] : index) {
    eng::Node* n = ref.get();
    bool inCopy = false;
    for (eng::Node* c : {shownLevel, shownInv})
      if (c && (c == n || c->isAncestorOf(n))) inCopy = true;
    if (n && !inCopy) w.destroy(n);
  }

  if (lcur) {
    Global::Level = lcur;
    if (lcopy) {
      lcopy->setActive(false);
      w.destroy(lcopy.get());
    }
    lcopy = lbk;
    if (lcopy) lcopy->name = "LevelInact";
    lcur->setActive(true);
    lcur->name = "Level";
  }
  if (icur) {
    Global::Inventory = icur->get<Inventory>();
    if (icopy) {
      icopy->setActive(false);
      w.destroy(icopy.get());
    }
    icopy = ibk;
    if (icopy) icopy->name = "InventoryInact";
    icur->setActive(true);
    icur->name = "Inventory";
  }
  play = false;
  finger = {};
  if (Global::Process) Global::Process->ProcessTriggers(0);
  if (cam) {
    cam->node()->setPositionAndRotation(curcampos, curcamrot);
    cam->orthographic = curcamort;
    cam->nearClip = curcamnear;
    cam->farClip = curcamfar;
  }
  buttonsVisible(true);
  overlayVisible(false);
}

}  // namespace game
