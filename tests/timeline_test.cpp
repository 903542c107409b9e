// Timelines, track types and the timeline player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>

#include "content_error_cases.hpp"
#include "engine/animation_clip.hpp"
#include "engine/log.hpp"
#include "engine/timeline_player.hpp"
#include "engine/world.hpp"

using namespace eng;

namespace {

// The tests never hold the playbacks, which the player makes from the track type, so the callbacks
// report through this shared list. SetUp empties it for each fixture test.
std::vector<std::string> g_events;

// Logs its clip callbacks, as a subtitle track would drive its text.
class LogPlayback : public TrackPlayback {
 public:
  using TrackPlayback::TrackPlayback;
  void onBegin(const TimelineClip& c) override { g_events.push_back("begin " + text(c)); }
  void process(const TimelineClip& c, double t) override {
    g_events.push_back("process " + text(c) + " " + numberText(t));
  }
  void onEnd(const TimelineClip& c) override { g_events.push_back("end " + text(c)); }
  void onStop() override { g_events.push_back("stop " + track().name); }
  void onPause() override { g_events.push_back("pause"); }
  void onResume() override { g_events.push_back("resume"); }

 private:
  // The cast throws unless the value holds a std::string, which is what readClip below stores
  // there.
  static std::string text(const TimelineClip& c) { return std::any_cast<std::string>(c.value); }
};

// Registered during static initialisation, so the type is known before a test parses a timeline
// that names it. clipFields lists the keys this track adds to a clip; another key, such as "txt",
// is refused as unknown.
const TrackRegistrar kLogTrack("LogTrack", [] {
  TrackType t = TrackType::of<LogPlayback>();
  t.clipFields = {"text"};
  t.readClip = [](TimelineClip& c) {
    const Json* v = optionalField(c.data, "text");
    if (!v || !v->is_string()) throw FieldError("text: expected a string");
    c.value = v->get<std::string>();
  };
  return t;
}());

// Only the begin and end events, for order checks.
std::vector<std::string> edges() {
  // rfind with position 0 only matches at the start, so this is a prefix test. Stop, pause and
  // resume events stay in the result too.
  std::vector<std::string> out;
  for (auto& e : g_events)
    if (e.rfind("process", 0) != 0) out.push_back(e);
  return out;
}

// The world owns the node and its player once adopt has run; cs and player only point into it. The
// listener set here counts finished runs, so a test reads stopped to see how often the player
// reported an end.
struct TimelineFixture : ::testing::Test {
  int stopped = 0;  // outlives the world, whose teardown may still report a stop
  World w;
  Node* cs = nullptr;
  TimelinePlayer* player = nullptr;
  void SetUp() override {
    g_events.clear();
    auto n = Node::create("csIntro");
    player = n->add<TimelinePlayer>();
    cs = w.adopt(std::move(n));
    player->onStopped([this](TimelinePlayer&) { ++stopped; });
  }
  void load(const char* text) { player->asset = TimelineAsset::fromJson(Json::parse(text)); }
  // The default step of 0.25 is exact in binary, so sums of it can be compared with
  // EXPECT_DOUBLE_EQ.
  void ticks(int n, double dt = 0.25) {
    for (int i = 0; i < n; ++i) w.tick(dt);
  }
};

// No "duration" is given, so the length is the end of the last clip: B ends at 0.5 + 0.5 = 1.0. B
// and C start together on different tracks, and C ends first, at 0.75.
const char* kTwoTracks = R"({"name": "t", "tracks": [
  {"type": "LogTrack", "name": "subs", "clips": [
    {"start": 0, "duration": 0.5, "text": "A"}, {"start": 0.5, "duration": 0.5, "text": "B"}]},
  {"type": "LogTrack", "name": "other", "clips": [{"start": 0.5, "duration": 0.25, "text": "C"}]}]})";

TEST_F(TimelineFixture, StoppedFiresOnceAtTheEnd) {
  load(kTwoTracks);
  EXPECT_DOUBLE_EQ(player->duration(), 1.0);
  player->play();
  EXPECT_TRUE(player->isPlaying());
  // Three steps reach 0.75, short of the end; the fourth reaches 1.0 and reports the stop.
  ticks(3);
  EXPECT_EQ(stopped, 0);
  EXPECT_DOUBLE_EQ(player->time(), 0.75);
  ticks(1);
  EXPECT_EQ(stopped, 1);
  EXPECT_FALSE(player->isPlaying());
  ticks(4);
  player->stop();  // not playing: nothing more
  EXPECT_EQ(stopped, 1);
}

TEST_F(TimelineFixture, ClipsEndBeforeTheNextOnesBeginAcrossTracks) {
  load(kTwoTracks);
  player->play();
  // play() itself begins and processes the clip at time 0, before any tick.
  EXPECT_EQ(g_events, (std::vector<std::string>{"begin A", "process A 0"}));
  // The steps land on 0.25, 0.5, 0.75 and 1.0. At 0.5 A ends before B and C begin, at 0.75 C ends,
  // and at 1.0 B ends and then the tracks stop in their listed order.
  ticks(4);
  EXPECT_EQ(edges(), (std::vector<std::string>{"begin A", "end A", "begin B", "begin C", "end C",
                                               "end B", "stop subs", "stop other"}));
  // A clip's last process comes at its end, so what it drives lands on its final state.
  auto endA = std::find(g_events.begin(), g_events.end(), "end A");
  EXPECT_EQ(*(endA - 1), "process A 0.5");
}

TEST_F(TimelineFixture, StopEndsRunningClipsThenNotifiesOnce) {
  load(kTwoTracks);
  player->play();
  // Time is now 0.5, with B and C both running.
  ticks(2);
  g_events.clear();
  player->stop();
  player->stop();
  // The full event list is compared here, so it also shows that a clip cut off by stop() gets no
  // last process, unlike one that reaches its end.
  EXPECT_EQ(g_events, (std::vector<std::string>{"end B", "end C", "stop subs", "stop other"}));
  EXPECT_EQ(stopped, 1);
  ticks(4);
  EXPECT_EQ(stopped, 1);
}

// One step from 0 to 0.5 passes over both clips, at 0.2 to 0.3 and at 0.4. Each still gets begin,
// one process at its full length and end, even the one of zero length, and the first is finished
// before the second begins.
TEST_F(TimelineFixture, ClipCrossedWithinOneFrameStillBeginsAndEnds) {
  load(R"({"name": "t", "duration": 1, "tracks": [{"type": "LogTrack", "clips": [
    {"start": 0.2, "duration": 0.1, "text": "blip"}, {"start": 0.4, "duration": 0, "text": "cue"}]}]})");
  player->play();
  ticks(1, 0.5);
  EXPECT_EQ(g_events, (std::vector<std::string>{"begin blip", "process blip 0.1", "end blip",
                                                "begin cue", "process cue 0", "end cue"}));
}

TEST_F(TimelineFixture, SetTimeJumpsLikeAFrame) {
  load(kTwoTracks);
  player->play();
  // From 0 to 0.9, A and C are passed over completely and B is left running. The passed clips are
  // finished before B begins, so C comes ahead of B here, though an ordinary frame landing on 0.5
  // begins B first.
  player->setTime(0.9);  // over C: it begins and ends on the way
  EXPECT_EQ(edges(), (std::vector<std::string>{"begin A", "end A", "begin C", "end C", "begin B"}));
  g_events.clear();
  // Going back fires nothing for the clips in between: C, which lies between 0.9 and 0.1, leaves
  // no event.
  player->setTime(0.1);  // back: B ends without a last process, A begins again
  EXPECT_EQ(g_events, (std::vector<std::string>{"end B", "begin A", "process A 0.1"}));
  EXPECT_EQ(stopped, 0);
}

TEST_F(TimelineFixture, DisablingAPlayingPlayerStopsIt) {
  load(kTwoTracks);
  player->play();
  ticks(1);
  // The checks follow without a tick, so the stop has to happen inside setActive.
  cs->setActive(false);
  EXPECT_EQ(stopped, 1);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(edges().back(), "stop other");
}

// The restart at 0.5 ends the running clips and stops the tracks like a real stop, then begins A
// again from 0. Only the onStopped listeners stay silent, so a script waiting for the end keeps
// waiting through the restart.
TEST_F(TimelineFixture, PlayDuringARunStartsOverWithoutStopping) {
  load(kTwoTracks);
  player->play();
  ticks(2);
  g_events.clear();
  player->play();
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(edges(), (std::vector<std::string>{"end B", "end C", "stop subs", "stop other", "begin A"}));
  EXPECT_DOUBLE_EQ(player->time(), 0);
}

TEST_F(TimelineFixture, PauseHoldsTimeAndLoopingNeverStops) {
  load(R"({"name": "t", "loop": true, "duration": 1, "tracks": [{"type": "LogTrack", "clips": [
    {"start": 0.5, "duration": 0.5, "text": "A"}]}]})");
  player->play();
  ticks(1);
  player->pause();
  // The second call must add no event: the list at the end holds a single "pause".
  player->pause();
  ticks(2);
  EXPECT_DOUBLE_EQ(player->time(), 0.25);
  // A paused player still counts as playing.
  EXPECT_TRUE(player->isPlaying());
  player->resume();
  // From 0.25 the steps reach 0.5, 0.75, 1.0, which wraps to 0, and 0.25 again. The wrap ends A
  // but sends no track stop.
  ticks(4);
  EXPECT_DOUBLE_EQ(player->time(), 0.25);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(stopped, 0);
  // Every pass of the loop begins and ends its clips.
  EXPECT_EQ(edges(), (std::vector<std::string>{"pause", "resume", "begin A", "end A"}));
}

TEST_F(TimelineFixture, ListenerOfAGoneOwnerIsSkippedAndACallbackMayStopTheRun) {
  auto owner = Node::create("owner");
  int calls = 0;
  // The second argument ties the listener to a node. Once that node is gone the listener is passed
  // over, while the fixture's own, given no owner, is still called.
  player->onStopped([&](TimelinePlayer&) { ++calls; }, owner.get());
  owner.reset();
  load(kTwoTracks);
  player->play();
  ticks(4);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(stopped, 1);

  // Stopping from inside a clip callback ends the frame's pass cleanly.
  struct Stopper : TrackPlayback {
    using TrackPlayback::TrackPlayback;
    // This ends the run while the player is still working through the clips of the frame.
    void onBegin(const TimelineClip&) override { player().stop(); }
  };
  // The registry is shared by the whole test program, and this entry is not taken out again.
  TrackRegistry::instance().add("StopTrack", TrackType::of<Stopper>());
  // Both clips start at 0.5 and StopTrack is listed first, so its stop comes before "late" has
  // begun. That clip must then never begin, and the count of stops goes from 1 to 2, one for each
  // run.
  load(R"({"name": "s", "tracks": [{"type": "StopTrack", "clips": [{"start": 0.5, "duration": 1}]},
    {"type": "LogTrack", "clips": [{"start": 0.5, "duration": 1, "text": "late"}]}]})");
  player->play();
  ticks(2);
  EXPECT_EQ(stopped, 2);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "begin late"), 0);
}

TEST_F(TimelineFixture, TearingTheWorldDownDuringARunIsClean) {
  auto other = Node::create("Girl");
  Node* girl = w.adopt(std::move(other));
  // The clip lasts 5 seconds and only 0.25 pass, so the track is still bound to Girl, a separate
  // root node, when the world is destroyed.
  load(R"({"name": "t", "tracks": [{"type": "Activation", "binding": "Girl", "after": "active",
    "clips": [{"start": 0, "duration": 5}]}]})");
  player->play();
  ticks(1);
  EXPECT_TRUE(girl->activeSelf());
  // The fixture's world goes away with the run still going; the sanitizers watch.
}

// Builds one node for each way a track can name its target: by tag, by plain name, by path from a
// root, and by a path starting with "./" from the player's own node.
struct BindingFixture : TimelineFixture {
  Node* cam = nullptr;
  Node* girl = nullptr;
  Node* prop = nullptr;
  void SetUp() override {
    TimelineFixture::SetUp();
    auto c = Node::create("Main Camera");
    // The node's name has a space and the tag has none, so the binding "MainCamera" can only match
    // the tag.
    c->tag = "MainCamera";
    cam = w.adopt(std::move(c));
    auto level = Node::create("Level");
    girl = level->createChild("Girl");
    // She starts hidden, so a binding must also find inactive nodes.
    girl->setActive(false);
    prop = level->createChild("Props")->createChild("Lamp");
    w.adopt(std::move(level));
    cs->createChild("Dolly");
  }
};

TEST_F(BindingFixture, AnimationTracksMoveTheirBoundNodesIncludingTheMainCamera) {
  load(R"({"name": "fly", "tracks": [
    {"type": "Animation", "binding": "MainCamera", "clips": [{"start": 0, "clip": {"name": "camFly",
      "curves": [{"property": "position", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, 8]}]}]}}]},
    {"type": "Animation", "binding": "Level/Props/Lamp", "clips": [{"start": 0.5, "duration": 0.5, "speed": 2,
      "clip": {"name": "lift", "curves": [{"property": "position", "keys": [{"time": 0, "value": [0, 0, 0]},
                                                                            {"time": 1, "value": [0, 4, 0]}]}]}}]},
    {"type": "Animation", "binding": "./Dolly", "clips": [{"start": 0, "duration": 1, "clip": {"name": "spin", "loop": true,
      "curves": [{"property": "position", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [1, 0, 0]}]}]}}]}]})");
  EXPECT_DOUBLE_EQ(player->duration(), 1.0);  // the camera clip's own length
  player->play();
  // At 0.75 the camera is at 8 * 0.75 = 6. The lamp's clip has run 0.25 at speed 2, so it reads
  // its curve at 0.5 and gets 4 * 0.5 = 2. The dolly's curve lasts 0.5, so 0.75 is 0.25 into the
  // second pass, halfway to 1.
  ticks(3);
  EXPECT_FLOAT_EQ(cam->localPosition().z, 6.f);
  EXPECT_FLOAT_EQ(prop->localPosition().y, 2.f);
  EXPECT_FLOAT_EQ(cs->child(0)->localPosition().x, 0.5f);  // second pass of the looping clip
  // The first of these steps reaches the end at 1.0; the second shows that the poses stay after
  // the stop.
  ticks(2);
  EXPECT_FLOAT_EQ(cam->localPosition().z, 8.f);  // lands on the end pose
  EXPECT_FLOAT_EQ(prop->localPosition().y, 4.f);
  EXPECT_EQ(stopped, 1);
}

// Samples fall at 0.25, 0.5 and so on up to 2.0. A clip covers its start but not its end: the
// first shows her at 0.25 and 0.5 and has let go at 0.75. The after state only comes when the
// timeline ends at 2.0, so the sample at 1.75 is false in every case.
TEST_F(BindingFixture, ActivationTrackShowsItsNodeDuringClipsAndAppliesItsAfterState) {
  struct Case {
    const char* after;
    bool expected;
  } cases[] = {{"leave", false}, {"active", true}, {"revert", false}, {"inactive", false}};
  for (auto& c : cases) {
    // The "active" case leaves her shown, and "revert" returns to the state from before play(), so
    // each case must start from hidden.
    girl->setActive(false);
    Json j = Json::parse(R"({"name": "walk", "duration": 2, "tracks": [{"type": "Activation", "binding": "Girl",
      "clips": [{"start": 0.25, "duration": 0.5}, {"start": 1, "duration": 0.5}]}]})");
    j["tracks"][0]["after"] = c.after;
    player->asset = TimelineAsset::fromJson(j);
    player->play();
    std::vector<bool> seen;
    for (int i = 0; i < 8; ++i) {
      w.tick(0.25);
      seen.push_back(girl->activeSelf());
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false, true, true, false, false, c.expected})) << c.after;
  }
}

TEST_F(BindingFixture, UnknownBindingIsReportedAndTheRestPlays) {
  std::vector<std::string> lines;
  // The sink writes to a local vector, so the old one goes back before the ASSERT below, which
  // leaves the test when it fails.
  auto old = setLogSink([&](LogLevel, const std::string& s) { lines.push_back(s); });
  load(R"({"name": "t", "tracks": [{"type": "Activation", "binding": "Nobody", "clips": [{"start": 0, "duration": 1}]},
    {"type": "LogTrack", "clips": [{"start": 0, "duration": 1, "text": "line"}]}]})");
  player->play();
  ticks(4);
  setLogSink(old);
  // One line for the whole run: the missing node is not reported again on each frame.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("binding 'Nobody' names no node"), std::string::npos);
  // A track without a "name" goes by its type, hence "stop LogTrack".
  EXPECT_EQ(edges(), (std::vector<std::string>{"begin line", "end line", "stop LogTrack"}));
  EXPECT_EQ(stopped, 1);
}

// Each row pairs a timeline with the error expected from parsing it, which locates the fault by
// index: keys[1] is the second key. LogTrack clips must give a duration, whereas an Animation clip
// may leave it out and take its curves' length.
TEST(TimelineContentTest, JsonErrorsNameTheTrackAndClip) {
  expectContentErrors({
      {R"({"name": "t", "tracks": [{"type": "Subtitles"}]})", "tracks[0].type: unknown track type 'Subtitles'"},
      {R"({"name": "t", "tracks": [{"type": "LogTrack", "clips": [{"duration": 1, "text": "a"}]}]})",
       "tracks[0].clips[0]: missing \"start\""},
      {R"({"name": "t", "tracks": [{"type": "LogTrack", "clips": [{"start": 0, "text": "a"}]}]})",
       "tracks[0].clips[0]: missing \"duration\""},
      {R"({"name": "t", "tracks": [{"type": "LogTrack", "clips": [{"start": -1, "duration": 1, "text": "a"}]}]})",
       "tracks[0].clips[0].start: -1 is negative"},
      {R"({"name": "t", "tracks": [{"type": "LogTrack", "clips": [{"start": 0, "duration": 1, "txt": "a"}]}]})",
       "tracks[0].clips[0]: unknown field \"txt\""},
      {R"({"name": "t", "tracks": [{"type": "Animation", "clips": [{"start": 0, "clip": {"name": "c",
         "curves": [{"property": "position", "keys": [{"time": 1, "value": [0,0,0]}, {"time": 0, "value": [0,0,0]}]}]}}]}]})",
       "tracks[0].clips[0].clip.curves[0].keys[1]: time 0 is before the previous key's 1"},
      {R"({"name": "t", "tracks": [{"type": "Animation", "clips": [{"start": 0, "clip": "nowhere"}]}]})",
       "tracks[0].clips[0].clip: no animation clip named 'nowhere'"},
      {R"({"name": "t", "tracks": [{"type": "Activation", "after": "hide"}]})",
       "tracks[0].after: expected one of leave, active, inactive, revert"},
      {R"({"name": "t", "loop": true})", "loop: a looping timeline needs a duration above 0"},
      {R"({"tracks": []})", "missing \"name\""},
  }, [](const Json& j) { TimelineAsset::fromJson(j); });
}

TEST(TimelineContentTest, PlayerFieldsReadLibraryTimelinesAndAPlayerWithoutOneStillStops) {
  // The library is a singleton, so this timeline is visible to other tests until the clear() at
  // the end.
  TimelineLibrary::instance().load(Json::parse(R"({"name": "csIntro", "duration": 0.5})"));
  const TypeInfo* info = TypeRegistry::instance().find("TimelinePlayer");
  ASSERT_NE(info, nullptr);
  auto comp = info->create();
  // The fields are set by name through the type's reflection data; the asset is given as a library
  // name and written back as that name, not as the timeline's contents.
  info->field("asset")->read(*comp, "csIntro", nullptr);
  info->field("playOnAwake")->read(*comp, true, nullptr);
  EXPECT_EQ(info->field("asset")->write(*comp), Json("csIntro"));

  World w;
  auto n = Node::create("cs");
  n->addComponent(std::move(comp));
  n->add<TimelinePlayer>();  // no timeline: a content error that must not hang a waiting script
  Node* cs = w.adopt(std::move(n));
  // players[0] is the one with the library timeline, players[1] the one without.
  auto players = cs->getAll<TimelinePlayer>();
  int stopped = 0;
  players[1]->onStopped([&](TimelinePlayer&) { ++stopped; });
  // Swallows the log output of the player that has no timeline.
  auto old = setLogSink([](LogLevel, const std::string&) {});
  players[1]->play();
  w.tick(0.25);
  setLogSink(old);
  EXPECT_EQ(stopped, 1);
  EXPECT_TRUE(players[0]->isPlaying());  // played at start
  // With a length of 0.5, these two steps are enough to finish the run even if the first tick only
  // started it.
  w.tick(0.25);
  w.tick(0.25);
  EXPECT_FALSE(players[0]->isPlaying());
  TimelineLibrary::instance().clear();
}

}  // namespace
