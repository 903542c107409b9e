// The solution recorder: state comparison, hint playback on the level copy, record mode.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "engine/files.hpp"
#include "engine/json_record.hpp"
#include "engine/resources.hpp"
#include "engine/ui.hpp"
#include "runtime/cp.hpp"
#include "state_fixture.hpp"
#include "temp_dir.hpp"

using namespace statelevel;
using Tfm = Recorder::Tfm;

namespace {

// The defaults describe an active, unscaled child of Level at the origin, so a case spells out
// only what differs. It fills the float fields, which the comparisons use; the double ones are for
// the file.
Tfm tfm(const std::string& name, Vec3 pos = Vec3(0), Quat rot = identityQuat(),
        std::string par = "Level", bool act = true) {
  Tfm t;
  t.name = name;
  t.par = std::move(par);
  t.act = act;
  t.posf = pos;
  t.rotf = rot;
  t.scaf = Vec3(1);
  return t;
}

// A parent called "del" marks a node that is gone, shown here as "name:del".
std::vector<std::string> names(const std::vector<Tfm>& v) {
  std::vector<std::string> out;
  for (auto& t : v) out.push_back(t.name + (t.par == "del" ? ":del" : ""));
  return out;
}

// Everything that the player could see of a subtree, as text.
std::string describe(Node* root) {
  // The component count is included, so a collider or script lost from the real level would show
  // up as well as a moved node. Numbers print with the stream's default six digits.
  std::ostringstream s;
  if (!root) return "none";
  root->visit([&](Node& n) {
    Vec3 p = n.localPosition(), sc = n.localScale();
    Quat q = n.localRotation();
    s << n.name << "<" << (n.parent() ? n.parent()->name : "") << " " << p.x << "," << p.y << ","
      << p.z << " " << q.w << "," << q.x << "," << q.y << "," << q.z << " " << sc.x << "," << sc.y
      << "," << sc.z << " a" << n.activeSelf() << " l" << n.layer << " c" << n.components().size()
      << "\n";
  });
  return s.str();
}

struct Resources {
  TempDir dir;
  // The old directories are read here, before the constructor body replaces them, so that the
  // destructor can put them back.
  std::string oldRes = eng::resourcesDir(), oldAuth = eng::authoringDir();
  Resources() {
    eng::setResourcesDir(dir.path);
    eng::setAuthoringDir(dir.path);
    // Without this a track cached by an earlier test could be served in place of the one in the
    // new directory.
    eng::clearResourceCache();
  }
  ~Resources() {
    eng::setResourcesDir(oldRes);
    eng::setAuthoringDir(oldAuth);
    eng::clearResourceCache();
  }
};

// Samples at 0.5 s steps moving Box along x by its time; "t1" done at 1.0 and "t2" at 2.0. At
// 1.5 a numbered copy of the template "Gear" appears at the scene root.
std::string sampleTrack() {
  // Sample i has time and Box x of 0.5 * i and camera x of 10 * i. Sample 2, at 1.0 where "t1"
  // ends, therefore shows Box at 1 and the camera at 20, which are the numbers the playback tests
  // expect.
  Recorder::Steps st;
  for (int i = 1; i <= 4; ++i) {
    Recorder::Step s;
    s.tm = 0.5 * i;
    s.cp = Utils::Vector3d(10.0 * i, 1, 0);
    s.cr = Utils::Quaterniond(eulerToQuat({0, 30.f * i, 0}));
    Recorder::Tfm box;
    box.name = "Box";
    box.par = "Level";
    box.act = true;
    box.pos = Utils::Vector3d(0.5 * i, 0, 0);
    box.sca = Utils::Vector3d(1, 1, 1);
    box.rot = Utils::Quaterniond(identityQuat());
    s.tf.push_back(box);
    if (i == 3) {
      Recorder::Tfm g = box;
      // No template is called "Gear3": the number has to be dropped to find "Gear". The empty
      // parent puts the node at the scene root.
      g.name = "Gear3";
      g.par = "";
      s.tf.push_back(g);
    }
    st.track.push_back(s);
  }
  st.tasks = {{"t1", 1.0}, {"t2", 2.0}};
  // In "t2" a drag that starts on Box turns the camera; then the finger presses Slider a little
  // right of the centre, slides it and lifts.
  st.touches = {{1.05, Recorder::Touch::kDown, -0.3, 0.0, "Box"},
                {1.1, Recorder::Touch::kMove, 0.0, 0.0, ""},
                {1.15, Recorder::Touch::kUp, 0.0, 0.0, ""},
                {1.2, Recorder::Touch::kDown, 0.1, 0.0, "Slider"},
                {1.3, Recorder::Touch::kMove, 0.2, 0.0, ""},
                {1.4, Recorder::Touch::kUp, 0.2, 0.0, ""}};
  return eng::toJsonText(st);
}

// The members are built in this order and destroyed in reverse, so the temporary directories are
// in place for as long as the level world exists.
struct Hint {
  Resources res;
  StateWorld sw;
  Hint() {
    res.dir.write("StateLevel/track.json", sampleTrack());
    EXPECT_TRUE(sw.startLevel("StateLevel"));
  }
  Recorder& r() { return *Global::Recorder; }
  float shownBoxX() { return Utils::FindChild(Global::Level.get(), "Box")->localPosition().x; }
  // Ticks until the playback is over; the frames it took.
  int finish() {
    // Gives up after 200 frames so that a hint that never ends cannot hang the test. The last
    // tick, run after play has turned false, is not counted.
    int n = 0;
    while (r().play && n < 200) sw.w.tick(0), ++n;
    sw.w.tick(0);
    return n;
  }
};

}  // namespace

TEST(RecorderCompare, SameStateBoundsAndExceptionNames) {
  const Tfm base = tfm("A", {1, 2, 3}, eulerToQuat({0, 40, 0}));
  struct Case {
    const char* what;
    Tfm t;
    bool same;
  };
  Tfm negated = base;
  // The negated quaternion is the same orientation, yet it counts as a change: the comparison is
  // sensitive to the sign.
  negated.rotf = -base.rotf;
  Tfm scaled = base;
  scaled.scaf = Vec3(1.001f);
  // Small differences pass and larger ones do not: 0.000005 of movement against 0.0001, and 0.01
  // degrees of turn against 1 degree.
  const Case cases[] = {
      {"equal", base, true},
      {"moved below 0.00001", tfm("A", {1, 2, 3.000005f}, base.rotf), true},
      {"moved 0.0001", tfm("A", {1, 2, 3.0001f}, base.rotf), false},
      {"turned a little", tfm("A", {1, 2, 3}, eulerToQuat({0, 40.01f, 0})), true},
      {"turned 1 degree", tfm("A", {1, 2, 3}, eulerToQuat({0, 41, 0})), false},
      {"negated rotation", negated, false},
      {"scaled", scaled, false},
      {"other parent", tfm("A", {1, 2, 3}, base.rotf, "slot1"), false},
      {"inactive", tfm("A", {1, 2, 3}, base.rotf, "Level", false), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Recorder::SameState(base, c.t), c.same) << c.what;

  // Old: A B MWheel mw1 C; new: B(moved) MWheel(moved) A D mw1(moved); C is gone.
  std::vector<Tfm> la1 = {tfm("A"), tfm("B"), tfm("MWheel"), tfm("mw1"), tfm("C")};
  // Nodes are matched by name and not by place in the list, so A counts as unchanged though it
  // moved from first to third.
  std::vector<Tfm> la2 = {tfm("B", {1, 0, 0}), tfm("MWheel", {1, 0, 0}), tfm("A"), tfm("D"),
                          tfm("mw1", {0, 1, 0}), tfm("cyleff_uvplus", {1, 1, 1})};
  // The result follows the order of the new list. B moved and D is new; MWheel and mw1 moved too
  // but are left out, while cyleff_uvplus is let in because the old list lacks it.
  EXPECT_EQ(names(Recorder::CompareStates12(la1, la2)),
            (std::vector<std::string>{"B", "D", "cyleff_uvplus"}))
      << "exception names count only when new";
  // This one looks the other way, for old nodes that the new list lacks.
  EXPECT_EQ(names(Recorder::CompareStates34(la1, la2)), std::vector<std::string>{"C:del"});
  // Both results joined, changes first and removals after them.
  EXPECT_EQ(names(Recorder::CompareStatesH(la1, la2)),
            (std::vector<std::string>{"B", "D", "cyleff_uvplus", "C:del"}));
  EXPECT_TRUE(Recorder::CompareStatesH(la2, la2).empty());
}

TEST(RecorderCompare, StateCoversLevelThenInventoryAndReadsNumberDisplays) {
  StateWorld sw;
  ASSERT_TRUE(sw.startLevel("StateLevel"));
  Recorder& r = *Global::Recorder;
  auto st = r.GetState();
  ASSERT_GE(st.size(), 10u);
  EXPECT_EQ(st[0].name, "Level");
  EXPECT_EQ(st[0].par, "");
  EXPECT_EQ(st[1].name, "Box");
  EXPECT_EQ(st[2].name, "Lamp") << "inactive nodes too, parents first";
  EXPECT_FALSE(st[2].act);
  auto inv = std::find_if(st.begin(), st.end(), [](const Tfm& t) { return t.name == "Inventory"; });
  ASSERT_NE(inv, st.end());
  // The inventory follows the whole level and closes the list, its slots in order.
  EXPECT_EQ((inv + 1)->name, "slot1");
  EXPECT_EQ(st.back().name, "slot5");
  auto tex = [&] {
    for (auto& t : r.GetState())
      if (t.name == "Numtexter") return t.posf.z;
    // The -1 tells a display missing from the state from one that reads 0.
    return -1.f;
  };
  EXPECT_EQ(tex(), 0.f);
  // With this flag the z of the display carries the number from its text, "12", although the node
  // itself has not moved.
  r.sn4 = true;
  EXPECT_EQ(tex(), 12.f) << "on level 4 a number display records its number";
}

// The hint for the second task jumps the copy to the first task's end, replays the rest one
// sample a frame, holds the last picture 2 s, and gives back the real level untouched.
TEST(RecorderPlayback, ReplaysTheSegmentOnACopyAndRestoresEverything) {
  Hint h;
  World& w = h.sw.w;
  Camera* cam = Global::Camera.get();
  // These camera values all differ from what a hint sets (perspective, a far plane of 500), so a
  // value that was not given back cannot pass by chance.
  cam->orthographic = true;
  cam->nearClip = 0.5f;
  cam->farClip = 50;
  Node* cn = cam->node();
  cn->setPositionAndRotation({1, 2, 3}, eulerToQuat({5, 6, 0}));
  Node* realLevel = Global::Level.get();
  Node* key = h.sw.at("Key");
  // The player's state is made to differ from the start of the level: Key is in a slot and Box is
  // at -7. The hint must show neither, and both must be there afterwards.
  key->setParent(Global::Inventory->node()->findChild("slot1"), false);
  h.sw.at("Box")->setLocalPosition({-7, 0, 0});
  Global::Process->SetTrigger("opened");
  w.tick(0);
  const std::string levelBefore = describe(realLevel);
  const std::string invBefore = describe(Global::Inventory->node());
  const size_t rootsBefore = w.roots().size();
  Inventory* realInv = Global::Inventory.get();
  // Replays from starting the level are dropped, so that the count at the end covers only this
  // hint.
  StateLevel::replays.clear();

  // The swap to the copy and the first picture happen inside this call, before any tick, so all
  // the checks up to the next tick see the first frame.
  h.r().Play("t2", 0, 0);
  EXPECT_TRUE(h.r().play);
  EXPECT_FALSE(CP::CheckCoroutines()) << "tracked: the level is busy";
  EXPECT_NE(Global::Level.get(), realLevel);
  // The copy takes over the name "Level", which the recorded samples give as parent, and the real
  // level is renamed and hidden meanwhile.
  EXPECT_EQ(Global::Level->name, "Level");
  EXPECT_EQ(realLevel->name, "LevelInact");
  EXPECT_FALSE(realLevel->activeSelf());
  EXPECT_NE(Global::Inventory.get(), realInv);
  EXPECT_EQ(Utils::FindChild(Global::Inventory->node(), "Key"), nullptr) << "pristine inventory";
  EXPECT_EQ(h.sw.at("Box")->get<Collider>(), nullptr) << "the copy cannot be touched";
  EXPECT_EQ(h.sw.at("Door")->get<DragableSimple>(), nullptr);
  EXPECT_EQ(h.sw.at("povA")->get<POV>(), nullptr);
  // The animation is taken off the copy only, so it cannot move nodes that the samples place; the
  // real level keeps its own.
  EXPECT_EQ(Global::Level->get<Animation>(), nullptr);
  EXPECT_NE(realLevel->get<Animation>(), nullptr);
  EXPECT_FALSE(cam->orthographic);
  EXPECT_EQ(cam->farClip, 500.f);
  for (const char* b : {"HelpButton", "BackButton", "MenuButton"})
    EXPECT_FALSE(Global::UI->findChild(b)->activeSelf()) << b;
  EXPECT_TRUE(Global::LevelUI->node()->findChild("Oldfilm")->activeSelf());
  EXPECT_TRUE(Global::LevelUI->node()->findChild("BreakButton")->activeSelf());
  EXPECT_EQ(h.shownBoxX(), 1.f) << "the first frame jumps to the sample at the previous task";
  EXPECT_EQ(cn->position(), Vec3(20, 1, 0));
  h.r().Play("t1", 0, 0);  // ignored while running
  EXPECT_FALSE(Global::LevelSaver->Save("StateLevel")) << "the copy is not the player's level";
  EXPECT_FALSE(eng::isRegularFile(eng::dataDir() + "/StateLevel.json"));

  w.tick(0);  // 0.25 s per frame
  // Play has already used the first 0.25 s, so its frame ends at 1.25. The three ticks from here
  // bring the clock to 1.5, 1.75 and 2.0, and samples exist only for the first and the last of
  // these.
  EXPECT_EQ(h.shownBoxX(), 1.5f);
  EXPECT_NE(w.find("Gear3"), nullptr) << "a numbered node is made from its template";
  w.tick(0);
  EXPECT_EQ(h.shownBoxX(), 1.5f) << "the next sample is not due yet";
  w.tick(0);
  EXPECT_EQ(h.shownBoxX(), 2.f);
  EXPECT_EQ(cn->position(), Vec3(40, 1, 0));
  // The 2 s hold is eight frames of 0.25 s: after seven the hint still runs, and the eighth ends
  // it.
  for (int i = 0; i < 7; ++i) w.tick(0);
  EXPECT_TRUE(h.r().play) << "the last picture stays for 2 seconds";
  EXPECT_EQ(h.shownBoxX(), 2.f);
  w.tick(0);
  EXPECT_FALSE(h.r().play);
  w.tick(0);

  EXPECT_EQ(Global::Level.get(), realLevel);
  EXPECT_EQ(realLevel->name, "Level");
  EXPECT_EQ(Global::Inventory.get(), realInv);
  // The text covers names, parents, poses and active flags, so it also proves that the level got
  // its name back and that Box is at -7 again.
  EXPECT_EQ(describe(realLevel), levelBefore);
  EXPECT_EQ(describe(Global::Inventory->node()), invBefore);
  EXPECT_EQ(w.roots().size(), rootsBefore) << "nothing the replay made is left";
  EXPECT_EQ(w.find("Gear3"), nullptr);
  EXPECT_EQ(cn->position(), Vec3(1, 2, 3));
  EXPECT_EQ(cn->rotation(), eulerToQuat({5, 6, 0}));
  EXPECT_TRUE(cam->orthographic);
  EXPECT_EQ(cam->nearClip, 0.5f);
  EXPECT_EQ(cam->farClip, 50.f);
  for (const char* b : {"HelpButton", "BackButton", "MenuButton"})
    EXPECT_TRUE(Global::UI->findChild(b)->activeSelf()) << b;
  EXPECT_FALSE(Global::LevelUI->node()->findChild("Oldfilm")->activeSelf());
  EXPECT_FALSE(Global::LevelUI->node()->findChild("BreakButton")->activeSelf());
  // Giving the level back replays the player's triggers once, at speed 0.
  ASSERT_EQ(StateLevel::replays.size(), 1u);
  EXPECT_EQ(StateLevel::replays[0].speed, 0.f);
  // The copy is not thrown away: it goes back to being the hidden, renamed one, ready for the next
  // hint.
  EXPECT_EQ(h.r().lcopy->name, "LevelInact");
  EXPECT_FALSE(h.r().lcopy->activeSelf());
  EXPECT_EQ(Utils::FindChild(h.r().lcopy.get(), "Box")->localPosition(), Vec3(0))
      << "the next hint starts from the pristine level again";

  h.r().Play("t2", 0, 0);
  EXPECT_EQ(h.shownBoxX(), 1.f) << "a second hint shows the same replay";
  h.finish();
  EXPECT_EQ(describe(realLevel), levelBefore);
}

// The replay's finger follows the recorded touches of its segment; the first hint of a task
// names the next thing to touch from them.
TEST(RecorderPlayback, TheFingerFollowsTheRecordedTouches) {
  Hint h;
  // The segment of "t1" runs from 0 to 1.0, and the first recorded touch comes at 1.05.
  EXPECT_EQ(h.r().FirstPress("t1"), nullptr) << "nothing is pressed in the first task";
  const Recorder::Touch* press = h.r().FirstPress("t2");
  ASSERT_NE(press, nullptr);
  EXPECT_EQ(press->on, "Slider") << "the drag on Box turned the camera: Box is not the thing to touch";
  // The gesture starts at the given press and stops at its release, so it holds the touches at
  // 1.2, 1.3 and 1.4 and not the earlier drag on Box.
  EXPECT_EQ(h.r().Gesture(press).size(), 3u) << "press, move, release";

  h.r().Play("t2", 0, 0);  // the replay clock starts at 1.0 and moves 0.25 s a frame
  const Vec2 screen = h.sw.w.screenSize;
  EXPECT_TRUE(h.r().finger.shown);
  // The first frame ends at 1.25, so the drag on Box is already over and the press at 1.2 is the
  // latest touch.
  EXPECT_TRUE(h.r().finger.down) << "the press at 1.2";
  // A touch is stored as an offset from the centre of the screen, measured in screen heights: 0.1
  // lies a tenth of the height to the right, whatever the width.
  EXPECT_NEAR(h.r().finger.screen.x, screen.x / 2 + 0.1f * screen.y, 0.5f);
  h.sw.w.tick(0);
  EXPECT_FALSE(h.r().finger.down) << "lifted at 1.4";
  EXPECT_NEAR(h.r().finger.screen.x, screen.x / 2 + 0.2f * screen.y, 0.5f) << "where it slid to";
  h.finish();
  EXPECT_FALSE(h.r().finger.shown) << "gone with the replay";
}

TEST(RecorderPlayback, SegmentsStopAndMissingSolution) {
  struct Case {
    const char* what;
    std::string task;
    bool stopAfterFirstFrame;
    std::vector<float> boxX;  // shown Box x at the end of each frame until the hold
  };
  // The frames of "t1" end at 0.25, 0.5, 0.75 and 1.0. No sample is due in the first, so Box stays
  // at 0, and the third repeats the second. An unknown task has no end time to play up to, so Box
  // does not move.
  const Case cases[] = {
      {"first task from time 0", "t1", false, {0.f, 0.5f, 0.5f, 1.f}},
      {"unknown task: the first sample at most", "nope", false, {0.f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hint h;
    h.r().Play(c.task, 0, 0);
    std::vector<float> seen{h.shownBoxX()};
    // Frames until the replay clock stops moving the copy: the 2 s hold follows.
    for (size_t i = 1; i < c.boxX.size(); ++i) {
      h.sw.w.tick(0);
      seen.push_back(h.shownBoxX());
    }
    EXPECT_EQ(seen, c.boxX);
    int frames = h.finish();
    EXPECT_GE(frames, 7);
    EXPECT_LE(frames, 9) << "2 s hold at 0.25 s a frame";
    // The copy was at 1 for "t1"; Box at 0 shows that the real level is back and was not moved.
    EXPECT_EQ(h.sw.at("Box")->localPosition(), Vec3(0));
  }

  {
    SCOPED_TRACE("the stop button gives the level back in the next frame, without the hold");
    Hint h;
    h.r().Play("t2", 0, 0);
    EXPECT_EQ(h.shownBoxX(), 1.f);
    // The flag is only read in the next frame, and it ends the rest of the replay as well as the
    // hold.
    h.r().playbreak = true;
    h.sw.w.tick(0);
    EXPECT_FALSE(h.r().play);
    EXPECT_EQ(Global::Level->name, "Level");
    EXPECT_EQ(h.sw.at("Box")->localPosition(), Vec3(0));
  }

  Resources res;  // no solution file
  StateWorld sw;
  ASSERT_TRUE(sw.startLevel("StateLevel"));
  // The capture has to be in place before Play, which logs the file it could not find.
  LogCapture log;
  Global::Recorder->Play("t1", 0, 0);
  EXPECT_TRUE(log.contains("StateLevel/track"));
  // Twelve frames make 3 s, longer than the 2 s hold.
  for (int i = 0; i < 12; ++i) sw.w.tick(0);
  EXPECT_FALSE(Global::Recorder->play) << "the level comes back even without a solution";
  EXPECT_EQ(Global::Level->name, "Level");
  EXPECT_TRUE(Global::Level->activeSelf());
}

// A damaged solution is refused when it is read: a NaN time would keep the replay's clock from
// ever ending its loop (the hint hung in its first frame). It is replayed as a missing one: the
// copy shows without moving, the level comes back, and the log says why.
TEST(RecorderPlayback, DamagedSolutionsGiveNoHint) {
  struct Case {
    const char* what;
    // Each edit breaks a good track in one place, so the reason in the log can come only from that
    // change.
    std::function<void(eng::RecordJson&)> edit;
    const char* why;
  };
  // Sample numbers in the messages count from 0. The time 0.1 is put after a sample at 1.0, and
  // "t2" at 0.5 before the end of "t1" at 1.0. 1e300 is a valid double but far beyond the largest
  // float, about 3.4e38.
  const Case cases[] = {
      {"a null task time", [](eng::RecordJson& j) { j["tasks"][0]["t"] = nullptr; },
       "time of task 't1' is not a number"},
      {"a null sample time", [](eng::RecordJson& j) { j["track"][1]["tm"] = nullptr; },
       "sample 1: its time is not a number"},
      {"samples out of order", [](eng::RecordJson& j) { j["track"][2]["tm"] = 0.1; },
       "sample 2: its time comes before"},
      {"tasks out of order", [](eng::RecordJson& j) { j["tasks"][1]["t"] = 0.5; },
       "task 't2' comes before"},
      {"a task the level lacks", [](eng::RecordJson& j) { j["tasks"][1]["name"] = "t9"; },
       "task 't9' is not the level's"},
      {"a pose past a float", [](eng::RecordJson& j) { j["track"][0]["tf"][0]["pos"]["x"] = 1e300; },
       "the pose of 'Box' is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Resources res;
    eng::RecordJson j = eng::RecordJson::parse(sampleTrack());
    c.edit(j);
    res.dir.write("StateLevel/track.json", j.dump());
    StateWorld sw;
    ASSERT_TRUE(sw.startLevel("StateLevel"));
    LogCapture log;
    // Both tasks are played in the same world, so the second also shows that a refused hint leaves
    // the recorder able to start again.
    for (const char* task : {"t1", "t2"}) {
      Global::Recorder->Play(task, 0, 0);
      int frames = 0;
      for (; Global::Recorder->play && frames < 40; ++frames) {
        sw.w.tick(0);
        // While the hint runs this looks at the copy, and after it at the player's level; Box must
        // be at the origin in both.
        EXPECT_EQ(sw.at("Box")->localPosition(), Vec3(0)) << "nothing is replayed";
      }
      EXPECT_LT(frames, 40) << "the hint ends";
      sw.w.tick(0);
      EXPECT_EQ(Global::Level.get(), Global::Recorder->lcur.get()) << "the player's level shows";
      EXPECT_TRUE(CP::CheckCoroutines()) << "nothing keeps the level busy";
    }
    EXPECT_TRUE(log.contains(c.why)) << (log.lines.empty() ? "" : log.lines[0]);
  }
}

// Recording a short playthrough writes a solution that plays back.
TEST(RecorderRecord, WritesTheSolutionWhenRecordingStops) {
  Resources res;
  StateWorld sw;
  ASSERT_TRUE(sw.startLevel("StateLevel"));
  Recorder& r = *Global::Recorder;
  Node* box = sw.at("Box");
  // MWheel is one of the names whose movement the comparison leaves out.
  Node* wheel = sw.level()->createChild("MWheel");
  sw.w.fixedDeltaTime = 0.1;
  LogCapture log;
  ASSERT_TRUE(r.StartRecording());
  // A second start is refused while a recording runs.
  EXPECT_FALSE(r.StartRecording());
  EXPECT_TRUE(log.contains("START RECORDING!!!"));
  sw.w.tick(0);
  sw.w.tick(0);
  wheel->setLocalPosition({1, 0, 0});  // alone: no sample
  sw.w.tick(0);
  box->setLocalPosition({0.123456f, 0, 0});
  Global::Process->CompleteTask("t1");
  for (int i = 0; i < 3; ++i) sw.w.tick(0);
  // Lamp is a child of Box and goes with it, so two removals are expected in the track.
  sw.w.destroy(box);
  sw.w.tick(0);
  sw.w.tick(0);
  r.StopRecording();
  // Stopping takes a frame to finish: the recorder and the file are checked only after this tick.
  sw.w.tick(0);
  EXPECT_FALSE(r.Recording());
  EXPECT_TRUE(log.contains("STOP RECORDING!!!"));

  auto text = eng::readFile(res.dir / "StateLevel/track.json");
  ASSERT_TRUE(text);
  // The order of the keys is part of the format: the track comes first, and the time leads each
  // sample.
  EXPECT_EQ(text->rfind(R"({"track":[{"tm":)", 0), 0u);
  EXPECT_EQ(text->find("tmf"), std::string::npos) << "recording-only fields stay out";
  Recorder::Steps st = Recorder::ParseSteps(*text);
  ASSERT_EQ(st.tasks.size(), 1u);
  EXPECT_EQ(st.tasks[0].name, "t1");
  // Three ticks of 0.1 s passed before the task was completed, so its time must lie beyond 0.2.
  EXPECT_GT(st.tasks[0].t, 0.2);
  std::vector<std::string> changed;
  for (auto& s : st.track) {
    // Times are cut to three decimals, so cutting them again changes nothing.
    EXPECT_EQ(s.tm, Utils::Truncated(s.tm, 3));
    for (auto& e : s.tf) changed.push_back(e.name + (e.par == "del" ? ":del" : ""));
  }
  // MWheel is missing although it moved before Box did: its change is not carried into the later
  // sample either.
  EXPECT_EQ(changed, (std::vector<std::string>{"Box", "Box:del", "Lamp:del"}));
  for (auto& s : st.track)
    for (auto& e : s.tf) {
      if (e.name == "Box" && e.par != "del") {
        // The x of 0.123456 is stored with three decimals.
        EXPECT_EQ(e.pos.x, 0.123);
      }
    }
  EXPECT_TRUE(eng::isRegularFile(eng::dataDir() + "/Rec.json")) << "the working snapshot";
  // The snapshot is in the data directory, which Resources does not redirect, so it has to be
  // deleted by hand.
  Utils::DeleteSaved("Rec");
}

// One interaction that completes two tasks: each keeps its own time, and so its own hint.
TEST(RecorderRecord, TasksCompletedTogetherEachGetATime) {
  Resources res;
  StateWorld sw;
  ASSERT_TRUE(sw.startLevel("StateLevel"));
  Recorder& r = *Global::Recorder;
  sw.w.fixedDeltaTime = 0.1;
  ASSERT_TRUE(r.StartRecording());
  sw.w.tick(0);
  sw.at("Box")->setLocalPosition({1, 0, 0});
  // Both requests fall in the same frame, with no tick between them.
  Global::Process->CompleteTask("t1");
  Global::Process->CompleteTask("t2");
  for (int i = 0; i < 4; ++i) sw.w.tick(0);
  r.StopRecording();
  sw.w.tick(0);
  auto text = eng::readFile(res.dir / "StateLevel/track.json");
  ASSERT_TRUE(text);
  Recorder::Steps st = Recorder::ParseSteps(*text);
  ASSERT_EQ(st.tasks.size(), 2u) << *text;
  EXPECT_EQ(st.tasks[0].name, "t1");
  EXPECT_EQ(st.tasks[1].name, "t2");
  // A hint plays from the end of the previous task to the end of its own, so equal times would
  // leave the second task an empty segment.
  EXPECT_GT(st.tasks[1].t, st.tasks[0].t);
  Utils::DeleteSaved("Rec");
}

TEST(RecorderRecord, NeitherRecordingNorHintsBeforeTheLevelHasStarted) {
  Resources res;
  StateWorld sw;
  // The scene is loaded but the level has not started yet, unlike after startLevel in the other
  // tests.
  ASSERT_TRUE(sw.w.loadSceneNow("StateLevel"));
  LogCapture log;
  Recorder* r = sw.w.findFirst<Recorder>();
  r->Play("t1", 0, 0);
  EXPECT_FALSE(r->play) << "no hint without the pristine copy";
  // The request is accepted but put off: nothing is logged until the level has started.
  ASSERT_TRUE(r->StartRecording());
  EXPECT_FALSE(log.contains("START RECORDING!!!"));
  for (int i = 0; i < 10 && !(Global::LevelUI && Global::LevelUI->inited); ++i) sw.w.tick(0);
  ASSERT_TRUE(Global::LevelUI->inited);
  // The waiting request is carried out once the level is ready, which takes one more frame.
  sw.w.tick(0);
  EXPECT_TRUE(log.contains("START RECORDING!!!"));
  EXPECT_TRUE(Global::Recorder->rec);
}

TEST(RecorderPlayback, NumberDisplaysShowTwoDigitsOnLevelFour) {
  Resources res;
  Recorder::Steps st;
  // One sample and one task, both at time 0, so the whole replay falls into the first frame and
  // can be checked without a tick.
  st.track.resize(1);
  st.track[0].tm = 0;
  Recorder::Tfm t;
  t.name = "Numtexter";
  t.par = "Level";
  t.act = true;
  // For a number display z carries the number. 7.9 is cut to 7, not rounded to 8, and padded to
  // "07".
  t.pos = Utils::Vector3d(5, 5, 7.9);
  t.sca = Utils::Vector3d(1, 1, 1);
  t.rot = Utils::Quaterniond(identityQuat());
  st.track[0].tf.push_back(t);
  st.tasks = {{"t1", 0.0}};
  res.dir.write("StateLevel/track.json", eng::toJsonText(st));
  StateWorld sw;
  ASSERT_TRUE(sw.startLevel("StateLevel"));
  Global::Recorder->sn4 = true;
  Global::Recorder->Play("t1", 0, 0);
  Node* shown = sw.at("Numtexter");
  EXPECT_EQ(shown->get<Text>()->text, "07");
  // The recorded 5, 5, 7.9 is not used as a position: the display stays where it was.
  EXPECT_EQ(shown->localPosition(), Vec3(0));
}
