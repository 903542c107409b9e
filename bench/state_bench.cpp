// Cost of writing and restoring a level snapshot of a hand-built level's size, and of reading a
// level's recorded solution.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "camera/camera_controller.hpp"
#include "camera/pov.hpp"
#include "engine/camera.hpp"
#include "engine/files.hpp"
#include "engine/json_record.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/world.hpp"
#include "objects/dragable_simple.hpp"
#include "objects/inventory.hpp"
#include "runtime/global.hpp"
#include "runtime/process.hpp"
#include "state/level_saver.hpp"
#include "state/recorder.hpp"

using namespace eng;
using namespace game;

namespace {

// 40 groups (unless told) of 10 nodes under the level (one in four interactive, half with
// colliders), 20 points of view, a five-slot inventory, 40 triggers, 12 tasks and a short fly
// history.
struct BenchLevel {
  World w;
  std::string dir;
  // Points into the Main Camera node, which the world takes over in the constructor, so it is
  // valid only as long as w.
  LevelSaver* saver = nullptr;
  // The sink that was in place before this level, kept so the destructor can put it back.
  LogSink oldSink;

  // Builds each tree detached, hands it to the world, then fills the Global entries. Those are
  // shared by the whole process and a later BenchLevel overwrites them, so use one at a time.
  explicit BenchLevel(int groups = 40) {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer of our own.
    // Each level thus gets its own folder.
    std::string tmpl = (std::filesystem::temp_directory_path() / "paper-bench-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    setDataDir(dir);
    oldSink = setLogSink([](LogLevel, const std::string&) {});
    auto level = Node::create("Level");
    for (int g = 0; g < groups; ++g) {
      Node* group = level->createChild("Group" + std::to_string(g) + "_x");
      for (int i = 0; i < 10; ++i) {
        Node* n = group->createChild("Part" + std::to_string(g) + "_" + std::to_string(i) + "x");
        n->setLocalPosition({float(i), float(g) * 0.1f, 0.5f});
        if (i % 2 == 0) n->add<BoxCollider>();
        // Passes for parts 0, 4 and 8 of each ten: 0 and 8 become rotable, 4 a button. All three
        // also have a box collider, since their index is even.
        if (i % 4 == 0) {
          auto* d = n->add<DragableSimple>();
          d->dtype = i % 8 == 0 ? DragableSimple::DType::isRotable : DragableSimple::DType::isButton;
          d->snap = 4;
        }
      }
    }
    auto points = Node::create("Points");
    for (int i = 0; i < 20; ++i) {
      Node* p = points->createChild("point" + std::to_string(i) + "x");
      p->add<POV>()->was = i % 3 == 0;
      p->add<SphereCollider>();
    }
    auto ui = Node::create("CameraUI");
    Node* inv = ui->createChild("Inventory");
    inv->add<Inventory>();
    for (int i = 1; i <= 5; ++i) inv->createChild("slot" + std::to_string(i));
    auto cam = Node::create("Main Camera");
    cam->add<Camera>();
    auto* cc = cam->add<CameraController>();
    auto* pr = cam->add<Process>();
    saver = cam->add<LevelSaver>();
    // Adopting moves only the owning pointer; inv, cc, pr and saver were taken before the moves
    // and are still used after them.
    Global::Level = w.adopt(std::move(level));
    Global::Points = w.adopt(std::move(points));
    w.adopt(std::move(ui));
    Global::Inventory = inv->get<Inventory>();
    Global::Camera = w.adopt(std::move(cam))->get<Camera>();
    Global::CC = cc;
    Global::Process = pr;
    for (int i = 0; i < 40; ++i) pr->Triggers.push_back("trigger" + std::to_string(i) + "True");
    for (int i = 0; i < 12; ++i) pr->Tasks.emplace_back("task" + std::to_string(i), i < 5);
    // History holds points 0 to 3, and the target is the last of them.
    for (int i = 0; i < 4; ++i) cc->history.emplace_back(Global::Points->child(i));
    cc->target = Global::Points->child(3);
  }
  ~BenchLevel() {
    setLogSink(oldSink);
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir, ec);
  }
};

// A five-minute playthrough at 30 samples a second, two changed nodes a sample.
std::string solutionText() {
  Recorder::Steps st;
  for (int i = 0; i < 9000; ++i) {
    Recorder::Step s;
    // Sample 1 is at 1/30 s, stored as 0.033; the last, 8999, falls just under 300 s.
    s.tm = Utils::Truncated(i / 30.0, 3);
    s.cp = Utils::Vector3d(1.234, 2.5, -3.125);
    s.cr = Utils::Quaterniond(eulerToQuat({10, float(i % 360), 0}));
    // Has to come before the loop below, which copies s.cr into both nodes' rotations.
    Utils::Truncated(s.cr, 3);
    for (int k = 0; k < 2; ++k) {
      Recorder::Tfm t;
      // Names repeat every 40 samples: sample 41 changes Part1_0 and Part1_1, both under Group1.
      t.name = "Part" + std::to_string(i % 40) + "_" + std::to_string(k);
      t.par = "Group" + std::to_string(i % 40);
      t.act = true;
      t.pos = Utils::Vector3d(0.125 * k, 1.5, Utils::Truncated(i * 0.001, 3));
      t.sca = Utils::Vector3d(1, 1, 1);
      t.rot = s.cr;
      s.tf.push_back(t);
    }
    st.track.push_back(std::move(s));
  }
  // Task times run from 0 to 275 s, so all lie within the track.
  for (int i = 0; i < 12; ++i) st.tasks.push_back({"task" + std::to_string(i), 25.0 * i});
  return toJsonText(st);
}

}  // namespace

static void BM_LevelSnapshotSave(benchmark::State& state) {
  BenchLevel b;
  for (auto _ : state) benchmark::DoNotOptimize(b.saver->Save("BenchLevel"));
  // Read once after the loop, so the file access is not timed.
  state.counters["bytes"] = double(readFile(b.dir + "/BenchLevel.json")->size());
}
BENCHMARK(BM_LevelSnapshotSave)->Unit(benchmark::kMicrosecond);

// Read, parse and rebuild the level from it.
static void BM_LevelSnapshotLoad(benchmark::State& state) {
  BenchLevel b;
  // Writes the file that every timed Load reads.
  b.saver->Save("BenchLevel");
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(b.saver->Load("BenchLevel"));
    // Pausing the timer has a cost of its own, so it is done once in 64 loads.
    if (++n % 64 == 0) {  // lets the finished restore flights leave the routine list
      state.PauseTiming();
      b.w.tick(0);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_LevelSnapshotLoad)->Unit(benchmark::kMicrosecond);

// The rebuild alone, from a parsed snapshot, for a level of 441, 1 761 and 7 041 nodes.
static void BM_LevelSnapshotRestore(benchmark::State& state) {
  BenchLevel b(static_cast<int>(state.range(0)));
  // Captured once before timing; every pass restores the same data, onto the level the previous
  // pass left.
  LevelSaver::AllData data = b.saver->Capture();
  int n = 0;
  for (auto _ : state) {
    b.saver->Restore(data);
    if (++n % 64 == 0) {
      state.PauseTiming();
      b.w.tick(0);
      state.ResumeTiming();
    }
  }
  state.counters["nodes"] = double(data.level.size());
}
// Each group is 1 node plus 10 parts, and the level root adds one: 40 groups give 40 * 11 + 1 =
// 441.
BENCHMARK(BM_LevelSnapshotRestore)->Arg(40)->Arg(160)->Arg(640)->Unit(benchmark::kMicrosecond);

static void BM_LevelSnapshotParse(benchmark::State& state) {
  BenchLevel b;
  // The text comes straight from Capture, so no file is involved and only parsing and record
  // filling are timed.
  std::string text = toJsonText(b.saver->Capture());
  for (auto _ : state) benchmark::DoNotOptimize(parseRecord<LevelSaver::AllData>(text));
}
BENCHMARK(BM_LevelSnapshotParse)->Unit(benchmark::kMicrosecond);

static void BM_SolutionParse(benchmark::State& state) {
  std::string text = solutionText();
  for (auto _ : state) benchmark::DoNotOptimize(Recorder::ParseSteps(text));
  state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_SolutionParse)->Unit(benchmark::kMillisecond);

// The JSON text alone, without filling the records: what the record reader adds on top.
static void BM_SolutionJsonOnly(benchmark::State& state) {
  std::string text = solutionText();
  // The arguments after the text mean no callback, exceptions on and comments accepted. The text
  // is the same as in BM_SolutionParse, so the two times can be compared directly.
  for (auto _ : state) benchmark::DoNotOptimize(RecordJson::parse(text, nullptr, true, true));
}
BENCHMARK(BM_SolutionJsonOnly)->Unit(benchmark::kMillisecond);
