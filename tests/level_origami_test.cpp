// The origami fixture level: played to its end by folds, its hints and reopenings, a
// half-folded figure kept by a snapshot, and the figure-file command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/content_setup.hpp"
#include "app/make_shapes.hpp"
#include "app/platform.hpp"
#include "autoplay/autoplayer.hpp"
#include "engine/content.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/resources.hpp"
#include "engine/world.hpp"
#include "origami/fold_plan.hpp"
#include "origami/origami.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/templates.hpp"
#include "startup/run_state.hpp"
#include "state/level_saver.hpp"
#include "level_play.hpp"
#include "temp_dir.hpp"
#include "util/utils.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

using OrigamiRun = level_play::LevelRun;

// Plays the level's walkthrough, edited by `from` -> `to` when given.
OrigamiRun play(bool hints = false, bool reopen = false, const std::string& from = "",
                const std::string& to = "") {
  return level_play::Play("LevelOrigami", {.hints = hints, .reopen = reopen}, from, to, 15);
}

std::vector<std::string> starting(const OrigamiRun& run, const std::string& head) {
  return level_play::LinesStarting(run, head);
}

// Removes the preferences and the saved level, so that a run starts from the beginning. Without
// it, progress left by an earlier play in the same process could carry over and change which tasks
// are still to be done.
void fresh() {
  prefs().deleteAll();
  Utils::DeleteSaved("LevelOrigami");
}

// The vector fixes the order of the tasks as well as their number.
TEST(LevelOrigami, AllThreeFiguresAreFoldedByGesturesAndTheLevelEnds) {
  fresh();
  OrigamiRun run = play();
  ASSERT_EQ(run.result, autoplay::Autoplayer::Result::LevelEnded) << run.finalLine;
  EXPECT_EQ(starting(run, "task completed: "),
            (std::vector<std::string>{"task completed: figure1", "task completed: figure2",
                                      "task completed: figure3"}));
}

// The first play has hints on and expects one replay for each of the three figures, each leaving
// the level as it was. The second is reopened from its snapshot twice and must still complete
// exactly three tasks, so a finished figure is not completed again after a reopening.
TEST(LevelOrigami, HintsReplayTheFoldsAndReopeningKeepsTheFolds) {
  fresh();
  OrigamiRun hints = play(true, false);
  ASSERT_EQ(hints.result, autoplay::Autoplayer::Result::LevelEnded) << hints.finalLine;
  std::vector<std::string> replayed;
  for (auto& l : starting(hints, "autoplay: hint for task '"))
    if (l.find("replayed; the level is as it was") != std::string::npos) replayed.push_back(l);
  EXPECT_EQ(replayed.size(), 3u);
  fresh();
  OrigamiRun reopen = play(false, true);
  ASSERT_EQ(reopen.result, autoplay::Autoplayer::Result::LevelEnded) << reopen.finalLine;
  EXPECT_EQ(starting(reopen, "autoplay: reopened LevelOrigami from its snapshot").size(), 2u);
  EXPECT_EQ(starting(reopen, "task completed: ").size(), 3u);
}

// Each case edits the walkthrough text and expects the last line of the run. The text to replace
// must match the file exactly, line breaks and indentation included. The cases are a fold that is
// refused, a fold that should be refused but succeeds, and a fold of something that is not an
// origami piece.
TEST(LevelOrigami, AFoldStepNamesTheRefusedPiece) {
  struct Case {
    const char *from, *to, *last;
  };
  const Case cases[] = {
      // Without opening the wide flap first, the left one stays trapped under it.
      {R"({ "fold": "origami.2a", "refused": true },
    { "fold": "origami.2b" },
    { "fold": "origami.2a" },)",
       R"({ "fold": "origami.2a" },)",
       "autoplay: failed at step 9 (fold origami.2a): the fold of 'origami.2a' was refused at "
       "-180 degrees; it stays at -180 degrees"},
      {R"({ "fold": "origami.2a", "refused": true },)", R"({ "fold": "origami.2b", "refused": true },)",
       "autoplay: failed at step 9 (fold origami.2b (refused)): 'origami.2b' folded over, but its "
       "fold should have been refused"},
      {R"({ "tap": "PointFigure1" },)", R"({ "tap": "PointFigure1" }, { "fold": "Wall" },)",
       "autoplay: failed at step 2 (fold Wall): 'Wall' is not an origami piece"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    // A case that fails midway has already folded some pieces, so the state is cleared before each
    // case and not just once.
    fresh();
    OrigamiRun run = play(false, false, c.from, c.to);
    EXPECT_EQ(run.finalLine, c.last);
  }
}

// --- a half-folded figure through a snapshot ---

// A rotation as its matrix: q and -q are the same turn (the restore rebuilds turns from their
// angles and may give either), and the same matrix.
struct Pose {
  Vec3 p;
  glm::mat3 r;
  Vec3 s;
  // The angle the draggable itself keeps, compared besides the rotation because a restore has to
  // bring back both. Nodes without a DragableSimple hold 0.
  float angle;
};

// Collects the root and the nodes below it in the order visit reaches them. Two lists can be
// compared by index only if both scenes have the same tree, so the root must exist and the figures
// must be taken in the same order.
std::vector<Pose> figurePoses(Node* level, const std::string& root) {
  std::vector<Pose> out;
  level->findChild(root)->visit([&](Node& n) {
    auto* d = n.get<game::DragableSimple>();
    out.push_back({n.localPosition(), glm::mat3_cast(n.localRotation()), n.localScale(),
                   d ? d->Angle : 0.f});
  });
  return out;
}

// Ticks until CheckCoroutines gives true and no node tagged Waiter is left, for at most 600 ticks.
// A failed load ends only this function, not the calling test, which is why the caller asserts the
// level itself.
void startLevel(World& w) {
  ASSERT_TRUE(w.loadSceneNow("LevelOrigami"));
  for (int i = 0; i < 600; ++i) {
    w.tick(0);
    // The first three ticks never end the wait, so a world that looks idle before its start has
    // got going is not taken for a started one.
    if (i > 2 && game::CP::CheckCoroutines() && w.findWithTag("Waiter").empty()) break;
  }
}

TEST(LevelOrigami, AHalfFoldedFigureComesBackExactlyFromItsSnapshot) {
  fresh();
  TempDir data;
  // The data directory is a setting of the whole process. The old one is kept so that it can be
  // put back at the end; in between, the snapshot goes to the temporary folder.
  std::string before = eng::dataDir();
  setDataDir(data.path);
  setResourcesDir(app::contentRoot().string());
  auto lib = std::make_shared<ContentLibrary>(app::contentRoot(), "content");
  std::vector<Pose> folded;
  {
    // The block ends the first world before the second is made. Besides the snapshot, only the
    // library and the noted poses are carried across.
    World w;
    w.fixedDeltaTime = 1.0 / 60.0;
    app::installGameContent(w, lib);
    startLevel(w);
    Node* level = game::Global::Level.get();
    ASSERT_TRUE(level);
    // Two of the four flaps of figure 3 and one of figure 2 folded by the fold rules.
    for (const char* piece : {"origami.3a", "origami.3c", "origami.2b"})
      ASSERT_TRUE(game::PlayFold(*level->findChild(piece)->get<game::Origami>(), -180).reached);
    // Figure 3 first, then figure 2. The second world is read in the same order, or the indexes
    // would pair different nodes.
    folded = figurePoses(level, "origamiFigure3");
    auto f2 = figurePoses(level, "origamiFigure2");
    folded.insert(folded.end(), f2.begin(), f2.end());
    ASSERT_TRUE(game::Global::LevelSaver->Save("LevelOrigami"));
  }
  // Clears the run state kept outside the world, so that the folds found in the second world have
  // to come from the snapshot.
  game::ResetRunState();
  World w;
  w.fixedDeltaTime = 1.0 / 60.0;
  app::installGameContent(w, lib);
  startLevel(w);
  Node* level = game::Global::Level.get();
  ASSERT_TRUE(level);
  std::vector<Pose> back = figurePoses(level, "origamiFigure3");
  auto f2 = figurePoses(level, "origamiFigure2");
  back.insert(back.end(), f2.begin(), f2.end());
  // Stops the test when the sizes differ, because the loop below indexes both lists by the same
  // number.
  ASSERT_EQ(back.size(), folded.size());
  for (size_t i = 0; i < back.size(); ++i) {
    // Exact values (a zero may come back with the other sign: the same number).
    EXPECT_TRUE(back[i].p == folded[i].p && back[i].r == folded[i].r && back[i].s == folded[i].s &&
                back[i].angle == folded[i].angle)
        << "node " << i << " of the two figures";
  }
  game::Templates::SetLoader(nullptr);
  setDataDir(before);
  fresh();
}

// --- the figure-file command ---

std::string slurp(const fs::path& p) {
  // Binary mode keeps line ends as they are, which a byte-for-byte comparison needs. A file that
  // is missing gives an empty string.
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(MakeShapes, FigureFilesAreRemadeByteForByteFromTheirFoldPlans) {
  TempDir out;
  // Runs the built program through the shell, with the paths in quotes so that spaces do not split
  // them. The figures go to a temporary folder, so the shipped files are only compared, never
  // overwritten.
  std::string cmd = std::string("'") + PAPER_BINARY + "' --make-shapes --scene LevelOrigami" +
                    " --authoring-dir '" + out.path + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::vector<std::string> first;
  // The first run's files are read into memory now, because the second run writes to the same
  // paths.
  for (int n = 1; n <= 3; ++n) first.push_back(slurp(out / ("LevelOrigami/origamiFigure" + std::to_string(n) + ".shape.json")));
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  fs::path shipped = fs::path(PAPER_SOURCE_DIR) / "content" / "LevelOrigami";
  for (int n = 1; n <= 3; ++n) {
    std::string name = "origamiFigure" + std::to_string(n) + ".shape.json";
    SCOPED_TRACE(name);
    // Two missing files would both read as empty and compare equal, so the first run must have
    // produced something.
    EXPECT_FALSE(first[n - 1].empty());
    EXPECT_EQ(slurp(out / ("LevelOrigami/" + name)), first[n - 1]) << "a second run differs";
    EXPECT_EQ(slurp(shipped / name), first[n - 1])
        << "the shipped figure file is stale: run papershards --make-shapes --scene LevelOrigami";
  }
}

TEST(MakeShapes, APlanThatCannotBePlayedSaysWhichFoldAndWritesNoFile) {
  TempDir content, out;
  // The test deletes and rewrites plans, so it works on a copy of the content and leaves the
  // source folder alone.
  fs::copy(fs::path(PAPER_SOURCE_DIR) / "content", content.path, fs::copy_options::recursive);
  auto plan = [&](int n) {
    return content / ("LevelOrigami/origamiFigure" + std::to_string(n) + ".plan.jsonc");
  };
  for (int n = 1; n <= 3; ++n)
    fs::remove(content / ("LevelOrigami/origamiFigure" + std::to_string(n) + ".shape.json"));
  // Figure 2's left flap, under the wide right one, cannot be opened again.
  std::ofstream(plan(2)) << R"({"folds": [{"piece": "origami.2a", "angle": -180},
    {"piece": "origami.2b", "angle": -180}, {"piece": "origami.2a", "angle": 0}]})";
  // The temporary stream is closed at the end of the statement, so the plan is complete on disk
  // before the library is built. Plan 3 names a piece the figure does not have, and plan 1 is
  // removed: three figures with three different faults.
  std::ofstream(plan(3)) << R"({"folds": [{"piece": "origami.9z", "angle": -180}]})";
  fs::remove(plan(1));
  std::string before = resourcesDir();
  setResourcesDir(content.path);
  setAuthoringDir(out.path);
  auto lib = std::make_shared<ContentLibrary>(content.path, "content");
  std::vector<std::string> log;
  // Starts at a value that differs from the expected 1, so the result has to come from makeShapes.
  int rc = -1;
  {
    World w;
    w.fixedDeltaTime = 1.0 / 60.0;
    app::installGameContent(w, lib);
    // The sink writes into the local `log`, so the old one must be put back before this test ends.
    auto old = setLogSink([&](LogLevel, const std::string& l) { log.push_back(l); });
    ASSERT_TRUE(w.loadSceneNow("LevelOrigami"));
    rc = app::makeShapes(w, *app::makeNullPlatform(), "LevelOrigami");
    setLogSink(old);
  }
  game::Templates::SetLoader(nullptr);
  setResourcesDir(before);
  setAuthoringDir("");
  // One run reports all three faults instead of stopping at the first, and returns 1 for them
  // together. Folds count from 1: in plan 2 the first two folds can be played and the third is
  // refused.
  EXPECT_EQ(rc, 1);
  auto has = [&](const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
  };
  EXPECT_TRUE(has("make-shapes: the figure 'origamiFigure1' has no fold plan "
                  "(content/LevelOrigami/origamiFigure1.plan.jsonc)"));
  EXPECT_TRUE(has("make-shapes: content/LevelOrigami/origamiFigure2.plan.jsonc, fold 3: the fold of "
                  "'origami.2a' to 0 degrees was refused at -180 degrees and it ended at -180"));
  EXPECT_TRUE(has("make-shapes: content/LevelOrigami/origamiFigure3.plan.jsonc, fold 1: the "
                  "figure 'origamiFigure3' has no piece 'origami.9z'"));
  // Not even the folder for the level may be made when no figure could be played.
  EXPECT_FALSE(fs::exists(out / "LevelOrigami"));
}

}  // namespace
