// The autoplayer's fixture level: a button, a key for a lock, a slider and a dial, each a task;
// the level ends once all four are done.
#include "engine/log.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"
#include "levels/level_needs.hpp"
#include "levels/level_rules.hpp"
#include "levels/level_script.hpp"

namespace game {

namespace {
const bool kNeeds = RegisterLevelNeeds(
    "LevelSandbox", {.level = {{"Button", NeedKind::Button},
                               {"Key", NeedKind::Pickable},
                               {"Lock", NeedKind::Trigger},
                               {"Slider", NeedKind::Draggable, 3},
                               {"Dial", NeedKind::Turnable, 3}}});
}  // namespace

class LevelSandbox : public eng::ComponentT<LevelSandbox, LevelScript> {
 public:
  void Init() override {
    TasksFromArray({"light", "lock", "slide", "dial"});
    Povs = {"pointStart-pointTable", "pointTable-closeDial"};
    // At every start, not only the first: a level reopened from its snapshot must end too.
    startRoutine(finish());
  }

  eng::Routine InteractionLevel(eng::Node* t1, eng::Node* t2) override;

 private:
  eng::Routine finish() {
    co_await eng::waitUntil([this] { return GetCurTask().empty(); });
    EndLevel();
  }
  static const Rules<LevelSandbox> kRules;
};

// One task per rule; the first that applies is the only one.
const Rules<LevelSandbox> LevelSandbox::kRules{
    {.name = "what reached the script",
     .act =
         [](LevelSandbox& s, const Hit& h) {
           // For the tests that play this level.
           eng::logInfo("sandbox: interaction " + (h.t1 ? h.t1->name : "") + " " +
                        (h.t2 ? h.t2->name : "") + " at frame " +
                        std::to_string(s.world()->frame()));
         }},
    {.name = "button",
     .t1 = Is("Button"),
     .t2 = Is("Button"),
     .act =
         [](LevelSandbox& s, const Hit&) {
           s.SetTrigger("LightOn");
           s.CompleteTask("light");
         },
     .then = Then::Done()},
    {.name = "key in the lock",
     .t1 = Is("Key"),
     .t2 = Is("Lock"),
     .act =
         [](LevelSandbox& s, const Hit& h) {
           s.SetObjFromInv(h.t1, h.t2);
           s.Lock(h.t2);
           s.SetTrigger("Unlocked");
           s.CompleteTask("lock");
         },
     .then = Then::Done()},
    {.name = "slider at the far end",
     .t2 = Is("Slider"),
     .holds = [](LevelSandbox& s, const Hit& h) { return s.GetPos(h.t2) == 2; },
     .act =
         [](LevelSandbox& s, const Hit& h) {
           s.Lock(h.t2);
           s.CompleteTask("slide");
         },
     .then = Then::Done()},
    {.name = "dial on its last mark",
     .t2 = Is("Dial"),
     .holds = [](LevelSandbox& s, const Hit& h) { return s.GetAngleSnap(h.t2) == 2; },
     .act =
         [](LevelSandbox& s, const Hit& h) {
           s.Lock(h.t2);
           s.CompleteTask("dial");
         }},
};

eng::Routine LevelSandbox::InteractionLevel(eng::Node* t1, eng::Node* t2) {
  return kRules.Run(*this, t1, t2);
}

PAPER_REGISTER(LevelSandbox) { t.base("LevelScript"); }

}  // namespace game
