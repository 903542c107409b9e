// Level 3, the coastal village: played to its end by gestures, with hints and with reopening
// after every task, and the rules of its own puzzles on the started level.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/physics.hpp"
#include "engine/prefs.hpp"
#include "level_play.hpp"
#include "levels/level3.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/global.hpp"
#include "util/utils.hpp"

using namespace eng;
using level_play::LinesStarting;
using level_play::Play;
using level_play::TasksCompleted;

namespace {
const std::vector<std::string> kTasks = {
    "keysunduk1", "keylantern1", "figpuzzle1", "figpuzzle2", "figpuzzle3", "keylantern2",
    "figpuzzle4", "keysunduk2",  "origami1",   "keysunduk3", "keylantern3", "keylantern4",
    "keytri1",    "keytri2",     "puzbuttons", "origami2",   "figpuzzle5", "keytri3",
    "keylantern5", "openinner",  "openclosed", "origami3",   "openhouse",  "housedoor",
    "kolokol"};

// As a player finds it: levels 0 to 3 open, no snapshot.
void freshStart() {
  prefs().deleteAll();
  prefs().setInt("level", 3);
  game::Global::curlevel = 3;
  Utils::DeleteSaved("Level3");
}
}  // namespace

TEST(Level3, PlaysThroughItsWalkthroughByGestures) {
  freshStart();
  level_play::LevelRun run = Play("Level3", {}, "", "", 30);
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(TasksCompleted(run), kTasks);
  for (const char* shard : {"Level3.shard1", "Level3.shard2", "Level3.shard3"})
    EXPECT_EQ(prefs().getInt(shard, 0), 1) << shard;
  EXPECT_EQ(prefs().getInt("level", 0), 4) << "level 4 is open";
  EXPECT_EQ(LinesStarting(run, "level ended: Level3").size(), 1u);
  EXPECT_EQ(run.sceneAfter, "Title");
}

TEST(Level3, EveryHintReplaysAndLeavesTheLevelAsItWas) {
  freshStart();
  level_play::LevelRun run = Play("Level3", {.hints = true}, "", "", 60);
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(level_play::HintsReplayed(run), kTasks);
}

TEST(Level3, LeftAndReopenedAfterEveryTaskItStillEnds) {
  freshStart();
  level_play::LevelRun run = Play("Level3", {.reopen = true}, "", "", 60);
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(LinesStarting(run, "autoplay: reopened Level3 from its snapshot").size(),
            kTasks.size() - 1)
      << "after every task but the last, whose completion ends the level";
  EXPECT_EQ(TasksCompleted(run), kTasks) << "no task is done twice";
  EXPECT_EQ(run.sceneAfter, "Title");
}

// The level as it stands once started (its opening played out), for the rules of its puzzles.
class Level3Rules : public ::testing::Test {
 protected:
  void SetUp() override {
    freshStart();
    ASSERT_TRUE(lw_.start());
    lw_.settle();
    s_ = dynamic_cast<game::Level3*>(&lw_.script());
    ASSERT_NE(s_, nullptr);
  }
  // `n` reports itself, as a pressed button or an object come to rest does.
  void report(Node* n) { lw_.interact(n, n); }
  Node* bn(const std::string& name) { return lw_.at(name); }
  bool done(const std::string& task) { return lw_.done(task); }

  level_play::LevelWorld lw_{"Level3", 1.0 / 60};
  game::Level3* s_ = nullptr;
};

// A button counts as pressed by itself before the rule runs, as a press toggles it first.
TEST_F(Level3Rules, EachButtonGroupKeepsOrReleasesItsPressesByItsRule) {
  struct Case {
    const char* what;
    std::vector<int> presses;  // in order
    std::set<int> left;        // pressed afterwards, of the group
  } cases[] = {
      {"group 1: odd ones, then even ones", {1, 3, 5, 7, 2, 4, 6, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"group 1: an even one first", {2}, {}},
      {"group 1: an even one before the last odd one", {1, 3, 5, 8}, {}},
      {"group 2: each outer one after its inner one", {10, 9, 11, 12, 14, 13, 15, 16},
       {9, 10, 11, 12, 13, 14, 15, 16}},
      {"group 2: an outer one first", {11, 10, 9, 16}, {}},
      {"group 2: inner ones alone stay", {10, 11, 14, 15}, {10, 11, 14, 15}},
      {"group 3: corners after the far pair", {21, 24, 17, 20, 18, 19, 22, 23},
       {17, 18, 19, 20, 21, 22, 23, 24}},
      {"group 3: a middle one before both of the other row", {18, 22}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int k = 1; k <= 24; ++k) s_->SetPress("Jbutton" + std::to_string(k), false);
    for (int n : c.presses) {
      Node* b = bn("Jbutton" + std::to_string(n));
      ASSERT_NE(b, nullptr);
      s_->TogglePress(b);
      report(b);
    }
    const int first = (c.presses.front() - 1) / 8 * 8 + 1;
    std::set<int> left;
    for (int k = first; k < first + 8; ++k)
      if (s_->GetPress("Jbutton" + std::to_string(k))) left.insert(k);
    EXPECT_EQ(left, c.left);
  }
  EXPECT_FALSE(done("puzbuttons")) << "never all twenty-four at once here";
}

TEST_F(Level3Rules, AHeldPieceOverItsMarkSettlesOnlyOnRelease) {
  Node* piece = bn("c1dcp1");
  Node* mark = bn("c1ecp1");
  ASSERT_TRUE(piece && mark);
  auto* d = piece->get<game::DragableSimple>();
  Vec3 at = mark->localPosition();
  piece->setLocalPosition({at.x + 0.01f, piece->localPosition().y, at.z - 0.01f});
  d->drag = true;
  report(piece);
  EXPECT_TRUE(mark->activeSelf()) << "held, it is not placed";
  EXPECT_TRUE(piece->get<Collider>()->enabled());
  d->drag = false;
  report(piece);
  EXPECT_FALSE(mark->activeSelf());
  EXPECT_FALSE(piece->get<Collider>()->enabled());
  EXPECT_FLOAT_EQ(piece->localPosition().x, at.x) << "it settles right over its mark";
  EXPECT_FLOAT_EQ(piece->localPosition().z, at.z);
  // Another piece over a mark that is not its own stays where it is.
  Node* other = bn("c1dcp2");
  Vec3 m3 = bn("c1ecp3")->localPosition();
  other->setLocalPosition({m3.x, other->localPosition().y, m3.z});
  report(other);
  EXPECT_TRUE(bn("c1ecp3")->activeSelf());
  EXPECT_TRUE(other->get<Collider>()->enabled());
  EXPECT_FALSE(done("figpuzzle1"));
}

TEST_F(Level3Rules, OnlyTheFifthStrokeOfTheBellOpensTheCupboard) {
  Node* hammer = bn("hammer");
  Node* fcase = bn("fcase");
  ASSERT_TRUE(hammer && fcase);
  hammer->get<game::DragableSimple>()->minAngle = 80;
  const Quat shut = fcase->localRotation();
  for (int stroke = 1; stroke <= 5; ++stroke) {
    SCOPED_TRACE(stroke);
    s_->SetAngle(hammer, 80);
    report(hammer);
    EXPECT_EQ(s_->GetAngle(hammer), 100) << "it swings back";
    if (stroke < 5) {
      EXPECT_TRUE(s_->GetTrigger("hammer" + std::to_string(stroke - 1)));
      EXPECT_FALSE(done("kolokol"));
      EXPECT_LT(angleBetween(fcase->localRotation(), shut), 1.f);
    }
  }
  EXPECT_TRUE(done("kolokol"));
  EXPECT_GT(angleBetween(fcase->localRotation(), shut), 90.f);
  EXPECT_FALSE(hammer->get<Collider>()->enabled());
}

TEST_F(Level3Rules, TheTriangleKeysCountOneByOneAndOpenTheirChestTogether) {
  Node* lid = bn("Caseg4");
  ASSERT_NE(lid, nullptr);
  const Quat shut = lid->localRotation();
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    Node* key = bn("Ckeyg" + std::to_string(k));
    Node* hole = bn("Choleg" + std::to_string(k));
    ASSERT_TRUE(key && hole);
    s_->SetKey(key, hole, 1);
    s_->SetAngle(key, 180);
    report(key);
    EXPECT_TRUE(done("keytri" + std::to_string(k)));
    EXPECT_FALSE(key->get<Collider>()->enabled());
    if (k < 3) {
      EXPECT_LT(angleBetween(lid->localRotation(), shut), 1.f) << "still shut";
    }
  }
  EXPECT_GT(angleBetween(lid->localRotation(), shut), 90.f);
}

// The statue's head, turned by the mirror, is the clue to the house discs: read as a player
// reads it, from the island's side, each mark's notch and place give its disc's setting, and
// the discs set so open the house wall.
TEST_F(Level3Rules, TheStatuesTurnedHeadShowsHowTheHouseDiscsMustStand) {
  Node* code = bn("Meye1Code");
  ASSERT_NE(code, nullptr);
  lw_.interact(bn("Meye2"), bn("Meye2pos"));
  Node* island = s_->Place("pointIsland");
  ASSERT_NE(island, nullptr);
  EXPECT_GT(glm::dot(code->forward(), island->position() - code->position()), 0.f)
      << "it faces the island path";

  // Discs and marks are both seen from the south, so their x and y compare as they stand.
  auto flat = [](Vec3 v) { return glm::normalize(Vec3(v.x, v.y, 0)); };
  auto notch = [&](const std::string& n) {
    return flat(bn(n + "Notch")->position() - bn(n)->position());
  };
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    const std::string disc = "drot" + std::to_string(k), mark = "Meye1Mark" + std::to_string(k);
    ASSERT_TRUE(bn(disc) && bn(mark) && bn(mark + "Notch"));
    for (int j = 1; j < k; ++j) {
      const std::string di = "drot" + std::to_string(j), mj = "Meye1Mark" + std::to_string(j);
      EXPECT_GT(glm::dot(flat(bn(mark)->position() - bn(mj)->position()),
                    flat(bn(disc)->position() - bn(di)->position())), 0.9f)
          << "mark " << k << " lies from mark " << j << " as its disc does";
    }
    EXPECT_FALSE(done("housedoor"));
    int set = -1;
    for (int i = 0; i < 4 && set < 0; ++i) {
      s_->SetAngleSnap(bn(disc), i);
      if (glm::dot(notch(disc), notch(mark)) > 0.9f) set = i;
    }
    ASSERT_GE(set, 0) << "the disc can stand as its mark shows";
    report(bn(disc));
  }
  EXPECT_TRUE(done("housedoor"));
}
