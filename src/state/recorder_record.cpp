// Record mode: an authored playthrough becomes the level's solution file.
#include <exception>
#include <unordered_set>

#include "camera/camera_controller.hpp"
#include "camera/pov.hpp"
#include "engine/animation.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/world.hpp"
#include "frontend/level_ui.hpp"
#include "objects/dragable_simple.hpp"
#include "objects/inventory.hpp"
#include "origami/origami.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/level_facts.hpp"
#include "runtime/level_link.hpp"
#include "runtime/level_scripts.hpp"
#include "runtime/process.hpp"
#include "state/level_saver.hpp"
#include "state/recorder.hpp"

namespace game {

namespace {

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

void reportDuplicates(const std::vector<Recorder::Tfm>& state) {
  std::unordered_set<std::string> seen;
  for (const Recorder::Tfm& t : state)
    if (!seen.insert(t.name).second)
      eng::logError("recorder: two nodes are named '" + t.name +
                    "'; names under the level and the inventory must be unique");
}

// The written, rounded fields from the single-precision ones.
void fillWritten(Recorder::Steps& steps) {
  for (Recorder::Step& s : steps.track) {
    s.tm = Utils::Truncated(static_cast<double>(s.tmf), 3);
    s.cp = Utils::Vector3d(s.cpf);
    s.cr = Utils::Quaterniond(s.crf);
    Utils::Truncated(s.cp, 3);
    Utils::Truncated(s.cr, 3);
    for (Recorder::Tfm& e : s.tf) {
      e.pos = Utils::Vector3d(e.posf);
      e.sca = Utils::Vector3d(e.scaf);
      e.rot = Utils::Quaterniond(e.rotf);
      // Nodes with origami in their own or their parent's name keep a fourth decimal: 0.12347 is
      // written as 0.1235 there and as 0.123 elsewhere.
      Utils::Truncated(e.pos, contains(e.name, "origami") || contains(e.par, "origami") ? 4 : 3);
      Utils::Truncated(e.sca, 3);
      Utils::Truncated(e.rot, 3);
    }
  }
}

// The distance is compared squared, so 1e-10 stands for 0.00001 units. For unit quaternions the
// dot product is the cosine of half the angle between them, so 0.999999 lets about 0.16 degrees
// pass as still. SameState uses the same limits for nodes.
bool cameraMoved(const eng::Node& cam, const eng::Vec3& p, const eng::Quat& r) {
  eng::Vec3 d = cam.position() - p;
  return glm::dot(d, d) >= 1e-10f || glm::dot(cam.rotation(), r) <= 0.999999f;
}

}  // namespace

bool Recorder::StartRecording() {
  if (recording_.running() || !isActiveAndEnabled()) return false;
  recording_ = startRoutine(Record());
  return recording_.running();
}

// Record starts this once at the beginning and again for each task it logs; Rewind later loads the
// same "Rec" snapshot. The save waits until the level takes input.
eng::Routine Recorder::WantSave() {
  co_await eng::waitUntil([] { return level::TakesInput(); });
  if (Global::LevelSaver) Global::LevelSaver->Save("Rec");
}

eng::Routine Recorder::Record() {
  eng::World& w = *world();
  // A recording starts with the playable level, not in the middle of its start-up.
  auto started = [this] {
    return Global::Recorder.get() == this && (!Global::LevelUI || Global::LevelUI->inited);
  };
  if (!started()) co_await eng::waitUntil(started);
  startRoutine(WantSave());
  rec = true;
  float t = 0, tm = 0;
  recorded_ = {};
  std::vector<Tfm> all = GetState();
  reportDuplicates(all);
  eng::logInfo("START RECORDING!!!");
  eng::Ref<eng::Node> cam(Global::Camera ? Global::Camera->node() : node());
  eng::Vec3 campos = cam->position();
  eng::Quat camrot = cam->rotation();

  for (;;) {
    if (rewind) {
      co_await Rewind();
      // The comparison baseline must be the rewound level; with the old one, the next sample would
      // record the whole jump back as changes.
      all = GetState();
      if (recorded_.tasks.empty()) {
        t = tm = 0;
        recorded_.track.clear();
        recorded_.touches.clear();
      } else {
        // Everything from the last task's time on is dropped and the clock resumes there. With
        // tasks at 4.2 and 9.5 and samples up to 12, the samples from 9.5 on go, and new ones are
        // stamped after 9.5.
        float last = static_cast<float>(recorded_.tasks.back().t);
        std::erase_if(recorded_.track, [&](const Step& s) { return s.tmf >= last; });
        std::erase_if(recorded_.touches, [&](const Touch& f) { return f.tm >= last; });
        tm = last;
      }
      rewind = false;
    }
    // While paused or cut neither clock runs, so the break leaves no gap in the recorded times.
    if (!pause && !cut) {
      tm += w.deltaTime();
      t += w.deltaTime();
      // Runs outside the sampling check, so a press or release between two samples is still kept;
      // recordTouch thins out the moves itself.
      recordTouch(tm);
      // t goes back to zero instead of keeping the remainder, so the interval is a whole number of
      // frames: at a rate of 10 with 0.06 s frames, a sample is due every 0.12 s.
      if (t >= 1.f / rate) {
        // One completion a sample, so tasks completed together get a time each.
        if (Process* p = Global::Process.get(); p && !p->cmp.empty()) {
          startRoutine(WantSave());
          recorded_.tasks.push_back({p->cmp.front(), Utils::Truncated(static_cast<double>(tm), 3)});
          p->cmp.erase(p->cmp.begin());
        }
        t = 0;
        std::vector<Tfm> state = GetState();
        all1 = std::move(all);
        cur1 = state;
        std::vector<Tfm> d = CompareStatesH(all1, cur1);
        if (!cam) cam = node();  // the camera went away: go on with this one
        if (cameraMoved(*cam, campos, camrot) || !d.empty()) {
          Step s;
          s.tmf = tm;
          s.cpf = cam->position();
          s.crf = cam->rotation();
          s.tf = std::move(d);
          recorded_.track.push_back(std::move(s));
        }
        all = std::move(state);
        campos = cam->position();
        camrot = cam->rotation();
      }
    }
    if (!rec) break;
    co_await eng::nextFrame();
  }

  eng::logInfo("STOP RECORDING!!!");
  fillWritten(recorded_);
  try {
    Utils::SaveJSONRes(recorded_, sn + "/track");
    // Reached only after a successful write: the solution held from before is out of date, and
    // Gesture returns nothing until track_ is set again.
    track_.reset();
    eng::logInfo("recorder: wrote the solution '" + sn + "/track' (" +
                 std::to_string(recorded_.track.size()) + " samples, " +
                 std::to_string(recorded_.tasks.size()) + " tasks)");
  } catch (const std::exception& e) {
    eng::logError("recorder: the solution '" + sn + "/track' was not written: " + e.what());
  }
}

// Back to the level as stored in lsupercopy, with a fresh level script, and the progress of the
// last recorded task from the "Rec" snapshot.
eng::Routine Recorder::Rewind() {
  eng::World& w = *world();
  if (lsupercopy) {
    // Read before the old level is destroyed, so that the fresh copy can go under the same parent.
    eng::Node* parent = lcur ? lcur->parent() : nullptr;
    eng::Node* fresh = w.instantiate(*lsupercopy, parent);
    SetInstantiatedLightmap(fresh, lsupercopy.get());
    fresh->setActive(true);
    if (Global::Level) w.destroyNow(Global::Level.get());
    fresh->name = "Level";
    Global::Level = fresh;
    Global::Animator = fresh->get<eng::Animation>();
    lcur = fresh;
  }
  if (Process* old = Global::Process.get()) old->node()->removeComponentNow(old);
  if (std::unique_ptr<Process> script = MakeLevelScript(sn)) {
    Global::Process = static_cast<Process*>(node()->addComponent(std::move(script)));
  }
  DragableSimple::Init(w);
  Origami::Init(w);
  if (Global::Process) Global::Process->Init();
  co_await eng::waitUntil([] { return CP::CheckCoroutines(); });

  if (Global::Points) {
    for (POV* p : Global::Points->getAllInChildren<POV>(true))
      if (auto* c = p->node()->get<eng::Collider>()) c->setEnabled(true);
    if (Global::CC) Global::CC->target = Utils::FindChild(Global::Points.get(), levels::Of(sn).start);
  }
  if (Global::Inventory) Global::Inventory->Clear();
  // Loaded last, so the restored progress lands on the fresh level, its new script and the cleared
  // inventory; a Clear after it would empty the inventory again.
  if (Global::LevelSaver) Global::LevelSaver->Load("Rec");
}

// Samples later than 352 move back by 13, so 360 becomes 347 and 352 itself stays. The result goes
// to trackfix, and the track it was read from is not overwritten.
void Recorder::fixer() {
  try {
    Steps s = ParseSteps(Utils::LoadStringRes(sn + "/track"));
    for (Step& st : s.track)
      if (st.tm > 352) st.tm -= 13;
    Utils::SaveJSONRes(s, sn + "/trackfix");
  } catch (const std::exception& e) {
    eng::logError("recorder: fixer: " + std::string(e.what()));
  }
}

// Takes the mw1 entries out of a stored track. A sample left with no entries stays, since it still
// holds its time and camera pose.
void Recorder::fixer2() {
  try {
    Steps s = ParseSteps(Utils::LoadStringRes(sn + "/track"));
    for (Step& st : s.track) std::erase_if(st.tf, [](const Tfm& e) { return e.name == "mw1"; });
    Utils::SaveJSONRes(s, sn + "/trackfix");
  } catch (const std::exception& e) {
    eng::logError("recorder: fixer2: " + std::string(e.what()));
  }
}

}  // namespace game
