// The origami fixture level: three figures on boards along a wall, each a task. The first
// folds in two moves; the second must be folded in the right order, and its left flap cannot
// open while the wide right flap lies over it; the third ends with a flap opened from the
// middle of its stack, which the stack then settles over in several passes. The level ends
// once all three match their targets.
#include "engine/types.hpp"
#include "frontend/sfx.hpp"
#include "engine/world.hpp"
#include "levels/level_needs.hpp"
#include "levels/level_script.hpp"
#include "origami/origami.hpp"
#include "util/utils.hpp"

namespace game {

namespace {

const bool kNeeds = RegisterLevelNeeds(
    "LevelOrigami",
    {.level = {{"origamiFigure1"}, {"origamiFigure2"}, {"origamiFigure3"},
               {"origami.1a", NeedKind::Turnable, 2}, {"origami.1b", NeedKind::Turnable, 2},
               {"origami.2a", NeedKind::Turnable, 2}, {"origami.2b", NeedKind::Turnable, 2},
               {"origami.3a", NeedKind::Turnable, 2}, {"origami.3b", NeedKind::Turnable, 2},
               {"origami.3c", NeedKind::Turnable, 2}, {"origami.3d", NeedKind::Turnable, 2}},
     .points = {"pointStart"},
     .sounds = {"magic"}});

}  // namespace

class LevelOrigami : public eng::ComponentT<LevelOrigami, LevelScript> {
 public:
  void Init() override {
    TasksFromArray({"figure1", "figure2", "figure3"});
    // The first fold of the level is shown: after it the player knows how paper folds here.
    if (eng::Node* first = BN("origami.1a"))
      if (GetAngle(first) == 0)
        if (auto* o = first->get<Origami>()) o->ShowLine();
  }

  eng::Routine InteractionLevel(eng::Node* t1, eng::Node* t2) override {
    if (t1 && t1 == t2 && t1->name.find("origami") != std::string::npos) {
      Origami* o = t1->get<Origami>();
      if (o && t1->name == "origami.1a") o->HideLine();
      Origami* root = o ? o->Root() : nullptr;
      if (root && o->CheckShape()) {
        // "origamiFigure2" is the task "figure2".
        std::string task = "figure" + std::to_string(Utils::GetNums(root->node()->name));
        LockAll(root->node());
        PlaySfx("magic");
        if (!lastTask(task)) {
          CompleteTask(task);
        } else {
          // The last figure ends the level, however many visits it took.
          ForceCompleteTask(task);
          co_await eng::waitSeconds(1.5);
          EndLevel();
          co_return;
        }
      }
    }
    co_await eng::nextFrame();
  }

 private:
  bool lastTask(const std::string& task) const {
    for (const SS& t : Tasks)
      if (t.key != task && !t.value) return false;
    return true;
  }
};

PAPER_REGISTER(LevelOrigami) { t.base("LevelScript"); }

}  // namespace game
