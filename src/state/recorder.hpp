#pragma once
// The solution recorder on the main camera and its hint playback. Playback replays a part of the
// level's recorded solution (resource scene + "/track") on a pristine copy of the level that is
// swapped in meanwhile; record mode (authoring) writes that file from a played walkthrough.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/node.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"
#include "runtime/process.hpp"
#include "util/utils.hpp"

namespace game {

class Recorder : public eng::BehaviourT<Recorder> {
 public:
  // One scene node's state.
  struct Tfm {
    std::string name;
    std::string par;  // parent's name; "" a root node; "del" the node is gone
    bool act = false;
    Utils::Vector3d pos, sca;
    Utils::Quaterniond rot;
    // While recording only.
    eng::Vec3 posf{0.f}, scaf{0.f};
    eng::Quat rotf{0.f, 0.f, 0.f, 0.f};
    template <class V>
    void fields(V& v) {
      v("name", name);
      v("par", par);
      v("act", act);
      v("pos", pos);
      v("sca", sca);
      v("rot", rot);
    }
  };
  struct Step {
    double tm = 0;
    std::vector<Tfm> tf;
    Utils::Vector3d cp;
    Utils::Quaterniond cr;
    // While recording only.
    float tmf = 0;
    eng::Vec3 cpf{0.f};
    eng::Quat crf{0.f, 0.f, 0.f, 0.f};
    template <class V>
    void fields(V& v) {
      v("tm", tm);
      v("tf", tf);
      v("cp", cp);
      v("cr", cr);
    }
  };
  struct Tsk {
    std::string name;
    double t = 0;
    template <class V>
    void fields(V& v) {
      v("name", name);
      v("t", t);
    }
  };
  // The player's finger: pressed, moved while held, or lifted. Where, as an offset from the
  // screen's centre in screen heights (so a camera of the same vertical view shows the same
  // spot at any aspect); what a press landed on, by name (a UI button, or the first thing hit).
  struct Touch {
    enum Phase : int32_t { kDown = 0, kMove = 1, kUp = 2 };
    double tm = 0;
    int32_t ph = kDown;
    double x = 0, y = 0;
    std::string on;
    template <class V>
    void fields(V& v) {
      v("tm", tm);
      v("ph", ph);
      v("x", x);
      v("y", y);
      v("on", on);
    }
  };
  struct Steps {
    std::vector<Step> track;
    std::vector<Tsk> tasks;
    std::vector<Touch> touches;  // in time order; absent from older files
    template <class V>
    void fields(V& v) {
      v("track", track);
      v("tasks", tasks);
      v("touches", touches);
    }
  };
  // Where a replay's finger is, for the touch marker.
  struct Finger {
    bool shown = false;  // a press or a release was replayed lately
    bool down = false;
    eng::Vec2 screen{0.f};  // pixels, origin bottom-left
  };
  Finger finger;
  // The screen point of a recorded touch now: its UI button's centre, or its offset from the
  // centre of this screen.
  static eng::Vec2 TouchScreenPoint(const eng::World& w, const Touch& t);
  // The next thing to touch for task reco: the solution's first press in that task's part on
  // something there is now and not plainly done already (an item picked, a point of view
  // reached, a slot used); null when there is none.
  const Touch* FirstPress(const std::string& reco);
  // The touches from that press up to its release.
  std::vector<Touch> Gesture(const Touch* press);

  std::string sn;
  bool sn4 = false;  // the level's number displays are part of its state (LevelFacts)
  bool rec = false;
  bool play = false;
  bool pause = false;
  bool rewind = false;
  bool cut = false;
  bool playbreak = false;
  float rate = 30;
  eng::Ref<eng::Node> lcopy, lsupercopy, lbk, lcur;
  eng::Ref<eng::Node> icopy, ibk, icur;
  eng::Vec3 curcampos{0.f};
  eng::Quat curcamrot{1.f, 0.f, 0.f, 0.f};
  bool curcamort = false;
  float curcamnear = 0, curcamfar = 0;
  std::vector<Tfm> cur1, all1;
  std::vector<Tfm> cmp1, cmp3;

  // Takes the playback copies of the level and the inventory at level start.
  void Init();
  // Replays the solution of task rec (or, for "", the part from start lasting dur seconds),
  // tracked. Ignored while a playback runs.
  void Play(const std::string& rec, float start, float end);
  eng::Routine Playback(std::string reco, float start, float dur);

  // The state: level root and inventory with everything under them, parents first.
  std::vector<Tfm> GetState() const;
  // Entries of la2 that are new or changed against la1 (exception names aside).
  static std::vector<Tfm> CompareStates12(const std::vector<Tfm>& la1,
                                          const std::vector<Tfm>& la2);
  // Entries of la1 missing from la2, marked "del".
  static std::vector<Tfm> CompareStates34(const std::vector<Tfm>& la1,
                                          const std::vector<Tfm>& la2);
  static std::vector<Tfm> CompareStates1(const std::vector<Tfm>& la1,
                                         const std::vector<Tfm>& la2) {
    return CompareStates12(la1, la2);
  }
  static std::vector<Tfm> CompareStates3(const std::vector<Tfm>& la1,
                                         const std::vector<Tfm>& la2) {
    return CompareStates34(la1, la2);
  }
  // Both results through name indexes: changed and new in la2 order, then the deleted.
  static std::vector<Tfm> CompareStatesH(const std::vector<Tfm>& la1,
                                         const std::vector<Tfm>& la2);
  static bool SameState(const Tfm& a, const Tfm& b);
  void Thread1() { cmp1 = CompareStates12(all1, cur1); }
  void Thread3() { cmp3 = CompareStates34(all1, cur1); }

  // The solution file's text as a record; RecordError when it is not one.
  static Steps ParseSteps(const std::string& text);
  // Why a solution cannot be replayed, or "": every time finite and in order, every pose a
  // number, every task one of tasks (unchecked when null).
  static std::string Unplayable(const Steps& s, const std::vector<Process::SS>* tasks);

  // --- record mode (authoring) ---
  // Starts recording on this level (untracked, so the level never waits for it) as soon as the
  // level's start-up has handed over; false when a recording already runs. The file is written
  // once rec turns false: at the level's end, or through StopRecording.
  bool StartRecording();
  void StopRecording() { rec = false; }
  // The recording routine is still running (it has not yet written the file).
  bool Recording() const { return recording_.running(); }
  eng::Routine Record();
  eng::Routine WantSave();
  // One-off repairs of the solution file, written as sn + "/trackfix".
  void fixer();
  void fixer2();

  // Baked lighting follows the source's renderers onto a fresh copy.
  static void SetInstantiatedLightmap(eng::Node* copy, eng::Node* source);

 private:
  eng::RoutineHandle playing_, recording_;
  Steps recorded_;
  // The solution, read on the first hint of the level and kept: a long one takes a while.
  std::shared_ptr<const Steps> track_;
  std::shared_ptr<const Steps> track();
  // Nodes made from templates during a playback (they may sit outside the copies).
  std::vector<eng::Ref<eng::Node>> made_;
  using NodeIndex = std::unordered_map<std::string, eng::Ref<eng::Node>>;
  void applySample(const Step& s, NodeIndex& index);
  // Segment [start, start + dur) of task reco, as the replay uses it.
  static void Segment(const Steps& steps, const std::string& reco, float& start, float& dur);
  void recordTouch(float tm);
  void applyTfm(const Tfm& e, NodeIndex& index);
  eng::Routine Rewind();
};

}  // namespace game
