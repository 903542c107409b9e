// Level 1 played from its opening to the gate by the autoplayer's gestures, and its puzzle rules
// one interaction at a time on the shipped scene.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/content_setup.hpp"
#include "engine/animation.hpp"
#include "engine/content.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/resources.hpp"
#include "engine/world.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/level_ui.hpp"
#include "level_play.hpp"
#include "temp_dir.hpp"
#include "levels/level_script.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/templates.hpp"
#include "util/utils.hpp"

using namespace eng;
using namespace game;
using level_play::Play;

namespace {
const std::vector<std::string> kTasks{"boat",     "goldenkey",    "sliders",  "circles",
                                      "supercube", "puzzlebutton", "walldoor", "cylinders",
                                      "origami1",  "finalkey"};

// Level 1 open and not yet played.
void freshStart() {
  prefs().deleteAll();
  prefs().setInt("level", 1);
  Global::curlevel = 1;
  Utils::DeleteSaved("Level1");
}
}  // namespace

TEST(Level1, PlaysThroughItsWalkthroughByGestures) {
  freshStart();
  level_play::LevelRun run = Play("Level1");
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(level_play::TasksCompleted(run), kTasks);
  EXPECT_EQ(prefs().getInt("Level1.shard1", 0), 1);
  EXPECT_EQ(prefs().getInt("Level1.shard2", 0), 1);
  EXPECT_EQ(prefs().getInt("level", 0), 2) << "level 2 is open";
  EXPECT_EQ(run.sceneAfter, "Title");
}

TEST(Level1, EveryHintReplaysAndLeavesTheLevelAsItWas) {
  freshStart();
  level_play::LevelRun run = Play("Level1", {.hints = true});
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(level_play::HintsReplayed(run), kTasks);
}

TEST(Level1, LeftAndReopenedAfterEveryTaskItStillEnds) {
  freshStart();
  level_play::LevelRun run = Play("Level1", {.reopen = true});
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(level_play::LinesStarting(run, "autoplay: reopened Level1 from its snapshot").size(),
            kTasks.size() - 1)
      << "after every task but the last, whose completion ends the level";
  EXPECT_EQ(level_play::TasksCompleted(run), kTasks) << "no task is done twice";
  EXPECT_EQ(run.sceneAfter, "Title");
}

namespace {
// The shipped Level 1 past its opening.
struct Level1World : level_play::LevelWorld {
  Level1World() : LevelWorld("Level1") { freshStart(); }
  bool start() {
    if (!LevelWorld::start()) return false;
    settle();
    return true;
  }
  std::string button(int n) { return "PButton" + std::to_string(n); }
  // Sets the lost button into the wall, then the given buttons down and every other up, and
  // reports the last press.
  void enter(const std::set<int>& down) {
    if (Node* b11 = at("PButton11"); b11 && !b11->parent()->name.starts_with("Pplace"))
      interact(b11, at("Pplace11"));
    for (int n = 1; n <= 12; ++n) script().SetPress(button(n), down.count(n) > 0);
    interact(button(*down.rbegin()));
  }
  void open(const std::string& door) {
    Node* d = at(door);
    d->setPosition({-8.2f, d->position().y, d->position().z});
  }
  bool isOpen(const std::string& door) { return at(door)->position().x < -7; }
};
}  // namespace

// Which stage a pattern opens follows from where the two right doors stand, and a press opens
// at most one door.
TEST(Level1Rules, TheWallOfButtonsOpensTheDoorOfItsStageOnly) {
  const std::set<int> stage1{1, 2, 4, 5, 7, 9, 11, 12}, stage2{1, 5, 9, 10},
      stage3{2, 5, 7, 9, 11};
  struct Case {
    const char* what;
    bool door1, door2;
    std::set<int> down;
    bool opens1, opens2, walldoor;
  } cases[] = {
      {"stage 1 with both closed", false, false, stage1, false, true, false},
      {"stage 2 with both closed", false, false, stage2, false, false, false},
      {"stage 3 with both closed", false, false, stage3, false, false, false},
      {"stage 1 again with door 2 open", false, true, stage1, false, true, false},
      {"stage 2 with door 2 open", false, true, stage2, true, true, false},
      {"stage 3 with both open", true, true, stage3, true, true, true},
      {"stage 3 and one more with both open", true, true, {2, 5, 7, 9, 11, 12}, true, true, false},
      {"stage 1 with both open", true, true, stage1, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Level1World lw;
    ASSERT_TRUE(lw.start());
    if (c.door1) lw.open("WallDoorRight1");
    if (c.door2) lw.open("WallDoorRight2");
    lw.enter(c.down);
    EXPECT_EQ(lw.isOpen("WallDoorRight1"), c.opens1);
    EXPECT_EQ(lw.isOpen("WallDoorRight2"), c.opens2);
    EXPECT_EQ(lw.done("walldoor"), c.walldoor);
    const bool doorMoved = c.opens1 != c.door1 || c.opens2 != c.door2;
    int down = 0;
    for (int n = 1; n <= 12; ++n) down += lw.script().GetPress(lw.button(n));
    if (doorMoved) {
      EXPECT_EQ(down, 0) << "a door that opens releases every button";
    }
    EXPECT_EQ(Global::Points->findChild("pointSaray")->activeSelf(), c.walldoor);
  }
}

TEST(Level1Rules, ALostButtonCountsAsReleased) {
  Level1World lw;
  ASSERT_TRUE(lw.start());
  // Stage 2's pattern needs button 11 up: it holds while the button still lies in the hollow.
  for (int n : {1, 5, 9, 10}) lw.script().SetPress(lw.button(n), true);
  lw.interact(lw.button(10));
  EXPECT_FALSE(lw.isOpen("WallDoorRight1")) << "door 2 is not open yet: stage 2 does not apply";
  for (int n : {2, 4, 7, 12}) lw.script().SetPress(lw.button(n), true);
  lw.script().SetPress(lw.button(10), false);
  lw.interact(lw.button(12));
  EXPECT_FALSE(lw.isOpen("WallDoorRight2")) << "stage 1 needs button 11 down, and it is not there";
}

// The cubes lock once all three show 270, 180 and 90; the task waits for the three sliders up,
// whichever comes last.
TEST(Level1Rules, TheSuperCubeNeedsItsAnglesAndItsSliders) {
  for (bool slidersFirst : {false, true}) {
    SCOPED_TRACE(slidersFirst ? "sliders first" : "cubes first");
    Level1World lw;
    ASSERT_TRUE(lw.start());
    LevelScript& s = lw.script();
    auto slidersUp = [&] {
      for (int i = 1; i <= 3; ++i) {
        Node* sl = lw.at("SSlider" + std::to_string(i));
        s.SetPosNow(sl, 1);
        lw.interact(sl, sl);
      }
    };
    if (slidersFirst) slidersUp();
    EXPECT_FALSE(lw.done("supercube"));
    s.SetAngle(lw.at("Scube1"), 270);
    s.SetAngle(lw.at("Scube2"), 180);
    lw.interact("Scube2");
    EXPECT_FALSE(LevelScript::Locked(lw.at("Scube1"))) << "the third is not at 90 yet";
    s.SetAngle(lw.at("Scube3"), 90);
    lw.interact("Scube3");
    for (const char* c : {"Scube1", "Scube2", "Scube3"}) EXPECT_TRUE(LevelScript::Locked(lw.at(c))) << c;
    EXPECT_EQ(lw.done("supercube"), slidersFirst);
    if (!slidersFirst) slidersUp();
    EXPECT_TRUE(lw.done("supercube"));
    EXPECT_TRUE(lw.at("PointSuperC")->activeSelf());
  }
}

// The first part turns the third against itself, the second with it: from the start, turning
// the first back a quarter and the second on a quarter brings the third to 90.
TEST(Level1Rules, TheSuperCubesThirdPartFollowsTheOthers) {
  Level1World lw;
  ASSERT_TRUE(lw.start());
  LevelScript& s = lw.script();
  auto turn = [&](const char* name, float by) {
    Node* c = lw.at(name);
    auto* d = c->get<DragableSimple>();
    d->deltaAngle = by;
    d->Angle += by;
    d->Rotate();
    s.DragUpdate(c);
  };
  EXPECT_EQ(s.GetAngle("Scube3"), 270);
  turn("Scube1", -90);
  EXPECT_EQ(LevelScript::RealAngle(lw.at("Scube3")) % 360, 0);
  turn("Scube2", 90);
  EXPECT_EQ(s.GetAngle("Scube3"), 90);
  turn("Scube3", 45);
  EXPECT_EQ(s.GetAngle("Scube1"), 270) << "the third turns alone";
}

// On a restore the wheel turns again and the lanterns the rotors lit are lit again, once.
TEST(Level1Rules, ARestoredWheelTurnsAndItsLanternsAreLit) {
  Level1World lw;
  ASSERT_TRUE(lw.start());
  lw.script().Triggers.push_back("mwheel");
  for (int pass = 0; pass < 2; ++pass) {
    lw.script().ProcessTriggers(0);
    lw.w.tick(0);
  }
  EXPECT_TRUE(Global::Animator->isPlaying("mwheel_rotate"));
  EXPECT_NE(lw.at("LanternOn1"), nullptr);
  EXPECT_NE(lw.at("LanternOn7"), nullptr);
  EXPECT_EQ(lw.at("Lantern1")->children().size(), lw.at("Lantern2")->children().size());
  size_t lit = 0;
  for (auto& c : lw.at("Lantern1")->children()) lit += c->name == "LanternOn1";
  EXPECT_EQ(lit, 1u) << "a second restore lights nothing twice";
}

// Each cutscene plays to its end with its lines on screen, and Veya is gone afterwards.
TEST(Level1Rules, EveryCutscenePlaysWithItsSubtitles) {
  for (const char* name : {"csAfterCrash", "csGirlWalk", "csGirlShowPath"}) {
    SCOPED_TRACE(name);
    Level1World lw;
    ASSERT_TRUE(lw.start());
    Node* sub = Global::Subs->findChild("Sub");
    Cutscene::Play(name, false);
    lw.w.tick(0);
    EXPECT_TRUE(Cutscene::isPlaying);
    bool lines = false;
    for (int i = 0; i < 30 * 30 && Cutscene::isPlaying; ++i) {
      lw.w.tick(0);
      lines = lines || sub->activeInHierarchy();
    }
    EXPECT_FALSE(Cutscene::isPlaying);
    EXPECT_TRUE(lines);
    EXPECT_FALSE(lw.at("Veya")->activeSelf());
  }
}
