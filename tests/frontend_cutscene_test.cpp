// Cutscenes on a started level: the flag, the hidden level UI, the camera put back, the
// old-film overlay, and subtitles from the dialogue track.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/timeline_player.hpp"
#include "engine/ui_layout.hpp"
#include "engine/ui_widgets.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/dialogue.hpp"
#include "frontend/locale.hpp"
#include "frontend/localize.hpp"
#include "runtime_fixture.hpp"
#include "temp_dir.hpp"

using namespace testlevel;

namespace {

// Two spoken lines and a camera move, 3.5 s in all.
const char* kSequence = R"({
  "name": "csIntro", "duration": 3.5,
  "tracks": [
    {"type": "Animation", "binding": "MainCamera", "clips": [{"start": 0, "clip": {
      "name": "cam", "length": 3,
      "curves": [{"property": "position", "keys": [{"time": 0, "value": [5, 5, 5]}, {"time": 3, "value": [9, 9, 9]}]}]}}]},
    {"type": "DialogueTrack", "clips": [
      {"start": 0.5, "duration": 1, "text": "hello"},
      {"start": 2, "duration": 1, "text": "bye"}]}
  ]})";

// Fixture for cutscenes on a started level. It adds the subtitle line and the film overlay as
// hidden nodes that a cutscene is expected to switch on and off. The raw pointers point into nodes
// owned by the level's world, so they hold only as long as `lw`.
struct CutsceneLevel : ::testing::Test {
  LevelWorld lw;
  Node* sub = nullptr;
  Text* subText = nullptr;
  CanvasGroup* film = nullptr;

  void SetUp() override {
    Locale::SetLanguage("en");
    // Serves a two-line table for "Text/en" and nothing for other names, so expected texts don't
    // depend on shipped content.
    Locale::SetSource([](const std::string& name) -> std::optional<std::string> {
      if (name != "Text/en") return std::nullopt;
      return std::string("hello \"Hello there\"\nbye \"Goodbye\"\n");
    });
    // The scene has no level script of its own; the start-up says so, which is not news here.
    {
      LogCapture quiet;
      // A failed start returns from SetUp here, before the lookup of "Subs" below could be used.
      ASSERT_TRUE(lw.startLevel("Level0"));
    }
    Node* subs = lw.w.find("Subs");
    sub = subs->createChild("Sub");
    subText = sub->add<Text>();
    sub->setActive(false);
    Node* of = subs->createChild("oldfilm");
    film = of->add<CanvasGroup>();
    // Starts at 0, so the 0.5 that the old-film test reads must have come from the cutscene.
    film->alpha = 0;
    of->setActive(false);
  }
  void TearDown() override {
    // The locale is shared by the whole process; without this, the test table would carry over
    // into later tests.
    Locale::Reset();
    Locale::SetSource(nullptr);
  }
  // Puts a playable sequence under the given node name and returns a pointer the world owns. Every
  // sequence uses the same asset, named "csIntro" inside, yet "csPleer1" plays too: Play goes by
  // the node's name, not the asset's.
  Node* addSequence(const std::string& name) {
    auto n = Node::create(name);
    n->add<TimelinePlayer>()->asset = TimelineAsset::fromJson(Json::parse(kSequence));
    n->add<Cutscene>();
    Node* at = lw.w.adopt(std::move(n));
    lw.w.tick(0);  // its first frame
    return at;
  }
  // A quarter second is exact in binary and divides every clip edge (0.5, 1.5, 2, 3, 3.5), so
  // edges fall on whole frames without rounding.
  void tick() { lw.w.tick(0.25); }
};

}  // namespace

TEST_F(CutsceneLevel, WhilePlayingTheUIIsHiddenAndFrozenAfterwardsAllIsBack) {
  addSequence("csIntro");
  Node* cam = Global::CC->node();
  // A pose away from the curve, which runs from (5,5,5) to (9,9,9), so any sampled position
  // differs from the saved one.
  cam->setPositionAndRotation({1, 2, 3}, eulerToQuat({0, 90, 0}));
  Vec3 pos = cam->position();
  Quat rot = cam->rotation();

  Cutscene::Play("csIntro", false);
  EXPECT_TRUE(Cutscene::isPlaying);
  EXPECT_TRUE(Cutscene::CheckCuts());
  EXPECT_TRUE(Global::Recorder->cut);
  int frames = 0;
  // The cap of 40 frames keeps a cutscene that never ends from hanging the test.
  while (Cutscene::isPlaying && frames < 40) {
    tick();
    ++frames;
    // The frame that ends the run is counted but not checked, since the playing state no longer
    // has to hold in it.
    if (!Cutscene::isPlaying) break;
    EXPECT_TRUE(Global::LevelUI->freeze);
    EXPECT_FALSE(Global::UI->activeSelf());
    EXPECT_TRUE(Global::Recorder->cut);
    EXPECT_FALSE(film->node()->activeSelf());  // not an old film
  }
  EXPECT_EQ(frames, 14);  // 3.5 s at 0.25 s a frame
  EXPECT_NE(cam->position(), pos);  // the sequence moved the camera
  // The level UI and camera are checked only after two more frames; putting them back need not
  // happen in the frame that clears isPlaying.
  tick();
  tick();
  EXPECT_TRUE(Global::UI->activeSelf());
  EXPECT_FALSE(Global::LevelUI->freeze);
  EXPECT_FALSE(Global::Recorder->cut);
  EXPECT_EQ(cam->position(), pos);
  EXPECT_EQ(cam->rotation(), rot);
}

TEST_F(CutsceneLevel, OldFilmShowsTheOverlayAtHalfAlphaUntilTheEnd) {
  addSequence("csPleer1");
  Cutscene::Play("csPleer1", true);
  // Thirteen frames reach 3.25 s, still inside the 3.5 s run; the fourteenth reaches the end.
  for (int i = 0; i < 13; ++i) {
    tick();
    EXPECT_TRUE(film->node()->activeSelf()) << i;
    EXPECT_FLOAT_EQ(film->alpha, 0.5f);
  }
  tick();
  tick();
  EXPECT_FALSE(Cutscene::isPlaying);
  EXPECT_FALSE(film->node()->activeSelf());
}

TEST_F(CutsceneLevel, EachSubtitleIsSetOnceWhenItsClipBeginsAndHiddenWhenItEnds) {
  addSequence("csIntro");
  Cutscene::Play("csIntro", false);
  std::vector<std::string> seen;  // what the subtitle showed, each time it changed
  // Matches no real state, so the empty line before the first subtitle is recorded as well.
  std::string prev = "-";
  for (int i = 0; i < 16; ++i) {
    tick();
    std::string now = sub->activeSelf() ? subText->text : "";
    if (now != prev) seen.push_back(now);
    prev = now;
    // Overwriting the line shows whether the clip sets it again every frame.
    if (sub->activeSelf() && now.rfind("seen:", 0) != 0) subText->text = "seen:" + now;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"", "hello", "seen:hello", "", "bye", "seen:bye", ""}));
}

TEST_F(CutsceneLevel, SubtitlesAreTranslatedAndUpperCasedInTheFrameTheyAppear) {
  sub->add<Localize>();
  addSequence("csIntro");
  Cutscene::Play("csIntro", false);
  std::vector<std::string> seen;
  // Starts empty, so the hidden frames before the first line add no entry. A raw key shown for
  // even one frame would appear in the list as "hello".
  std::string last;
  for (int i = 0; i < 16; ++i) {
    tick();
    std::string now = sub->activeSelf() ? subText->text : "";
    if (now != last) seen.push_back(now);
    last = now;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"HELLO THERE", "", "GOODBYE", ""}));
}

TEST_F(CutsceneLevel, PausingHidesTheLineAndResumingShowsItAgain) {
  Node* cs = addSequence("csIntro");
  Cutscene::Play("csIntro", false);
  for (int i = 0; i < 3; ++i) tick();  // 0.75 s: the first line shows
  ASSERT_TRUE(sub->activeSelf());
  cs->get<TimelinePlayer>()->pause();
  // Checked without a tick: pausing itself must hide the line.
  EXPECT_FALSE(sub->activeSelf());
  tick();
  EXPECT_TRUE(Cutscene::isPlaying);
  cs->get<TimelinePlayer>()->resume();
  // The clock stood at 0.75 s, so this frame is still inside the first clip, which ends at 1.5 s.
  tick();
  EXPECT_TRUE(sub->activeSelf());
  EXPECT_EQ(subText->text, "hello");
}

TEST_F(CutsceneLevel, ASequenceThatCannotPlayIsAContentErrorAndFreezesNothing) {
  LogCapture log;
  // A reference to the capture's own list, so it also shows lines logged later.
  std::vector<std::string>& lines = log.lines;
  Cutscene::Play("csNowhere", false);
  Node* inactive = addSequence("csHidden");
  // Switched off only after its first frame, so the refusal is due to the inactive node and not to
  // a missing component.
  inactive->setActive(false);
  Cutscene::Play("csHidden", false);
  lw.w.adopt(Node::create("csBare"));
  Cutscene::Play("csBare", false);
  EXPECT_FALSE(Cutscene::isPlaying);
  EXPECT_FALSE(Global::Recorder->cut);
  // One message per refused call, in call order; the assert also guards the indexing below.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("'csNowhere'"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("inactive"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("no Cutscene"), std::string::npos) << lines[2];
}

TEST_F(CutsceneLevel, ASequenceRemovedMidRunEndsTheCutscene) {
  Node* cs = addSequence("csIntro");
  Cutscene::Play("csIntro", false);
  tick();
  // The sequence goes away after 0.25 s, so its normal end can't be what releases the level.
  lw.w.destroy(cs);
  tick();
  tick();
  EXPECT_FALSE(Cutscene::isPlaying);
  EXPECT_FALSE(Global::Recorder->cut);
  tick();
  EXPECT_TRUE(Global::UI->activeSelf());
}

TEST(DialogueTrackContent, AClipNeedsATextKey) {
  // The key is missing, then a number, then empty; each must be refused while the asset is parsed,
  // before anything plays.
  for (const char* clip : {R"({"start": 0, "duration": 1})", R"({"start": 0, "duration": 1, "text": 3})",
                           R"({"start": 0, "duration": 1, "text": ""})"}) {
    std::string j = std::string(R"({"name": "cs", "tracks": [{"type": "DialogueTrack", "clips": [)") + clip + "]}]}";
    try {
      TimelineAsset::fromJson(Json::parse(j));
      // Non-fatal, so the remaining clips are still tried.
      ADD_FAILURE() << clip;
    } catch (const FieldError& e) {
      EXPECT_NE(std::string(e.what()).find("text"), std::string::npos) << e.what();
    }
  }
}
