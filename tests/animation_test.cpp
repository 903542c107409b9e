// Animation clips and the animation player.
#include <gtest/gtest.h>

#include <string>

#include "content_error_cases.hpp"
#include "engine/animation.hpp"
#include "engine/world.hpp"

using namespace eng;

namespace {

ClipPtr clipFrom(const char* text) { return AnimationClip::fromJson(Json::parse(text)); }

// A clip moving `path` along x from `from` to `to` over `len` seconds.
ClipPtr moveX(const std::string& name, float from, float to, float len, bool loop,
              const std::string& path = "") {
  // Keys at 0 and len make the clip len seconds long. Only x varies, so one number shows which
  // pose is applied.
  Json j = {{"name", name},
            {"loop", loop},
            {"curves",
             {{{"path", path},
               {"property", "position"},
               {"keys", {{{"time", 0}, {"value", {from, 0, 0}}}, {{"time", len}, {"value", {to, 0, 0}}}}}}}}};
  return AnimationClip::fromJson(j);
}

// Compares the turn between the two rather than their components, because q and -q describe the
// same rotation.
bool sameRotation(const Quat& a, const Quat& b) { return angleBetween(a, b) < 0.05f; }

// Builds Level/Lid/Hinge with the player on Level, so curve paths such as "Lid/Hinge" start below
// Level and an empty path means Level itself.
struct AnimFixture : ::testing::Test {
  World w;
  Node* level = nullptr;
  Node* hinge = nullptr;
  Animation* anim = nullptr;
  void SetUp() override {
    auto root = Node::create("Level");
    // The raw pointers stay valid after adopt, since the world takes over the same nodes.
    hinge = root->createChild("Lid")->createChild("Hinge");
    anim = root->add<Animation>();
    level = w.adopt(std::move(root));
  }
  // A step of 0.25 has an exact binary value, so four ticks add up to exactly 1 s and clip ends
  // are hit without drift.
  void ticks(int n, double dt = 0.25) {
    for (int i = 0; i < n; ++i) w.tick(dt);
  }
  float x() const { return level->localPosition().x; }
};

TEST(AnimationClipTest, CurvesInterpolateAndHoldTheirEnds) {
  auto c = clipFrom(R"({"name": "c", "curves": [
    {"property": "position", "keys": [{"time": 1, "value": [0, 0, 0]}, {"time": 3, "value": [4, 2, 0]}]},
    {"property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 350, 0]}]},
    {"property": "rotation", "keys": [{"time": 0, "value": [0, 170, 0]}, {"time": 1, "value": [0, 190, 0]}]},
    {"property": "active", "keys": [{"time": 0, "value": false}, {"time": 0.5, "value": true}]},
    {"property": "scale", "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 2, "value": [1, 1, 1]},
                                   {"time": 2, "value": [3, 3, 3]}]}]})");
  // The length comes from the latest key of all the curves, here the position key at 3.
  EXPECT_FLOAT_EQ(c->length, 3.f);
  const auto& pos = c->curves[0];
  EXPECT_EQ(pos.evaluate(0).vec, Vec3(0, 0, 0));  // before the first key
  // Time 2 is halfway between the keys at 1 and 3, so the value is half of (4, 2, 0).
  EXPECT_EQ(pos.evaluate(2).vec, Vec3(2, 1, 0));
  EXPECT_EQ(pos.evaluate(9).vec, Vec3(4, 2, 0));  // after the last key
  // 0 to 350 turns 10 degrees back, not 350 forward.
  EXPECT_TRUE(sameRotation(c->curves[1].evaluate(0.5f).rot, eulerToQuat({0, 355, 0})));
  // From 170 to 190 the short way leads through 180, across the point where signed angles change
  // sign.
  EXPECT_TRUE(sameRotation(c->curves[2].evaluate(0.5f).rot, eulerToQuat({0, 180, 0})));
  EXPECT_TRUE(sameRotation(c->curves[1].evaluate(1).rot, eulerToQuat({0, 350, 0})));
  // A boolean cannot be blended: the first key holds until the time of the second is reached.
  EXPECT_FALSE(c->curves[3].evaluate(0.49f).on);
  EXPECT_TRUE(c->curves[3].evaluate(0.5f).on);
  // Two keys at one time make a jump; the later one holds from that time.
  EXPECT_EQ(c->curves[4].evaluate(1.99f).vec, Vec3(1.f));
  EXPECT_EQ(c->curves[4].evaluate(2).vec, Vec3(3.f));
}

TEST(AnimationClipTest, JsonErrorsNameTheCurveAndKey) {
  // Each row pairs a document with the message expected for it. Indices count from zero, so
  // curves[2].keys[1] is the second key of the third curve; the two valid curves before it check
  // that the index is the real one.
  expectContentErrors({
      {R"({"name": "c", "curves": [{"property": "position", "keys": [{"time": 0, "value": [0,0,0]}]},
         {"property": "scale", "keys": [{"time": 0, "value": [1,1,1]}]},
         {"property": "position", "keys": [{"time": 0.8, "value": [0,0,0]}, {"time": 0.5, "value": [1,0,0]}]}]})",
       "curves[2].keys[1]: time 0.5 is before the previous key's 0.8"},
      {R"({"name": "c", "curves": [{"property": "size", "keys": [{"time": 0, "value": [0,0,0]}]}]})",
       "curves[0].property: expected one of position, rotation, scale, active, got \"size\""},
      {R"({"name": "c", "curves": [{"property": "active", "keys": [{"time": 0, "value": 1}]}]})",
       "curves[0].keys[0].value: expected true or false"},
      {R"({"name": "c", "curves": [{"property": "position", "keys": [{"time": 0, "value": [0, 0]}]}]})",
       "curves[0].keys[0].value: expected an array of 3 numbers"},
      {R"({"name": "c", "curves": [{"property": "position", "keys": []}]})", "curves[0].keys: expected a non-empty array"},
      {R"({"name": "c", "curves": [{"property": "position", "keys": [{"value": [0,0,0]}]}]})",
       "curves[0].keys[0]: missing \"time\""},
      {R"({"curves": []})", "missing \"name\""},
      {R"({"name": "c", "length": -1})", "length: -1 is negative"},
      {R"({"name": "c", "lenght": 2})", "unknown field \"lenght\""},
      {R"([1, 2])", "expected a clip object, got an array"},
      // Past a float's range: the key would hold an infinity and move the node out of sight.
      {R"({"name": "c", "curves": [{"property": "position", "keys": [{"time": 0, "value": [0, 0, 1e39]}]}]})",
       "curves[0].keys[0].value: expected a number a float can hold (up to 3.4e38), got 1e+39"},
      {R"({"name": "c", "curves": [{"property": "position", "keys": [{"time": -1e300, "value": [0, 0, 0]}]}]})",
       "curves[0].keys[0].time: expected a number a float can hold"},
  }, [](const Json& j) { AnimationClip::fromJson(j); });
}

TEST_F(AnimFixture, PathsNameDescendantsAndUnknownPathsAreSkipped) {
  auto c = clipFrom(R"({"name": "open", "curves": [
    {"path": "Lid/Hinge", "property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, -90]}]},
    {"path": "Lid/Nothing", "property": "position", "keys": [{"time": 0, "value": [5, 5, 5]}]}]})");
  anim->addClip(c);
  // One curve has no node to drive, yet sampling succeeds; only an unknown clip name returns
  // false.
  EXPECT_TRUE(anim->sample("open", 1));
  // -90 and 270 degrees about z are the same rotation.
  EXPECT_TRUE(sameRotation(hinge->localRotation(), eulerToQuat({0, 0, 270})));
  // A curve with an unknown path must not fall back on Level, which would then stand at (5, 5, 5).
  EXPECT_EQ(level->localPosition(), Vec3(0.f));
  EXPECT_FALSE(anim->sample("missing", 0));
}

TEST_F(AnimFixture, OnceClipEndsOnItsLastPoseAndStopsPlaying) {
  anim->addClip(moveX("slide", 0, 10, 1, false));
  anim->play("slide");
  EXPECT_TRUE(anim->isPlaying("slide"));
  EXPECT_TRUE(anim->isPlayingOnce());
  ticks(1);
  // A quarter of the way from 0 to 10.
  EXPECT_FLOAT_EQ(x(), 2.5f);
  ticks(4);  // overshoots to 1.25 s
  EXPECT_FLOAT_EQ(x(), 10.f);
  EXPECT_FALSE(anim->isPlaying("slide"));
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_FALSE(anim->isPlayingOnce());
  // Moves the node by hand: if the finished clip still wrote its pose, the next ticks would put x
  // back to 10.
  level->setLocalPosition({3, 0, 0});  // nothing writes the pose any more
  ticks(2);
  EXPECT_FLOAT_EQ(x(), 3.f);
  anim->play("slide");  // a finished clip starts over
  ticks(1);
  EXPECT_FLOAT_EQ(x(), 2.5f);
}

TEST_F(AnimFixture, LoopingClipWrapsAndKeepsPlaying) {
  anim->addClip(moveX("spin", 0, 10, 1, true));
  anim->play("spin");
  ticks(5);  // 1.25 s
  EXPECT_TRUE(anim->isPlaying("spin"));
  EXPECT_FALSE(anim->isPlayingOnce());
  // 1.25 s into a 1 s loop is 0.25 s into the second round, hence 2.5 again.
  EXPECT_FLOAT_EQ(x(), 2.5f);
  EXPECT_FLOAT_EQ(anim->state("spin")->normalizedTime(), 0.25f);
}

TEST_F(AnimFixture, StopLeavesThePoseAndPlayStartsOver) {
  anim->addClip(moveX("slide", 0, 10, 1, false));
  // This clip drives Lid on a layer of its own, so it plays alongside "slide" and keeps the player
  // busy once "slide" is stopped.
  anim->addClip(moveX("spin", 0, 10, 1, true, "Lid"));
  anim->play("slide");
  anim->play("spin", 1);
  ticks(2);
  anim->stop("slide");
  EXPECT_FALSE(anim->isPlaying("slide"));
  EXPECT_TRUE(anim->isPlaying());
  ticks(1);
  // Two ticks brought x to 5 before the stop; the third tick must leave it there.
  EXPECT_FLOAT_EQ(x(), 5.f);
  anim->stop();
  EXPECT_FALSE(anim->isPlaying());
  anim->play("slide");
  ticks(1);
  // Starting over gives 2.5; resuming from the middle would give 7.5.
  EXPECT_FLOAT_EQ(x(), 2.5f);
}

TEST_F(AnimFixture, HigherLayerOverridesTheSamePropertyWhateverThePlayOrder) {
  anim->addClip(moveX("base", 1, 1, 1, true));
  anim->addClip(moveX("over", 5, 5, 0.5f, false));
  // The higher layer starts first, so a rule by which the latest clip wins would show 1 here
  // instead of 5.
  anim->play("over", 1);
  anim->play("base", 0);
  ticks(1);
  EXPECT_FLOAT_EQ(x(), 5.f);
  // The clip on layer 1 lasts 0.5 s, and 0.75 s have passed after these ticks.
  ticks(2);  // the once clip on layer 1 has ended: layer 0 shows again
  EXPECT_FALSE(anim->isPlaying("over"));
  EXPECT_FLOAT_EQ(x(), 1.f);
}

TEST_F(AnimFixture, PlayingStopsTheOtherClipsOfItsLayerOnly) {
  anim->addClip(moveX("a", 0, 1, 1, true));
  anim->addClip(moveX("b", 0, 1, 1, true));
  anim->addClip(moveX("c", 0, 1, 1, true, "Lid"));
  anim->play("a");
  anim->play("c", 2);
  // Started on the same default layer as "a", so "a" stops; "c" on layer 2 goes on.
  anim->play("b");
  EXPECT_FALSE(anim->isPlaying("a"));
  EXPECT_TRUE(anim->isPlaying("b"));
  EXPECT_TRUE(anim->isPlaying("c"));
  // An unknown name is reported by the return value, not by an exception.
  EXPECT_FALSE(anim->play("nope"));
}

// Starts the clip from inside a frame's update. The done flag limits this to the first frame, so
// later frames only advance the clip.
struct PlaysInUpdate : BehaviourT<PlaysInUpdate> {
  void update() override {
    if (!done) node()->get<Animation>()->play("slide");
    done = true;
  }
  bool done = false;
};

TEST_F(AnimFixture, ClipStartedDuringAFrameShowsItsFirstPoseThatFrame) {
  anim->addClip(moveX("slide", 2, 10, 1, false));
  level->add<PlaysInUpdate>();
  w.tick(0.25);
  // The clip shows its pose at time 0 in the frame that started it, without advancing by that
  // frame's 0.25 s.
  EXPECT_FLOAT_EQ(x(), 2.f);
  w.tick(0.25);
  // One full step later: 2 + 8 * 0.25 = 4.
  EXPECT_FLOAT_EQ(x(), 4.f);
}

TEST_F(AnimFixture, ActiveCurveTogglesNodesAndSpeedScalesTime) {
  anim->addClip(clipFrom(R"({"name": "blink", "curves": [{"path": "Lid", "property": "active",
     "keys": [{"time": 0, "value": true}, {"time": 1, "value": false}]}]})"));
  // Set before play, and expected to hold for the playback that follows.
  anim->setSpeed("blink", 2);
  anim->play("blink");
  ticks(1);
  // At double speed one tick covers 0.5 s of the clip, still before the key at 1 that switches Lid
  // off.
  EXPECT_TRUE(hinge->parent()->activeSelf());
  ticks(1);  // 0.5 s at double speed
  EXPECT_FALSE(hinge->parent()->activeSelf());
  EXPECT_FALSE(anim->isPlaying());
}

TEST(AnimationContentTest, ClipsFieldReadsInlineAndLibraryClipsAndCopiesStartIdle) {
  // The library is one shared instance, so the clip added here stays visible to other tests until
  // clear is called at the end.
  ClipLibrary::instance().add(moveX("shared", 0, 1, 1, true));
  const TypeInfo* info = TypeRegistry::instance().find("Animation");
  ASSERT_NE(info, nullptr);
  auto comp = info->create();
  auto* a = static_cast<Animation*>(comp.get());
  // A string in the list names a library clip, while an object defines a clip in place.
  info->field("clips")->read(*a, Json::parse(R"(["shared", {"name": "own", "length": 2}])"), nullptr);
  info->field("playAutomatically")->read(*a, true, nullptr);
  info->field("defaultClip")->read(*a, "own", nullptr);
  ASSERT_EQ(a->clips.size(), 2u);
  // Compares pointers: the component shares the library's clip and does not hold a copy.
  EXPECT_EQ(a->clip("shared"), ClipLibrary::instance().find("shared"));
  EXPECT_FLOAT_EQ(a->clip("own")->length, 2.f);
  try {
    auto other = info->create();
    info->field("clips")->read(*other, Json::parse(R"([{"name": "x"}, "unknown"])"), nullptr);
    // Reached only if the read did not throw. The inline clip at index 0 is valid, so the error
    // must name index 1.
    ADD_FAILURE();
  } catch (const FieldError& e) {
    EXPECT_STREQ(e.what(), "[1]: no animation clip named 'unknown'");
  }

  World w;
  auto n = Node::create("Level");
  n->addComponent(std::move(comp));
  Node* level = w.adopt(std::move(n));
  w.tick(0.1);
  EXPECT_TRUE(level->get<Animation>()->isPlaying("own"));  // played at start
  Node* copy = w.instantiate(*level);
  // Checked before any tick: the copy takes over the clips but not the playing state of its
  // source.
  EXPECT_FALSE(copy->get<Animation>()->isPlaying("own"));  // before its own start
  EXPECT_EQ(copy->get<Animation>()->clips.size(), 2u);
  ClipLibrary::instance().clear();
}

}  // namespace
