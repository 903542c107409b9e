// Writing and reading a level snapshot of about 300 nodes, in memory and through the data folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/files.hpp"
#include "engine/json_record.hpp"
#include "state/level_saver.hpp"
#include "util/utils.hpp"

namespace {

using AllData = game::LevelSaver::AllData;
using Obj = game::LevelSaver::Obj;

// Reseeding on every call makes snapshots of the same size repeat the same values, so the write
// and parse benchmarks work on equal data.
AllData snapshot(int nodes = 300) {
  AllData a;
  std::srand(7);
  // Maps rand() to the range -10 to 10; the factor of 18 on Angle below widens that to -180 to
  // 180.
  auto r = [] { return static_cast<float>(std::rand()) / RAND_MAX * 20.f - 10.f; };
  for (int i = 0; i < nodes; ++i) {
    Obj o;
    o.name = "node" + std::to_string(i);
    // Integer division builds a tree with at most four children a node: node5, node6 and node7
    // hang under node1. From node1 on, a parent's index is below its child's, so parents come
    // first in the list.
    o.parent = i == 0 ? "" : "node" + std::to_string(i / 4);
    o.rot = glm::normalize(eng::Quat(r(), r(), r(), r()));
    o.pos = eng::Vec3(r(), r(), r());
    o.scale = eng::Vec3(1.f, 1.f, r());
    o.col = i % 3 == 0;
    o.ds.dtype = i % 5;
    o.ds.Angle = r() * 18.f;
    o.ds.startLocalPosition = o.pos;
    a.level.push_back(o);
  }
  for (int i = 0; i < 20; ++i) {
    a.triggers.push_back("trigger" + std::to_string(i));
    a.tasks.push_back({"task" + std::to_string(i), i % 2 == 0});
  }
  return a;
}

void BM_SnapshotWrite(benchmark::State& state) {
  AllData a = snapshot();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = eng::toJsonText(a);
    // The snapshot does not change between passes, so the size from the last one stands for them
    // all.
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SnapshotWrite)->Unit(benchmark::kMicrosecond);

void BM_SnapshotParse(benchmark::State& state) {
  // Made once before the loop, so only the parsing, and the freeing of each parsed record, is
  // timed.
  std::string text = eng::toJsonText(snapshot());
  for (auto _ : state) {
    AllData a = eng::parseRecord<AllData>(text);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_SnapshotParse)->Unit(benchmark::kMicrosecond);

// What a save costs the player: text, temporary file, fsync, rename.
void BM_SnapshotSaveToDisk(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "paper-bench-XXXXXX").string();
  dir = ::mkdtemp(dir.data());
  // Has to come before the first save, so that the files land in the temporary folder.
  eng::setDataDir(dir);
  AllData a = snapshot();
  for (auto _ : state) Utils::SaveJSON(a, "Level3");
  std::filesystem::remove_all(dir);
  // The setting outlives this function, so it must not go on naming the folder just removed.
  eng::setDataDir("");
}
BENCHMARK(BM_SnapshotSaveToDisk)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
// Stops at the result of toJson, to set beside BM_SnapshotWrite, which runs toJsonText on the same
// snapshot.
void BM_SnapshotBuildOnly(benchmark::State& state) {
  AllData a = snapshot();
  for (auto _ : state) benchmark::DoNotOptimize(eng::toJson(a));
}
BENCHMARK(BM_SnapshotBuildOnly)->Unit(benchmark::kMicrosecond);
}

// The engine target: a record of about 5 MB written and read back, in bytes per second.
namespace {
// The library may call a benchmark function several times; the static text is built on the first
// call and reused, and the reference stays valid until the program ends.
const std::string& bigText() {
  static const std::string text = eng::toJsonText(snapshot(9600));
  return text;
}

void BM_RecordWrite5MB(benchmark::State& state) {
  AllData a = snapshot(9600);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = eng::toJsonText(a);
    // Kept for the bytes per second below, as text is gone when the pass ends.
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_RecordWrite5MB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RecordRead5MB(benchmark::State& state) {
  const std::string& text = bigText();
  for (auto _ : state) {
    AllData a = eng::parseRecord<AllData>(text);
    benchmark::DoNotOptimize(a);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_RecordRead5MB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace
