// Level 4's puzzles on its shipped scene, one interaction at a time, reported as the objects
// report them: the number locks and their wrap, the vessels, the peg boards, the stone faces,
// and the peg boards' solver on the shipped boards.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "app/content_setup.hpp"
#include "engine/content.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/resources.hpp"
#include "engine/ui_widgets.hpp"
#include "engine/world.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/level_ui.hpp"
#include "levels/level4.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/templates.hpp"
#include "util/utils.hpp"
#include "temp_dir.hpp"

using namespace eng;
using namespace game;

namespace {
struct Level4World {
  World w;
  LogCapture quiet;
  Level4World() {
    prefs().deleteAll();
    Utils::DeleteSaved("Level4");
    setResourcesDir(app::contentRoot().string());
    app::installGameContent(w, std::make_shared<ContentLibrary>(app::contentRoot(), "content"));
    w.fixedDeltaTime = 1.0 / 30;
  }
  ~Level4World() { Templates::SetLoader(nullptr); }
  bool start() {
    if (!w.loadSceneNow("Level4")) return false;
    for (int i = 0; i < 400; ++i) {
      w.tick(0);
      if (Global::LevelUI && Global::LevelUI->inited && !Cutscene::isPlaying && i > 10 &&
          CP::CheckCoroutines())
        return true;
    }
    return false;
  }
  Level4& level() { return *dynamic_cast<Level4*>(Global::Process.get()); }
  Node* at(const std::string& name) { return level().BN(name); }
  // Presses (or moves) t and runs until the level is quiet again.
  void interact(Node* t1, Node* t2) {
    level().startRoutine(level().Interaction(t1, t2));
    w.tick(0);
    for (int i = 0; i < 4000 && !(CP::CheckCoroutines() && !Cutscene::isPlaying); ++i) w.tick(0);
    for (int i = 0; i < 5; ++i) w.tick(0);  // a task lands in the first quiet frame
  }
  void press(const std::string& name) {
    Node* t = at(name);
    ASSERT_NE(t, nullptr) << name;
    t->get<DragableSimple>()->PressObject();
    interact(t, t);
  }
  bool done(const std::string& task) {
    for (auto& t : level().Tasks)
      if (t.key == task) return t.value;
    return false;
  }
  std::string display(int n) {
    return at("tga" + std::to_string(n) + "_texter")->getInChildren<Text>(true)->text;
  }
  std::array<int, 3> water() {
    return {level().GetTriggerInt2("wpos1"), level().GetTriggerInt2("wpos2"),
            level().GetTriggerInt2("wpos3")};
  }
};
}  // namespace

TEST(Level4Rules, NumberLocksWrapAroundBothWays) {
  Level4World lw;
  ASSERT_TRUE(lw.start());
  EXPECT_EQ(lw.display(2), "00");
  lw.press("end2");
  EXPECT_EQ(lw.display(2), "99") << "down from 00";
  lw.press("enu2");
  EXPECT_EQ(lw.display(2), "00") << "up from 99";
  lw.press("enu2");
  EXPECT_EQ(lw.display(2), "01");
  EXPECT_FALSE(lw.level().GetPress("enu2")) << "the button comes back up";
}

// Each lock opens at the number of cells of its drum, shown with a leading zero below ten.
TEST(Level4Rules, ALockOpensAtItsDrumsLength) {
  struct Case {
    int lock;
    int answer;
    const char* task;
  };
  for (Case c : {Case{1, 3, "enter"}, Case{4, 13, "forward2"}}) {
    SCOPED_TRACE(c.lock);
    Level4World lw;
    ASSERT_TRUE(lw.start());
    lw.level().VagNum(c.lock, c.answer);
    lw.press("agf" + std::to_string(c.lock));
    EXPECT_TRUE(lw.done(c.task));
    EXPECT_TRUE(LevelScript::Locked(lw.at("enu" + std::to_string(c.lock))))
        << "the lock's controls are locked once it opens";
  }
}

TEST(Level4Rules, TheThirdWrongAnswerScramblesTheDisplayAndStartsTheCountOver) {
  Level4World lw;
  ASSERT_TRUE(lw.start());
  lw.level().VagNum(3, 7);
  lw.press("agf3");
  lw.press("agf3");
  EXPECT_EQ(lw.display(3), "07") << "two wrong answers leave the number";
  EXPECT_EQ(lw.level().verr[2], 2);
  lw.press("agf3");
  EXPECT_EQ(lw.display(3), "00");
  EXPECT_EQ(lw.level().verr[2], 0);
  EXPECT_FALSE(lw.done("rightroom"));
  lw.level().VagNum(3, 8);
  lw.press("agf3");
  EXPECT_TRUE(lw.done("rightroom"));
}

// A drum turns a cell per lever push and wraps; the mark the player sets comes round again.
TEST(Level4Rules, AMarkedCellComesBackAfterTheDrumsLength) {
  Level4World lw;
  ASSERT_TRUE(lw.start());
  Level4& l = lw.level();
  lw.press("agv3");  // drum 3's first cell is marked: the mark takes it away
  EXPECT_FALSE(l.GetPress("gav3pos1_notcol"));
  lw.press("agv3");
  EXPECT_TRUE(l.GetPress("gav3pos1_notcol"));
  Node* lever = lw.at("vag3");
  for (int i = 0; i < 8; ++i) {
    l.SetAngleSnap(lever, 2);
    lw.interact(lever, lever);
    EXPECT_EQ(l.GetAngleSnap(lever), 1) << "the lever goes back to the middle";
  }
  EXPECT_EQ(l.vpos[2], 0) << "eight cells round";
  l.SetAngle(lever, -45);  // the negative end matches no snap slot
  lw.interact(lever, lever);
  EXPECT_EQ(l.vpos[2], 7);
  EXPECT_EQ(l.GetPress("gav3pos2_notcol"), true) << "the cell after the last is the first";
}

TEST(Level4Rules, SevenPoursMeasureSixAndSix) {
  Level4World lw;
  ASSERT_TRUE(lw.start());
  EXPECT_EQ(lw.water(), (std::array<int, 3>{12, 0, 0}));
  const std::array<std::array<int, 3>, 7> after{{{4, 8, 0}, {4, 3, 5}, {9, 3, 0}, {9, 0, 3},
                                                  {1, 8, 3}, {1, 6, 5}, {6, 6, 0}}};
  const std::array<std::pair<int, int>, 7> pours{{{1, 2}, {2, 3}, {3, 1}, {2, 3}, {1, 2}, {2, 3}, {3, 1}}};
  for (size_t i = 0; i < pours.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(lw.done("water"));
    lw.press("wsel" + std::to_string(pours[i].first));
    lw.press("wsel" + std::to_string(pours[i].second));
    EXPECT_EQ(lw.water(), after[i]);
    EXPECT_FALSE(lw.level().GetPress("wsel" + std::to_string(pours[i].first)));
  }
  EXPECT_TRUE(lw.done("water"));
  EXPECT_TRUE(LevelScript::Locked(lw.at("wsel1"))) << "the selectors are locked";
  // The gauges show the contents: a lit (released) lamp for every unit held.
  EXPECT_FALSE(lw.level().GetPress("wbut1_notcol6"));
  EXPECT_TRUE(lw.level().GetPress("wbut1_notcol7"));
  EXPECT_TRUE(lw.level().GetPress("wbut3_notcol1"));
}

TEST(Level4Rules, AnEmptyVesselPoursNothingAndLetsGoOfItsButton) {
  Level4World lw;
  ASSERT_TRUE(lw.start());
  lw.press("wsel2");
  lw.press("wsel1");
  EXPECT_EQ(lw.water(), (std::array<int, 3>{12, 0, 0}));
  EXPECT_FALSE(lw.level().GetPress("wsel2"));
  EXPECT_FALSE(lw.level().GetPress("wsel1"));
  EXPECT_EQ(lw.level().wsel1, 0);
  lw.press("wsel1");  // the next pair pours as usual
  lw.press("wsel3");
  EXPECT_EQ(lw.water(), (std::array<int, 3>{7, 0, 5}));
}

TEST(Level4Rules, APegOfABoardMissingItsPegIsUndoneAndLightsNothing) {
  Level4World lw;
  ASSERT_TRUE(lw.start());
  lw.press("reb_1s1a1");
  EXPECT_FALSE(lw.level().GetPress("reb_1s1a1"));
  EXPECT_FALSE(lw.level().GetPress("reb_1s1b1")) << "its neighbours were not flipped";
  lw.level().PlacePeg(lw.at("reb_mis1"), lw.at("ber_mis1"));
  lw.press("reb_1s1a1");
  EXPECT_TRUE(lw.level().GetPress("reb_1s1a1"));
  EXPECT_TRUE(lw.level().GetPress("reb_1s1b1"));
  EXPECT_GT(lw.level().Count("cgate1"), 0);
}

TEST(Level4Rules, ASolvedBoardCountsNothingSoItsGateOpensOnce) {
  Level4World lw;
  ASSERT_TRUE(lw.start());
  for (const char* peg : {"reb_2s1a1", "reb_2s1b3", "reb_2s2a2"}) lw.press(peg);
  ASSERT_TRUE(lw.done("leftcor"));
  EXPECT_EQ(lw.level().Count("cgate2"), 0);
  EXPECT_TRUE(LevelScript::Locked(lw.at("reb_2s1a1")));
}

TEST(Level4Rules, FaceOneStartsLitAndDarkensWhileAPartIsAway) {
  Level4World lw;
  ASSERT_TRUE(lw.start());
  Level4& l = lw.level();
  EXPECT_TRUE(lw.at("feyes1")->activeSelf());
  EXPECT_FALSE(lw.at("feyes2")->activeSelf());
  Node* rot2 = lw.at("frot2");
  l.SetAngleSnap(rot2, 1);
  lw.interact(rot2, rot2);
  EXPECT_FALSE(lw.at("feyes1")->activeSelf());
  // Slider 1 moves part 6 too; turning rotator 2 back alone does not light face 1 while
  // slider 1 is away.
  Node* slider1 = lw.at("fslider1");
  l.SetPosNow(slider1, 2);
  lw.interact(slider1, slider1);
  l.SetAngleSnap(rot2, 0);
  lw.interact(rot2, rot2);
  EXPECT_FALSE(lw.at("feyes1")->activeSelf());
  l.SetPosNow(slider1, 0);
  lw.interact(slider1, slider1);
  EXPECT_TRUE(lw.at("feyes1")->activeSelf());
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
