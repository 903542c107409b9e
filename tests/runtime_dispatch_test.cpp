// Interaction dispatch from a reporting object to the level script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.hpp"
#include "levels/level_script.hpp"
#include "runtime/cp.hpp"
#include "runtime/process.hpp"

using namespace eng;
using namespace game;

namespace {
// Follows an interaction from the object that reports it to the level script's rule. Reporter
// starts level->Interaction from its own update, and InteractionLevel then runs at the end of that
// frame as a tracked routine. Both sides write to the one log in Rules, with frame numbers and the
// CP count, so the strings show order and timing.
struct Rules : ComponentT<Rules, LevelScript> {
  std::vector<std::string> log;
  Routine InteractionLevel(Node* t1, Node* t2) override {
    log.push_back(t1->name + "/" + t2->name + " f" + std::to_string(world()->frame()) + " cp" +
                  std::to_string(CP::Count()));
    co_await waitSeconds(0.5);
    log.push_back("done f" + std::to_string(world()->frame()));
  }
};

// Reports an interaction in its update, as a pressed button does.
struct Reporter : BehaviourT<Reporter> {
  Rules* level = nullptr;
  Node* item = nullptr;
  bool fire = false;
  std::vector<std::string>* log = nullptr;
  void update() override {
    if (!fire) return;
    // Cleared before the routine starts, so one set flag gives one report.
    fire = false;
    log->push_back("report f" + std::to_string(world()->frame()));
    // The routine runs on the reporter. Without an item its own node is passed twice, hence
    // "Knob/Knob".
    startRoutine(level->Interaction(item ? item : node(), node()));
  }
};
}  // namespace

TEST(Interaction, RunsTheLevelRuleTrackedAfterTheEndOfTheFrame) {
  World w;
  w.fixedDeltaTime = 0.25;
  auto* rules = w.adopt(Node::create("Cam"))->add<Rules>();
  auto* rep = w.adopt(Node::create("Knob"))->add<Reporter>();
  rep->level = rules;
  rep->log = &rules->log;
  w.tick(0);
  rep->fire = true;
  w.tick(0);
  EXPECT_EQ(rules->log, (std::vector<std::string>{"report f2", "Knob/Knob f2 cp1"}))
      << "the rule runs in the reporting frame's end, tracked";
  EXPECT_FALSE(CP::CheckCoroutines());
  // The rule began in frame 2 and waits 0.5 s, two ticks of 0.25 s, so it ends in frame 4.
  for (int i = 0; i < 2; ++i) w.tick(0);
  EXPECT_EQ(rules->log.back(), "done f4");
  EXPECT_TRUE(CP::CheckCoroutines());

  // Item used on a trigger: t1 is the item.
  rep->item = w.adopt(Node::create("key"));
  rep->fire = true;
  w.tick(0);
  // cp1 also shows that the first rule's entry has gone.
  EXPECT_EQ(rules->log.back(), "key/Knob f5 cp1");
}

TEST(Interaction, AReplacedLevelScriptRunsNothing) {
  World w;
  auto* rules = w.adopt(Node::create("Cam"))->add<Rules>();
  Node* knob = w.adopt(Node::create("Knob"));
  auto* rep = knob->add<Reporter>();
  w.tick(0.1);
  rep->startRoutine(rules->Interaction(knob, knob));
  w.destroy(rules->node());
  w.tick(0.1);  // the end-of-frame step comes before the deferred destroy ...
  w.tick(0.1);
  EXPECT_TRUE(CP::CheckCoroutines()) << "... and the rule dies with its script";
  // The reporter's routine must end as well, not go on waiting for a rule that no longer exists.
  EXPECT_EQ(rep->runningRoutines(), 0);
}
