// A small level for checking the runtime end to end: its start-up waits for a slide that Init
// starts, then the level completes its one task and ends.
#include "engine/types.hpp"
#include "levels/level_needs.hpp"
#include "levels/level_script.hpp"
#include "runtime/cp.hpp"

namespace game {

namespace {
const bool kNeeds = RegisterLevelNeeds("LevelTest", {.level = {{"Box"}}});
}  // namespace

class LevelTest : public eng::ComponentT<LevelTest, LevelScript> {
 public:
  void Init() override {
    TasksFromArray({"open"});
    if (eng::Node* box = BN("Box")) CP::StartCoroutine2(this, MoveTo(box, {0, 1, 0}, 1));
  }
  void First() override {
    CompleteTask("open");
    startRoutine(finish());
  }

 private:
  eng::Routine finish() {
    co_await eng::waitUntil([this] { return GetCurTask().empty(); });
    EndLevel();
  }
};

PAPER_REGISTER(LevelTest) { t.base("LevelScript"); }

}  // namespace game
