// Seeds the game makes rather than ships: a snapshot of every level as it starts (as text and as
// a binary record) and the preferences those starts leave. make-corpus.sh puts them with the
// shipped content into the fuzz corpus.
//   papershards_fuzz_seeds OUT_DIR
#include <cstdio>
#include <filesystem>

#include "engine/files.hpp"
#include "engine/json_record.hpp"
#include "engine/prefs.hpp"
#include "runtime/global.hpp"
#include "soak/headless_game.hpp"
#include "state/level_saver.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  const std::string data = out + "/.data";
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  int made = 0;
  {
    soak::HeadlessGame g(data, true);
    for (const std::string& level : g.levels()) {
      if (!g.start(level) || !g.settle() || !game::Global::LevelSaver ||
          !game::Global::LevelSaver->Save(level)) {
        std::fprintf(stderr, "no snapshot of %s\n", level.c_str());
        return 1;
      }
      auto text = eng::readFile(data + "/" + level + ".json");
      eng::makeDirs(out + "/snapshot");
      eng::writeFileAtomic(out + "/snapshot/" + level + ".json", *text);
      // The same snapshot as a stored binary record.
      const auto bytes = eng::RecordJson::to_cbor(eng::RecordJson::parse(*text));
      eng::makeDirs(out + "/cbor");
      eng::writeFileAtomic(out + "/cbor/" + level + ".bytes",
                           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      ++made;
    }
    eng::prefs().setInt("sound", 1);
    eng::prefs().save();
  }
  if (auto p = eng::readFile(data + "/prefs.json")) {
    eng::makeDirs(out + "/prefs");
    eng::writeFileAtomic(out + "/prefs/prefs.json", *p);
    ++made;
  }
  std::filesystem::remove_all(data, ec);
  std::printf("fuzz seeds: %d files in %s\n", made, out.c_str());
  return 0;
}
