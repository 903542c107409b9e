// Families in the scene format: one node written once, built with its numbers and a layout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content.hpp"
#include "engine/node.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"

using namespace eng;

namespace {

// Carries a node reference and a number, enough to see whether the member's number reaches
// references and whether one member can change a single field.
struct FamilyProbe : ComponentT<FamilyProbe> {
  Ref<Node> target;
  float weight = 0;
};
// Scene text names the component and its fields as strings, so the loader can build it only once
// they are registered.
PAPER_REGISTER(FamilyProbe) {
  t.field("target", &FamilyProbe::target).field("weight", &FamilyProbe::weight);
}

std::shared_ptr<ContentLibrary> library(const std::string& scene) {
  auto lib = std::make_shared<ContentLibrary>("/nonexistent-content-root", "content");
  lib->setFile("Scenes/S.jsonc", "{\n\"roots\": [\n" + scene + "\n]\n}\n");
  lib->setFile("Prefabs/Peg.jsonc",
               R"({"name": "Peg", "children": [{"name": "Cap", "components": [{"type": "FamilyProbe"}]}]})");
  return lib;
}

// Loads into a fresh world with its own error list, so no case sees nodes or faults of another.
std::vector<std::string> faults(const std::string& scene) {
  World w;
  ContentErrors errors;
  library(scene)->loadScene(w, "S", errors);
  return errors.lines();
}

void near(const Vec3& a, const Vec3& b, const std::string& what) {
  EXPECT_LT(glm::length(a - b), 1e-4f) << what << ": " << a.x << ", " << a.y << ", " << a.z;
}

}  // namespace

// One scene holds every layout at once: a grid, a circle, a line with a skipped member, and a
// family nested in another. Members are then looked up by their built names and compared with
// positions worked out by hand.
TEST(ContentFamily, MembersAreNamedNumberedAndLaidOut) {
  World w;
  ContentErrors errors;
  auto lib = library(R"({"name": "Level", "children": [
    {"family": "Jbutton{n}", "count": 20, "grid": {"columns": 4, "across": [0.5, 0, 0], "down": [0, -0.5, 0]},
     "node": {"position": [1, 2, 3], "components": [{"type": "FamilyProbe", "target": "Jhole{n}"}]},
     "skip": [11],
     "members": {"12": {"active": false, "position": [9, 9, 9], "components": {"FamilyProbe": {"weight": 2}}}}},
    {"family": "Jhole{n}", "count": 20, "node": {}},
    {"family": "ring{r:2}", "count": 4, "first": 0, "circle": {"radius": 2, "face": true},
     "node": {"position": [0, 1, 0]}},
    {"family": "gap{n}", "count": 3, "skip": [1], "line": {"step": [1, 0, 0]}, "node": {"position": [5, 0, 0]}},
    {"family": "board{b}", "count": 2, "line": {"step": [10, 0, 0]}, "node": {"children": [
      {"family": "b{b}peg{p}", "count": 3, "line": {"step": [0, 0, 1]}, "node": {"prefab": "Peg"},
       "members": {"2": {"overrides": {"Cap": {"active": false}}}}}]}}
  ]})");
  ASSERT_TRUE(lib->loadScene(w, "S", errors)) << (errors.empty() ? "" : errors.lines()[0]);
  Node* level = w.find("Level");
  ASSERT_TRUE(level);

  // Row by row from the first: button 6 is the second of the second row.
  Node* b6 = level->findChild("Jbutton6");
  ASSERT_TRUE(b6);
  // Number 6 has index 5, which with 4 columns is row 1, column 1: (1 + 0.5, 2 - 0.5, 3).
  near(b6->localPosition(), {1.5f, 1.5f, 3}, "Jbutton6");
  // Index 19 is row 4, column 3, hence (1 + 1.5, 2 - 2, 3). The skipped 11 keeps its place in the
  // grid; otherwise this button would sit one column earlier.
  near(level->findChild("Jbutton20")->localPosition(), {2.5f, 0, 3}, "Jbutton20");
  EXPECT_FALSE(level->findChild("Jbutton11")) << "a skipped member is not built";
  // References inside the node follow the member's number.
  EXPECT_EQ(b6->get<FamilyProbe>()->target->name, "Jhole6");
  Node* b12 = level->findChild("Jbutton12");
  EXPECT_FALSE(b12->activeSelf());
  // A position given for one member replaces the laid-out one and is not added to it.
  near(b12->localPosition(), {9, 9, 9}, "a member's own position");
  EXPECT_EQ(b12->get<FamilyProbe>()->weight, 2.f);
  // Changing only the weight leaves the other fields of the component as the shared node set them.
  EXPECT_EQ(b12->get<FamilyProbe>()->target->name, "Jhole12");
  EXPECT_EQ(level->findChild("Jbutton13")->get<FamilyProbe>()->weight, 0.f);

  // A circle starts ahead (+z) and turns about y; facing members turn with it. Widths pad.
  Node* r1 = level->findChild("ring01");
  ASSERT_TRUE(r1 && level->findChild("ring00") && level->findChild("ring03"));
  // Four members are 90 degrees apart and numbering starts at 0, so ring01 has made a quarter turn
  // from +z to +x: 2 units out from the centre at (0, 1, 0).
  near(r1->localPosition(), {2, 1, 0}, "ring01");
  near(r1->localRotation() * Vec3(0, 0, 1), {1, 0, 0}, "ring01 faces out");

  // With its first member skipped, a family still lays out from the node's position.
  near(level->findChild("gap2")->localPosition(), {6, 0, 0}, "gap2");

  // Nested families see the outer number; members of a prefab take overrides by path.
  Node* peg = level->findChild("b2peg3");
  ASSERT_TRUE(peg);
  near(peg->position(), {10, 0, 2}, "b2peg3");
  // The override is written once in the inner family and applies in each board, here to peg 2 of
  // the first; peg 3 keeps the prefab's state.
  EXPECT_FALSE(level->findChild("b1peg2")->findChild("Cap")->activeSelf());
  EXPECT_TRUE(level->findChild("b1peg3")->findChild("Cap")->activeSelf());
  size_t pegs = 0;
  for (int b = 1; b <= 2; ++b)
    for (int p = 1; p <= 3; ++p) pegs += level->findChild("b" + std::to_string(b) + "peg" + std::to_string(p)) != nullptr;
  EXPECT_EQ(pegs, 6u);
}

// Each bad family gives one fault with the file, line, the family's node path and the field.
TEST(ContentFamily, FaultsNameFileNodeAndField) {
  struct Case {
    const char* family;
    const char* expected;
  };
  // Each expected text is a part of the message. Faults of the family as a whole name its pattern,
  // such as Level/J{n}, while those of one member name the built node, such as Level/J2. In the
  // last case the number is filled in before the reference is looked up, so the message says
  // Hole1.
  const std::vector<Case> cases{
      {R"({"family": "Jbutton", "count": 3, "node": {}})",
       "content/Scenes/S.jsonc:4: node 'Level/Jbutton', field 'family': a family's name holds its number once"},
      {R"({"family": "J{n}", "node": {}})",
       "content/Scenes/S.jsonc:4: node 'Level/J{n}', field 'count': a family needs a \"count\""},
      {R"({"family": "J{n}", "count": 0, "node": {}})",
       "node 'Level/J{n}', field 'count': the count must be 1 to 10000, got 0"},
      {R"({"family": "J{n}", "count": 2})", "field 'node': a family needs a \"node\""},
      {R"({"family": "J{n}", "count": 2, "node": {"name": "J"}})",
       "field 'name': a family's node takes its name from the family"},
      {R"({"family": "J{n}", "count": 2, "line": {"step": [1, 0, 0]}, "grid": {"columns": 2}, "node": {}})",
       "field 'grid': a family has one layout"},
      {R"({"family": "J{n}", "count": 2, "grid": {"colums": 2}, "node": {}})",
       "field 'grid': unknown key 'colums' (did you mean 'columns'?)"},
      {R"({"family": "J{n}", "count": 2, "circle": {"radius": -1}, "node": {}})",
       "field 'circle': the radius must be above 0"},
      {R"({"family": "J{n}", "count": 2, "skip": [3], "node": {}})",
       "field 'skip': \"skip\" lists member numbers (1 to 2)"},
      {R"({"family": "J{n}", "count": 2, "members": {"5": {"active": false}}, "node": {}})",
       "field 'members': '5' is not a member of the family (1 to 2)"},
      {R"({"family": "J{n}", "count": 2, "members": {"2": {"name": "X"}}, "node": {}})",
       "node 'Level/J2': unknown key 'name' on a family member"},
      {R"({"family": "J{n}", "count": 2, "nodes": {}})", "unknown key 'nodes' on a family (did you mean 'node'?)"},
      {R"({"family": "J{n}", "count": 2, "node": {"components": [{"type": "FamilyProbe", "target": "Hole{n}"}]}})",
       "node 'Level/J1', component FamilyProbe, field 'target': no node at 'Hole1'"},
  };
  for (auto& c : cases) {
    auto lines = faults(std::string(R"({"name": "Level", "children": [)") + "\n" + c.family + "]}");
    // Must stop the test on an empty list, because the next check reads the first entry.
    ASSERT_FALSE(lines.empty()) << c.family;
    EXPECT_NE(lines[0].find(c.expected), std::string::npos) << c.family << "\n  got: " << lines[0];
  }
}
