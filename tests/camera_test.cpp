// Camera projection, screen and viewport conversions, and the main camera.
#include <gtest/gtest.h>

#include "engine/camera_codec.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"

using namespace eng;

namespace {

void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// A world with an 800 by 600 screen and a single tagged camera at the origin; the pixel numbers in
// the tests follow from that size. The world takes over the node, and cam stays a plain pointer
// into it, valid until the node is destroyed.
struct CameraFixture : ::testing::Test {
  World w;
  Camera* cam = nullptr;
  void SetUp() override {
    w.screenSize = {800, 600};
    auto n = Node::create("Cam");
    n->tag = "MainCamera";
    cam = n->add<Camera>();
    w.adopt(std::move(n));
  }
};

}  // namespace

// The right half of the screen is 400 by 600 pixels, so the aspect is 0.667. A positive override
// replaces that value, and a negative one brings the computed value back.
TEST_F(CameraFixture, AspectComesFromThePixelViewportUnlessForced) {
  cam->viewport = {0.5f, 0.f, 0.5f, 1.f};
  Rect r = cam->pixelRect();
  EXPECT_FLOAT_EQ(r.x, 400);
  EXPECT_FLOAT_EQ(r.w, 400);
  EXPECT_FLOAT_EQ(r.h, 600);
  EXPECT_FLOAT_EQ(cam->aspect(), 400.f / 600.f);
  cam->aspectOverride = 2.f;
  EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
  // Off-screen parts do not count.
  cam->aspectOverride = -1.f;
  // The rectangle reaches to 1.5 on both axes and is cut at the screen edge to 400 by 300. Uncut
  // it would be 800 by 600 with the same ratio, so it is the width check that proves the cut.
  cam->viewport = {0.5f, 0.5f, 1.f, 1.f};
  EXPECT_FLOAT_EQ(cam->pixelRect().w, 400);
  EXPECT_FLOAT_EQ(cam->aspect(), 400.f / 300.f);
}

TEST_F(CameraFixture, ProjectionMapsForwardIntoClipSpace) {
  cam->node()->setPosition({1, 2, 3});
  cam->node()->setEulerAngles({0, 90, 0});  // looks down +x
  Vec3 ahead(11, 2, 3);
  Vec4 clip = cam->projection() * cam->view() * Vec4(ahead, 1.f);
  Vec3 ndc = Vec3(clip) / clip.w;
  // A positive w marks a point in front of the camera; one behind would have it negative.
  EXPECT_GT(clip.w, 0.f);
  expectNear({ndc.x, ndc.y, 0}, {0, 0, 0});
  EXPECT_GT(ndc.z, -1.f);
  EXPECT_LT(ndc.z, 1.f);
  // Near and far planes land on -1 and 1.
  Vec4 nearP = cam->projection() * Vec4(0, 0, cam->nearClip, 1);
  Vec4 farP = cam->projection() * Vec4(0, 0, cam->farClip, 1);
  EXPECT_NEAR(nearP.z / nearP.w, -1.f, 1e-4f);
  EXPECT_NEAR(farP.z / farP.w, 1.f, 1e-3f);
  // +x in the camera's frame (world -z here) is on the right of the screen.
  Vec4 right = cam->projection() * cam->view() * Vec4(11, 2, 2, 1.f);
  EXPECT_GT(right.x / right.w, 0.f);
  // The screen conversion agrees with the matrices.
  Vec3 s = cam->worldToScreenPoint({11, 2.5f, 2.5f});
  Vec4 c2 = cam->projection() * cam->view() * Vec4(11, 2.5f, 2.5f, 1.f);
  EXPECT_NEAR(s.x, (c2.x / c2.w + 1) * 0.5f * 800, 0.05f);
  EXPECT_NEAR(s.y, (c2.y / c2.w + 1) * 0.5f * 600, 0.05f);
  EXPECT_NEAR(s.z, 10.f, 1e-4f);
}

TEST_F(CameraFixture, ScreenRaysAndWorldPointsRoundTrip) {
  cam->node()->setPosition({0, 1, -5});
  cam->node()->setEulerAngles({20, 30, 0});
  // On this screen the viewport covers pixels 200 to 600 across and 60 to 540 up, so its centre is
  // (400, 300). All the sample pixels lie inside it.
  cam->viewport = {0.25f, 0.1f, 0.5f, 0.8f};
  for (bool ortho : {false, true}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    cam->orthographic = ortho;
    cam->orthographicSize = 3.f;
    for (Vec2 px : {Vec2(400, 300), Vec2(210, 70), Vec2(590, 530), Vec2(250, 500)}) {
      Ray r = cam->screenPointToRay(px);
      EXPECT_NEAR(glm::length(r.direction), 1.f, 1e-5f);
      // The ray starts on the near plane.
      EXPECT_NEAR(glm::dot(r.origin - cam->node()->position(), cam->node()->forward()),
                  cam->nearClip, 1e-4f);
      // The 7 units run along the ray from the near plane, so the depth returned for the point is
      // its projection on the forward axis and not 7.
      Vec3 p = r.at(7.f);
      Vec3 s = cam->worldToScreenPoint(p);
      EXPECT_NEAR(s.x, px.x, 0.01f);
      EXPECT_NEAR(s.y, px.y, 0.01f);
      EXPECT_NEAR(s.z, glm::dot(p - cam->node()->position(), cam->node()->forward()), 1e-4f);
    }
    // The viewport's centre is straight ahead; its corners are its bounds.
    Ray mid = cam->screenPointToRay({400, 300});
    expectNear(mid.direction, cam->node()->forward());
    Vec3 v = cam->worldToViewportPoint(cam->screenPointToRay({200, 60}).at(4));
    expectNear({v.x, v.y, 0}, {0, 0, 0});
    // Viewport coordinates are relative to the camera's rectangle: its upper right pixel gives (1,
    // 1), though the screen goes on to 800 by 600.
    Vec2 vp = cam->screenToViewport({600, 540});
    EXPECT_NEAR(vp.x, 1.f, 1e-5f);
    EXPECT_NEAR(vp.y, 1.f, 1e-5f);
  }
}

// orthographicSize is half the height of the view: the top edge lies 2 units up and the right edge
// 2 * 800 / 600 = 2.67 units across. Rays differ in origin, not in direction.
TEST_F(CameraFixture, OrthographicRaysAreParallelAndSized) {
  cam->orthographic = true;
  cam->orthographicSize = 2.f;
  Ray top = cam->viewportPointToRay({0.5f, 1.f});
  Ray right = cam->viewportPointToRay({1.f, 0.5f});
  expectNear(top.direction, {0, 0, 1});
  expectNear(top.origin, {0, 2, cam->nearClip});
  expectNear(right.origin, {2.f * 800 / 600, 0, cam->nearClip});
}

// The lookup is repeated after every change, so disabling, deactivating or destroying a camera
// takes effect at once, and a camera that comes back is found again. The untagged one is never
// chosen, even when no other is left.
TEST_F(CameraFixture, MainIsTheFirstActiveEnabledTaggedCamera) {
  EXPECT_EQ(Camera::main(w), cam);
  auto other = Node::create("Other");
  other->tag = "MainCamera";
  Camera* second = other->add<Camera>();
  Node* on = w.adopt(std::move(other));
  auto untagged = Node::create("Untagged");
  untagged->add<Camera>();
  w.adopt(std::move(untagged));
  EXPECT_EQ(Camera::main(w), cam);
  cam->setEnabled(false);
  EXPECT_EQ(Camera::main(w), second);
  on->setActive(false);
  EXPECT_EQ(Camera::main(w), nullptr);
  // Enabled again before it is destroyed, so that the null result below comes from the destruction
  // and not from the earlier disabling. cam must not be used after this.
  cam->setEnabled(true);
  w.destroyNow(cam->node());
  EXPECT_EQ(Camera::main(w), nullptr);
  on->setActive(true);
  EXPECT_EQ(Camera::main(w), second);
}

TEST(CameraContent, FieldsAreRegisteredWithARectViewport) {
  const TypeInfo* t = TypeRegistry::instance().find("Camera");
  ASSERT_TRUE(t);
  Camera c;
  t->field("viewport")->read(c, Json::parse("[0.1, 0.2, 0.3, 0.4]"), nullptr);
  EXPECT_FLOAT_EQ(c.viewport.h, 0.4f);
  // The expected numbers go through float first, because 0.1 as a float and 0.1 as a double are
  // not equal once both are stored as JSON numbers.
  EXPECT_EQ(t->field("viewport")->write(c), Json::parse("[0.1, 0.2, 0.3, 0.4]").get<std::vector<float>>());
  t->field("orthographic")->read(c, Json(true), nullptr);
  EXPECT_TRUE(c.orthographic);
  for (const char* f : {"fieldOfView", "orthographicSize", "nearClip", "farClip", "depth",
                        "cullingMask", "clearDepthOnly", "fog", "antiAliasing", "aspectOverride"})
    EXPECT_TRUE(t->field(f)) << f;
  // A rectangle needs exactly its four numbers, x, y, width and height; a shorter array is
  // refused, not filled up with zeros.
  EXPECT_THROW(t->field("viewport")->read(c, Json::parse("[0, 0, 1]"), nullptr), FieldError);
}
