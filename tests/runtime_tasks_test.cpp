// Tasks, triggers, number text, shards and the end of a level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/level_script.hpp"
#include "runtime/cp.hpp"
#include "runtime/level_facts.hpp"
#include "runtime/number_text.hpp"
#include "runtime/process.hpp"
#include "runtime_fixture.hpp"

using namespace testlevel;

namespace {
// Counts ProcessTrigger calls.
struct TriggerProbe : ComponentT<TriggerProbe, LevelScript> {
  // Each entry holds the name and the speed cut to an int, so the tests can tell a trigger being
  // set ("boat@1") from a replay at speed 0 ("boat@0").
  std::vector<std::string> seen;
  void ProcessTrigger(const std::string& name, float speed) override {
    seen.push_back(name + "@" + std::to_string(static_cast<int>(speed)));
  }
};

struct TriggerTest : ::testing::Test {
  World w;
  TriggerProbe* p = nullptr;
  // The world owns the node and the probe on it, so p is good only as long as w; each test gets a
  // new pair.
  void SetUp() override { p = w.adopt(Node::create("Cam"))->add<TriggerProbe>(); }
};
}  // namespace

TEST_F(TriggerTest, CurrentTaskIsTheFirstOpenOne) {
  p->TasksFromArray({"a", "b", "c"});
  // "c" is completed while "b" is still open. The current task goes by the order of the list,
  // while cmp keeps the order of completion, which is why it ends as a, c, b.
  p->ForceCompleteTask("a");
  p->ForceCompleteTask("c");
  EXPECT_EQ(p->GetCurTask(), "b");
  EXPECT_EQ(p->cmp, (std::vector<std::string>{"a", "c"}));
  p->ForceCompleteTask("b");
  EXPECT_EQ(p->GetCurTask(), "");
  p->ForceCompleteTask("nosuch");
  EXPECT_EQ(p->cmp, (std::vector<std::string>{"a", "c", "b"})) << "an unknown name is ignored";
  // An empty list reads the same as a finished one: the current task is the empty string.
  p->TasksFromArray({});
  EXPECT_EQ(p->GetCurTask(), "");
}

TEST_F(TriggerTest, PlainTriggersAreNotDuplicatedButReprocessed) {
  p->SetTrigger("boat");
  p->SetTrigger("boat");
  EXPECT_EQ(p->Triggers, (std::vector<std::string>{"boat"}));
  EXPECT_EQ(p->seen, (std::vector<std::string>{"boat@1", "boat@1"}));
  EXPECT_TRUE(p->GetTrigger("boat"));
  // A plain trigger must match in full and in case, unlike the typed getters below, which accept a
  // prefix.
  EXPECT_FALSE(p->GetTrigger("Boat"));
  EXPECT_FALSE(p->GetTrigger("boa"));
  p->seen.clear();
  p->SetTrigger("x");
  // The replay passes its own speed to every stored trigger in stored order. The leading "x@1"
  // comes from SetTrigger itself, which processes at once.
  p->ProcessTriggers(0);
  EXPECT_EQ(p->seen, (std::vector<std::string>{"x@1", "boat@0", "x@0"}));
}

TEST_F(TriggerTest, TypedTriggersMatchByPrefix) {
  p->SetTriggerBool("gate1", true);
  // The value is part of the stored text, so setting false has to drop "gate1True" first;
  // otherwise two entries would answer for the same name.
  p->SetTriggerBool("gate1", false);
  EXPECT_EQ(p->Triggers, (std::vector<std::string>{"gate1False"}));
  EXPECT_FALSE(p->GetTriggerBool("gate1"));
  EXPECT_FALSE(p->GetTriggerBool("gate2")) << "absent reads false";

  // Written straight into the list, so nothing is processed. "gate10True" starts with "gate1", so
  // a name that begins another name reads and removes the other's entry.
  p->Triggers = {"gate10True"};
  EXPECT_TRUE(p->GetTriggerBool("gate1")) << "the first entry that starts with the name";
  p->RemoveTriggerCon("gate1");
  EXPECT_TRUE(p->Triggers.empty());

  // "aFalse" does not match "ab" and stays, "abTrue" is the first match and goes, and the bare
  // "ab" after it is left alone.
  p->Triggers = {"aFalse", "abTrue", "ab"};
  p->RemoveTriggerCon("ab");
  EXPECT_EQ(p->Triggers, (std::vector<std::string>{"aFalse", "ab"})) << "only the first match";
  // The static form looks at the ending of the text it is given and needs no stored trigger.
  EXPECT_TRUE(Process::GetLocalTriggerBool("doorTrue"));
  EXPECT_FALSE(Process::GetLocalTriggerBool("doorFalse"));

  // Int and float values share one form, name#value. The list holds "aFalse" and "ab" here, so
  // this makes three entries, and the float below takes the place of the int.
  p->SetTriggerInt2("wpos1", 12);
  EXPECT_TRUE(p->GetTrigger("wpos1#12"));
  EXPECT_EQ(p->GetTriggerInt2("wpos1"), 12);
  p->SetTriggerFloat("wpos1", -2.5f);
  EXPECT_TRUE(p->GetTrigger("wpos1#-2.5"));
  EXPECT_EQ(p->Triggers.size(), 3u) << "the old value was replaced";
  EXPECT_FLOAT_EQ(p->GetTriggerFloat("wpos1"), -2.5f);
  EXPECT_EQ(p->GetTriggerInt2("nothing"), 0);
  EXPECT_FLOAT_EQ(p->GetTriggerFloat("nothing"), 0);
  EXPECT_EQ(p->GetTriggerInt2("aFalse"), 0) << "a match without a value reads 0";
}

TEST_F(TriggerTest, GetTriggerItCountsTheDoneSteps) {
  // The steps are numbered from 0 and the result is the index of the first one not set. With no
  // gap among the n steps it is 0 again, so 0 stands for both nothing done and all done.
  EXPECT_EQ(p->GetTriggerIt("hammer", 5), 0);
  p->SetTrigger("hammer0");
  p->SetTrigger("hammer1");
  EXPECT_EQ(p->GetTriggerIt("hammer", 5), 2);
  // Step 3 is set before step 2, so the count stays at 2: steps past a gap are not counted.
  p->SetTrigger("hammer3");
  EXPECT_EQ(p->GetTriggerIt("hammer", 5), 2) << "the first gap";
  p->SetTrigger("hammer2");
  p->SetTrigger("hammer4");
  EXPECT_EQ(p->GetTriggerIt("hammer", 5), 0) << "all five present";
  EXPECT_EQ(p->GetTriggerIt("hammer", 0), 0);
}

TEST(NumberText, WritesPlainDecimalsAndReadsThemBack) {
  struct Case {
    float v;
    const char* text;
  };
  // The text keeps seven significant digits and drops trailing zeros. 1234567 still fits as it is,
  // while 12345678 needs an eighth digit and turns to an exponent; negative zero loses its sign.
  for (const Case& c : std::vector<Case>{{12, "12"},
                                         {0, "0"},
                                         {-0.f, "0"},
                                         {-3, "-3"},
                                         {2.5f, "2.5"},
                                         {0.1f, "0.1"},
                                         {1234567, "1234567"},
                                         {3.14159265f, "3.141593"},
                                         {12345678, "1.234568e+07"},
                                         {0.00001f, "1e-05"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberText(c.v), c.text);
    // The tolerance is relative because digits are lost: 12345678 comes back as 12345680, off by 2
    // where about 12 is allowed. For 0 the tolerance is 0, so zero must come back exactly.
    EXPECT_NEAR(ParseFloatText(NumberText(c.v)), c.v, std::fabs(c.v) * 1e-6f);
  }
  EXPECT_EQ(ParseIntText("12"), 12);
  EXPECT_EQ(ParseIntText("-7"), -7);
  EXPECT_EQ(ParseIntText("2.5"), 3) << "rounded, not refused";
  EXPECT_EQ(ParseIntText("1.234568e+07"), 12345680);
  EXPECT_EQ(ParseIntText("abc"), 0);
  EXPECT_EQ(ParseIntText(""), 0);
  // A value too large for an int gives 0, not the nearest int.
  EXPECT_EQ(ParseIntText("1e30"), 0);
  // Text after the number spoils the whole of it: the result is 0, not 12.
  EXPECT_FLOAT_EQ(ParseFloatText("12abc"), 0);
}

TEST(Shards, CountedFromThePreferences) {
  Prefs& prefs = eng::prefs();
  prefs.deleteAll();
  prefs.setInt("Level0.shard1", 1);
  prefs.setInt("Level4.shard3", 1);
  // A stored 0 is a shard not found, so only the two keys set to 1 count.
  prefs.setInt("Level4.shard2", 0);
  EXPECT_EQ(Process::CountShards(), 2);
  EXPECT_FALSE(Process::AllShards());
  // Levels count from 0 but shards from 1, and each level says how many it has; together they make
  // the 28 expected below.
  for (int l = 0; l < levels::Count(); ++l)
    for (int i = 1; i <= levels::Numbered(l).shards; ++i)
      prefs.setInt("Level" + std::to_string(l) + ".shard" + std::to_string(i), 1);
  EXPECT_EQ(Process::CountShards(), 28);
  EXPECT_TRUE(Process::AllShards());
  prefs.deleteAll();
}

TEST(EndLevel, OpensTheNextLevelAndLoadsTheMenu) {
  struct Case {
    const char* scene;
    int curlevel;
    int after;
    int stored;  // -1: nothing stored
  };
  // Ending a level opens the one after it but never takes progress back: Level3 with 5 open stays
  // at 5, while Level5 moves it to 6. Level10 has no next level and LevelTest has no number, so
  // neither stores anything.
  for (const Case& c : std::vector<Case>{{"Level3", 5, 5, 5},
                                         {"Level5", 5, 6, 6},
                                         {"Level9", 9, 10, 10},
                                         {"Level10", 10, 10, -1},
                                         {"Level0", 0, 1, 1},
                                         {"LevelTest", 0, 0, -1}}) {
    SCOPED_TRACE(c.scene);
    Prefs& prefs = eng::prefs();
    prefs.deleteAll();
    // The empty state is saved too, or the file check at the end could read the value of the
    // previous case.
    prefs.save();
    Global::curlevel = c.curlevel;
    Global::gotolevel = false;
    World w;
    std::string loaded;
    // Only notes the requested scene and reports success, so no title scene has to be built.
    w.sceneLoader = [&](World&, const std::string& n) {
      loaded = n;
      return true;
    };
    w.setSceneName(c.scene);
    auto* p = w.adopt(Node::create("Cam"))->add<LevelScript>();
    p->EndLevel();
    w.tick(0.1);
    EXPECT_EQ(loaded, "Title");
    EXPECT_TRUE(Global::gotolevel);
    EXPECT_EQ(Global::curlevel, c.after);
    EXPECT_EQ(prefs.getInt("level", -1), c.stored);
    // A second Prefs on the same file sees only what was written, so a value held just in memory
    // would fail here.
    Prefs onDisk(prefs.filePath());
    EXPECT_EQ(onDisk.getInt("level", -1), c.stored) << "stored and saved";
  }
  eng::prefs().deleteAll();
  eng::prefs().save();
}

TEST(Tasks, CompletionLandsOnlyInTheFirstQuietFrame) {
  LevelWorld lw;
  World& w = lw.w;
  LevelScript* p = lw.playingLevel();
  ASSERT_NE(p, nullptr);
  p->TasksFromArray({"a", "b"});
  Node* box = p->BN("Box");
  // In the middle of a frame, after the level UI's busy test: a 2 s motion, then two requests.
  p->startRoutine([](LevelScript* pr, Node* b) -> Routine {
    // The wait puts the requests inside the first tick. The routine gets p and box as parameters,
    // which its frame keeps; captures would die with the temporary lambda before it resumes.
    co_await nextFrame();
    // The motion is tracked, so CheckCoroutines reports busy until it ends, and the completions
    // asked for next have to wait for it.
    CP::StartCoroutine2(pr, pr->MoveTo(b, {1, 0, 0}, 2));
    pr->CompleteTask("a");
    pr->CompleteTask("a");
  }(p, box));
  int quietAt = -1, doneAt = -1;
  for (int f = 1; f <= 20; ++f) {
    w.tick(0);
    if (quietAt < 0 && CP::CheckCoroutines()) quietAt = f;
    if (doneAt < 0 && p->Tasks[0].value) doneAt = f;
    // Checked in every frame: while anything tracked still runs, the task must stay open.
    if (!CP::CheckCoroutines()) {
      EXPECT_FALSE(p->Tasks[0].value) << "frame " << f;
    }
  }
  EXPECT_EQ(quietAt, 9) << "eight poses from the request frame on, and one frame to end";
  EXPECT_EQ(doneAt, quietAt);
  EXPECT_EQ(p->cmp, std::vector<std::string>{"a"}) << "asked twice, completed once";
  EXPECT_FALSE(p->Tasks[1].value);
  EXPECT_EQ(p->GetCurTask(), "b");
}

TEST(Tasks, CompletionWaitsForAOnceAnimationButNotALoop) {
  LevelWorld lw;
  World& w = lw.w;
  LevelScript* p = lw.playingLevel();
  ASSERT_NE(p, nullptr);
  auto clip = [](const char* name, bool loop) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = 1;
    c->loop = loop;
    return c;
  };
  Global::Animator->addClip(clip("spin", true));
  Global::Animator->addClip(clip("open", false));
  Global::Animator->play("spin", 1);
  p->TasksFromArray({"a"});
  p->CompleteTask("a");
  w.tick(0);
  EXPECT_TRUE(p->Tasks[0].value) << "a looping clip keeps nothing waiting";

  // The new list replaces the old one, so Tasks[0] is now "b" and starts open.
  p->TasksFromArray({"b"});
  Global::Animator->play("open");
  p->CompleteTask("b");
  int frames = 0;
  // The limit of 20 frames turns a completion that never comes into a failed check instead of an
  // endless loop.
  while (!p->Tasks[0].value && frames < 20) {
    w.tick(0);
    ++frames;
    if (Global::Animator->isPlayingOnce()) {
      EXPECT_FALSE(p->Tasks[0].value);
    }
  }
  EXPECT_TRUE(p->Tasks[0].value);
  EXPECT_GE(frames, 4) << "one second of clip at 0.25 s a frame";
}
