// Fades, the frame-rate counter, colour burn and the small mesh behaviours.
#include <gtest/gtest.h>

#include "engine/camera.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "engine/world.hpp"
#include "objects/small_behaviours.hpp"
#include "util/utils.hpp"

using namespace eng;

namespace {
// Has no behaviour of its own; it exists so that tests have a component to start routines on.
struct Host : BehaviourT<Host> {};

struct VisualFixture : ::testing::Test {
  World w;
  Host* host = nullptr;
  void SetUp() override {
    // With a fixed step set, each tick(0) advances time by 0.1 s, whatever argument it gets.
    w.fixedDeltaTime = 0.1;
    host = w.adopt(Node::create("Host"))->add<Host>();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.tick(0);
  }
};
}  // namespace

TEST_F(VisualFixture, FadeColorEndsInactiveOnlyWhenFadingToTransparent) {
  Node* f = host->node()->createChild("Fade");
  f->add<Image>()->color = Color(0, 0, 0, 1);
  f->setActive(false);
  w.tick(0);  // a frame time to fade with
  // The routine's first step runs inside startRoutine, so one 0.1 s frame of the 1 s fade is
  // already applied: alpha goes from 1 to 0.9 before any further tick.
  host->startRoutine(Utils::FadeColor(f, std::nullopt, Color(0, 0, 0, 0), 1.f));
  EXPECT_TRUE(f->activeSelf());
  EXPECT_NEAR(f->get<Image>()->color.a, 0.9f, 1e-5) << "absent start: from the present colour";
  frames(12);
  EXPECT_FALSE(f->activeSelf());
  EXPECT_NEAR(f->get<Image>()->color.a, 0.f, 1e-6);

  host->startRoutine(Utils::FadeColor(f, Color(1, 1, 1, 0), Color(0, 0, 0, 1), 0.5f));
  frames(10);
  EXPECT_TRUE(f->activeSelf()) << "a fade to black stays active";
  EXPECT_EQ(f->get<Image>()->color, Color(0, 0, 0, 1));
}

TEST_F(VisualFixture, ShowFadeReachesFullAlphaInHalfTheTime) {
  Node* p = host->node()->createChild("Panel");
  auto* g = p->add<CanvasGroup>();
  g->alpha = 0;
  p->setActive(false);
  w.tick(0);
  host->startRoutine(Utils::ShowFade(g, 1.f));
  EXPECT_TRUE(p->activeSelf());
  // Alpha grows by 0.2 per 0.1 s frame, twice the rate the 1 s argument suggests. The first step
  // happens at the start, and four more reach 0.2 + 4 * 0.2 = 1.
  EXPECT_NEAR(g->alpha, 0.2f, 1e-5);
  frames(4);  // 0.5 s of frames in all
  EXPECT_NEAR(g->alpha, 1.f, 1e-5);
}

TEST(VisualHelpers, CalcFpsOncePerSecondAndColourBurn) {
  World w;
  w.fixedDeltaTime = 0.25;
  w.tick(0);
  // Four calls of 0.25 s add up to one second but publish nothing; the fifth finds the second
  // complete, stores 4 and resets the counter. The counters live in Utils, not in the World, and
  // the checks need them at their starting values.
  for (int i = 0; i < 4; ++i) Utils::calcFPS(w);
  EXPECT_EQ(Utils::m_lastFramerate, 0.f) << "no rate before a whole second";
  Utils::calcFPS(w);
  EXPECT_FLOAT_EQ(Utils::m_lastFramerate, 4.f);
  EXPECT_EQ(Utils::m_frameCounter, 0);

  // Burn is 1 - (1 - base) / blend, held at 0 or above: 0.75 over 0.5 gives 1 - 0.25 / 0.5 = 0.5,
  // and 0.25 over 0.5 would give -0.5. A blend of 0 yields 0 instead of dividing.
  struct Case { float bas, blend, want; };
  for (Case c : {Case{0.5f, 0.f, 0.f}, Case{0.25f, 0.5f, 0.f}, Case{0.75f, 0.5f, 0.5f}})
    EXPECT_FLOAT_EQ(Utils::blendColorBurn(c.bas, c.blend), c.want) << c.bas << " " << c.blend;
  // The last argument mixes base and burned colour: red is halfway between 0.75 and 0.5, alpha
  // halfway between 0.2 and 1.
  Color half = Utils::blendColorBurn(Color(0.75f, 0.75f, 0.75f, 0.2f), Color(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(half.r, 0.625f);
  EXPECT_FLOAT_EQ(half.a, 0.6f);
}

TEST_F(VisualFixture, DeformSwaysItsOwnCopyAndBillboardFacesTheCamera) {
  Node* cam = w.adopt(Node::create("Cam"));
  cam->tag = "MainCamera";
  cam->add<Camera>();
  cam->setEulerAngles(Vec3(0, 90, 0));

  auto shared = Mesh::quad(Vec2(1.f));
  // A vertex high above the quad makes the sway easy to detect; it may move sideways only, so its
  // y must stay 10.
  shared->vertices.push_back(Vec3(0, 10, 0));
  auto plant = Node::create("Grass1");
  plant->add<MeshFilter>()->mesh = shared;
  plant->add<MeshRenderer>();
  auto* def = plant->add<game::Deform>();
  auto board = Node::create("Board");
  board->add<MeshFilter>()->mesh = Mesh::quad(Vec2(1.f));
  board->add<game::Billboard>();
  w.adopt(std::move(plant));
  Node* b = w.adopt(std::move(board));
  frames(2);
  EXPECT_EQ(def->mod, 2.f) << "grass sways twice as much";
  Vec3 top = def->mesh->vertices.back();
  EXPECT_NE(top, Vec3(0, 10, 0));
  EXPECT_EQ(top.y, 10.f);
  EXPECT_EQ(shared->vertices.back(), Vec3(0, 10, 0)) << "the shared mesh is untouched";

  // A quad faces -z; turned with the camera's view (looking along +x), its corner (0.5,0.5,0)
  // ends at z = -0.5.
  Vec3 corner = b->get<MeshFilter>()->mesh->vertices[0];
  Vec3 orig = Mesh::quad(Vec2(1.f))->vertices[0];
  Vec3 want = eulerToQuat(Vec3(0, 90, 0)) * orig;
  EXPECT_NEAR(corner.x, want.x, 1e-5);
  EXPECT_NEAR(corner.z, want.z, 1e-5);
}
