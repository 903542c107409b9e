// Seeds the game makes rather than ships: a snapshot of every level as it starts (as text and as
// a binary record), the preferences those starts leave, and short pieces of every recorded
// solution and of the big snapshots (a whole one is hundreds of kB, and a fuzzer's pace goes
// with the input's size). make-corpus.sh puts them with the shipped content into the fuzz corpus.
//   papershards_fuzz_seeds OUT_DIR
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/files.hpp"
#include "engine/json_record.hpp"
#include "engine/prefs.hpp"
#include "engine/resources.hpp"
#include "runtime/global.hpp"
#include "soak/headless_game.hpp"
#include "state/level_saver.hpp"
#include "state/recorder.hpp"

namespace {

// Four pieces of a solution, each its first 30 frames from a quarter of the way on, with the
// tasks and touches of that time.
int writePieces(const std::string& level, const std::string& text, const std::string& out) {
  game::Recorder::Steps whole;
  try {
    whole = game::Recorder::ParseSteps(text);
  } catch (const std::exception&) {
    return 0;
  }
  const size_t n = whole.track.size();
  int made = 0;
  for (size_t k = 0; k < 4 && n > 0; ++k) {
    const size_t from = k * n / 4, to = std::min(n, from + 30);
    game::Recorder::Steps piece;
    piece.track.assign(whole.track.begin() + static_cast<long>(from),
                       whole.track.begin() + static_cast<long>(to));
    const double t0 = piece.track.front().tm, t1 = piece.track.back().tm;
    for (const auto& t : whole.tasks)
      if (t.t >= t0 && t.t <= t1) piece.tasks.push_back(t);
    for (const auto& t : whole.touches)
      if (t.tm >= t0 && t.tm <= t1) piece.touches.push_back(t);
    eng::makeDirs(out + "/solution");
    eng::writeFileAtomic(out + "/solution/" + level + "_" + std::to_string(k) + ".json",
                         eng::toJsonText(piece));
    ++made;
  }
  return made;
}

// Pieces of a level's snapshot: all of it but its nodes, and 60 nodes from each quarter of them.
// A whole one of a big level is over half a MB.
int writeSnapshotPieces(const std::string& level, const std::string& text, const std::string& out) {
  game::LevelSaver::AllData whole;
  try {
    whole = eng::parseRecord<game::LevelSaver::AllData>(text);
  } catch (const std::exception&) {
    return 0;
  }
  const size_t n = whole.level.size();
  if (n <= 120) return 0;
  for (size_t k = 0; k < 4; ++k) {
    game::LevelSaver::AllData piece = whole;
    const size_t from = k * n / 4, to = std::min(n, from + 60);
    piece.level.assign(whole.level.begin() + static_cast<long>(from),
                       whole.level.begin() + static_cast<long>(to));
    const std::string name = level + "_piece" + std::to_string(k);
    const std::string pieceText = eng::toJsonText(piece);
    eng::writeFileAtomic(out + "/snapshot/" + name + ".json", pieceText);
    const auto bytes = eng::RecordJson::to_cbor(eng::RecordJson::parse(pieceText));
    eng::writeFileAtomic(out + "/cbor/" + name + ".bytes",
                         std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  return 8;
}

}  // namespace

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
      made += writeSnapshotPieces(level, *text, out);
      if (auto track = eng::loadResourceText(level + "/track"))
        made += writePieces(level, *track, out);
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
