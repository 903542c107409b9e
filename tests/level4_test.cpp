// Level 4 played from its opening to the light beyond its last door by the autoplayer's
// gestures; its puzzles one interaction at a time on the shipped scene (the number locks and
// their wrap, the vessels, the peg boards, the stone faces); and the peg boards' solver on the
// shipped boards.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs.hpp"
#include "engine/ui_widgets.hpp"
#include "level_play.hpp"
#include "levels/level4.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/global.hpp"
#include "util/utils.hpp"

using namespace eng;
using namespace game;
using level_play::Play;

namespace {
const std::vector<std::string> kTasks{
    "enter",        "leftcor",    "leftroom", "leftrays",   "leftsunduk", "rightpiece",
    "rightcor",     "rightroom",  "rightrays1", "rightrays2", "origami",  "cavesunduk",
    "forwardpiece", "forwardcor", "water",    "forward1",   "forward2",   "endpuzzle"};

// Level 4 open and not yet played.
void freshStart() {
  prefs().deleteAll();
  prefs().setInt("level", 4);
  Global::curlevel = 4;
  Utils::DeleteSaved("Level4");
}

struct Level4World : level_play::LevelWorld {
  Level4World() : LevelWorld("Level4") {}
  Level4& level() { return *dynamic_cast<Level4*>(&script()); }
  // Presses the button t as a finger does, and runs until the level is idle.
  void press(const std::string& name) {
    Node* t = at(name);
    ASSERT_NE(t, nullptr) << name;
    t->get<DragableSimple>()->PressObject();
    interact(t, t);
  }
  std::string display(int n) {
    return at("tga" + std::to_string(n) + "_texter")->getInChildren<Text>(true)->text;
  }
  std::array<int, 3> water() {
    return {level().GetTriggerInt2("wpos1"), level().GetTriggerInt2("wpos2"),
            level().GetTriggerInt2("wpos3")};
  }
};
// The level started afresh, its opening cutscene over.
class Level4Rules : public ::testing::Test {
 protected:
  void SetUp() override { restart(); }
  void restart() {
    lw.reset();
    freshStart();
    lw.emplace();
    ASSERT_TRUE(lw->start());
    lw->settle();
  }
  std::optional<Level4World> lw;
};
}  // namespace

TEST(Level4, PlaysThroughItsWalkthroughByGestures) {
  freshStart();
  level_play::LevelRun run = Play("Level4");
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(level_play::TasksCompleted(run), kTasks);
  for (const char* shard : {"Level4.shard1", "Level4.shard2", "Level4.shard3"})
    EXPECT_EQ(prefs().getInt(shard, 0), 1) << shard;
  EXPECT_EQ(level_play::LinesStarting(run, "level ended: Level4").size(), 1u);
  EXPECT_EQ(prefs().getInt("level", 0), 5) << "level 5 is open";
  EXPECT_EQ(run.sceneAfter, "Title");
}

TEST(Level4, EveryHintReplaysAndLeavesTheLevelAsItWas) {
  freshStart();
  level_play::LevelRun run = Play("Level4", {.hints = true}, "", "", 30);
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(level_play::HintsReplayed(run), kTasks);
}

TEST(Level4, LeftAndReopenedAfterEveryTaskItStillEnds) {
  freshStart();
  level_play::LevelRun run = Play("Level4", {.reopen = true});
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(level_play::LinesStarting(run, "autoplay: reopened Level4 from its snapshot").size(),
            kTasks.size() - 1);
  EXPECT_EQ(level_play::TasksCompleted(run), kTasks) << "no task is done twice";
  EXPECT_EQ(run.sceneAfter, "Title");
}

TEST_F(Level4Rules, NumberLocksWrapAroundBothWays) {
  EXPECT_EQ(lw->display(2), "00");
  lw->press("end2");
  EXPECT_EQ(lw->display(2), "99") << "down from 00";
  lw->press("enu2");
  EXPECT_EQ(lw->display(2), "00") << "up from 99";
  lw->press("enu2");
  EXPECT_EQ(lw->display(2), "01");
  EXPECT_FALSE(lw->level().GetPress("enu2")) << "the button comes back up";
}

// Each lock opens at the number of cells of its drum, shown with a leading zero below ten.
TEST_F(Level4Rules, ALockOpensAtItsDrumsLength) {
  struct Case {
    int lock;
    int answer;
    const char* task;
  };
  bool first = true;
  for (Case c : {Case{1, 3, "enter"}, Case{4, 13, "forward2"}}) {
    SCOPED_TRACE(c.lock);
    if (!first) {
      ASSERT_NO_FATAL_FAILURE(restart());
    }
    first = false;
    lw->level().VagNum(c.lock, c.answer);
    lw->press("agf" + std::to_string(c.lock));
    EXPECT_TRUE(lw->done(c.task));
    EXPECT_TRUE(LevelScript::Locked(lw->at("enu" + std::to_string(c.lock))))
        << "the lock's controls are locked once it opens";
  }
}

TEST_F(Level4Rules, TheThirdWrongAnswerScramblesTheDisplayAndStartsTheCountOver) {
  lw->level().VagNum(3, 7);
  lw->press("agf3");
  lw->press("agf3");
  EXPECT_EQ(lw->display(3), "07") << "two wrong answers leave the number";
  EXPECT_EQ(lw->level().verr[2], 2);
  lw->press("agf3");
  EXPECT_EQ(lw->display(3), "00");
  EXPECT_EQ(lw->level().verr[2], 0);
  EXPECT_FALSE(lw->done("rightroom"));
  lw->level().VagNum(3, 8);
  lw->press("agf3");
  EXPECT_TRUE(lw->done("rightroom"));
}

// A drum turns a cell per lever push and wraps; the mark the player sets comes round again.
TEST_F(Level4Rules, AMarkedCellComesBackAfterTheDrumsLength) {
  Level4& l = lw->level();
  lw->press("agv3");  // drum 3's first cell is marked: the mark takes it away
  EXPECT_FALSE(l.GetPress("gav3pos1_notcol"));
  lw->press("agv3");
  EXPECT_TRUE(l.GetPress("gav3pos1_notcol"));
  Node* lever = lw->at("vag3");
  for (int i = 0; i < 8; ++i) {
    l.SetAngleSnap(lever, 2);
    lw->interact(lever, lever);
    EXPECT_EQ(l.GetAngleSnap(lever), 1) << "the lever goes back to the middle";
  }
  EXPECT_EQ(l.vpos[2], 0) << "eight cells round";
  l.SetAngle(lever, -45);  // the negative end matches no snap slot
  lw->interact(lever, lever);
  EXPECT_EQ(l.vpos[2], 7);
  EXPECT_EQ(l.GetPress("gav3pos2_notcol"), true) << "the cell after the last is the first";
}

TEST_F(Level4Rules, SevenPoursMeasureSixAndSix) {
  EXPECT_EQ(lw->water(), (std::array<int, 3>{12, 0, 0}));
  const std::array<std::array<int, 3>, 7> after{{{4, 8, 0}, {4, 3, 5}, {9, 3, 0}, {9, 0, 3},
                                                  {1, 8, 3}, {1, 6, 5}, {6, 6, 0}}};
  const std::array<std::pair<int, int>, 7> pours{{{1, 2}, {2, 3}, {3, 1}, {2, 3}, {1, 2}, {2, 3}, {3, 1}}};
  for (size_t i = 0; i < pours.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(lw->done("water"));
    lw->press("wsel" + std::to_string(pours[i].first));
    lw->press("wsel" + std::to_string(pours[i].second));
    EXPECT_EQ(lw->water(), after[i]);
    EXPECT_FALSE(lw->level().GetPress("wsel" + std::to_string(pours[i].first)));
  }
  EXPECT_TRUE(lw->done("water"));
  EXPECT_TRUE(LevelScript::Locked(lw->at("wsel1"))) << "the selectors are locked";
  // The gauges show the contents: a lit (released) lamp for every unit held.
  EXPECT_FALSE(lw->level().GetPress("wbut1_notcol6"));
  EXPECT_TRUE(lw->level().GetPress("wbut1_notcol7"));
  EXPECT_TRUE(lw->level().GetPress("wbut3_notcol1"));
}

TEST_F(Level4Rules, AnEmptyVesselPoursNothingAndLetsGoOfItsButton) {
  lw->press("wsel2");
  lw->press("wsel1");
  EXPECT_EQ(lw->water(), (std::array<int, 3>{12, 0, 0}));
  EXPECT_FALSE(lw->level().GetPress("wsel2"));
  EXPECT_FALSE(lw->level().GetPress("wsel1"));
  EXPECT_EQ(lw->level().wsel1, 0);
  lw->press("wsel1");  // the next pair pours as usual
  lw->press("wsel3");
  EXPECT_EQ(lw->water(), (std::array<int, 3>{7, 0, 5}));
}

TEST_F(Level4Rules, APegOfABoardMissingItsPegIsUndoneAndLightsNothing) {
  lw->press("reb_1s1a1");
  EXPECT_FALSE(lw->level().GetPress("reb_1s1a1"));
  EXPECT_FALSE(lw->level().GetPress("reb_1s1b1")) << "its neighbours were not flipped";
  lw->level().PlacePeg(lw->at("reb_mis1"), lw->at("ber_mis1"));
  lw->press("reb_1s1a1");
  EXPECT_TRUE(lw->level().GetPress("reb_1s1a1"));
  EXPECT_TRUE(lw->level().GetPress("reb_1s1b1"));
  EXPECT_GT(lw->level().Count("cgate1"), 0);
}

TEST_F(Level4Rules, ASolvedBoardCountsNothingSoItsGateOpensOnce) {
  for (const char* peg : {"reb_2s1a1", "reb_2s1b3", "reb_2s2a2"}) lw->press(peg);
  ASSERT_TRUE(lw->done("leftcor"));
  EXPECT_EQ(lw->level().Count("cgate2"), 0);
  EXPECT_TRUE(LevelScript::Locked(lw->at("reb_2s1a1")));
}

// Every gate is tested after each press, so one press can satisfy two: both tasks complete in
// that moment, each in its own place for the recorder (and so with its own time and hint), and
// the cabinet sinks once. Board 6 is set at its goal by hand between two presses of board 5:
// a press on it would open its gate at once.
TEST_F(Level4Rules, OnePressThatSatisfiesTwoGatesCompletesBothTasks) {
  Level4& l = lw->level();
  const std::vector<std::string> board5{"reb_5s1a2", "reb_5s1b4", "reb_5s2a4", "reb_5s2b1"};
  for (size_t i = 0; i + 1 < board5.size(); ++i) lw->press(board5[i]);
  // The solver's shortest solution of board 6, flipped as presses flip pegs.
  for (const char* peg : {"reb_6s1a1", "reb_6s1a4", "reb_6s2a2", "reb_6s2b4"}) {
    Node* t = lw->at(peg);
    l.TogglePress(t);
    for (Node* n : l.Neighbours(t)) l.TogglePress(n);
  }
  l.Connect();
  ASSERT_EQ(l.Count("cgate6"), Level4::kGateLit[6]);
  ASSERT_NE(l.Count("cgate5"), Level4::kGateLit[5]);
  l.cmp.clear();
  const float cabinetY = lw->at("shkaf8")->localPosition().y;
  lw->press(board5.back());
  EXPECT_TRUE(lw->done("rightrays1"));
  EXPECT_TRUE(lw->done("rightrays2"));
  EXPECT_EQ(l.cmp, (std::vector<std::string>{"rightrays1", "rightrays2"}));
  EXPECT_TRUE(LevelScript::Locked(lw->at("gpuz5")));
  EXPECT_TRUE(LevelScript::Locked(lw->at("gpuz6")));
  EXPECT_NEAR(lw->at("shkaf8")->localPosition().y, cabinetY - 5, 0.01) << "the cabinet sank, once";
}

TEST_F(Level4Rules, FaceOneStartsLitAndDarkensWhileAPartIsAway) {
  Level4& l = lw->level();
  EXPECT_TRUE(lw->at("feyes1")->activeSelf());
  EXPECT_FALSE(lw->at("feyes2")->activeSelf());
  Node* rot2 = lw->at("frot2");
  l.SetAngleSnap(rot2, 1);
  lw->interact(rot2, rot2);
  EXPECT_FALSE(lw->at("feyes1")->activeSelf());
  // Slider 1 moves part 6 too; turning rotator 2 back alone does not light face 1 while
  // slider 1 is away.
  Node* slider1 = lw->at("fslider1");
  l.SetPosNow(slider1, 2);
  lw->interact(slider1, slider1);
  l.SetAngleSnap(rot2, 0);
  lw->interact(rot2, rot2);
  EXPECT_FALSE(lw->at("feyes1")->activeSelf());
  l.SetPosNow(slider1, 0);
  lw->interact(slider1, slider1);
  EXPECT_TRUE(lw->at("feyes1")->activeSelf());
}

// The solver proves every shipped board solvable from the state the game shows.
TEST(Level4Pegs, EveryShippedBoardIsSolvable) {
  std::string out;
  FILE* p = popen((std::string("'") + PAPER_PEGS + "' Level4 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_EQ(pclose(p), 0) << out;
  EXPECT_NE(out.find("every board is solvable"), std::string::npos) << out;
  for (int b = 1; b <= 7; ++b)
    EXPECT_NE(out.find("board " + std::to_string(b) + " "), std::string::npos) << b;
}
