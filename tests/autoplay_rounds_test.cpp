// What the autoplayer's hint round compares, and the command line of its rounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.hpp"
#include "autoplay/level_picture.hpp"

using autoplay::LevelPicture;

// Each case copies one starting picture, makes a single change and asks the copy how it differs.
// The call is after.differenceFrom(before), so the text names the state of `after` first and that
// of `before` behind "was".
TEST(LevelPicture, NamesTheFirstThingAReplayLeftChanged) {
  LevelPicture before;
  before.tasks = {{"sunduk", true}, {"setkey", false}};
  before.triggers = {"boat", "FirstLaunch"};
  before.poses = {{"Key1", "Byashik", true, {0.25f, 0.14f, -0.1f}, {1, 1, 1}, {1, 0, 0, 0}},
                  {"Lid", "Sunduk", true, {0, 0.8f, 0.45f}, {1, 1, 1}, {1, 0, 0, 0}}};
  before.cameraPos = {0, 3.8f, -5};
  // `change` is a plain function pointer, so the lambdas in the table cannot capture anything.
  struct Case {
    const char* what;
    void (*change)(LevelPicture&);
    const char* expected;
  };
  // An empty text means no difference. The last case moves the lid by 0.0001, which an exact float
  // comparison would report, so positions have to be compared with a tolerance. The copy left
  // behind is expected as a count, not by name.
  const std::vector<Case> cases{
      {"nothing", [](LevelPicture&) {}, ""},
      {"a task", [](LevelPicture& p) { p.tasks[1].second = true; },
       "task 'setkey' is complete, was not complete"},
      {"a trigger set", [](LevelPicture& p) { p.triggers.push_back("arrowhint"); },
       "trigger 'arrowhint' was set"},
      {"a trigger cleared", [](LevelPicture& p) { p.triggers.pop_back(); },
       "trigger 'FirstLaunch' was cleared"},
      {"an item moved to a slot", [](LevelPicture& p) { p.poses[0].parent = "slot1"; },
       "'Key1' is no longer under 'Byashik'"},
      {"an object gone", [](LevelPicture& p) { p.poses.erase(p.poses.begin()); }, "'Key1' is gone"},
      {"an object hidden", [](LevelPicture& p) { p.poses[1].active = false; },
       "'Lid' is inactive, was active"},
      {"an object moved", [](LevelPicture& p) { p.poses[1].pos.y = 1; },
       "'Lid' stands at 0, 1, 0.45, was at 0, 0.8, 0.45"},
      {"an object turned", [](LevelPicture& p) { p.poses[1].rot = eng::angleAxis(30, {1, 0, 0}); },
       "'Lid' is turned otherwise than before"},
      {"a copy left behind", [](LevelPicture& p) { p.poses.push_back({"Key11", "Level"}); },
       "1 more object(s) than before"},
      {"the camera", [](LevelPicture& p) { p.cameraPos.x = 2; },
       "the camera stands at 2, 3.8, -5, was at 0, 3.8, -5"},
      {"a drift below a millimetre", [](LevelPicture& p) { p.poses[1].pos.y += 1e-4f; }, ""},
  };
  for (const Case& c : cases) {
    // A fresh copy for every case keeps one change from showing up in the next.
    LevelPicture after = before;
    c.change(after);
    EXPECT_EQ(after.differenceFrom(before), c.expected) << c.what;
  }
}

TEST(AutoplayOptions, RoundsNeedTheAutoplayerAndPicturesNeedRendering) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // The arguments hold no program name. The third case passes --autoplay and a folder, so
  // --headless is the one thing left to object to.
  const std::vector<Case> cases{
      {{"--hints"}, "--hints works only with --autoplay"},
      {{"--reopen", "--scene", "Level0"}, "--reopen works only with --autoplay"},
      {{"--autoplay", "--headless", "--screenshot-steps", "shots"},
       "--screenshot-steps needs rendering: use --offscreen instead of --headless"},
      {{"--autoplay", "--screenshot-steps"}, "--screenshot-steps needs a folder"},
      {{"--autoplay", "--record", "--hints"}, "--record records a plain play: leave out --hints and --reopen"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(app::parseOptions(c.args, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
  // The accepted combination: both extra rounds together, with --offscreen providing the rendering
  // that the pictures need.
  std::string error;
  auto o = app::parseOptions({"--autoplay", "--hints", "--reopen", "--offscreen", "--screenshot-steps", "d"}, error);
  // This must stop the test on failure, because the lines below read through `o`.
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->hints && o->reopen);
  EXPECT_EQ(o->screenshotSteps, "d");
}
