// The prefab kit as its fixture scene places it: each piece is the kind of object the level
// scripts expect, named parts follow their instance, and the templates load on their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "camera/pov.hpp"
#include "engine/content.hpp"
#include "engine/node.hpp"
#include "engine/world.hpp"
#include "objects/dragable_simple.hpp"

using namespace eng;
using game::DragableSimple;
using DType = DragableSimple::DType;

namespace {
std::shared_ptr<ContentLibrary> shipped() {
  return std::make_shared<ContentLibrary>(std::filesystem::path(PAPER_SOURCE_DIR) / "content", "content");
}
}  // namespace

TEST(PrefabKit, EachPieceIsTheKindOfObjectLevelsUse) {
  auto lib = shipped();
  ContentErrors errors;
  lib->loadAssets(errors);
  World w;
  ASSERT_TRUE(lib->loadScene(w, "PrefabKit", errors)) << errors.lines().front();
  Node* level = w.find("Level");
  ASSERT_TRUE(level);

  const std::map<std::string, DType> kinds{
      {"Rychag1", DType::isRotable},   {"ResetFigure1", DType::isRotable}, {"PButton1", DType::isButton},
      {"PButton12", DType::isButton},  {"Key1", DType::isPickable},        {"KeyHole1", DType::isTrigger},
      {"Byashik", DType::isDragable},  {"SundukByashikBox", DType::isBounds}, {"Pleer1", DType::isTrigger},
      {"ocase1", DType::isDragable},   {"ocase1ShardCaseBox", DType::isBounds}, {"shard1", DType::isPickable},
      {"teleport_a1", DType::isButton}, {"teleport_a2", DType::isButton}};
  for (auto& [name, kind] : kinds) {
    Node* n = level->findChild(name);
    ASSERT_TRUE(n) << name;
    ASSERT_TRUE(n->get<DragableSimple>()) << name;
    EXPECT_EQ(n->get<DragableSimple>()->dtype, kind) << name;
  }

  // The lever snaps every 45 degrees: back, upright, forward.
  auto* lever = level->findChild("Rychag1")->get<DragableSimple>();
  lever->GenSpoints();
  EXPECT_EQ(lever->sPointsR, (std::vector<float>{315, 0, 45}));
  EXPECT_TRUE(level->findChild("PButton5")->get<DragableSimple>()->press) << "a member's own change";
  EXPECT_TRUE(level->findChild("Sunduk")->findPath("Lid")) << "the lid the clip 'kryshka' turns";
  EXPECT_FALSE(level->findChild("spo1")->activeSelf()) << "the marker waits for the viewer";
  EXPECT_TRUE(level->findChild("Lantern5") && level->findChild("LanternOn"));
  EXPECT_TRUE(w.find("View"));

  // A teleport's point of view is the first child of its first child.
  for (const char* end : {"teleport_a1", "teleport_a2"}) {
    Node* t = level->findChild(end);
    ASSERT_FALSE(t->children().empty() || t->children()[0]->children().empty()) << end;
    EXPECT_TRUE(t->children()[0]->children()[0]->get<game::POV>()) << end;
  }

  // Parts are named after their instance, so no name under "Level" is used twice.
  std::map<std::string, int> seen;
  level->visit([&](Node& n) { ++seen[n.name]; });
  for (auto& [name, count] : seen) EXPECT_EQ(count, 1) << name;
  EXPECT_TRUE(level->findChild("Rychag1Knob") && level->findChild("PButton7Face") &&
              level->findChild("teleport_a2Arrive"));
}

TEST(PrefabKit, TemplatesTheGameCopiesAreSingleNodes) {
  auto lib = shipped();
  for (const char* name : {"LanternGlow", "LanternOn", "Arrow"}) {
    const Node* t = lib->prefab(name);
    ASSERT_TRUE(t) << name;
    EXPECT_EQ(t->name, name);
    EXPECT_TRUE(t->children().empty()) << name << ": copies of it would repeat its children's names";
  }
  const Node* lever = lib->prefab("Lever");
  ASSERT_TRUE(lever);
  EXPECT_TRUE(const_cast<Node*>(lever)->findChild("RychagKnob")) << "on its own, parts follow the prefab's root";
}
