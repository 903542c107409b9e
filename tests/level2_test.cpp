// Level 2 played from its opening flight to the open gate by the autoplayer's gestures, its
// hints and its reopenings; and its own puzzle rules on the shipped scene, one interaction at a
// time.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <string>
#include <vector>

#include "app/content_setup.hpp"
#include "autoplay/autoplayer.hpp"
#include "engine/content.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/prefs.hpp"
#include "engine/resources.hpp"
#include "engine/world.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/level_ui.hpp"
#include "levels/level2.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/level_link.hpp"
#include "runtime/templates.hpp"
#include "util/utils.hpp"
#include "level_play.hpp"

using namespace eng;
using namespace game;

namespace {

const std::vector<std::string> kTasks{"squarekey", "circles1",   "trianglekey", "tumblers",
                                      "spiralpuzzle", "buttons", "origami1",    "lanternkey",
                                      "hatchpuzzle", "origami2", "bigcircles",  "gatepuzzle",
                                      "origami3",  "endkey"};

// Played as the level it is: levels 0 to 2 open. Half an hour of game time at most.
level_play::LevelRun play(level_play::Rounds rounds = {}) {
  prefs().deleteAll();
  Utils::DeleteSaved("Level2");
  prefs().setInt("level", 2);
  Global::curlevel = 2;
  return level_play::Play("Level2", rounds, "", "", 30);
}

std::vector<std::string> starting(const level_play::LevelRun& run, const std::string& head) {
  std::vector<std::string> out;
  for (auto& l : level_play::LinesStarting(run, head)) out.push_back(l.substr(head.size()));
  return out;
}

}  // namespace

TEST(Level2, PlaysThroughItsWalkthroughByGestures) {
  level_play::LevelRun run = play();
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(level_play::TasksCompleted(run), kTasks);
  EXPECT_EQ(prefs().getInt("Level2.shard1", 0), 1);
  EXPECT_EQ(prefs().getInt("Level2.shard2", 0), 1);
  EXPECT_EQ(prefs().getInt("level", 0), 3) << "level 3 is open";
  EXPECT_EQ(run.sceneAfter, "Title");
  EXPECT_TRUE(starting(run, "error").empty()) << starting(run, "error")[0];
}

TEST(Level2, EveryHintReplaysAndLeavesTheLevelAsItWas) {
  level_play::LevelRun run = play({.hints = true});
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(level_play::HintsReplayed(run), kTasks);
}

TEST(Level2, LeftAndReopenedAfterEveryTaskItStillEnds) {
  level_play::LevelRun run = play({.reopen = true});
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(starting(run, "autoplay: reopened Level2 from its snapshot").size(), kTasks.size() - 1)
      << "after every task but the last, whose key ends the level";
  EXPECT_EQ(level_play::TasksCompleted(run), kTasks) << "no task is done twice";
  EXPECT_EQ(prefs().getInt("Level2.shard2", 0), 1);
}

namespace {
// The shipped level, started, driven one interaction at a time as its objects report them.
struct Level2World : level_play::LevelWorld {
  Level2World() : LevelWorld("Level2") {
    prefs().deleteAll();
    Utils::DeleteSaved("Level2");
  }
  // Started and idle: the opening's routines have finished.
  bool start() {
    if (!LevelWorld::start()) return false;
    settle();
    return CP::CheckCoroutines();
  }
  Level2& script() { return *dynamic_cast<Level2*>(&LevelWorld::script()); }
  void self(const std::string& name) { interact(name); }
  std::bitset<20> buttons() {
    std::bitset<20> b;
    for (int k = 1; k <= 20; ++k) b[k - 1] = LevelScript::GetPress(at("Jbutton" + std::to_string(k)));
    return b;
  }
};
}  // namespace

// Every start the wall can show (its first state and the one the reset lever gives) can be
// brought to all twenty down: the presses' effects are independent over two states, so every
// pattern of buttons is reachable from every other.
TEST(Level2Rules, EveryButtonPatternCanBeSolved) {
  std::vector<std::bitset<20>> rows;
  for (int n = 1; n <= 20; ++n) {
    std::bitset<20> r;
    r[n - 1] = true;
    for (auto [dx, dy] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}})
      if (int m = Level2::Jbuttons(n, dx, dy); m > 0) r[m - 1] = true;
    rows.push_back(r);
  }
  int rank = 0;
  for (int col = 0; col < 20; ++col) {
    auto pivot = std::find_if(rows.begin() + rank, rows.end(), [&](auto& r) { return r[col]; });
    if (pivot == rows.end()) continue;
    std::swap(*pivot, rows[rank]);
    for (size_t i = 0; i < rows.size(); ++i)
      if (i != static_cast<size_t>(rank) && rows[i][col]) rows[i] ^= rows[rank];
    ++rank;
  }
  EXPECT_EQ(rank, 20);
}

TEST(Level2Rules, AButtonFlipsItsNeighboursAndTheLeverReleasesAll) {
  struct Case {
    int button, flipped;
  };
  for (Case c : {Case{1, 3}, Case{20, 3}, Case{2, 4}, Case{9, 4}, Case{6, 5}, Case{15, 5}}) {
    SCOPED_TRACE(c.button);
    Level2World lw;
    ASSERT_TRUE(lw.start());
    std::bitset<20> before = lw.buttons();
    Node* b = lw.at("Jbutton" + std::to_string(c.button));
    lw.script().TogglePress(b);  // as the press does before it reports
    lw.interact(b, b);
    EXPECT_EQ((before ^ lw.buttons()).count(), static_cast<size_t>(c.flipped));
    EXPECT_FALSE(lw.done("buttons"));
  }
  Level2World lw;
  ASSERT_TRUE(lw.start());
  ASSERT_TRUE(lw.buttons().any());
  Node* lever = lw.at("ResetJ");
  lw.script().SetAngleSnap(lever, 2);
  lw.interact(lever, lever);
  EXPECT_TRUE(lw.buttons().none());
}

TEST(Level2Rules, TheDialLockKeepsItsStepOnAWrongAngleAndLocksAfterTheSixth) {
  Level2World lw;
  ASSERT_TRUE(lw.start());
  Level2& s = lw.script();
  auto turn = [&](const char* dial, int angle) {
    s.SetAngleSnap(lw.at(dial), angle / 90);
    lw.self(dial);
  };
  // The gears light 20-26 before the gate; the gate lights the rest without lighting 26 twice.
  s.startRoutine(s.Lanterns(20, 26, true));
  lw.w.tick(0);
  turn("Krot2", 180);  // the first step wants 270
  turn("Krot1", 180);  // the second step's angle, too early
  EXPECT_FALSE(s.GetTrigger("Krot0"));
  EXPECT_FALSE(s.GetTrigger("Krot1"));
  const std::vector<std::pair<const char*, int>> steps{
      {"Krot2", 270}, {"Krot1", 180}, {"Krot2", 180}, {"Krot1", 0}, {"Krot2", 90}, {"Krot1", 270}};
  for (size_t t = 0; t < steps.size(); ++t) {
    EXPECT_FALSE(lw.done("gatepuzzle")) << t;
    turn(steps[t].first, steps[t].second);
    if (t < 5) {
      EXPECT_TRUE(s.GetTrigger("Krot" + std::to_string(t))) << t;
    }
  }
  EXPECT_TRUE(lw.done("gatepuzzle"));
  EXPECT_TRUE(LevelScript::Locked(lw.at("Krot1")));
  EXPECT_TRUE(LevelScript::Locked(lw.at("Krot2")));
  EXPECT_TRUE(lw.at("PointO4")->activeSelf());
  int lit26 = 0;
  lw.at("Lantern26")->visit([&](Node& n) { lit26 += n.name == "LanternOn26"; });
  EXPECT_EQ(lit26, 1);
  EXPECT_NE(lw.at("LanternOn32"), nullptr);
}

TEST(Level2Rules, TheGearsWaitForTheLastGear) {
  Level2World lw;
  ASSERT_TRUE(lw.start());
  Level2& s = lw.script();
  const std::vector<std::pair<const char*, int>> solution{
      {"Orot", 1},  {"Orot1", 1},  {"Orot12", 3}, {"Orot13", 0}, {"Orot2", 3},  {"Orot21", 1},
      {"Orot22", 0}, {"Orot23", 1}, {"Orot3", 3}, {"Orot31", 3}, {"Orot32", 1}, {"Orot33", 1}};
  for (auto [gear, snap] : solution) s.SetAngleSnap(lw.at(gear), snap);
  lw.self("Orot");
  EXPECT_FALSE(lw.done("bigcircles")) << "the last gear is still in the cellar";
  lw.interact(lw.at("Orot11"), lw.at("Orpos"));
  lw.at("Orot11")->get<DragableSimple>()->GenSpoints();  // as its first turn does
  s.SetAngleSnap(lw.at("Orot11"), 3);
  Node* door = lw.at("CreaseDoor");
  const float shut = door->localEulerAngles().y;
  lw.self("Orot11");
  EXPECT_TRUE(lw.done("bigcircles"));
  // Crease comes out of his own door in the cutscene, and leaves it open for the traveller.
  const float turned = std::fmod(door->localEulerAngles().y - shut + 360.0f, 360.0f);
  EXPECT_GT(turned, 60.0f);
  EXPECT_LT(turned, 100.0f);
}

TEST(Level2Rules, GearsTurnOnlyFromTheirCloseUp) {
  Level2World lw;
  ASSERT_TRUE(lw.start());
  Level2& s = lw.script();
  Node* gear = lw.at("Orot");
  auto* d = gear->get<DragableSimple>();
  auto step = [&] {  // one turn step of 90 degrees, as a drag makes it
    d->deltaAngle = 90;
    d->Angle += 90;
    d->Rotate();
    s.DragUpdate(gear);
  };
  const int partner = LevelScript::GetAngle(lw.at("Orot1p"));
  step();
  EXPECT_EQ(LevelScript::GetAngle(gear), 0) << "from the start the gear does not move";
  EXPECT_EQ(LevelScript::GetAngle(lw.at("Orot1p")), partner);
  // The camera standing at the close-up switches the close-up's own collider off.
  lw.at("Opov")->get<Collider>()->setEnabled(false);
  step();
  EXPECT_EQ(LevelScript::GetAngle(gear), 90);
  EXPECT_EQ(LevelScript::GetAngle(lw.at("Orot1p")), (partner + 270) % 360) << "partners turn back";
}

// With every position taken the rotor has no piece to turn; with the top one out it turns the
// piece before the gap.
TEST(Level2Rules, TheRotorTurnsThePieceBeforeTheGap) {
  Level2World lw;
  ASSERT_TRUE(lw.start());
  Level2& s = lw.script();
  EXPECT_EQ(s.RotorPieceToTurn(), lw.at("Piece4")) << "the left place is empty until piece 3 is set";
  lw.interact(lw.at("Piece3"), lw.at("Pplace"));
  EXPECT_EQ(s.RotorPieceToTurn(), nullptr);
  Node* out = lw.at("Rswitch1");
  s.SetAngleSnap(out, 1);
  lw.interact(out, out);
  ASSERT_EQ(s.SelectedPiece(), lw.at("Piece1"));
  EXPECT_EQ(s.RotorPieceToTurn(), lw.at("Piece3"));
  s.SetAngleSnap(out, 0);
  lw.interact(out, out);
  EXPECT_EQ(s.SelectedPiece(), nullptr);
  EXPECT_EQ(lw.at("Piece1")->parent(), lw.at("Rotor1"));
}
