// The content check of origami figures, on the fixture level's content edited to break it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content.hpp"

using namespace eng;
using testing::Contains;
using testing::HasSubstr;

namespace {

// Lays edited file texts over the resources directory next to the PAPER_BINARY program, runs the
// library's full check and keeps just the error lines that mention an origami figure. The edits
// are literal text replacements on files read from disk, held in memory by the library, so the
// files themselves stay as they are. With no edits the list must be empty, and the other tests
// rest on that: a fault they find comes from their edit. They depend on the exact spelling and
// spacing of the fixture files, because a pattern that is not found changes nothing.
std::filesystem::path resources() {
  return std::filesystem::path(PAPER_BINARY).parent_path() / "resources";
}

std::string readFile(const std::string& rel) {
  std::ifstream in(resources() / rel);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The search resumes after the inserted text, so a replacement that contains the pattern, or forms
// it anew, is not replaced again. The pattern must not be empty, as an empty one matches at every
// position and the loop would not end.
std::string edit(std::string text, const std::string& from, const std::string& to) {
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
  return text;
}

std::vector<std::string> origamiFaults(const std::map<std::string, std::string>& files) {
  ContentLibrary lib(resources(), "content");
  for (auto& [path, text] : files) lib.setFile(path, text);
  ContentErrors errors;
  lib.checkAll(errors);
  std::vector<std::string> out;
  for (auto& l : errors.lines())
    if (l.find("origami figure") != std::string::npos) out.push_back(l);
  return out;
}

const std::string kScene = "Scenes/LevelOrigami.jsonc";
const std::string kFig = "content/Scenes/LevelOrigami.jsonc: origami figure ";

TEST(OrigamiCheck, TheFixtureLevelsFiguresPass) { EXPECT_THAT(origamiFaults({}), testing::IsEmpty()); }

TEST(OrigamiCheck, ABoardOrHolderThatLeavesSamplesUncoveredIsRefused) {
  // Without the wall behind them, so that what the boards leave uncovered sees nothing at all.
  std::string scene = edit(readFile(kScene), R"({"type": "BoxCollider", "size": [0.1, 3, 8]})",
                           R"({"type": "Light"})");
  std::string board = readFile("Prefabs/OrigamiBoard.jsonc");
  auto faults = origamiFaults({{kScene, scene},
                               {"Prefabs/OrigamiBoard.jsonc", edit(board, "[0.02, 1.0, 1.0]", "[0.02, 0.6, 0.6]")}});
  EXPECT_THAT(faults, Contains(HasSubstr(kFig + "'origamiFigure2': ")));
  // The number of uncovered samples is left out of the expected text, so the test does not hang on
  // the exact geometry.
  EXPECT_THAT(faults, Contains(HasSubstr("of the 100 match samples see nothing on the figure's side")));
  std::string holder = readFile("Prefabs/OrigamiReference.jsonc");
  // Both numbers shrink together and keep their ratio of one to two: 0.28 and 0.56 become 0.15 and
  // 0.3.
  faults = origamiFaults({{kScene, scene}, {"Prefabs/OrigamiReference.jsonc", edit(edit(holder, "0.28", "0.15"), "0.56", "0.3")}});
  EXPECT_THAT(faults, Contains(HasSubstr("see nothing on the reference figure: its holder must lie "
                                         "under the whole sample grid")));
}

TEST(OrigamiCheck, NamesPiecesHolderAndFigureFileAreChecked) {
  std::string scene = readFile(kScene);
  struct Case {
    std::map<std::string, std::string> files;
    std::string fault;
  };
  // Both pieces lie unturned at angle 0, with 1b facing the other way: the quaternion (0, 1, 0, 0)
  // is half a turn about y. The adjacent literals join into one JSON text.
  const std::string startPose =
      R"({"shapes":[{"name":"origamiFigure1","rot":{"x":0.7071068,"y":-0.7071068,"z":0,"w":0},)"
      R"("pos":{"x":-0.012,"y":0,"z":0},"angle":0},)"
      R"({"name":"origami.1a","rot":{"x":0,"y":0,"z":0,"w":1},"pos":{"x":-0.1,"y":0,"z":0},"angle":0},)"
      R"({"name":"origami.1b","rot":{"x":0,"y":1,"z":0,"w":0},"pos":{"x":0.1,"y":0,"z":0},"angle":0}]})";
  const std::vector<Case> cases = {
      {{{kScene, edit(scene, "\"origami.1b\"", "\"origami.1a2\"")}},
       kFig + "'origamiFigure1': the piece name 'origami.1a' is part of 'origami.1a2': the match "
              "test would take one for the other"},
      {{{kScene, edit(scene, "\"origami.3c\"", "\"paper.3c\"")}},
       kFig + "'origamiFigure3': the piece 'paper.3c' must be named \"origami.\"..."},
      {{{kScene, edit(scene, "\"origami.2b\"", "\"origami.2z\"")}},
       kFig + "'origamiFigure2': its figure file has no entry for the piece 'origami.2z'"},
      {{{kScene, edit(scene, "\"Reference_origamiFigure1\"", "\"Reference_figure1\"")}},
       kFig + "'origamiFigure1': needs a reference holder 'Reference_origamiFigure1' under 'Level' "
              "with a mesh and a collider"},
      {{{kScene, edit(scene, "\"rotAxis\": 2", "\"rotAxis\": 1")}},
       kFig + "'origamiFigure1': the piece 'origami.1a' needs a draggable of kind isRotable with "
              "rotAxis 2 (its hinge) and isOrigami set"},
      {{{"LevelOrigami/origamiFigure2.shape.json", "{\"shapes\": 2}"}},
       kFig + "'origamiFigure2': content/LevelOrigami/origamiFigure2.shape.json is not a figure "
              "file: shapes: expected an array"},
      {{{"LevelOrigami/origamiFigure1.shape.json", startPose}},
       kFig + "'origamiFigure1': already matches its target as it starts"},
  };
  // Contains gets a plain string here, so one whole line must equal the fault, while further lines
  // that an edit brings about are allowed.
  for (const Case& c : cases) EXPECT_THAT(origamiFaults(c.files), Contains(c.fault));
}

}  // namespace
