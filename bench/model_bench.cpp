// Cost of reading the committed models: parsing a .glb into meshes and materials, and every
// model of content/Models as the content check reads them.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/content.hpp"
#include "engine/files.hpp"
#include "engine/model.hpp"

using namespace eng;

namespace {
const std::string kModels = std::string(PAPER_SOURCE_DIR) + "/content/Models/";

// The file is read before the loop, so disk time stays out of the figure and a missing model is
// reported at once.
void BM_ReadModel(benchmark::State& state, const char* name) {
  auto bytes = readFile(kModels + name + ".glb");
  if (!bytes) {
    state.SkipWithError("model missing");
    return;
  }
  std::string error;
  int triangles = 0;
  for (auto _ : state) {
    // The callback answers every request with an empty optional, so the reader gets nothing beyond
    // the bytes of the .glb itself.
    auto m = readModel(*bytes, std::string("Models/") + name + ".glb",
                       [](const std::string&) { return std::optional<std::string>(); }, error);
    if (!m) state.SkipWithError(error.c_str());
    // SkipWithError returns normally, so a failed read still reaches this line and m has to be
    // tested again before use.
    triangles = m ? m->triangles : 0;
  }
  state.counters["bytes"] = static_cast<double>(bytes->size());
  state.counters["triangles"] = triangles;
}
BENCHMARK_CAPTURE(BM_ReadModel, Chest, "Chest")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadModel, Lighthouse, "Lighthouse")->Unit(benchmark::kMillisecond);

void BM_ReadAllModels(benchmark::State& state) {
  for (auto _ : state) {
    // A new library each pass, because parsed files are cached and a shared one would time
    // lookups.
    ContentLibrary lib(std::string(PAPER_SOURCE_DIR) + "/content", "content");
    ContentErrors errors;
    int n = 0;
    for (auto& f : lib.modelFiles()) n += lib.model(f, errors) ? 1 : 0;
    state.counters["models"] = n;
  }
}
BENCHMARK(BM_ReadAllModels)->Unit(benchmark::kMillisecond);
}  // namespace
