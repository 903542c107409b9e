// Level 0's rules on its shipped scene, one interaction at a time, reported as the objects
// report them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/content_setup.hpp"
#include "camera/camera_controller.hpp"
#include "engine/content.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/prefs.hpp"
#include "engine/resources.hpp"
#include "engine/world.hpp"
#include "frontend/level_ui.hpp"
#include "levels/level_script.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/templates.hpp"
#include "util/utils.hpp"
#include "temp_dir.hpp"
#include "level_play.hpp"

using namespace eng;
using namespace game;

namespace {
// Clears the preferences and the saved level on construction, before a test calls start(), so
// progress kept by an earlier test cannot change the scene it opens.
struct Level0World : level_play::LevelWorld {
  Level0World() : LevelWorld("Level0") {
    prefs().deleteAll();
    Utils::DeleteSaved("Level0");
  }
};
}  // namespace

TEST(Level0Rules, TheOarActsOnlyOnItsMiddleSnap) {
  for (int snap : {0, 2, 1}) {
    SCOPED_TRACE(snap);
    // A new world for each snap, so what one position did cannot carry over to the next.
    Level0World lw;
    ASSERT_TRUE(lw.start());
    Node* oar = lw.at("veslo");
    ASSERT_NE(oar, nullptr);
    lw.script().SetAngleSnap(oar, snap);
    lw.interact(oar, oar);
    // One flag drives every check below: at snaps 0 and 2 they demand that nothing locked,
    // appeared or drew the camera.
    const bool acted = snap == 1;
    EXPECT_EQ(LevelScript::Locked(oar), acted);
    EXPECT_EQ(lw.at("cbot")->activeSelf(), acted);
    EXPECT_EQ(lw.at("Pleer1")->activeSelf(), acted);
    EXPECT_EQ(Global::CC->target.get() == lw.at("cbot"), acted) << "the camera flew there";
  }
}

TEST(Level0Rules, TheViewerLooksOnlyAtWhereTheTapLandedNotAtTheItem) {
  Level0World lw;
  ASSERT_TRUE(lw.start());
  Node* viewer = lw.at("Pleer1");
  Node* key = lw.at("Key1");
  ASSERT_TRUE(viewer && key);
  // Switched on by hand, as the viewer is inactive until the oar has acted.
  viewer->setActive(true);
  Node* keyParent = key->parent();
  lw.interact(key, viewer);
  auto* cas = lw.at("ocase1")->get<DragableSimple>();
  EXPECT_EQ(cas->dtype, DragableSimple::DType::isDragable) << "the viewer ran";
  EXPECT_EQ(key->parent(), keyParent) << "no item rule fired";
  EXPECT_FALSE(lw.done("setkey"));
}

TEST(Level0Rules, TheSpyglassEndsTheLevelWithEarlierTasksOpen) {
  Level0World lw;
  ASSERT_TRUE(lw.start());
  std::string loaded;
  // Records the scene asked for and reports success without loading it, so the level stays in
  // place for the checks.
  lw.w.sceneLoader = [&](World&, const std::string& n) {
    loaded = n;
    return true;
  };
  lw.script().startRoutine(lw.script().Interaction(lw.at("Spyglass"), lw.at("Spy")));
  // Enough ticks for the routine to complete the task, too few to get past its wait.
  for (int i = 0; i < 3; ++i) lw.w.tick(0);
  EXPECT_TRUE(lw.done("spyglass")) << "at once, before the wait";
  EXPECT_FALSE(lw.done("sunduk"));
  // The limit makes a scene change that never comes fail the check below instead of hanging the
  // test.
  for (int i = 0; i < 3000 && loaded.empty(); ++i) lw.w.tick(0);
  EXPECT_EQ(loaded, "Title");
}
