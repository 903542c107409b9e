// The content check of level scenes: the common roots and templates, each level script's
// declared needs, and walkthrough targets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/live_check.hpp"
#include "engine/content.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"
#include "levels/level_needs.hpp"
#include "levels/level_script.hpp"
#include "runtime/process.hpp"
#include "runtime/templates.hpp"

using namespace eng;
using game::NeedKind;
using testing::Contains;

namespace {

// A level script of the test's own, for needs the shipped levels do not have.
class LevelNeedsFixture : public ComponentT<LevelNeedsFixture, game::LevelScript> {};

// The initializer registers the needs before main runs, and ShippedContentPasses asserts the
// stored result. The needs are a mix: the fixture scene built further down meets some of them,
// such as Lever with at least 3 snap angles and the sound metal, and fails others, such as
// no_such_sound.
const bool kFixtureNeeds = game::RegisterLevelNeeds(
    "LevelNeedsFixture", {.level = {{"Lever", NeedKind::Turnable, 3}, {"Door", NeedKind::Draggable}},
                          .points = {"pointDoor"},
                          .subs = {"Caption"},
                          .cutscenes = {"csOpen"},
                          .sounds = {"no_such_sound", "metal"}});

// The built resources folder lies beside the program, so these tests read the content as it was
// built, not the source folder.
std::filesystem::path resources() { return std::filesystem::path(PAPER_BINARY).parent_path() / "resources"; }

// A file that cannot be opened gives an empty string rather than an error. An edit of that text
// then fails, because the text to replace is not found.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string level0() { return readFile(resources() / "Scenes/Level0.jsonc"); }

// Replaces the first `from` at or after the first `after`.
std::string edit(std::string text, const std::string& from, const std::string& to,
                 const std::string& after = "") {
  // A missing `after` passes its npos on to p, so it is reported by the same failure as a missing
  // `from`. The failure does not stop the test: the text comes back unchanged. This keeps a case
  // from passing or failing for the wrong reason once the content has been reworded.
  size_t at = after.empty() ? 0 : text.find(after);
  size_t p = at == std::string::npos ? at : text.find(from, at);
  if (p == std::string::npos) ADD_FAILURE() << "no '" << from << "' after '" << after << "'";
  else text.replace(p, from.size(), to);
  return text;
}

// Checks the whole content with the given texts laid over it, keyed by their path inside the
// resources folder. A path may replace a shipped file or add a new one. The library is built anew
// for each call, so cases do not build on each other's edits.
std::vector<std::string> check(const std::map<std::string, std::string>& files) {
  ContentLibrary lib(resources(), "content");
  for (auto& [path, text] : files) lib.setFile(path, text);
  ContentErrors errors;
  lib.checkAll(errors);
  return errors.lines();
}

}  // namespace

PAPER_REGISTER(LevelNeedsFixture) { t.base("LevelScript"); }

namespace {
// A level script that makes copies at start: one named for its number, one that repeats a name.
class LevelSpawnFixture : public ComponentT<LevelSpawnFixture, game::LevelScript> {
 public:
  // Leaves two nodes named "Box", the first one and the unnamed copy, and a single member of the
  // BoxCopy family. NamesMadeAtStart expects one fault for each of these. In a scene without a Box
  // nothing is made.
  void Init() override {
    if (Node* box = BN("Box")) {
      world()->instantiate(*box, box->parent())->name = "BoxCopy1";
      world()->instantiate(*box, box->parent());  // still "Box"
    }
  }
};
// The family asks for BoxCopy1 and BoxCopy2, but Init makes only the first. MadeAtStart puts the
// search for them off until the level has started; without it the plain content check would report
// both as missing.
const bool kSpawnNeeds = game::RegisterLevelNeeds(
    "LevelSpawnFixture", {.level = {{"Box"}, game::MadeAtStart(game::Family("BoxCopy", 1, 2))}});
}  // namespace

PAPER_REGISTER(LevelSpawnFixture) { t.base("LevelScript"); }

TEST(LevelNeeds, ShippedContentPasses) {
  // Reading the constant here shows a refused registration as such, before its effects turn up as
  // puzzling faults in the fixture tests.
  ASSERT_TRUE(kFixtureNeeds);
  EXPECT_EQ(check({}), std::vector<std::string>{});
  // The source folder, without the built sound clips, passes too.
  ContentLibrary src(std::filesystem::path(PAPER_SOURCE_DIR) / "content", "content");
  // A list of its own keeps the faults of the source folder apart from those of the built
  // resources.
  ContentErrors errors;
  src.checkAll(errors);
  EXPECT_EQ(errors.lines(), std::vector<std::string>{});
}

// Each case breaks one thing in the text of Level 0 and expects the exact line for it. For
// example, setting the snap of 'veslo' from 2 to 0 leaves it 1 snap angle where the script needs
// at least 2. Rewording a message in the checker means rewording it here.
TEST(LevelNeeds, EachFaultOfLevel0IsNamed) {
  const std::string file = "content/Scenes/Level0.jsonc: ";
  const std::string who = "the level script Level0 needs ";
  struct Case {
    std::string what, scene, message;
  } cases[] = {
      {"missing node", edit(level0(), "\"name\": \"Spyglass\"", "\"name\": \"Telescope\""),
       who + "a node 'Spyglass' under 'Level' (a pickable object)"},
      {"wrong kind", edit(level0(), "\"prefab\": \"KeyHole\", \"name\": \"KeyHole1\"", "\"prefab\": \"Key\", \"name\": \"KeyHole1\""),
       who + "the node 'KeyHole1' under 'Level' to be a trigger; it is a pickable object"},
      {"too few snaps", edit(level0(), "\"snap\": 2", "\"snap\": 0", "\"veslo\""),
       who + "the node 'veslo' under 'Level' to be a turnable object with at least 2 snap angles; it has 1 snap angle"},
      {"not interactive", edit(level0(), "\"prefab\": \"ShardCase\", \"name\": \"ocase1\"", "\"prefab\": \"View\", \"name\": \"ocase1\""),
       who + "the node 'ocase1' under 'Level' to be a draggable object; it is not an interactive object"},
      {"shard not pickable", edit(level0(), "\"prefab\": \"Shard\", \"name\": \"shard1\"", "\"prefab\": \"PushButton\", \"name\": \"shard1\""),
       who + "the node 'shard1' under 'Level' to be a shard; it is a button"},
      {"missing clip", edit(level0(), ", \"kryshka\"]", "]"),
       who + "an animation clip 'kryshka' on the animation player of 'Level'"},
      {"missing point", edit(level0(), "\"pointIsland\"", "\"pointIsle\""),
       who + "a point of view 'pointIsland' under 'Points' (did you mean 'pointIsle'?)"},
      {"missing effect", edit(level0(), "\"name\": \"Spark\"", "\"name\": \"Flare\""),
       who + "a node 'Spark' under 'Effects'"},
      {"missing cutscene", edit(level0(), "\"csEnd\"", "\"csFinish\""),
       who + "a cutscene 'csEnd' (an object with a Cutscene and a timeline player)"},
      {"missing common root", edit(level0(), "\"name\": \"Effects\"", "\"name\": \"Fx\""),
       "a level scene needs a root object 'Effects'"},
      {"no animation player", edit(level0(), "{ \"type\": \"Animation\", \"clips\": [\"boat\", \"arrowhint\", \"bottle\", \"kryshka\"] }", ""),
       "a level scene needs an animation player on its root object 'Level'"},
      {"camera without saver", edit(level0(), "{ \"type\": \"LevelSaver\" }", "{ \"type\": \"Container\" }"),
       "the main camera of a level scene needs a LevelSaver"},
  };
  // Contains is used instead of equality because one edit can cause further lines, such as
  // walkthrough steps that name the renamed node.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT(check({{"Scenes/Level0.jsonc", c.scene}}), Contains(file + c.message));
  }
  // A renamed node is one fault of the scene, besides the walkthrough steps that name it.
  auto lines = check({{"Scenes/Level0.jsonc", cases[0].scene}});
  // Only lines that begin with the scene's own path are counted; the walkthrough's lines begin
  // with another path. rfind with position 0 matches at the start only, and each match adds 1.
  int sceneFaults = 0;
  for (auto& l : lines) sceneFaults += l.rfind(file, 0) == 0;
  EXPECT_EQ(sceneFaults, 1) << testing::PrintToString(lines);
}

// Door and Lever are added so that they meet their needs, while csOpen is added as a bare node
// without a Cutscene. Caption is not added at all. The test therefore tells a missing node from a
// node of the wrong kind.
TEST(LevelNeeds, FixtureScriptSoundsCutscenesAndPoints) {
  std::string scene = edit(readFile(resources() / "Scenes/LevelTest.jsonc"),
                           "\"children\": [{ \"name\": \"Box\"",
                           "\"children\": [{ \"name\": \"Door\", \"components\": [{ \"type\": \"DragableSimple\", \"dtype\": \"isDragable\" }] },"
                           " { \"name\": \"Lever\", \"components\": [{ \"type\": \"DragableSimple\", \"dtype\": \"isRotable\", \"snap\": 4, \"minAngle\": 0, \"maxAngle\": 0 }] },"
                           " { \"name\": \"csOpen\" }, { \"name\": \"Box\"");
  // pointDoor is put under 'Points' without a POV component, so it is found by name but is not a
  // point of view.
  scene = edit(scene, "\"children\": [{ \"name\": \"pointStart\"", "\"children\": [{ \"name\": \"pointDoor\" }, { \"name\": \"pointStart\"");
  const std::string f = "content/Scenes/LevelNeedsFixture.jsonc: the level script LevelNeedsFixture needs ";
  // The whole list is compared, in order. This also proves that Door, Lever and the sound 'metal'
  // raise no fault, which a search for single lines would not show.
  EXPECT_EQ(check({{"Scenes/LevelNeedsFixture.jsonc", scene}}),
            (std::vector<std::string>{
                // A full circle of 4 steps has 4 angles: enough.
                f + "the node 'pointDoor' under 'Points' to be a point of view; it has no POV",
                f + "a node 'Caption' under 'Subs'",
                f + "the node 'csOpen' to be a cutscene; it has no Cutscene",
                f + "a sound 'no_such_sound' (content/Audio/no_such_sound.wav)",
            }));
}

TEST(LevelNeeds, NumberedScenesNeedAScriptAndOtherScenesAreLeftAlone) {
  // The text of LevelTest is reused under the name Level11. The number in the name is what makes
  // the checker ask for an ambience sound and a script of that name. Menu2 has no roots at all and
  // still gives no line, since it is not a level scene.
  std::string levelTest = readFile(resources() / "Scenes/LevelTest.jsonc");
  EXPECT_EQ(check({{"Scenes/Level11.jsonc", levelTest}, {"Scenes/Menu2.jsonc", "{\"roots\": []}"}}),
            (std::vector<std::string>{
                "content/Scenes/Level11.jsonc: the level scene needs its ambience, a sound 'level11' (content/Audio/level11.wav)",
                "content/Scenes/Level11.jsonc: a level scene needs a level script named 'Level11'; none is registered"}));
  // Every level scene shipped, each once.
  std::vector<std::string> levels;
  // The expected lines are built from the scenes found on disk, so a newly shipped level joins
  // this test without an edit here.
  for (const auto& e : std::filesystem::directory_iterator(resources() / "Scenes")) {
    const std::string name = e.path().filename().string();
    if (name.rfind("Level", 0) == 0)
      levels.push_back("content/Scenes/" + name +
                       ": the template 'Waiter' of a level scene needs the tag 'Waiter'");
  }
  // A directory is listed in no fixed order, while the checker's lines are compared in order, so
  // the expected ones are sorted first.
  std::sort(levels.begin(), levels.end());
  // Guards against a wrong or nearly empty folder, for which the expected list would shrink along
  // with the content.
  ASSERT_GE(levels.size(), 4u);
  // The replaced template has a name but no tag. The level scenes share it, so a single bad file
  // must give one line for each of them and no scene twice.
  EXPECT_EQ(check({{"Prefabs/Waiter.jsonc", "{\"name\": \"Waiter\"}"}}), levels);
}

TEST(LevelNeeds, WalkthroughStepsNameObjectsOfTheirScene) {
  std::string w =
      "{\"steps\": [\n"
      "  {\"tap\": \"pointBoat\"},\n"
      "  {\"tap\": \"Oar\"},\n"
      "  {\"use\": \"Key1\", \"on\": \"Lock\"},\n"
      "  {\"button\": \"BackButton\"},\n"
      "  {\"button\": \"Play\"},\n"
      "  {\"expectTask\": \"no such task is a scene fault\"}\n"
      "]}";
  EXPECT_EQ(check({{"Walkthroughs/Level0.jsonc", w}}),
            (std::vector<std::string>{
                "content/Walkthroughs/Level0.jsonc:3: step 2 (tap Oar): the scene Level0 has no node 'Oar'",
                "content/Walkthroughs/Level0.jsonc:4: step 3 (use Key1 on Lock): the scene Level0 has no node 'Lock'",
                "content/Walkthroughs/Level0.jsonc:6: step 5 (button Play): the scene Level0 and its level UI have no node 'Play'",
            }));
}

// Every name the Level 0 script looks up is in its declaration.
TEST(LevelNeeds, Level0DeclaresEveryNameItsScriptUses) {
  // The pointer is null when nothing is registered under the name, so the test must stop here
  // before it is dereferenced.
  const game::LevelNeeds* needs = game::FindLevelNeeds("Level0");
  ASSERT_NE(needs, nullptr);
  auto declared = game::AllNeededNames(*needs);
  std::set<std::string> all(declared.begin(), declared.end());
  std::string source = readFile(std::filesystem::path(PAPER_SOURCE_DIR) / "src/levels/level0.cpp");
  // Skip the declaration itself.
  size_t rules = source.find("class Level0");
  ASSERT_NE(rules, std::string::npos);
  // The declaration lies above the class. Left in, its names could be counted as used, and the
  // comparison would partly check the declaration against itself.
  source = source.substr(rules);
  // Finds calls whose first argument is a string literal; a name put together at run time is not
  // seen. The name is group 2 here and group 1 in the pattern for comparisons. The patterns
  // contain a bracket followed by a quote, which would end a plain raw string, so they need the
  // delimiter re.
  std::regex call(R"re(\b(BN|Lock|Unlock|Dslock|Dsunlock_[drt]|findChild|Play|play|PlaySfx|Is|GetPos|GetAngle|GetAngleSnap)\("([^"]+)")re");
  std::regex compared(R"re(->name == "([^"]+)")re");
  std::set<std::string> used;
  // The iterator `end`, default-constructed, marks the end of the matches. The set keeps each name
  // once, so the lower limit of 20 counts different names, not calls.
  for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) used.insert((*it)[2]);
  for (std::sregex_iterator it(source.begin(), source.end(), compared), end; it != end; ++it) used.insert((*it)[1]);
  EXPECT_GE(used.size(), 20u);  // the scan still finds the script's names
  for (auto& name : used) EXPECT_TRUE(all.count(name)) << "Level0 uses '" << name << "' but does not declare it";
}

// The started level: crafted scenes on which the finger rule, the snap states, the UI's nodes,
// numbered families and unique names each fail. A case starts only the scene it is about.
namespace {
// The content check comes first and the started check adds to the same list, so the result can
// hold faults of both kinds. An empty list means that the content passed before the start and the
// level passed after it.
std::vector<std::string> checkStarted(const std::map<std::string, std::string>& files,
                                      const std::string& scene) {
  auto lib = std::make_shared<ContentLibrary>(resources(), "content");
  for (auto& [path, text] : files) lib->setFile(path, text);
  ContentErrors errors;
  lib->checkAll(errors);
  app::checkStartedLevel(lib, errors, scene);
  // The template loader is static state and would outlast this call. Clearing it keeps the next
  // test from loading templates through this call's library.
  game::Templates::SetLoader(nullptr);
  return errors.lines();
}
std::string sandbox() { return readFile(resources() / "Scenes/LevelSandbox.jsonc"); }

// The list becomes the test parameters, so it is read before the tests run, not inside one of
// them.
std::vector<std::string> shippedLevels() { return app::levelScenes(ContentLibrary(resources(), "content")); }
}  // namespace

// One case per shipped level, so that the levels are started side by side.
class StartedShippedLevel : public testing::TestWithParam<std::string> {};

// No file is replaced, so each case still checks the whole shipped content before it starts its
// own scene.
TEST_P(StartedShippedLevel, Passes) { EXPECT_EQ(checkStarted({}, GetParam()), std::vector<std::string>{}); }

// The scene name becomes part of the test name. GoogleTest allows only letters, digits and
// underscores there, and each name once, so a scene file name with other characters would break
// this.
INSTANTIATE_TEST_SUITE_P(StartedLevelCheck, StartedShippedLevel, testing::ValuesIn(shippedLevels()),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(StartedLevelCheck, FingerRuleAndSnapStatesFailOnCraftedScenes) {
  using testing::HasSubstr;
  // The path ends in a colon because the line number follows it directly, as in "4: step 1".
  const std::string walk = "content/Walkthroughs/LevelSandbox.jsonc:";
  struct Case {
    std::string what, scene, fault;
  } cases[] = {
      {"too small for a finger", edit(sandbox(), "\"size\": [0.4, 0.4, 0.1]", "\"size\": [0.12, 0.12, 0.1]"),
       walk + "4: step 1 (tap Button): from 'pointStart', the widest place a finger can press 'Button' is"},
      {"a point marker in front",
       edit(sandbox(), "\"children\": [\n        {\n          \"name\": \"pointStart\"",
            "\"children\": [\n        { \"name\": \"pointBlock\", \"position\": [-0.45, 0.85, -1.4],"
            " \"components\": [{ \"type\": \"SphereCollider\", \"radius\": 0.1 }, { \"type\": \"POV\" }] },\n"
            "        {\n          \"name\": \"pointStart\""),
       walk + "6: step 3 (tap Key): from 'pointStart', the point of view 'pointBlock' lies in front of 'Key'"},
      {"a snap state behind the lock", edit(sandbox(), "\"position\": [1.5, 0.7, -0.2]", "\"position\": [1.0, 0.7, -0.2]"),
       "content/Scenes/LevelSandbox.jsonc: 'Slider' at snap position 0 cannot be pressed by a finger from any point of view the player can get to: from 'pointStart', the interactive object 'Lock' lies in front of 'Slider'"},
  };
  // The three cases cover a button shrunk from 0.4 to 0.12, a point marker placed before the Key,
  // and a Slider moved from x 1.5 to 1.0 so that the Lock covers it at snap position 0. The first
  // two are faults of walkthrough steps, the third of the scene itself.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto lines = checkStarted({{"Scenes/LevelSandbox.jsonc", c.scene}}, "LevelSandbox");
    bool found = false;
    // Only the start of the line is compared. The first message goes on with a measured width
    // after "is", and that part is left free.
    for (auto& l : lines) found = found || l.rfind(c.fault, 0) == 0;
    EXPECT_TRUE(found) << testing::PrintToString(lines);
  }
}

// The oar of Level 0 on the island as it was: a square ground box reaching past the shore.
TEST(StartedLevelCheck, Level0sOarUnderTheIslandIsAFault) {
  // Replaces the first mesh collider in the file. Should another object with a mesh collider be
  // put before the island, the edit would hit that one instead, and no line would name the island.
  std::string scene = edit(level0(), "{ \"type\": \"MeshCollider\" },", "{ \"type\": \"BoxCollider\", \"size\": [22, 1.2, 22] },");
  auto lines = checkStarted({{"Scenes/Level0.jsonc", scene}}, "Level0");
  bool oar = false;
  // A line counts only if it names both the oar and the island; its wording may change freely.
  for (auto& l : lines) oar = oar || (l.find("'veslo'") != std::string::npos && l.find("'Island'") != std::string::npos);
  EXPECT_TRUE(oar) << testing::PrintToString(lines);
}

TEST(StartedLevelCheck, UINodesFamiliesAndUniqueNames) {
  // The old-film overlay without its panel group.
  EXPECT_THAT(check({{"Scenes/Level0.jsonc", edit(level0(), "{ \"type\": \"CanvasGroup\", \"blocksRaycasts\": false },", "")}}),
              Contains("content/Scenes/Level0.jsonc: a level scene needs under 'Subs' a node 'oldfilm' to have a CanvasGroup"));
  // The subtitle line without its box.
  EXPECT_THAT(check({{"Scenes/Level0.jsonc", edit(level0(), ", \"backdrop\": [1, 0.97, 0.88, 0.92]", "")}}),
              Contains("content/Scenes/Level0.jsonc: a level scene needs under 'Subs' a node 'Sub' to have a Text with a backdrop"));
  // Level 0 already has a node 'Hull', so renaming the bench makes a second one under 'Level'.
  EXPECT_THAT(check({{"Scenes/Level0.jsonc", edit(level0(), "\"name\": \"Bench\"", "\"name\": \"Hull\"")}}),
              Contains("content/Scenes/Level0.jsonc: the name 'Hull' is used by 2 nodes under 'Level'; each name there is used once"));
  // Both ends of the range belong to the family: 1 to 3 gives three names.
  game::NodeNeed family = game::Family("Jbutton", 1, 3, NeedKind::Button);
  EXPECT_EQ(game::NeedNames(family), (std::vector<std::string>{"Jbutton1", "Jbutton2", "Jbutton3"}));
}

// Every node the level UI looks up by name is one the content check holds the template to, and
// a node the table names missing from the template is a fault.
TEST(StartedLevelCheck, TheLevelUIsLookupsAreAllChecked) {
  // Only the part after the last slash is kept, since the source looks nodes up by their bare
  // name: 'UI/PauseMenu' becomes 'PauseMenu'. For a path without a slash, npos + 1 wraps to 0 and
  // the whole name is kept.
  std::set<std::string> checked;
  for (auto& p : game::LevelUINodePaths()) checked.insert(p.substr(p.rfind('/') + 1));
  std::string source = readFile(std::filesystem::path(PAPER_SOURCE_DIR) / "src/frontend/level_ui.cpp");
  std::regex call(R"re(\b(need|panel)\([a-z]+, "([^"]+)"\))re");
  int found = 0;
  for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it, ++found)
    EXPECT_TRUE(checked.count((*it)[2])) << "LevelUI looks up '" << (*it)[2] << "', which the content check does not know";
  // If the lookup helpers are renamed, the pattern matches nothing and the loop checks nothing.
  // This limit turns that into a failure.
  EXPECT_GE(found, 10);
  std::string ui = readFile(resources() / "Prefabs/CameraUI.jsonc");
  // The fault lies in the template but is reported against the scenes that use it, so Level0's
  // line is looked for.
  EXPECT_THAT(check({{"Prefabs/CameraUI.jsonc", edit(ui, "\"name\": \"PauseMenu\"", "\"name\": \"Pause\"")}}),
              Contains("content/Scenes/Level0.jsonc: the template 'CameraUI' of a level scene needs a node 'UI/PauseMenu' with a CanvasGroup"));
}

// Names made while the level starts are checked once it has started: a family member that was
// not made, and a copy that repeats a name under "Level".
TEST(StartedLevelCheck, NamesMadeAtStart) {
  ASSERT_TRUE(kSpawnNeeds);
  // The LevelTest text is stored under the fixture's name, which is how the scene comes to be
  // checked against the needs of LevelSpawnFixture.
  std::string scene = readFile(resources() / "Scenes/LevelTest.jsonc");
  const std::string f = "content/Scenes/LevelSpawnFixture.jsonc: ";
  EXPECT_EQ(check({{"Scenes/LevelSpawnFixture.jsonc", scene}}), std::vector<std::string>{})
      << "nothing made at start is looked for before the start";
  auto lines = checkStarted({{"Scenes/LevelSpawnFixture.jsonc", scene}}, "LevelSpawnFixture");
  // The message gives the whole range and then only the members not found, so BoxCopy1 must not be
  // listed as missing.
  EXPECT_THAT(lines, Contains(f + "the level script LevelSpawnFixture needs the nodes 'BoxCopy1' to 'BoxCopy2' under 'Level'; missing: 'BoxCopy2'"));
  EXPECT_THAT(lines, Contains(f + "the name 'Box' is used by 2 nodes under 'Level'; each name there is used once"));
}
