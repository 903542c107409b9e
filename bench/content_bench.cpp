// Cost of parsing content files and of building a level-sized scene from them.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/content.hpp"
#include "engine/log.hpp"
#include "engine/node.hpp"
#include "engine/world.hpp"

using namespace eng;

namespace {
// A prefab of a dozen nodes, and a scene of `instances` copies of it with overrides plus as many
// plain nodes: about the size of a hand-built level at 100.
std::string prefabText() {
  std::string children;
  for (int i = 0; i < 12; ++i)
    children += std::string(i ? "," : "") + "{\"name\": \"Part" + std::to_string(i) +
                "\", \"position\": [0, " + std::to_string(i) + ", 0], \"rotation\": [0, 90, 0]}";
  return "// a prop\n{\"name\": \"Prop\", \"tag\": \"Prop\", \"children\": [" + children + "]}";
}

std::string sceneText(int instances) {
  std::string roots;
  for (int i = 0; i < instances; ++i)
    roots += std::string(i ? "," : "") + "{\"prefab\": \"Prop\", \"name\": \"Prop" + std::to_string(i) +
             "\", \"position\": [" + std::to_string(i) + ", 0, 0], \"overrides\": {\"Part3\": " +
             "{\"active\": false}}},\n{\"name\": \"Marker" + std::to_string(i) +
             "\", \"scale\": [1, 2, 1], \"children\": [{\"name\": \"Tip\"}]}";
  return "{\"roots\": [{\"name\": \"Level\", \"children\": [" + roots + "]}]}";
}
}  // namespace

static void BM_ParseSceneFile(benchmark::State& state) {
  std::string text = sceneText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ContentErrors errors;
    benchmark::DoNotOptimize(parseDocument("content/Scenes/Big.jsonc", text, errors));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseSceneFile)->Arg(100)->Arg(1000);

// Parsed files are cached, so this is the cost of a repeated scene load: build, resolve, adopt.
static void BM_LoadScene(benchmark::State& state) {
  ContentLibrary lib("/nonexistent-content-root", "content");
  lib.setFile("Prefabs/Prop.jsonc", prefabText());
  lib.setFile("Scenes/Big.jsonc", sceneText(static_cast<int>(state.range(0))));
  setLogLevel(LogLevel::Warn);  // one "scene loaded" line per iteration is noise here
  World w;
  installContent(w, std::shared_ptr<ContentLibrary>(&lib, [](ContentLibrary*) {}));
  for (auto _ : state) benchmark::DoNotOptimize(w.loadSceneNow("Big"));
  setLogLevel(LogLevel::Info);
  state.counters["nodes"] = static_cast<double>(state.range(0) * 15 + 1);
}
BENCHMARK(BM_LoadScene)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
