// A snapshot restored into the real Level 0: the level starts with it (or refuses it, keeps it
// aside and starts fresh), plays a few frames, saves, and the saved file starts the level again
// without being refused.
#include <filesystem>
#include <functional>
#include <unordered_set>

#include "engine/files.hpp"
#include "engine/json_record.hpp"
#include "engine/prefs.hpp"
#include "engine/world.hpp"
#include "fuzz_target.hpp"
#include "runtime/global.hpp"
#include "soak/headless_game.hpp"
#include "state/level_saver.hpp"

namespace {

constexpr const char* kLevel = "Level0";

soak::HeadlessGame& theGame() {
  static soak::HeadlessGame* g = [] {
    auto* made = new soak::HeadlessGame(fuzz::scratchDir() + "/data", true);
    return made;
  }();
  return *g;
}

// The log line of a refused snapshot, or "".
std::string refusal(const std::vector<std::string>& problems) {
  for (const std::string& p : problems)
    if (p.find("is not usable") != std::string::npos) return p;
  return "";
}

// Saves already shown to start the level again without refusal, with the preferences they were
// shown under. Most inputs are refused, and the fresh level's save is then the same file each
// time: starting the level from it once answers for all of them. Kept as hashes, a few bytes each.
std::unordered_set<size_t>& verifiedSaves() {
  static std::unordered_set<size_t> saves;
  return saves;
}

size_t withPrefs(const std::string& save) {
  std::string key = save;
  for (const auto& [name, value] : eng::prefs().values())
    key += "\n" + name + "=" + std::to_string(value);
  return std::hash<std::string>{}(key);
}

// Text the level's reader refuses before it looks at the level (not a snapshot record, or of
// another version) is refused the same way whatever it holds: the level keeps the file aside and
// starts fresh. That start is checked with the first such input; later ones are read as the
// level reads them and go no further. The version is the level's, learnt from a fresh start.
int32_t levelVersion(soak::HeadlessGame& g) {
  static const int32_t v = [&] {
    if (!g.start(kLevel) || !g.waitStarted()) fuzz::fail("Level 0 does not start");
    if (!game::Global::LevelSaver) fuzz::fail("Level 0 has no snapshot keeper");
    return game::Global::LevelSaver->version;
  }();
  return v;
}
bool refusalOfUnreadChecked = false;

void clearData() {
  for (auto& e : std::filesystem::directory_iterator(eng::dataDir()))
    std::filesystem::remove_all(e.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  soak::HeadlessGame& g = theGame();
  const int32_t version = levelVersion(g);
  // Leave any level first: its way out saves it, over the input.
  if (!g.start("Sample")) fuzz::fail("the empty scene does not load");
  clearData();
  eng::writeFileAtomic(eng::dataDir() + "/" + kLevel + ".json", fuzz::text(data, size));
  game::LevelSaver::AllData read;
  bool found = false;
  const bool unread = !game::LevelSaver::Read(kLevel, version, read, found).empty();
  if (unread && refusalOfUnreadChecked) return 0;
  g.takeProblems();
  if (!g.start(kLevel)) fuzz::fail("Level 0 does not start");
  if (!g.waitStarted()) fuzz::fail("Level 0 does not finish its start");
  for (int i = 0; i < 3; ++i) g.world().tick(0);
  const bool restored = refusal(g.takeProblems()).empty();
  if (unread) {
    if (restored) fuzz::fail("the level took a snapshot its reader refuses");
    refusalOfUnreadChecked = true;
  }
  if (!game::Global::LevelSaver) fuzz::fail("Level 0 has no snapshot keeper");
  if (!game::Global::LevelSaver->Save(kLevel)) fuzz::fail("Level 0 cannot save");
  const auto saved = eng::readFile(eng::dataDir() + "/" + kLevel + ".json");
  if (!saved) fuzz::fail("the save left no file");
  const size_t key = withPrefs(*saved);
  if (verifiedSaves().count(key)) return 0;
  if (!g.start("Sample")) fuzz::fail("the empty scene does not load");
  eng::writeFileAtomic(eng::dataDir() + "/" + kLevel + ".json", *saved);
  g.takeProblems();
  if (!g.start(kLevel) || !g.waitStarted()) fuzz::fail("Level 0 does not start again");
  const std::string why = refusal(g.takeProblems());
  if (!why.empty())
    fuzz::fail(std::string("the level refuses its own save (input ") +
               (restored ? "restored" : "refused") + "): " + why + "\n" + *saved);
  verifiedSaves().insert(key);
  return 0;
}
