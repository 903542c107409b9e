// A snapshot restored into the real Level 0: the level starts with it (or refuses it, keeps it
// aside and starts fresh), plays a few frames, saves, and the saved file starts the level again
// without being refused.
#include <filesystem>

#include "engine/files.hpp"
#include "engine/json_record.hpp"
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

void clearData() {
  for (auto& e : std::filesystem::directory_iterator(eng::dataDir()))
    std::filesystem::remove_all(e.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  soak::HeadlessGame& g = theGame();
  // Leave any level first: its way out saves it, over the input.
  if (!g.start("Sample")) fuzz::fail("the empty scene does not load");
  clearData();
  eng::writeFileAtomic(eng::dataDir() + "/" + kLevel + ".json", fuzz::text(data, size));
  g.takeProblems();
  if (!g.start(kLevel)) fuzz::fail("Level 0 does not start");
  if (!g.waitStarted()) fuzz::fail("Level 0 does not finish its start");
  for (int i = 0; i < 3; ++i) g.world().tick(0);
  const bool restored = refusal(g.takeProblems()).empty();
  if (!game::Global::LevelSaver) fuzz::fail("Level 0 has no snapshot keeper");
  if (!game::Global::LevelSaver->Save(kLevel)) fuzz::fail("Level 0 cannot save");
  const auto saved = eng::readFile(eng::dataDir() + "/" + kLevel + ".json");
  if (!saved) fuzz::fail("the save left no file");
  if (!g.start("Sample")) fuzz::fail("the empty scene does not load");
  eng::writeFileAtomic(eng::dataDir() + "/" + kLevel + ".json", *saved);
  g.takeProblems();
  if (!g.start(kLevel) || !g.waitStarted()) fuzz::fail("Level 0 does not start again");
  const std::string why = refusal(g.takeProblems());
  if (!why.empty())
    fuzz::fail(std::string("the level refuses its own save (input ") +
               (restored ? "restored" : "refused") + "): " + why + "\n" + *saved);
  return 0;
}
