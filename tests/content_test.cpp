// Content loading: the format, its faults and their messages, prefabs, references, the CLI.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation_clip.hpp"
#include "engine/content.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"

using namespace eng;

namespace {

// Holds one field of each simple shape the field checks need: vectors and a boolean. It is also
// the component type that a door's blocker has to find on a node.
struct TestCollider : ComponentT<TestCollider> {
  Vec3 center{0.f}, size{1.f};
  bool isTrigger = false;
};
// The order of these calls is the order in which an unknown-field message lists the names,
// "center, size, isTrigger". Adding or moving a field changes that expected text.
PAPER_REGISTER(TestCollider) {
  t.field("center", &TestCollider::center).field("size", &TestCollider::size).field("isTrigger", &TestCollider::isTrigger);
}

// What the door saw when it woke up.
struct Seen {
  float speed = -1;
  std::string target, other, blocker;
  size_t items = 0;
  bool sawOtherRoot = false;
};
// Shared by all tests in the process: every TestDoor that wakes appends to it, whichever test
// loaded it. A test that reads it has to clear it first.
std::vector<Seen> g_seen;

// Covers the reference forms content can fill: a single node, a component on a node, and a list of
// nodes. Tests check the fields either on the loaded component or through the record that awake
// leaves behind.
struct TestDoor : BehaviourT<TestDoor> {
  float speed = 0;
  Ref<Node> target, other;
  Ref<TestCollider> blocker;
  std::vector<Ref<Node>> items;
  // Copies names and counts instead of keeping pointers, so a record stays readable after its
  // World is gone. An empty reference is recorded as an empty string.
  void awake() override {
    Seen s;
    s.speed = speed;
    s.target = target ? target->name : "";
    s.other = other ? other->name : "";
    s.blocker = blocker ? blocker->node()->name : "";
    s.items = items.size();
    // Non-null only if a root of that name is already in the world at this moment. With LastRoot
    // placed last in a scene file, this shows whether all roots were added before the first awake.
    s.sawOtherRoot = world()->find("LastRoot") != nullptr;
    g_seen.push_back(s);
  }
};
PAPER_REGISTER(TestDoor) {
  t.field("speed", &TestDoor::speed)
      .field("target", &TestDoor::target)
      .field("other", &TestDoor::other)
      .field("blocker", &TestDoor::blocker)
      .field("items", &TestDoor::items);
}

using Files = std::map<std::string, std::string>;

// The root folder is meant not to exist, so what the library finds comes from the texts set here.
// Keys are paths below the root with their extension, and the second argument is the prefix seen
// in messages: "Scenes/S.jsonc" is reported as "content/Scenes/S.jsonc".
std::shared_ptr<ContentLibrary> library(const Files& files) {
  auto lib = std::make_shared<ContentLibrary>("/nonexistent-content-root", "content");
  for (auto& [path, text] : files) lib->setFile(path, text);
  return lib;
}

// Uses a new library and a new World for each call, so nothing cached or loaded by one case
// reaches the next. Besides returning the messages in the order they were reported, it checks two
// rules on each load: the result is true exactly when there are no errors, and a failed load
// leaves no roots.
std::vector<std::string> loadFaults(const Files& files, const std::string& scene) {
  auto lib = library(files);
  World w;
  ContentErrors errors;
  bool ok = lib->loadScene(w, scene, errors);
  EXPECT_EQ(ok, errors.empty());
  EXPECT_TRUE(ok || w.roots().empty()) << "a scene with faults must add nothing to the world";
  return errors.lines();
}

// The chain of names from a root, for finding nodes by path in tests.
Node* at(World& w, const std::string& path) {
  // Null stands for "still at the roots", so the first part is matched against the roots and later
  // parts against direct children. An empty path yields no parts and returns null.
  Node* n = nullptr;
  std::stringstream ss(path);
  std::string part;
  while (std::getline(ss, part, '/')) {
    if (!n) {
      // The loop does not stop at a match, so among roots of the same name the last one wins. The
      // children's loop below behaves the same way.
      for (Node* r : w.roots())
        if (r->name == part) n = r;
    } else {
      Node* next = nullptr;
      for (auto& c : n->children())
        if (c->name == part) next = c.get();
      n = next;
    }
    // Stops at the first missing step. Going on with null would search the roots again, and
    // "Level/Nope/Key" could then wrongly return a root named Key.
    if (!n) return nullptr;
  }
  return n;
}

std::string scene(const std::string& roots) { return "{\n\"roots\": [\n" + roots + "\n]\n}\n"; }

}  // namespace

// Each bad input gives exactly these messages, with the file, line, node and field.
TEST(Content, MalformedInputsNameTheirPlace) {
  // Its Lid has neither components nor children, which is what makes the override of TestCollider
  // and the path "Lid/Hinge" fail below. Cases that need the prefab add this one entry to their
  // own files.
  const Files crate{{"Prefabs/Crate.jsonc", R"({"name": "Crate", "children": [{"name": "Lid"}]})"}};
  struct Case {
    const char* what;
    Files files;
    // Compared as a whole list, so the number and the order of messages matter as well as their
    // text.
    std::vector<std::string> expected;
  };
  // Columns count from 1: in the first case four spaces and {"name": "A", fill columns 1 to 17, so
  // the second comma is at 18. A duplicate key is placed at its closing quote, column 9. Layer
  // 4294967301 is 2^32 + 5, which would pass as layer 5 if cut to 32 bits. Bad reference text is
  // reported before paths that find nothing, hence 'other' before 'target'. A fault in a prefab
  // used twice appears once.
  std::vector<Case> cases{
      {"syntax error with line and column",
       {{"Scenes/S.jsonc", "{\n  \"roots\": [\n    {\"name\": \"A\",, }\n  ]\n}\n"}},
       {"content/Scenes/S.jsonc:3:18: syntax error while parsing object key - unexpected ','; "
        "expected string literal"}},
      {"comments are fine, a duplicate key is not",
       {{"Scenes/S.jsonc", "// c\n{\n  /* roots */ \"roots\": [],\n  \"roots\": []\n}\n"}},
       {"content/Scenes/S.jsonc:4:9: duplicate key 'roots'"}},
      {"unknown component type with a suggestion",
       {{"Scenes/S.jsonc", scene(R"({"name": "Level", "children": [{"name": "Boat",
          "components": [{"type": "TestColider"}]}]})")}},
       {"content/Scenes/S.jsonc:4: node 'Level/Boat': unknown component type 'TestColider' (did you "
        "mean 'TestCollider'?)"}},
      {"unknown field, listing the fields",
       {{"Scenes/S.jsonc", scene(R"({"name": "Boat", "components": [{"type": "TestCollider", "sise": [1, 1, 1]}]})")}},
       {"content/Scenes/S.jsonc:3: node 'Boat': unknown field 'sise' on "
        "TestCollider (fields: center, size, isTrigger)"}},
      {"wrong field type",
       {{"Scenes/S.jsonc", scene(R"({"name": "Level", "children": [{"name": "Boat", "children": [
          {"name": "Oar", "components": [{"type": "TestCollider", "size": "big"}]}]}]})")}},
       {"content/Scenes/S.jsonc:4: node 'Level/Boat/Oar', component TestCollider, field 'size': "
        "expected an array of 3 numbers, got \"big\""}},
      {"node properties are checked too, with suggestions for keys",
       {{"Scenes/S.jsonc", scene(R"({"name": "A", "postion": [0, 0, 0], "layer": "Uii", "active": 1},
          {"name": "B", "layer": 4294967301, "rotation": [0, 0]}, {"name": "C", "layer": -1},
          {"children": []})")}},
       {"content/Scenes/S.jsonc:3: node 'A': unknown key 'postion' on a node (did you mean 'position'?)",
        "content/Scenes/S.jsonc:3: node 'A', field 'layer': unknown layer 'Uii' (layers: Default, UI)",
        "content/Scenes/S.jsonc:3: node 'A', field 'active': expected true or false, got an integer",
        "content/Scenes/S.jsonc:4: node 'B', field 'layer': a layer is 0 to 31, got 4294967301",
        "content/Scenes/S.jsonc:4: node 'B', field 'rotation': expected an array of 3 numbers, got [0,0]",
        "content/Scenes/S.jsonc:4: node 'C', field 'layer': a layer is 0 to 31, got -1",
        "content/Scenes/S.jsonc:5: node '#3': a node needs a \"name\""}},
      {"missing prefab, and a name that differs only in case",
       {{"Scenes/S.jsonc", scene(R"({"prefab": "Chest"}, {"prefab": "crate", "name": "C"})")}, *crate.begin()},
       {"content/Scenes/S.jsonc:3: node 'Chest': prefab 'Chest' not found",
        "content/Scenes/S.jsonc:3: node 'C': prefab 'crate' not found (did you mean 'Crate'?)"}},
      {"prefab names never leave the content folder",
       {{"Scenes/S.jsonc", scene(R"({"prefab": "../secret", "name": "X"})")}},
       {"content/Scenes/S.jsonc:3: node 'X': bad prefab name '../secret': '.' and '..' are not "
        "allowed in resource names"}},
      {"prefab cycle",
       {{"Scenes/S.jsonc", scene(R"({"prefab": "A"})")},
        {"Prefabs/A.jsonc", R"({"name": "A", "children": [{"prefab": "B"}]})"},
        {"Prefabs/B.jsonc", "{\"name\": \"B\",\n \"children\": [{\"prefab\": \"A\"}]}"}},
       {"content/Prefabs/B.jsonc:2: node 'B/A': prefab cycle: A -> B -> A"}},
      {"bad override path and overriding a component the node lacks",
       {{"Scenes/S.jsonc", scene(R"({"prefab": "Crate", "overrides": {
          "Lid/Hinge": {"active": false},
          "Lid": {"components": {"TestCollider": {"size": [1, 1, 1]}}, "colour": 1}}})")},
        *crate.begin()},
       {"content/Scenes/S.jsonc:4: node 'Crate': override 'Lid/Hinge': no node at that path in "
        "prefab 'Crate'",
        "content/Scenes/S.jsonc:5: node 'Crate/Lid': unknown key 'colour' on an override",
        "content/Scenes/S.jsonc:5: node 'Crate/Lid': no component TestCollider to override"}},
      {"bad reference paths",
       {{"Scenes/S.jsonc", scene(R"({"name": "Level", "children": [{"name": "Door"}]},
          {"name": "Lever", "components": [{"type": "TestDoor",
            "target": "/Level/Dor", "other": "Level//Door", "blocker": "Door",
            "items": ["./Nope", 3]}]})")}},
       {"content/Scenes/S.jsonc:5: node 'Lever', component TestDoor, field 'other': bad node path "
        "'Level//Door': empty name between slashes",
        "content/Scenes/S.jsonc:6: node 'Lever', component TestDoor, field 'items': [1]: expected a "
        "node path (a string), got an integer",
        "content/Scenes/S.jsonc:5: node 'Lever', component TestDoor, field 'target': no node at "
        "'/Level/Dor'",
        "content/Scenes/S.jsonc:5: node 'Lever', component TestDoor, field 'blocker': node 'Door' has "
        "no component of the needed type",
        "content/Scenes/S.jsonc:6: node 'Lever', component TestDoor, field 'items': no node at "
        "'./Nope'"}},
      {"faults inside a prefab name the prefab's file",
       {{"Scenes/S.jsonc", scene(R"({"prefab": "P", "name": "P1"}, {"prefab": "P", "name": "P2"})")},
        {"Prefabs/P.jsonc", "{\"name\": \"P\",\n\"components\": [{\"type\": \"TestDoor\", \"speed\": true}]}"}},
       {"content/Prefabs/P.jsonc:2: node 'P', component TestDoor, field 'speed': expected a number, "
        "got a boolean"}},
      {"a scene file that is not a scene",
       {{"Scenes/S.jsonc", "[1, 2]"}},
       {"content/Scenes/S.jsonc:1: a scene file holds an object with a \"roots\" array, got an array"}},
      {"a missing scene names the scenes there are",
       {{"Scenes/Level0.jsonc", scene("")}, {"Scenes/Title.jsonc", scene("")}},
       {"scene 'S' not found in content/Scenes (scenes: Level0, Title)"}},
  };
  // The scene asked for is S in each case, including the last one, which has no such file on
  // purpose. A mismatch does not end the loop, so one run shows every failing case by its label.
  for (auto& c : cases) EXPECT_EQ(loadFaults(c.files, "S"), c.expected) << c.what;
}

TEST(Content, ManyFaultsAreCappedWithACount) {
  std::string roots;
  // Gives each of the 130 nodes one unknown component type, so there is exactly one fault per
  // node. The separator goes before every node but the first, which keeps the array valid.
  for (int i = 0; i < 130; ++i)
    roots += std::string(i ? ",\n" : "") + "{\"name\": \"N" + std::to_string(i) +
             "\", \"components\": [{\"type\": \"Nope\"}]}";
  auto lines = loadFaults({{"Scenes/S.jsonc", scene(roots)}}, "S");
  // The first 100 faults are kept and one closing line counts the rest: 100 + 1 = 101 lines, and
  // 130 - 100 = 30 more.
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_EQ(lines.back(), "... and 30 more faults");
}

namespace {
// Chest has references that stay inside it and one, the latch's "Key", that leaves it, so the
// scenes built on these files each provide a Key node. Pair nests Chest twice and overrides only
// the right one, which lets a test tell the two copies apart.
const Files kChests{
    {"Prefabs/Chest.jsonc", R"(// the lid points at its own hinge; the latch at the scene's key
      {"name": "Chest", "position": [1, 2, 3],
       "components": [{"type": "TestCollider", "size": [2, 1, 1]}],
       "children": [
         {"name": "Lid", "components": [{"type": "TestDoor", "speed": 1, "target": "Hinge",
                                         "other": "../Latch"}],
          "children": [{"name": "Hinge"}]},
         {"name": "Latch", "components": [{"type": "TestDoor", "target": "Key"}]}]})"},
    {"Prefabs/Pair.jsonc", R"({"name": "Pair", "children": [
         {"prefab": "Chest", "name": "Left"},
         {"prefab": "Chest", "name": "Right", "overrides": {"Lid": {"active": false}}}]})"},
};
}  // namespace

TEST(Content, PrefabInstancesTakeOverridesAndExtras) {
  Files files = kChests;
  // Override keys are paths inside the prefab, with "." for the instance's own root. The path
  // "Lid/Hinge" uses the prefab's name although the same override renames the node to Hinge2. In
  // the Pair instance, "Left/Latch" reaches through two levels of prefab.
  files["Scenes/S.jsonc"] = scene(R"({"name": "Level", "children": [
      {"name": "Key"},
      {"prefab": "Chest", "name": "Big", "position": [0, 0, 5], "layer": "UI",
       "overrides": {
         ".": {"components": {"TestCollider": {"isTrigger": true}}},
         "Lid": {"rotation": [0, 90, 0], "components": {"TestDoor": {"speed": 4, "enabled": false}},
                 "children": [{"name": "Gem"}]},
         "Lid/Hinge": {"name": "Hinge2", "tag": "Pin"}},
       "components": [{"type": "TestCollider", "center": [0, 1, 0]}],
       "children": [{"name": "Coin"}]},
      {"prefab": "Pair", "overrides": {"Left/Latch": {"active": false, "layer": 31}}}]})");
  auto lib = library(files);
  World w;
  ContentErrors errors;
  // The message is built only when the assertion fails. There is then at least one line, so
  // front() is not called on an empty list.
  ASSERT_TRUE(lib->loadScene(w, "S", errors)) << errors.lines().front();

  Node* big = at(w, "Level/Big");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->localPosition(), Vec3(0, 0, 5)) << "the instance's position replaces the prefab's";
  // The layer was given by name: "UI" is layer 5.
  EXPECT_EQ(big->layer, 5);
  auto cols = big->getAll<TestCollider>();
  ASSERT_EQ(cols.size(), 2u) << "the prefab's collider and the extra one";
  // The prefab's component comes first and the instance's extra one after it. The "." override
  // names only the type TestCollider and lands on the prefab's one, at index 0.
  EXPECT_TRUE(cols[0]->isTrigger);
  EXPECT_EQ(cols[0]->size, Vec3(2, 1, 1)) << "fields not overridden keep the prefab's values";
  EXPECT_EQ(cols[1]->center, Vec3(0, 1, 0));
  auto* lid = at(w, "Level/Big/Lid");
  ASSERT_NE(lid, nullptr);
  EXPECT_NEAR(lid->localEulerAngles().y, 90.f, 1e-3f);
  EXPECT_EQ(lid->get<TestDoor>()->speed, 4.f);
  // The key "enabled" is accepted in an override although TestDoor does not register it as a
  // field.
  EXPECT_FALSE(lid->get<TestDoor>()->enabled());
  ASSERT_NE(at(w, "Level/Big/Lid/Hinge2"), nullptr);
  EXPECT_EQ(at(w, "Level/Big/Lid/Hinge2")->tag, "Pin");
  EXPECT_NE(at(w, "Level/Big/Coin"), nullptr);
  EXPECT_NE(at(w, "Level/Big/Lid/Gem"), nullptr) << "an override adds children below its part";

  // Nested: Pair holds two Chests; its own override and the scene's both land.
  EXPECT_TRUE(at(w, "Level/Pair/Left/Lid")->activeSelf());
  // This comes from Pair's own file, while the next two checks come from the scene's override. The
  // untouched Left/Lid and Right/Latch show that neither override spills over to the sibling copy.
  EXPECT_FALSE(at(w, "Level/Pair/Right/Lid")->activeSelf());
  EXPECT_FALSE(at(w, "Level/Pair/Left/Latch")->activeSelf());
  EXPECT_EQ(at(w, "Level/Pair/Left/Latch")->layer, 31);
  EXPECT_TRUE(at(w, "Level/Pair/Right/Latch")->activeSelf());
}

TEST(Content, ReferencesResolveByTheDocumentedRules) {
  Files files = kChests;
  // A leading "/" starts at the roots, "./" at the node that holds the component, "../" at its
  // parent, and "." is that node itself. A plain name is searched for, and an empty string clears
  // the reference. There are two nodes named Key so that the search order shows.
  files["Scenes/S.jsonc"] = scene(R"({"name": "Level", "children": [
      {"name": "Key"},
      {"prefab": "Chest", "name": "A"},
      {"prefab": "Chest", "name": "B", "overrides": {"Lid": {"components": {"TestDoor": {"other": ""}}}}},
      {"name": "Lever", "components": [{"type": "TestDoor",
        "target": "/Level/B/Lid/Hinge", "other": "./Arm/Tip", "blocker": "B",
        "items": ["A/Lid", "Key", "../Lever", "."]}],
       "children": [{"name": "Arm", "children": [{"name": "Tip"}]}]}]},
    {"name": "Key", "active": false})");
  auto lib = library(files);
  World w;
  ContentErrors errors;
  ASSERT_TRUE(lib->loadScene(w, "S", errors)) << errors.lines().front();

  // Inside each instance a plain name finds that instance's own node first.
  for (const char* chest : {"Level/A", "Level/B"}) {
    auto* door = at(w, std::string(chest) + "/Lid")->get<TestDoor>();
    EXPECT_EQ(door->target.get(), at(w, std::string(chest) + "/Lid/Hinge")) << chest;
    // Chest has no node named Key, so the search goes on outside the instance and both latches
    // share the scene's node.
    auto* latch = at(w, std::string(chest) + "/Latch")->get<TestDoor>();
    EXPECT_EQ(latch->target.get(), at(w, "Level/Key")) << "outside the instance: first in the scene";
  }
  EXPECT_EQ(at(w, "Level/A/Lid")->get<TestDoor>()->other.get(), at(w, "Level/A/Latch"));
  EXPECT_EQ(at(w, "Level/B/Lid")->get<TestDoor>()->other.get(), nullptr) << "\"\" overrides to none";

  auto* lever = at(w, "Level/Lever")->get<TestDoor>();
  EXPECT_EQ(lever->target.get(), at(w, "Level/B/Lid/Hinge"));
  EXPECT_EQ(lever->other.get(), at(w, "Level/Lever/Arm/Tip"));
  // The path in the file names only the node B. The type of the reference decides which of that
  // node's components it holds.
  EXPECT_EQ(lever->blocker.get(), at(w, "Level/B")->get<TestCollider>()) << "a component reference";
  ASSERT_EQ(lever->items.size(), 4u);
  EXPECT_EQ(lever->items[0].get(), at(w, "Level/A/Lid")) << "a name, then child steps";
  EXPECT_EQ(lever->items[1].get(), at(w, "Level/Key")) << "depth-first: Level/Key before the root Key";
  EXPECT_EQ(lever->items[2].get(), at(w, "Level/Lever"));
  EXPECT_EQ(lever->items[3].get(), at(w, "Level/Lever"));
}

TEST(Content, AwakeSeesFieldsAndTheWholeScene) {
  // Doors loaded by earlier tests in the same process have left records here, and the count below
  // would include them.
  g_seen.clear();
  // First refers to Goal, which stands later in the file, so its references can be filled only
  // once the later root exists. LastRoot is the name that awake looks up, and it has to stay last
  // for that check to mean anything.
  auto lib = library({{"Scenes/S.jsonc", scene(R"(
      {"name": "First", "components": [{"type": "TestDoor", "speed": 2.5, "target": "Goal",
                                        "blocker": "Goal", "items": ["Goal", "First"]}]},
      {"name": "Goal", "components": [{"type": "TestCollider"}]},
      {"name": "Asleep", "active": false, "components": [{"type": "TestDoor"}]},
      {"name": "LastRoot"})")}});
  World w;
  ContentErrors errors;
  ASSERT_TRUE(lib->loadScene(w, "S", errors));
  ASSERT_EQ(g_seen.size(), 1u) << "an inactive root stays asleep";
  EXPECT_EQ(g_seen[0].speed, 2.5f);
  EXPECT_EQ(g_seen[0].target, "Goal");
  EXPECT_EQ(g_seen[0].blocker, "Goal");
  EXPECT_EQ(g_seen[0].items, 2u);
  EXPECT_TRUE(g_seen[0].sawOtherRoot) << "every root is in the world before the first awake";
  EXPECT_EQ(w.roots().size(), 4u);
  EXPECT_FALSE(at(w, "Asleep")->activeSelf());
}

TEST(Content, WorldSceneLoaderAndRuntimeInstances) {
  Files files = kChests;
  files["Scenes/S.jsonc"] = scene(R"({"name": "Level", "children": [{"name": "Key"}]})");
  auto lib = library(files);
  World w;
  // Connects the library to the world, so that loadSceneNow can find scenes by name.
  installContent(w, lib);
  EXPECT_EQ(contentOf(w), lib.get());
  ASSERT_TRUE(w.loadSceneNow("S"));
  // A failed load still clears the previous scene: the world is empty afterwards. That is why S is
  // loaded again before anything is instantiated under Level.
  EXPECT_FALSE(w.loadSceneNow("Missing"));
  EXPECT_TRUE(w.roots().empty());
  ASSERT_TRUE(w.loadSceneNow("S"));

  // At run time a plain name falls back on what the world holds.
  Node* chest = lib->instantiate(w, "Prefabs/Chest", at(w, "Level"));
  ASSERT_NE(chest, nullptr);
  EXPECT_EQ(chest->parent(), at(w, "Level"));
  EXPECT_EQ(at(w, "Level/Chest/Latch")->get<TestDoor>()->target.get(), at(w, "Level/Key"));
  // A missing prefab gives null here, without an error list to look at.
  EXPECT_EQ(lib->instantiate(w, "Nothing"), nullptr);

  // A cached template: references leaving it stay empty, those inside are remapped on copy.
  const Node* tmpl = lib->prefab("Chest");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_EQ(lib->prefab("Chest"), tmpl);
  // This copies a node tree and does not resolve paths. The lid's target is moved to the copy's
  // own Hinge, but the latch's stays empty even though the world holds a Key.
  Node* copy = w.instantiate(*tmpl);
  EXPECT_EQ(copy->findChild("Lid")->get<TestDoor>()->target.get(), copy->findChild("Hinge"));
  EXPECT_EQ(copy->findChild("Latch")->get<TestDoor>()->target.get(), nullptr);
}

TEST(Content, DiskFilesAreCaseSensitiveAndChecked) {
  ContentLibrary lib(std::filesystem::path(PAPER_SOURCE_DIR) / "tests/fixtures/content", "fixture");
  // Two folders differ only in case, so the fixture needs a file system that tells them apart.
  // Prefabs from "Prefabs" are listed by bare name, and the one from "prefabs" keeps its folder.
  EXPECT_EQ(lib.prefabs(), (std::vector<std::string>{"Lever", "Sound", "prefabs/Sound"}));
  ContentErrors errors;
  auto sound = lib.buildPrefab("prefabs/Sound", nullptr, errors);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->name, "Sound");
  EXPECT_EQ(sound->childCount(), 2u);
  // The same path with a capital P builds a different file, whose node carries the name
  // WrongSound. A lookup that ignored case could return either one.
  EXPECT_EQ(lib.buildPrefab("Prefabs/Sound", nullptr, errors)->name, "WrongSound");
  EXPECT_FALSE(lib.exists("prefabs/sound.jsonc"));

  World w;
  ASSERT_TRUE(lib.loadScene(w, "Room", errors)) << errors.lines().front();
  auto* lever = at(w, "Level/Lever1")->get<TestDoor>();
  EXPECT_EQ(lever->target.get(), at(w, "Level/Lever1/Handle/Knob"));
  EXPECT_EQ(lever->other.get(), at(w, "Level/Door"));

  // On its own the lever's "Door" leads outside it: left for each scene to resolve.
  auto s = lib.checkAll(errors);
  // The same error list has been passed to every call since the first build, so this also shows
  // that none of those left a fault behind.
  EXPECT_TRUE(errors.empty()) << errors.lines().front();
  EXPECT_EQ(s.scenes, 1);
  EXPECT_EQ(s.prefabs, 3);

  ContentErrors broken;
  // Replaces the text from disk for later loads, even though this prefab has already been built
  // and used by the Room scene above.
  lib.setFile("Prefabs/Lever.jsonc", R"({"name": "Lever", "components": [{"type": "TestDoor", "target": "./Gone"}]})");
  // No scene or prefab uses this file, yet checkAll still reads it for syntax. The comma is the
  // second character, hence 1:2.
  lib.setFile("Notes/todo.jsonc", "{,}");
  lib.checkAll(broken);
  EXPECT_EQ(broken.lines(),
            (std::vector<std::string>{
                "fixture/Prefabs/Lever.jsonc:1: node 'Lever', component TestDoor, field 'target': no "
                "node at './Gone'",
                "fixture/Notes/todo.jsonc:1:2: syntax error while parsing object key - unexpected ','; "
                "expected string literal"}))
      << "the scene's fault repeats the prefab's and is shown once";
}

namespace {
struct TestClip {
  std::vector<float> keys;
};
// The initialiser registers the kind before main runs. It returns true only so that there is a
// variable to initialise.
const bool g_clipsRegistered = [] {
  // A loader reports its own fault through the context and then returns null. The place is given
  // as a path into the JSON, where an empty path means the whole document, and the context turns
  // it into a file and line.
  registerAssetKind<TestClip>("TestClips", [](const Json& j, AssetContext& ctx) -> std::shared_ptr<TestClip> {
    auto clip = std::make_shared<TestClip>();
    // The key's presence is tested first, so the lookup to the right runs only when "keys" exists.
    if (!j.contains("keys") || !j["keys"].is_array()) {
      ctx.error("", "a clip needs \"keys\"");
      return nullptr;
    }
    for (size_t i = 0; i < j["keys"].size(); ++i) {
      if (!j["keys"][i].is_number()) {
        ctx.error("/keys/" + std::to_string(i), "a key is a number");
        return nullptr;
      }
      clip->keys.push_back(j["keys"][i].get<float>());
    }
    return clip;
  });
  return true;
}();
}  // namespace

TEST(Content, OtherKindsPlugInByFolder) {
  ASSERT_TRUE(g_clipsRegistered);
  auto lib = library({{"TestClips/Open.jsonc", R"({"keys": [0, 0.5, 1]})"},
                      {"TestClips/Bad.jsonc", "{\"keys\": [0,\n \"x\"]}"}});
  ContentErrors errors;
  auto open = lib->asset<TestClip>("TestClips/Open", errors);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->keys, (std::vector<float>{0, 0.5f, 1}));
  EXPECT_EQ(lib->asset<TestClip>("TestClips/Open", errors), open) << "cached";
  // This call and the next two fail in different ways: a loader fault, an unknown name and a wrong
  // type. Each returns null and adds one message, in call order.
  EXPECT_EQ(lib->asset<TestClip>("TestClips/Bad", errors), nullptr);
  EXPECT_EQ(lib->asset<TestClip>("TestClips/Opn", errors), nullptr);
  EXPECT_EQ(lib->asset<TestCollider>("TestClips/Open", errors), nullptr);
  EXPECT_EQ(errors.lines(), (std::vector<std::string>{
                                "content/TestClips/Bad.jsonc:2: a key is a number",
                                "asset 'TestClips/Opn' not found (did you mean 'TestClips/Open'?)",
                                "asset 'TestClips/Open' is not of the type asked for"}));
  ContentErrors checked;
  // Both files are counted, the bad one too. Its fault is reported again into the new list
  // although an earlier request already failed on it.
  auto s = lib->checkAll(checked);
  EXPECT_EQ(s.assets, 2);
  EXPECT_EQ(checked.lines(), (std::vector<std::string>{"content/TestClips/Bad.jsonc:2: a key is a number"}));
}

namespace {
struct GameRun {
  int code = -1;
  std::string out, err;
};
// Runs the game through the shell and waits for it to end. The arguments go in unquoted, so a
// caller can pass several options in one string, while the paths are held in single quotes.
GameRun runGame(const std::string& args) {
  auto dir = std::filesystem::temp_directory_path();
  // The process id keeps test programs running side by side from sharing output files. Within one
  // process the names can be reused, because each call reads and removes its files before
  // returning.
  std::string tag = std::to_string(::getpid());
  auto out = dir / ("content_test_out_" + tag), err = dir / ("content_test_err_" + tag);
  std::string cmd = std::string("'") + PAPER_BINARY + "' " + args + " >'" + out.string() + "' 2>'" +
                    err.string() + "'";
  GameRun r;
  int status = std::system(cmd.c_str());
  // The value from system is a wait status, not an exit code. The code is taken out only after a
  // normal exit, and otherwise -1 marks the run as failed.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // A file that cannot be opened gives an empty string, not an error.
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  r.out = slurp(out);
  r.err = slurp(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
}
}  // namespace

TEST(ContentCli, CheckContentPassesOnShippedContent) {
  GameRun r = runGame("--check-content");
  EXPECT_EQ(r.code, 0) << r.err;
  // Nothing at all may appear on the error stream, so even a harmless log line there fails the
  // test.
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("content check: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(": no faults\n"), std::string::npos) << r.out;
}

TEST(ContentCli, MissingSceneNamesItAndTheScenesThatExist) {
  GameRun r = runGame("--scene NoSuchScene --headless");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("scene 'NoSuchScene' not found in content/Scenes (scenes: "), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Sample"), std::string::npos) << r.err;

  // The frame limit makes the game end by itself, which runGame needs because it waits. The
  // "loaded" line is expected on the error stream, not on standard output.
  GameRun sample = runGame("--scene Sample --headless --frames 3");
  EXPECT_EQ(sample.code, 0) << sample.err;
  EXPECT_NE(sample.err.find("scene 'Sample' loaded"), std::string::npos) << sample.err;
}

// Damaged files give faults, never a crash: every cut-off prefix of a good scene, and nesting
// far deeper than any scene needs.
TEST(Content, DamagedFilesNeverCrash) {
  Files files = kChests;
  const std::string good = scene(R"({"name": "Level", "children": [{"name": "Key"},
      {"prefab": "Chest", "name": "A", "overrides": {"Lid": {"components": {"TestDoor": {"speed": 2}}}}},
      {"name": "Lever", "components": [{"type": "TestDoor", "target": "A/Lid", "items": ["Key"]}]}]})");
  files["Scenes/S.jsonc"] = good;
  // The whole scene has to load first. Otherwise the faults below would say nothing about the
  // cuts.
  EXPECT_TRUE(loadFaults(files, "S").empty());
  // The text ends with a brace and a line break. Dropping only the line break leaves valid JSON,
  // so the longest prefix tried also lacks the brace. The shortest is an empty file.
  for (size_t n = 0; n + 1 < good.size(); ++n) {
    files["Scenes/S.jsonc"] = good.substr(0, n);
    EXPECT_FALSE(loadFaults(files, "S").empty()) << "cut at " << n;
  }
  // Node trees deeper than scenes need, then text nested deeper than any reader takes (each
  // value's place is kept, so that would cost memory as the square of the depth).
  std::string deep = "{\"name\": \"N\"}";
  // One node wrapped 70 times makes 71 levels, past the limit of 64. The result has to be one
  // fault, not one for each level too deep.
  for (int i = 0; i < 70; ++i) deep = "{\"name\": \"N\", \"children\": [" + deep + "]}";
  auto lines = loadFaults({{"Scenes/S.jsonc", scene(deep)}}, "S");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("nodes nested deeper than 64 levels"), std::string::npos) << lines[0];
  lines = loadFaults({{"Scenes/S.jsonc", scene("\n" + std::string(100000, '['))}}, "S");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("S.jsonc:4:"), std::string::npos) << "file and line: " << lines[0];
  EXPECT_NE(lines[0].find("nested deeper than 200 levels"), std::string::npos) << lines[0];
  // The length is given because a string built from the literal alone would end at the NUL and add
  // nothing. The scene before it is complete, so the fault comes from what follows.
  lines = loadFaults({{"Scenes/S.jsonc", good + std::string("\0{", 2)}}, "S");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("a NUL byte"), std::string::npos) << lines[0];
}

TEST(Content, SceneChecksRunOnEveryScene) {
  // Static because the registered check outlives this test and writes to the list on later runs. A
  // static can also be used in the lambda without being captured.
  static std::vector<std::string> checked;
  // Registers the check once per process, even if the test is repeated. The check then applies to
  // later checkAll calls in other tests too, so it finds fault only with a scene named NeedsLever.
  static const bool registered = [] {
    registerSceneCheck("test: a lever in NeedsLever", [](const SceneCheck& c) {
      checked.push_back(c.scene);
      bool found = false;
      for (Node* r : c.roots) found = found || r->findChild("Lever");
      if (c.scene == "NeedsLever" && !found) c.errors.add(c.file, 0, "the level needs a node 'Lever'");
    });
    return true;
  }();
  ASSERT_TRUE(registered);
  checked.clear();
  auto lib = library({{"Scenes/NeedsLever.jsonc", scene(R"({"name": "Level"})")},
                      {"Scenes/Other.jsonc", scene("")}});
  ContentErrors errors;
  lib->checkAll(errors);
  EXPECT_EQ(checked, (std::vector<std::string>{"NeedsLever", "Other"}));
  EXPECT_EQ(errors.lines(),
            (std::vector<std::string>{"content/Scenes/NeedsLever.jsonc: the level needs a node 'Lever'"}));
}

TEST(Content, ClipFilesLoadBeforeScenesThatNameThem) {
  // The scene names the clip by the "name" inside its file, not by the file's path, so the clip
  // must be loaded before the scene can be checked. In Bad.jsonc the second key's time, 0.5, comes
  // after 1.
  auto lib = library({
      {"Clips/Open.jsonc", R"({"name": "content_test_open", "curves": [
          {"path": "", "property": "active", "keys": [{"time": 0, "value": true}]}]})"},
      {"Clips/Bad.jsonc", "{\"name\": \"content_test_bad\", \"curves\": [{\"property\": \"position\",\n"
                          "  \"keys\": [{\"time\": 1, \"value\": [0, 0, 0]},\n"
                          "           {\"time\": 0.5, \"value\": [0, 0, 0]}]}]}"},
      {"Scenes/S.jsonc", scene(R"({"name": "Lid", "components": [{"type": "Animation", "clips": ["content_test_open"]}]})")},
  });
  ContentErrors errors;
  auto s = lib->checkAll(errors);
  EXPECT_EQ(s.assets, 2);
  ASSERT_EQ(errors.lines().size(), 1u);
  // A result of 0 from rfind with start 0 means the line begins with this text. Only the place is
  // fixed, and the wording of the reason is left open.
  EXPECT_EQ(errors.lines()[0].rfind("content/Clips/Bad.jsonc:3: curves[0].keys[1]: ", 0), 0u) << errors.lines()[0];
  EXPECT_NE(lib->asset<AnimationClip>("Clips/Open", errors), nullptr);
}

TEST(Content, ShippedSampleLoadsAndItsClipPlays) {
  auto lib = std::make_shared<ContentLibrary>(std::filesystem::path(PAPER_SOURCE_DIR) / "content", "content");
  ContentErrors errors;
  // loadScene is called directly here, so the clips are loaded first for the scene to find them by
  // name.
  lib->loadAssets(errors);
  World w;
  w.fixedDeltaTime = 0.1;
  ASSERT_TRUE(lib->loadScene(w, "Sample", errors)) << errors.lines().front();
  EXPECT_FALSE(at(w, "Level/Crate1/Lid")->activeSelf());
  EXPECT_EQ(at(w, "Level/Crate1/Label")->tag, "Readable");
  EXPECT_FALSE(at(w, "Level/CrateStack/Upper/Lid")->activeSelf());
  EXPECT_EQ(at(w, "UI")->layer, 5);
  // 20 ticks of 0.1 give the animation 2 seconds to reach its end.
  for (int i = 0; i < 20; ++i) w.tick(0.1);
  // Compares whole rotations because one rotation can be written as several sets of Euler angles,
  // above all past 90 degrees, so reading back the x angle might not give -100.
  EXPECT_LT(angleBetween(at(w, "Level/Crate2/Lid")->localRotation(), eulerToQuat(Vec3(-100, 0, 0))), 0.5f)
      << "opened by 100 degrees";
}
