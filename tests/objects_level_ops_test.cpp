// Shared level operations: lanterns, reset levers, contact tests, the shard viewer and level
// animations.
#include "camera/pov.hpp"
#include "engine/animation.hpp"
#include "engine/ui_widgets.hpp"
#include "objects_fixture.hpp"
#include "origami/origami.hpp"
#include "util/utils.hpp"

using namespace objtest;
using DType = DragableSimple::DType;

// The lanterns sit in sockets numbered from the first argument on, and the run ends at the first
// number with no socket, here 8. Each socket gets a copy of the inactive "LanternOn" node, named
// with the socket's number.
TEST_F(ObjectsTest, LanternsLightOneByOneUntilASocketIsMissing) {
  Node* on = level->createChild("LanternOn");
  on->setActive(false);
  for (int i = 1; i <= 7; ++i)
    level->createChild("Lantern" + std::to_string(i))->setPosition({float(i), 0, 5});
  RoutineHandle h = rules->startRoutine(rules->Lanterns(1, 100, false));
  auto lit = [&] {
    int n = 0;
    for (int i = 1; i <= 7; ++i) n += rules->BN("LanternOn" + std::to_string(i)) != nullptr;
    return n;
  };
  // The first lantern is lit as soon as the routine starts, before any frame has run.
  EXPECT_EQ(lit(), 1);
  frames(10);  // 0.5 s
  EXPECT_EQ(lit(), 2);
  // Sixty frames make 3 s in all: one lantern at the start and six more at half-second intervals.
  frames(50);
  EXPECT_EQ(lit(), 7);
  frames(11);  // the last wait after the seventh
  EXPECT_TRUE(h.done());
  Node* third = rules->BN("LanternOn3");
  EXPECT_EQ(third->parent(), rules->BN("Lantern3"));
  // The copy has to be switched on explicitly, since the node it is copied from is inactive.
  EXPECT_TRUE(third->activeInHierarchy());
  EXPECT_LT(glm::length(third->position() - Vec3(3, 0, 5)), 1e-5);
  EXPECT_NE(rules->BN("LanternGlow7"), nullptr);
  EXPECT_FALSE(on->activeSelf()) << "the template stays dark";

  // Lantern11 to Lantern13 form a second run, kept apart from the first by the missing numbers 8
  // to 10.
  for (int i = 1; i <= 3; ++i)
    level->createChild("Lantern" + std::to_string(10 + i))->setPosition({0, float(i), 5});
  h = rules->startRoutine(rules->Lanterns(11, 100, true));
  EXPECT_TRUE(h.done()) << "on start-up all light in the same frame";
  EXPECT_NE(rules->BN("LanternOn13"), nullptr);
}

TEST_F(ObjectsTest, AResetLeverSpringsBackOnlyAtFortyFive) {
  DragableSimple* lever = object("ResetFigure1", {0, 0, 5}, DType::isRotable);
  lever->rotAxis = 2;
  lever->InitThis();
  level->createChild("origamiFigure1")->add<Origami>();
  // One degree either side of 45 has to leave the lever alone, with no routine started.
  for (float a : {44.f, 46.f}) {
    lever->Angle = a;
    rules->ResetOri(lever->node());
    EXPECT_TRUE(CP::CheckCoroutines()) << a;
    EXPECT_FALSE(rules->Resetter(lever->node())) << a;
  }
  lever->Angle = 45;
  rules->ResetOri(lever->node());
  EXPECT_FALSE(CP::CheckCoroutines()) << "the spring-back is tracked";
  frames(22);
  EXPECT_TRUE(CP::CheckCoroutines());
  // The lever turns from 45 down to -45. Angle keeps the negative value, while GetAngle gives the
  // same direction as 315.
  EXPECT_NEAR(lever->Angle, -45.f, 1e-3) << "back 90 degrees the short way";
  EXPECT_EQ(rules->GetAngle(lever->node()), 315);
}

TEST_F(ObjectsTest, ContactTestsListEachTouchedNodeOnceAndNeverTheProbe) {
  DragableSimple* probe = object("probe", {0, 0, 5}, DType::isNone);
  Node* crate = object("crate", {3, 3, 8}, DType::isNone)->node();
  Node* floor = object("floor", {0, -3, 5}, DType::isNone, {20, 1, 20})->node();
  // It lies on the same diagonal from the probe as the crate, but 20 units off along each axis
  // instead of 3, so it is farther out and behind the crate.
  object("farcrate", {20, 20, 25}, DType::isNone);
  std::vector<Node*> hits = Utils::CheckCol(probe->node());
  EXPECT_EQ(std::count(hits.begin(), hits.end(), floor), 1) << "four rays, one entry";
  EXPECT_EQ(std::count(hits.begin(), hits.end(), probe->node()), 0);
  // The two hits are the floor and the crate; the far crate and the probe itself are absent.
  EXPECT_EQ(hits.size(), 2u);
  EXPECT_TRUE(rules->Insect(probe->node(), crate));
  EXPECT_FALSE(rules->Insect(probe->node(), rules->BN("farcrate")));
  EXPECT_EQ(rules->InsectName(probe->node(), "crate"), crate);
  EXPECT_EQ(rules->InsectName(probe->node(), "rope"), nullptr);
}

TEST_F(ObjectsTest, TheShardViewerShowsThePlacesHintOnlyBeforeTheFirstShard) {
  Node* subs = w.adopt(Node::create("Subs"));
  Node* sub = subs->createChild("Sub");
  sub->add<Text>();
  // Both nodes start hidden, so finding them active later shows that the viewer switched them on.
  sub->setActive(false);
  Node* film = subs->createChild("oldfilm");
  film->setActive(false);
  Global::Subs = subs;
  Node* shard = object("shard1", {10, 0, 10}, DType::isPickable)->node();
  Node* viewer = level->createChild("Pleer1");

  // The order matters: the preference set in the second pass stays set, so the uncollected case
  // has to come first.
  for (bool collected : {false, true}) {
    if (collected) prefs().setInt("Level0.shard1", 1);
    RoutineHandle h = rules->startRoutine(rules->IPleerShow(viewer, false));
    frames();
    EXPECT_EQ(sub->activeSelf(), !collected);
    if (!collected) {
      EXPECT_EQ(sub->get<Text>()->text, "places");
    }
    EXPECT_TRUE(film->activeSelf());
    EXPECT_TRUE(cc->inshow);
    EXPECT_LT(glm::length(cam->node()->position() - Vec3(5, 0, 10)), 4.1f)
        << "looking from beside the shard";
    // A dot product above 0.99 keeps the view within about 8 degrees of the direction from (5, 0,
    // 10) to the shard.
    EXPECT_GT(glm::dot(cam->node()->forward(), glm::normalize(shard->position() - Vec3(5, 0, 10))),
              0.99f);
    frames(125);  // 6 s
    EXPECT_TRUE(h.done());
    EXPECT_FALSE(cc->inshow);
    EXPECT_FALSE(sub->activeSelf());
    EXPECT_FALSE(film->activeSelf());
    EXPECT_LT(glm::length(cam->node()->position()), 1e-5) << "the camera came back";
    // The extra frame lets the removal of the copy finish before the nodes named "shard1" are
    // counted over all roots.
    frames();
    int copies = 0;
    for (Node* r : w.roots()) r->visit([&](Node& n) { copies += n.name == "shard1"; });
    EXPECT_EQ(copies, 1) << "the viewpoint copy is gone";
  }
}

TEST_F(ObjectsTest, TheShardViewerStartedDuringAFlightShowsWhenItEnds) {
  Node* shard = object("shard1", {10, 0, 10}, DType::isPickable)->node();
  Node* viewer = level->createChild("Pleer1");
  Node* point = level->createChild("pointAway");
  point->setPosition({0, 0, -3});
  point->add<POV>();
  CP::StartCoroutine2(cc, cc->Fly(point));
  // The flight has to be under way before the viewer starts; otherwise this would repeat the plain
  // case.
  ASSERT_TRUE(cc->infly);
  RoutineHandle h = rules->startRoutine(rules->IPleerShow(viewer, false));
  bool shown = false;
  // Each frame is sampled and shown stays true once set, because the show comes at some point
  // after the flight. The limit of 200 frames, 10 s, ends the loop if the routine never finishes.
  for (int i = 0; i < 200 && !h.done(); ++i) {
    frames();
    Vec3 look = glm::normalize(shard->position() - cam->node()->position());
    shown = shown || (glm::length(cam->node()->position() - Vec3(5, 0, 10)) < 4.1f &&
                      glm::dot(cam->node()->forward(), look) > 0.99f);
  }
  EXPECT_TRUE(h.done());
  EXPECT_TRUE(shown) << "the show ran once the flight was over";
  // Afterwards the camera is back at the flight's destination and not at the origin, where it
  // stood when the viewer was started.
  EXPECT_EQ(cc->target.get(), point);
  EXPECT_LT(glm::length(cam->node()->position() - point->position()), 1e-4f);
}

TEST_F(ObjectsTest, CheckAnimSeesOnlyAPlayingClip) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "kryshka";
  clip->length = 1;
  auto* anim = level->add<Animation>();
  anim->addClip(clip);
  // CheckAnim looks at the animation component held in Global, so it has to be set before the
  // first call.
  Global::Animator = anim;
  EXPECT_FALSE(rules->CheckAnim("kryshka"));
  anim->play("kryshka");
  EXPECT_TRUE(rules->CheckAnim("kryshka"));
  // A name that is not among the clips gives false, even while another clip is playing.
  EXPECT_FALSE(rules->CheckAnim("door"));
  // Thirty frames are 1.5 s, past the clip's length of 1 s.
  frames(30);
  EXPECT_FALSE(rules->CheckAnim("kryshka")) << "ended";
}
