// The autoplayer's fixture level: a button, a key for a lock, a slider and a dial, each a task;
// the level ends once all four are done.
#include "engine/log.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"
#include "levels/level_needs.hpp"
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
  }
  void First() override { startRoutine(finish()); }

  eng::Routine InteractionLevel(eng::Node* t1, eng::Node* t2) override {
    const std::string a = t1 ? t1->name : "", b = t2 ? t2->name : "";
    // What reached the script, for the tests that play this level.
    eng::logInfo("sandbox: interaction " + a + " " + b + " at frame " +
                 std::to_string(world()->frame()));
    if (a == "Button" && b == "Button") {
      SetTrigger("LightOn");
      CompleteTask("light");
    } else if (a == "Key" && b == "Lock") {
      SetObjFromInv(t1, t2);
      Lock(t2);
      SetTrigger("Unlocked");
      CompleteTask("lock");
    } else if (b == "Slider" && GetPos(t2) == 2) {
      Lock(t2);
      CompleteTask("slide");
    } else if (b == "Dial" && GetAngleSnap(t2) == 2) {
      Lock(t2);
      CompleteTask("dial");
    }
    co_await eng::nextFrame();
  }

 private:
  eng::Routine finish() {
    co_await eng::waitUntil([this] { return GetCurTask().empty(); });
    EndLevel();
  }
};

PAPER_REGISTER(LevelSandbox) { t.base("LevelScript"); }

}  // namespace game
