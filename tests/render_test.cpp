// The GL renderer drawn offscreen, read back pixel by pixel; pointer conversion; SDL input.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>

#include "app/platform.hpp"
#include "engine/back_key.hpp"
#include "engine/camera.hpp"
#include "engine/gl/demo_scene.hpp"
#include "engine/gl/renderer.hpp"
#include "engine/image_write.hpp"
#include "engine/render.hpp"
#include "engine/resources.hpp"
#include "engine/screen_coords.hpp"
#include "engine/sdl/gl_window.hpp"
#include "engine/sdl/sdl_input.hpp"
#include "engine/world.hpp"
#include "pixels.hpp"
#include "temp_dir.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

using namespace eng;

namespace {

constexpr int kW = 320, kH = 240;

using pixels::Rgb;
bool near(Rgb a, Rgb b, int tol = 3) { return pixels::within(a, b, tol); }

class RenderTest : public pixels::OffscreenTest<kW, kH> {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto& rs = world_.ensureService<RenderSettings>();
    rs.clearColor = Color(0.5f, 0.5f, 0.5f, 1.f);
  }
  void TearDown() override {
    world_.renderHook = nullptr;
  }

  Camera* camera(Vec3 pos, Vec3 euler = Vec3(0.f)) {
    auto n = Node::create("Camera");
    n->setLocalPosition(pos);
    n->setLocalEulerAngles(euler);
    auto* c = n->add<Camera>();
    world_.adopt(std::move(n));
    return c;
  }
  MeshRenderer* box(Vec3 pos, Color color, bool unlit = false) {
    auto n = Node::create("Box");
    n->setLocalPosition(pos);
    n->add<MeshFilter>()->mesh = Mesh::box();
    auto* r = n->add<MeshRenderer>();
    r->material().color = color;
    r->material().unlit = unlit;
    world_.adopt(std::move(n));
    return r;
  }
  void sunAlongZ() {
    auto n = Node::create("Sun");
    n->add<Light>();  // shines along +z, onto faces that look at a camera behind them
    world_.adopt(std::move(n));
  }
  Rgb centre() const { return at(kW / 2, kH / 2); }

};

const Rgb kGrey{128, 128, 128};

TEST_F(RenderTest, RedBoxInFrontOfTheCameraOnTheClearColour) {
  sunAlongZ();
  camera(Vec3(0, 0, -5));
  box(Vec3(0), Color(1, 0, 0, 1));
  render();
  Rgb c = centre();
  EXPECT_GT(c.r, 150) << c;
  EXPECT_LT(c.g, 40) << c;
  EXPECT_LT(c.b, 40) << c;
  for (auto [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}})
    EXPECT_TRUE(near(at(x, y), kGrey)) << x << "," << y << " " << at(x, y);
  EXPECT_EQ(renderer_.stats().drawn, 1);
}

TEST_F(RenderTest, RightIsRightAndUpIsUp) {
  camera(Vec3(0, 0, -10));
  box(Vec3(3, 0, 0), Color(0, 1, 0, 1), true);
  box(Vec3(0, 2.5f, 0), Color(0, 0, 1, 1), true);
  render();
  // Green somewhere right of centre on the middle row; blue above centre on the middle column.
  int gx = -1, by = -1;
  for (int x = 0; x < kW; ++x)
    if (near(at(x, kH / 2), {0, 255, 0})) gx = x;
  for (int y = 0; y < kH; ++y)
    if (near(at(kW / 2, y), {0, 0, 255})) by = y;
  EXPECT_GT(gx, kW / 2);
  EXPECT_GT(by, kH / 2);
}

TEST_F(RenderTest, FogPullsAFarObjectTowardTheFogColour) {
  auto& rs = *world_.service<RenderSettings>();
  rs.fogColor = Color(0, 0, 1, 1);
  rs.fogStart = 5.f;
  rs.fogEnd = 65.f;
  Camera* cam = camera(Vec3(0, 0, 0));
  Node* far = box(Vec3(0, 0, 35), Color(1, 1, 1, 1), true)->node();
  far->setLocalScale(Vec3(10.f));

  rs.fog = false;
  render();
  EXPECT_TRUE(near(centre(), {255, 255, 255})) << centre();
  rs.fog = true;
  render();
  // Its face 30 units away, the ramp 5..65: (65 - 30) / 60 of its own colour is left.
  Rgb fogged = centre();
  EXPECT_NEAR(fogged.r, 255 * 35 / 60, 4) << fogged;
  EXPECT_NEAR(fogged.b, 255, 3) << fogged;
  // By depth along the view: a wall across the view is as fogged at its sides as ahead.
  far->setLocalScale(Vec3(60.f, 10.f, 10.f));
  render();
  EXPECT_TRUE(near(at(8, kH / 2), fogged, 2)) << at(8, kH / 2) << " ahead " << fogged;
  cam->fog = false;  // a camera that draws without fog
  render();
  EXPECT_TRUE(near(centre(), {255, 255, 255})) << centre();
  cam->fog = true;

  // Wholly past the end, whatever its material: the fog colour exactly, a two-sided sheet
  // seen from behind included. Wholly short of the start: its own colour.
  far->setLocalScale(Vec3(10.f));
  far->setLocalPosition(Vec3(0, 0, 80));
  MeshRenderer* sheet = box(Vec3(-60, 0, 90), Color(1, 1, 0, 1));
  sheet->node()->get<MeshFilter>()->mesh = Mesh::quad(Vec2(30.f));
  sheet->node()->setLocalEulerAngles(Vec3(0, 180, 0));
  sheet->material().doubleSided = true;
  render();
  EXPECT_EQ(renderer_.stats().fogged, 2);
  EXPECT_TRUE(near(centre(), {0, 0, 255}, 0)) << centre();
  Vec3 s = cam->worldToScreenPoint(Vec3(-60, 0, 90));
  EXPECT_TRUE(near(at(static_cast<int>(s.x), static_cast<int>(s.y)), {0, 0, 255}, 0));
  far->setLocalScale(Vec3(1.f));
  far->setLocalPosition(Vec3(0, 0, 3));
  render();
  EXPECT_EQ(renderer_.stats().fogged, 1);
  EXPECT_TRUE(near(centre(), {255, 255, 255}, 0)) << centre();
  // A start past the end makes the fog a step at the end: short of the start is not clear.
  rs.fogStart = 70.f;
  rs.fogEnd = 65.f;
  far->setLocalPosition(Vec3(0, 0, 67));
  render();
  EXPECT_TRUE(near(centre(), {0, 0, 255}, 0)) << centre();
}

TEST_F(RenderTest, CameraDrawsOnlyInsideItsViewport) {
  Camera* cam = camera(Vec3(0, 0, -5));
  cam->viewport = Rect{0.f, 0.f, 0.5f, 0.5f};
  box(Vec3(0), Color(1, 0, 0, 1), true);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  render();
  EXPECT_TRUE(near(at(kW / 4, kH / 4), {255, 0, 0})) << at(kW / 4, kH / 4);  // its centre
  EXPECT_TRUE(near(at(2, 2), kGrey)) << at(2, 2);                            // its corner
  for (auto [x, y] : {std::pair{kW * 3 / 4, kH * 3 / 4}, {kW * 3 / 4, kH / 4}, {kW / 4, kH * 3 / 4}})
    EXPECT_TRUE(near(at(x, y), {0, 255, 0})) << x << "," << y << " " << at(x, y);
}

TEST_F(RenderTest, LaterCameraDrawsOverEarlierOneAndKeepsItsColourWhenClearingDepthOnly) {
  Camera* back = camera(Vec3(0, 0, -5));
  back->depth = 0;
  Camera* overlay = camera(Vec3(0, 0, -5));
  overlay->depth = 1;
  overlay->clearDepthOnly = true;
  overlay->cullingMask = 1u << 3;
  box(Vec3(0), Color(1, 0, 0, 1), true);
  MeshRenderer* small = box(Vec3(0, 0, 2), Color(0, 0, 1, 1), true);  // behind the red box
  small->node()->layer = 3;
  back->cullingMask = ~(1u << 3);
  render();
  // The overlay's blue box shows through: depth was cleared between the cameras.
  EXPECT_TRUE(near(centre(), {0, 0, 255})) << centre();
  EXPECT_TRUE(near(at(kW / 2 + 19, kH / 2), {255, 0, 0})) << at(kW / 2 + 19, kH / 2);
  EXPECT_TRUE(near(at(1, 1), kGrey));
}

TEST_F(RenderTest, HiddenRenderersAreNotDrawn) {
  struct Case {
    const char* what;
    void (*hide)(MeshRenderer&, Camera&);
  };
  const Case cases[] = {
      {"drawn", [](MeshRenderer&, Camera&) {}},
      {"renderer disabled", [](MeshRenderer& r, Camera&) { r.setEnabled(false); }},
      {"node inactive", [](MeshRenderer& r, Camera&) { r.node()->setActive(false); }},
      {"layer not in mask",
       [](MeshRenderer& r, Camera& c) {
         r.node()->layer = 5;
         c.cullingMask = ~(1u << 5);
       }},
      {"no mesh", [](MeshRenderer& r, Camera&) { r.node()->get<MeshFilter>()->mesh.reset(); }},
      {"behind the camera",
       [](MeshRenderer& r, Camera&) { r.node()->setLocalPosition(Vec3(0, 0, -10)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world_.destroyNow(world_.find("Camera"));
    world_.destroyNow(world_.find("Box"));
    Camera* cam = camera(Vec3(0, 0, -5));
    MeshRenderer* r = box(Vec3(0), Color(1, 0, 0, 1), true);
    c.hide(*r, *cam);
    render();
    bool drawn = std::string(c.what) == "drawn";
    EXPECT_EQ(near(centre(), kGrey), !drawn) << centre();
    // An inactive renderer is never looked at, so its flag stays as it was.
    if (r->node()->activeInHierarchy()) {
      EXPECT_EQ(r->visible, drawn);
    }
  }
}

TEST_F(RenderTest, AmbientDirectionalAndPointLightsAddUp) {
  auto& rs = *world_.service<RenderSettings>();
  rs.ambient = Color(0.2f, 0.2f, 0.2f, 1.f);
  camera(Vec3(0, 0, -5));
  box(Vec3(0), Color(1, 1, 1, 1));
  MeshRenderer* unlit = box(Vec3(2.5f, 0, 0), Color(0, 1, 0, 1), true);
  auto light = [&](Light::Kind kind, Color c, Vec3 pos) {
    auto n = Node::create("Light");
    n->setLocalPosition(pos);
    auto* l = n->add<Light>();
    l->kind = kind;
    l->color = c;
    l->range = 4.f;
    return world_.adopt(std::move(n));
  };
  auto litColour = [&] { return centre(); };
  auto unlitColour = [&] {
    Vec3 p = world_.find("Camera")->get<Camera>()->worldToScreenPoint(unlit->node()->position());
    return at(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  render();
  EXPECT_TRUE(near(litColour(), {51, 51, 51})) << "ambient alone " << litColour();
  light(Light::Kind::Directional, Color(0.5f, 0, 0, 1), Vec3(0));  // along +z, onto the face
  render();
  EXPECT_TRUE(near(litColour(), {179, 51, 51})) << "with the sun " << litColour();
  // A point light 1 unit in front of the face: (1 - 1/4)^2 of its colour, head on.
  light(Light::Kind::Point, Color(0, 0, 1, 1), Vec3(0, 0, -1.5f));
  render();
  EXPECT_TRUE(near(litColour(), {179, 51, 51 + 143}, 4)) << "with the lamp " << litColour();
  EXPECT_TRUE(near(unlitColour(), {0, 255, 0})) << "lights reached an unlit material";
}

// A box on the ground under a low sun, seen from above: the ground behind it, away from the
// sun, in its shadow; the ground before it lit. Quality and the castShadows flag decide.
TEST_F(RenderTest, TheSunsShadowFallsBehindWhatCastsIt) {
  auto& rs = *world_.service<RenderSettings>();
  rs.ambient = Color(0.2f, 0.2f, 0.2f, 1.f);
  auto sun = Node::create("Sun");
  sun->setLocalEulerAngles(Vec3(60, 0, 0));  // down and along +z
  sun->add<Light>()->color = Color(0.6f, 0.6f, 0.6f, 1.f);
  world_.adopt(std::move(sun));
  Camera* cam = camera(Vec3(0, 8, 0), Vec3(90, 0, 0));
  auto ground = Node::create("Ground");
  ground->add<MeshFilter>()->mesh = Mesh::plane(Vec2(20.f));
  ground->add<MeshRenderer>();
  world_.adopt(std::move(ground));
  MeshRenderer* caster = box(Vec3(0, 0.5f, 0), Color(1, 1, 1, 1));
  renderer_.adaptShadows = false;
  auto ground_at = [&](float z) {
    Vec3 p = cam->worldToScreenPoint(Vec3(0, 0, z));
    return at(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  for (auto q : {gl::ShadowQuality::Low, gl::ShadowQuality::High}) {
    renderer_.shadowQuality = q;
    render();
    EXPECT_GT(renderer_.stats().shadowCasters, 0);
    EXPECT_TRUE(near(ground_at(0.8f), {51, 51, 51}, 4)) << "in the shadow " << ground_at(0.8f);
    EXPECT_GT(ground_at(-1.2f).r, 120) << "before the box " << ground_at(-1.2f);
    // Past the shadow's end the ground is lit again.
    EXPECT_GT(ground_at(1.6f).r, 120) << "past the shadow " << ground_at(1.6f);
  }
  caster->castShadows = false;
  render();
  EXPECT_GT(ground_at(0.8f).r, 120) << "a box that casts no shadow " << ground_at(0.8f);
  caster->castShadows = true;
  renderer_.shadowQuality = gl::ShadowQuality::Off;
  render();
  EXPECT_GT(ground_at(0.8f).r, 120) << "shadows off " << ground_at(0.8f);
  EXPECT_EQ(renderer_.stats().shadowCasters, 0);
}

// The shadow map is kept while nothing that casts changes: a frame drawn with the kept map
// matches one drawn from scratch by a new renderer after each kind of change.
TEST_F(RenderTest, TheShadowMapIsDrawnAgainOnlyWhenWhatCastsChanges) {
  auto& rs = *world_.service<RenderSettings>();
  rs.ambient = Color(0.2f, 0.2f, 0.2f, 1.f);
  auto sunNode = Node::create("Sun");
  sunNode->setLocalEulerAngles(Vec3(60, 0, 0));
  sunNode->add<Light>()->color = Color(0.6f, 0.6f, 0.6f, 1.f);
  Node* sun = world_.adopt(std::move(sunNode));
  Camera* cam = camera(Vec3(0, 8, 0), Vec3(90, 0, 0));
  auto ground = Node::create("Ground");
  ground->add<MeshFilter>()->mesh = Mesh::plane(Vec2(20.f));
  ground->add<MeshRenderer>();
  world_.adopt(std::move(ground));
  MeshRenderer* caster = box(Vec3(0, 0.5f, 0), Color(1, 1, 1, 1));
  box(Vec3(-4, 0.5f, 0), Color(1, 1, 1, 1));  // stays where it is throughout
  renderer_.adaptShadows = false;
  renderer_.shadowQuality = gl::ShadowQuality::Low;
  render();
  EXPECT_EQ(renderer_.stats().shadowMapDraws, 1);
  auto freshFrame = [&] {
    gl::Renderer fresh;
    std::string error;
    EXPECT_TRUE(fresh.init(error)) << error;
    fresh.adaptShadows = false;
    fresh.shadowQuality = renderer_.shadowQuality;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    fresh.render(world_);
    glFinish();
    return gl::readPixels(0, 0, kW, kH);
  };
  auto shadowAt = [&](Vec3 p) {
    Vec3 s = cam->worldToScreenPoint(p);
    return at(static_cast<int>(s.x), static_cast<int>(s.y)).r < 80;
  };
  const std::shared_ptr<Mesh> other = Mesh::box();
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"the caster moved", [&] { caster->node()->setLocalPosition(Vec3(2, 0.5f, 0)); }},
      {"its mesh was edited",
       [&] {
         auto& m = *caster->node()->get<MeshFilter>()->mesh;
         for (Vec3& v : m.vertices) v.y *= 2.f;
         m.changed();
       }},
      {"it took another mesh", [&] { caster->node()->get<MeshFilter>()->mesh = other; }},
      {"the sun turned", [&] { sun->setLocalEulerAngles(Vec3(60, 40, 0)); }},
      {"the quality changed", [&] { renderer_.shadowQuality = gl::ShadowQuality::High; }},
      {"it stopped casting", [&] { caster->castShadows = false; }},
      {"it casts again", [&] { caster->castShadows = true; }},
      {"it was switched off", [&] { caster->setEnabled(false); }},
  };
  for (const Change& c : changes) {
    render();
    EXPECT_EQ(renderer_.stats().shadowMapDraws, 0) << "a still scene, before: " << c.what;
    c.apply();
    render();
    EXPECT_EQ(renderer_.stats().shadowMapDraws, 1) << c.what;
    EXPECT_TRUE(pixels_ == freshFrame()) << c.what;
  }
  // The caster moved out from under the old shadow, which is gone with it.
  caster->setEnabled(true);
  caster->castShadows = true;
  render();
  EXPECT_TRUE(shadowAt(Vec3(2, 0, 0.8f)));
  EXPECT_FALSE(shadowAt(Vec3(0, 0, 0.8f)));
}

// The shadow box is cut to the casters' footprint along the light: every caster still falls
// inside it, a texel covers less ground, and it stays put while the camera moves over them.
TEST(ShadowFit, TheBoxIsCutToTheCastersAndHoldsWhileTheViewMovesOverThem) {
  Vec3 sun = glm::normalize(Vec3(0.3f, -1.f, 0.4f));
  auto view = [](Vec3 centre) {
    std::array<Vec3, 8> c;
    for (int i = 0; i < 8; ++i)
      c[i] = centre + Vec3(i & 1 ? 30.f : -30.f, i & 4 ? 10.f : -1.f, i & 2 ? 30.f : -30.f);
    return c;
  };
  Bounds casters{Vec3(-3, 0, -2), Vec3(4, 5, 3)};
  auto wide = view(Vec3(0.f));
  gl::ShadowFit whole = gl::fitShadow(wide.data(), sun, 1024, 60.f);
  gl::ShadowFit cut = gl::fitShadow(wide.data(), sun, 1024, 60.f, &casters);
  ASSERT_FALSE(cut.empty);
  EXPECT_LT(cut.texelWorld, whole.texelWorld / 4);
  for (int i = 0; i < 8; ++i) {
    Vec3 p(i & 1 ? casters.max.x : casters.min.x, i & 2 ? casters.max.y : casters.min.y,
           i & 4 ? casters.max.z : casters.min.z);
    Vec4 t = cut.lookup * Vec4(p, 1.f);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GT(t[k], 0.f) << i;
      EXPECT_LT(t[k], 1.f) << i;
    }
  }
  auto moved = view(Vec3(2.f, 0.f, -3.f));
  EXPECT_EQ(gl::fitShadow(moved.data(), sun, 1024, 60.f, &casters).viewProj, cut.viewProj);
  auto away = view(Vec3(200.f, 0.f, 0.f));
  EXPECT_TRUE(gl::fitShadow(away.data(), sun, 1024, 60.f, &casters).empty);
}

// A sea moves with game time alone: the same time gives the same picture, a later one another;
// a plain plane and the mesh the game reads stay as they were, and the sea casts no shadow.
TEST_F(RenderTest, ASeaMovesWithGameTimeAndOnlyOnScreen) {
  auto sun = Node::create("Sun");
  sun->setLocalEulerAngles(Vec3(50, 20, 0));
  sun->add<Light>();
  world_.adopt(std::move(sun));
  camera(Vec3(0, 3, -6), Vec3(25, 0, 0));
  auto n = Node::create("Sea");
  auto mesh = Mesh::plane(Vec2(30.f), 64);
  const std::vector<Vec3> flat = mesh->vertices;
  n->add<MeshFilter>()->mesh = mesh;
  auto* sea = n->add<MeshRenderer>();
  sea->material().setFloat("_WaveHeight", 0.15f);
  sea->material().setFloat("_WaveLength", 3.f);
  world_.adopt(std::move(n));
  renderer_.adaptShadows = false;
  renderer_.shadowQuality = gl::ShadowQuality::Low;

  render();
  auto first = pixels_;
  render();
  EXPECT_EQ(pixels_, first) << "the same game time, the same sea";
  EXPECT_EQ(renderer_.stats().shadowCasters, 0);
  world_.tick(0.5);
  render();
  EXPECT_NE(pixels_, first) << "half a second on, the waves have moved";
  EXPECT_EQ(mesh->vertices, flat);

  sea->material().setFloat("_WaveHeight", 0.f);
  render();
  auto still = pixels_;
  world_.tick(0.5);
  render();
  EXPECT_EQ(pixels_, still) << "without waves time changes nothing";
}

TEST_F(RenderTest, TransparentDrawsOverOpaqueBlended) {
  camera(Vec3(0, 0, -5));
  box(Vec3(0, 0, 2), Color(1, 0, 0, 1), true);
  MeshRenderer* glass = box(Vec3(0, 0, -1), Color(0, 0, 1, 0.5f), true);
  glass->node()->setLocalScale(Vec3(0.5f));
  glass->material().transparent = true;
  render();
  Rgb c = centre();
  EXPECT_NEAR(c.r, 128, 4) << c;
  EXPECT_NEAR(c.b, 128, 4) << c;
}

TEST_F(RenderTest, SmallRoundMeshesAreDrawnWithTheirCoarserStandIns) {
  camera(Vec3(0, 0, -5));
  auto sphere = [&](Vec3 pos) {
    MeshRenderer* r = box(pos, Color(1, 0.5f, 0, 1), true);
    r->node()->get<MeshFilter>()->mesh = Mesh::sphere(0.5f, 12, 24);
    return r;
  };
  renderer_.lodPixelError = 1.f;
  sphere(Vec3(0, 0, -2.5f));
  render();
  EXPECT_EQ(renderer_.stats().lods, 0) << "a sphere filling half the view";
  Rgb nearColour = centre();
  world_.find("Box")->setLocalPosition(Vec3(0, 0, 60));
  render();
  EXPECT_EQ(renderer_.stats().lods, 1) << "a sphere a few pixels across";
  EXPECT_TRUE(near(centre(), nearColour)) << centre();
  renderer_.lodPixelError = 0.f;
  render();
  EXPECT_EQ(renderer_.stats().lods, 0);
}

// Faceted meshes (a box, a ground, a two-sided sheet) are lit at their vertices and each face
// keeps its one light; a round mesh is lit per pixel.
TEST_F(RenderTest, FacetedMeshesLitAtTheirVerticesGetEachPixelsOwnLight) {
  auto& rs = *world_.service<RenderSettings>();
  rs.ambient = Color(0.3f, 0.3f, 0.3f, 1.f);
  auto sun = Node::create("Sun");
  sun->setLocalEulerAngles(Vec3(60, 0, 0));  // 30 degrees off straight down
  sun->add<Light>()->color = Color(0.8f, 0.6f, 0.4f, 1.f);
  world_.adopt(std::move(sun));
  Camera* cam = camera(Vec3(0, 3, -6), Vec3(25, 0, 0));
  MeshRenderer* ground = box(Vec3(0, 0, 20), Color(0.5f, 0.6f, 1.f, 1));
  ground->node()->get<MeshFilter>()->mesh = Mesh::plane(Vec2(80.f), 2);
  box(Vec3(0, 1, 4), Color(1, 1, 1, 1));
  // A sheet seen from behind: its back is lit as its own side, facing the camera.
  MeshRenderer* sheet = box(Vec3(-2.5f, 1.5f, 4), Color(1, 1, 1, 1));
  sheet->node()->get<MeshFilter>()->mesh = Mesh::quad(Vec2(1.5f));
  sheet->node()->setLocalEulerAngles(Vec3(0, 180, 0));
  sheet->material().doubleSided = true;
  MeshRenderer* ball = box(Vec3(2.5f, 1.5f, 4), Color(1, 1, 1, 1));
  ball->node()->get<MeshFilter>()->mesh = Mesh::sphere(0.6f, 12, 24);
  render();
  EXPECT_EQ(renderer_.stats().vertexLit, 3) << "the ground, the box and the sheet, not the ball";
  // ambient + sun x cos(angle to the sun), times the surface's colour.
  auto lit = [](Vec3 colour, float cosine) {
    return Rgb{static_cast<int>(std::lround(255 * colour.x * (0.3f + 0.8f * cosine))),
               static_cast<int>(std::lround(255 * colour.y * (0.3f + 0.6f * cosine))),
               static_cast<int>(std::lround(255 * colour.z * (0.3f + 0.4f * cosine)))};
  };
  float k = std::cos(30.f * kDeg2Rad);
  Rgb groundWant = lit(Vec3(0.5f, 0.6f, 1.f), k);
  for (int y : {5, kH / 4})
    for (int x : {5, kW / 2, kW - 5})
      EXPECT_TRUE(near(at(x, y), groundWant, 1)) << x << "," << y << " " << at(x, y);
  // Faces toward the camera (-z) get the sun at 60 degrees, the box's top at 30.
  auto pixel = [&](Vec3 p) {
    Vec3 s = cam->worldToScreenPoint(p);
    return at(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  struct Face {
    const char* what;
    Vec3 point;
    float cosine;
  };
  for (const Face& f : {Face{"box front", Vec3(0.2f, 0.8f, 3.5f), 0.5f},
                        Face{"box top", Vec3(0.2f, 1.5f, 4.2f), k},
                        Face{"sheet's back", Vec3(-2.3f, 1.4f, 4.f), 0.5f}})
    EXPECT_TRUE(near(pixel(f.point), lit(Vec3(1.f), f.cosine), 1)) << f.what << " " << pixel(f.point);
}

// A curved mesh's gentle triangles (corner normals a few degrees apart) are lit at their
// corners, its sharper ones per pixel; either way each pixel is within a step of its own light.
TEST_F(RenderTest, GentleCurvesLitAtTheirCornersMatchLightWorkedOutPerPixel) {
  auto& rs = *world_.service<RenderSettings>();
  rs.ambient = Color(0.2f, 0.2f, 0.2f, 1.f);
  auto sun = Node::create("Sun");
  sun->setLocalEulerAngles(Vec3(30, 40, 0));
  sun->add<Light>()->color = Color(0.9f, 0.8f, 0.7f, 1.f);
  world_.adopt(std::move(sun));
  camera(Vec3(0, 0, -4));
  // A fine ball (all gentle) and a coarse one (gentle only near its poles): both parts drawn.
  MeshRenderer* fine = box(Vec3(-0.8f, 0, 0), Color(1, 0.8f, 0.6f, 1));
  fine->node()->get<MeshFilter>()->mesh = Mesh::sphere(0.7f, 48, 96);
  MeshRenderer* coarse = box(Vec3(0.8f, 0, 0), Color(0.6f, 0.8f, 1, 1));
  coarse->node()->get<MeshFilter>()->mesh = Mesh::sphere(0.7f, 16, 24);
  renderer_.lodPixelError = 0.f;
  render();
  EXPECT_EQ(renderer_.stats().draws, 3) << "the fine ball once, the coarse one in two parts";
  auto cornerLit = pixels_;
  // A lamp far out of reach adds nothing, but lights every pixel on its own.
  auto lamp = Node::create("Lamp");
  lamp->setLocalPosition(Vec3(0, 100, 0));
  Light* l = lamp->add<Light>();
  l->kind = Light::Kind::Point;
  l->range = 1.f;
  world_.adopt(std::move(lamp));
  render();
  EXPECT_EQ(renderer_.stats().draws, 3);
  auto pixelLit = pixels_;
  ASSERT_EQ(cornerLit.size(), pixelLit.size());
  int worst = 0;
  for (size_t i = 0; i < cornerLit.size(); ++i)
    worst = std::max(worst, std::abs(int(cornerLit[i]) - int(pixelLit[i])));
  EXPECT_LE(worst, 3) << "steps of colour apart at most";
}

TEST_F(RenderTest, TurnedAndUnevenlyScaledMeshesAreLitAsIfBakedInPlace) {
  auto sun = Node::create("Sun");
  sun->setLocalEulerAngles(Vec3(30, 60, 0));
  sun->add<Light>();
  world_.adopt(std::move(sun));
  camera(Vec3(0, 0, -6));
  MeshRenderer* ball = box(Vec3(0.3f, -0.2f, 0), Color(1, 1, 1, 1));
  ball->node()->get<MeshFilter>()->mesh = Mesh::sphere(0.8f, 12, 24);
  ball->node()->setLocalEulerAngles(Vec3(20, 35, 10));
  ball->node()->setLocalScale(Vec3(2.2f, 0.7f, 1.3f));
  renderer_.lodPixelError = 0.f;
  render();
  auto instanced = pixels_;

  // The same ball with the pose baked into its vertices and normals, drawn unmoved.
  const Mat4 m = ball->node()->localToWorld();
  glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
  auto baked = std::make_shared<Mesh>(*Mesh::sphere(0.8f, 12, 24));
  for (auto& v : baked->vertices) v = Vec3(m * Vec4(v, 1.f));
  // Not normalised: like the shader's, the normals keep the matrix's uneven lengths between
  // vertices, and the pixels normalise what they are given.
  for (auto& n : baked->normals) n = normalMatrix * n;
  baked->changed();
  ball->node()->get<MeshFilter>()->mesh = baked;
  ball->node()->setLocalPosition(Vec3(0));
  ball->node()->setLocalEulerAngles(Vec3(0));
  ball->node()->setLocalScale(Vec3(1));
  render();
  int off = 0;
  for (size_t i = 0; i < pixels_.size(); i += 4)
    for (int k = 0; k < 3; ++k) off += std::abs(pixels_[i + k] - instanced[i + k]) > 2;
  EXPECT_LT(off, 40) << "colour channels more than two steps apart";
}

// A draw holds as many instances as the mesh's copies: more instances take more draws, and a
// batch that outgrows the copies gets more. Every instance must land at its own place.
TEST_F(RenderTest, EveryInstanceOfABatchIsDrawnAtItsOwnPlace) {
  struct Case {
    const char* what;
    std::shared_ptr<Mesh> mesh;
    int first, then, draws;  // instances in the first frame, in the second; draws then
  };
  const Case cases[] = {
      {"boxes past one draw's block", Mesh::box(Vec3(0.5f)), 3, 300, 2},
      {"a big mesh copied a few times", Mesh::sphere(0.3f, 60, 60), 1, 20, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    w.screenSize = window_->drawableSize();
    w.ensureService<RenderSettings>().clearColor = Color(0.5f, 0.5f, 0.5f, 1.f);
    auto camNode = Node::create("Camera");
    camNode->setLocalPosition(Vec3(0, 0, -5));
    auto* cam = camNode->add<Camera>();
    w.adopt(std::move(camNode));
    cam->orthographic = true;
    cam->orthographicSize = 7.5f;  // 16 pixels to a unit
    auto mat = std::make_shared<Material>();
    mat->color = Color(1, 0, 0, 1);
    mat->unlit = true;
    renderer_.lodPixelError = 0.f;
    auto cell = [](int i) { return Vec3(static_cast<float>(i % 20) - 9.5f, static_cast<float>(i / 20) - 7.f, 0.f); };
    auto add = [&](int from, int to) {
      for (int i = from; i < to; ++i) {
        auto n = Node::create("Shape");
        n->setLocalPosition(cell(i));
        n->add<MeshFilter>()->mesh = c.mesh;
        n->add<MeshRenderer>()->sharedMaterial = mat;
        w.adopt(std::move(n));
      }
    };
    auto draw = [&] {
      renderer_.render(w);
      glFinish();
      pixels_ = gl::readPixels(0, 0, kW, kH);
    };
    auto drawnAtTheirPlaces = [&](int count) {
      int missing = 0;
      for (int i = 0; i < 300; ++i) {
        Vec3 p = cell(i);
        Rgb got = at(kW / 2 + static_cast<int>(p.x * 16.f), kH / 2 + static_cast<int>(p.y * 16.f));
        if (!near(got, i < count ? Rgb{255, 0, 0} : kGrey)) ++missing;
      }
      return missing;
    };
    add(0, c.first);
    draw();
    EXPECT_EQ(drawnAtTheirPlaces(c.first), 0);
    add(c.first, c.then);
    draw();
    EXPECT_EQ(drawnAtTheirPlaces(c.then), 0);
    EXPECT_EQ(renderer_.stats().batches, 1);
    EXPECT_EQ(renderer_.stats().draws, c.draws);
  }
}

TEST_F(RenderTest, EditedMeshIsUploadedAgain) {
  camera(Vec3(0, 0, -5));
  MeshRenderer* r = box(Vec3(0), Color(1, 1, 1, 1), true);
  auto mesh = Mesh::box();
  r->node()->get<MeshFilter>()->mesh = mesh;
  render();
  EXPECT_TRUE(near(centre(), {255, 255, 255})) << centre();
  mesh->colors.assign(mesh->vertices.size(), Color(0, 1, 0, 1));
  mesh->changed();
  render();
  EXPECT_TRUE(near(centre(), {0, 255, 0})) << centre();
  render();
  EXPECT_EQ(renderer_.stats().meshUploads, 2u);
}

TEST_F(RenderTest, SingleSidedFacesAreCulledDoubleSidedAreNot) {
  camera(Vec3(0, 0, -5));
  auto n = Node::create("Sheet");
  n->add<MeshFilter>()->mesh = Mesh::quad(Vec2(2.f));  // faces -z, toward the camera
  auto* r = n->add<MeshRenderer>();
  r->material().color = Color(1, 0, 0, 1);
  r->material().unlit = true;
  Node* sheet = world_.adopt(std::move(n));
  render();
  EXPECT_TRUE(near(centre(), {255, 0, 0})) << centre();
  sheet->setLocalEulerAngles(Vec3(0, 180, 0));  // its back to the camera
  render();
  EXPECT_TRUE(near(centre(), kGrey)) << centre();
  r->material().doubleSided = true;
  render();
  EXPECT_TRUE(near(centre(), {255, 0, 0})) << centre();
}

TEST_F(RenderTest, MaterialTextureIsSampledUprightAndAMissingOneDrawsPlain) {
  TempDir dir;
  std::string oldResources = resourcesDir();
  setResourcesDir(dir.path);
  eng::makeDirs(dir / "Pics");
  // Top row blue, bottom row red, as a picture file holds them.
  std::vector<unsigned char> px = {0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  std::string err;
  ASSERT_TRUE(writePng(dir / "Pics/Flag.png", 2, 2, px, false, err)) << err;
  camera(Vec3(0, 0, -5));
  auto n = Node::create("Poster");
  n->add<MeshFilter>()->mesh = Mesh::quad(Vec2(2.f));
  auto* r = n->add<MeshRenderer>();
  r->material().unlit = true;
  r->material().texture = "Pics/Flag";
  world_.adopt(std::move(n));
  render();
  EXPECT_TRUE(near(at(kW / 2, kH / 2 + 30), {0, 0, 255}, 8)) << at(kW / 2, kH / 2 + 30);
  EXPECT_TRUE(near(at(kW / 2, kH / 2 - 30), {255, 0, 0}, 8)) << at(kW / 2, kH / 2 - 30);
  r->material().texture = "Pics/Missing";
  render();
  EXPECT_TRUE(near(centre(), {255, 255, 255})) << centre();
  setResourcesDir(oldResources);
}

TEST_F(RenderTest, SkyFillsTheBackgroundAndTurnsWithItsRotation) {
  camera(Vec3(0), Vec3(-20, 0, 0));  // looking a little up
  auto& rs = *world_.service<RenderSettings>();
  rs.skybox = std::make_shared<Material>();
  render();
  Rgb top = at(kW / 2, kH - 2);
  EXPECT_FALSE(near(top, kGrey, 10)) << top;
  EXPECT_GT(top.b, top.r) << top;  // blue above
  auto before = pixels_;
  rs.skybox->setFloat("_Rotation", 40.f);
  render();
  EXPECT_NE(before, pixels_);  // the clouds moved
}

// The sky leaves the sun out of a view its glow cannot reach. Turning the sun away from the
// view two degrees at a time, where its glow fades out: leaving it out must not show as a jump.
TEST_F(RenderTest, SunLeftOutOfTheSkyOnlyWhereItsGlowCannotShow) {
  camera(Vec3(0), Vec3(-10, 0, 0));
  auto& rs = *world_.service<RenderSettings>();
  rs.skybox = std::make_shared<Material>();
  auto sunNode = Node::create("Sun");
  Light* sun = sunNode->add<Light>();
  sun->intensity = 1.5f;
  Node* sn = world_.adopt(std::move(sunNode));
  std::vector<unsigned char> last;
  int withSun = 0, without = 0, worst = 0;
  for (float away = 80.f; away <= 130.f; away += 2.f) {
    // The light shines from `away` degrees beside the view's axis, a little above it.
    sn->setLocalEulerAngles(Vec3(10.f, 180.f + away, 0.f));
    render();
    (renderer_.stats().skySun ? withSun : without)++;
    int step = 0;
    if (!last.empty())
      for (size_t i = 0; i < pixels_.size(); ++i)
        if (i % 4 != 3) step = std::max(step, std::abs(pixels_[i] - last[i]));
    worst = std::max(worst, step);
    last = pixels_;
  }
  EXPECT_GT(withSun, 0);
  EXPECT_GT(without, 0);
  EXPECT_LE(worst, 2) << "a jump where the sun was left out";
}

TEST_F(RenderTest, SkyShowsOnlyBehindGeometryAndUnderTransparentMeshes) {
  camera(Vec3(0, 0, -5));
  auto& rs = *world_.service<RenderSettings>();
  rs.skybox = std::make_shared<Material>();
  box(Vec3(0), Color(1, 0, 0, 1), true);
  MeshRenderer* glass = box(Vec3(0, 1.5f, 0), Color(0, 0, 0, 0.5f), true);
  glass->material().transparent = true;
  render();
  EXPECT_TRUE(near(centre(), {255, 0, 0})) << centre();  // the sky does not paint over it
  Rgb glassPx = at(kW / 2, kH / 2 + 70);
  glass->node()->setActive(false);
  render();
  Rgb skyPx = at(kW / 2, kH / 2 + 70);
  // Pale blue just over the horizon, though single-sided meshes went first.
  EXPECT_GT(skyPx.b, 150) << skyPx;
  EXPECT_GT(skyPx.b, skyPx.r) << skyPx;
  // Half black over the sky: the sky was there before the glass, so it is dimmed, not black.
  EXPECT_NEAR(glassPx.b, skyPx.b / 2, 3) << glassPx << " over " << skyPx;
  EXPECT_NEAR(glassPx.r, skyPx.r / 2, 3) << glassPx << " over " << skyPx;
}

TEST_F(RenderTest, CloudCoverGoesFromClearSkyToOvercast) {
  camera(Vec3(0), Vec3(-35, 0, 0));
  auto& rs = *world_.service<RenderSettings>();
  rs.skybox = std::make_shared<Material>();
  rs.skybox->setFloat("_CloudCover", 0.f);
  render();
  auto clear = pixels_;
  auto clouded = [&](float cover) {  // share of pixels clouds whiten
    rs.skybox->setFloat("_CloudCover", cover);
    render();
    int n = 0;
    for (size_t i = 0; i < clear.size(); i += 4) n += pixels_[i] > clear[i] + 10;
    return static_cast<double>(n) / (kW * kH);
  };
  double part = clouded(0.45f), full = clouded(1.f);
  EXPECT_GT(part, 0.03) << part;
  EXPECT_LT(part, 0.8);
  EXPECT_GT(full, part);
  EXPECT_GT(full, 0.6) << full;
  // The clouds are baked once per cover, not per frame.
  EXPECT_EQ(renderer_.stats().skyBakes, 3);
  render();
  EXPECT_EQ(renderer_.stats().skyBakes, 3);
}

TEST_F(RenderTest, AntiAliasingSoftensEdgesOnly) {
  Camera* cam = camera(Vec3(0, 0, -5));
  MeshRenderer* r = box(Vec3(0), Color(1, 1, 1, 1), true);
  r->node()->setLocalEulerAngles(Vec3(0, 0, 20));  // slanted edges
  render();
  auto hard = pixels_;
  cam->antiAliasing = true;
  render();
  EXPECT_TRUE(near(centre(), {255, 255, 255}));
  EXPECT_TRUE(near(at(2, 2), kGrey));
  int softened = 0;
  for (size_t i = 0; i < hard.size(); i += 4) softened += hard[i] != pixels_[i];
  EXPECT_GT(softened, 20);
  EXPECT_LT(softened, kW * kH / 10);
}

TEST_F(RenderTest, DemoScene) {
  gl::buildDemoScene(world_, 300);
  render();
  EXPECT_GT(renderer_.stats().drawn, 50);
  EXPECT_GT(renderer_.stats().culled, 0);
  EXPECT_EQ(renderer_.stats().cameras, 2);
  if (const char* dir = std::getenv("PAPER_SAVE_RENDERS")) {
    std::string err;
    EXPECT_TRUE(writePng(std::string(dir) + "/render_demo.png", kW, kH, pixels_, true, err)) << err;
  }
}

TEST(SdlPlatform, OffscreenRunWritesTheLastFrameAsPng) {
  app::Options o;
  o.offscreen = true;
  o.windowW = 200;
  o.windowH = 100;
  auto path = (std::filesystem::temp_directory_path() / "paper_platform_shot.png").string();
  o.screenshot = path;
  World w;
  auto platform = app::makeSdlPlatform(o);
  std::string err;
  if (!platform->init(w, err)) GTEST_SKIP() << "no OpenGL context: " << err;
  EXPECT_EQ(w.screenSize, Vec2(200, 100));
  auto& rs = w.ensureService<RenderSettings>();
  rs.clearColor = Color(0, 0, 1, 1);
  auto cam = Node::create("Camera");
  cam->setLocalPosition(Vec3(0, 0, -5));
  cam->add<Camera>();
  w.adopt(std::move(cam));
  auto b = Node::create("Box");
  b->add<MeshFilter>()->mesh = Mesh::box();
  b->add<MeshRenderer>()->material().color = Color(1, 0, 0, 1);
  b->get<MeshRenderer>()->material().unlit = true;
  b->setLocalPosition(Vec3(0, 1.2f, 0));  // above the middle: shows which way up the file is
  w.adopt(std::move(b));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(platform->pumpEvents(w));
    w.tick(1.0 / 60);
    platform->present(w);
  }
  ASSERT_TRUE(platform->screenshot(path, err)) << err;
  int pw = 0, ph = 0, n = 0;
  unsigned char* px = stbi_load(path.c_str(), &pw, &ph, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(pw, 200);
  EXPECT_EQ(ph, 100);
  auto rgb = [&](int x, int yFromTop) {
    const unsigned char* p = px + (static_cast<size_t>(yFromTop) * pw + x) * 4;
    return Rgb{p[0], p[1], p[2]};
  };
  EXPECT_TRUE(near(rgb(100, 25), {255, 0, 0})) << rgb(100, 25);  // upper half of the file
  EXPECT_TRUE(near(rgb(100, 80), {0, 0, 255})) << rgb(100, 80);
  EXPECT_EQ(px[3], 255);
  stbi_image_free(px);
  std::filesystem::remove(path);
}

// --- without a GL context ---

TEST(ScreenCoords, WindowPointsToDrawablePixels) {
  struct Case {
    Vec2 point, window, drawable, expect;
  };
  const Case cases[] = {
      {{0, 0}, {640, 360}, {640, 360}, {0.5f, 359.5f}},          // top-left point
      {{639, 359}, {640, 360}, {640, 360}, {639.5f, 0.5f}},      // bottom-right point
      {{0, 0}, {640, 360}, {1280, 720}, {1.f, 719.f}},           // two pixels a point
      {{320, 180}, {640, 360}, {1280, 720}, {641.f, 359.f}},
      {{-5, 400}, {640, 360}, {1280, 720}, {0.f, 0.f}},          // outside: clamped
  };
  for (const Case& c : cases) {
    Vec2 p = windowPointToPixels(c.point, c.window, c.drawable);
    EXPECT_FLOAT_EQ(p.x, c.expect.x) << c.point.x << "," << c.point.y;
    EXPECT_FLOAT_EQ(p.y, c.expect.y) << c.point.x << "," << c.point.y;
  }
  Vec2 t = normalisedTouchToPixels({0.25f, 0.25f}, {1280, 720});
  EXPECT_FLOAT_EQ(t.x, 320.f);
  EXPECT_FLOAT_EQ(t.y, 540.f);
}

struct PauseProbe : BehaviourT<PauseProbe> {
  std::vector<bool> calls;
  void onApplicationPause(bool p) override { calls.push_back(p); }
};

class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto n = Node::create("Probe");
    probe = n->add<PauseProbe>();
    world.adopt(std::move(n));
  }
  void send(SDL_Event e) { input.handle(e, world, {640, 360}, {1280, 720}); }
  static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
  }
  static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event window(Uint8 ev) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = ev;
    return e;
  }
  void frame() { world.tick(1.0 / 60); }
  World world;
  sdl::SdlInput input;
  PauseProbe* probe = nullptr;
};

TEST_F(SdlInputTest, MouseDrivesThePointerInDrawablePixels) {
  send(mouse(SDL_MOUSEBUTTONDOWN, 100, 50));
  frame();
  EXPECT_TRUE(world.pointer().down());
  EXPECT_EQ(world.pointer().position(), Vec2(201, 619));
  send(motion(110, 50));
  send(mouse(SDL_MOUSEBUTTONUP, 110, 50));
  frame();
  EXPECT_TRUE(world.pointer().up());
  EXPECT_EQ(world.pointer().position(), Vec2(221, 619));
}

TEST_F(SdlInputTest, FirstFingerIsThePointerAndTouchMadeMouseEventsAreIgnored) {
  send(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
  send(mouse(SDL_MOUSEBUTTONDOWN, 320, 180, SDL_TOUCH_MOUSEID));
  frame();
  EXPECT_TRUE(world.pointer().down());
  EXPECT_EQ(world.pointer().position(), Vec2(640, 360));
  send(finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));   // a second finger
  send(finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));
  send(motion(10, 10, SDL_TOUCH_MOUSEID));
  send(finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f));
  frame();
  EXPECT_TRUE(world.pointer().held());
  EXPECT_EQ(world.pointer().position(), Vec2(320, 360));
  send(finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
  frame();
  EXPECT_TRUE(world.pointer().held());
  send(mouse(SDL_MOUSEBUTTONUP, 10, 10, SDL_TOUCH_MOUSEID));
  send(finger(SDL_FINGERUP, 7, 0.25f, 0.5f));
  frame();
  EXPECT_TRUE(world.pointer().up());
  frame();
  EXPECT_FALSE(world.pointer().held());
  EXPECT_FALSE(world.pointer().up());
}

TEST_F(SdlInputTest, FocusMinimiseAndBackgroundPauseOnceAndResume) {
  send(window(SDL_WINDOWEVENT_FOCUS_LOST));
  send(window(SDL_WINDOWEVENT_MINIMIZED));
  SDL_Event bg{};
  bg.type = SDL_APP_WILLENTERBACKGROUND;
  send(bg);
  send(window(SDL_WINDOWEVENT_RESTORED));
  send(window(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));
}

TEST_F(SdlInputTest, EscapeSetsTheBackKeyForOneFrame) {
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_ESCAPE;
  input.beginFrame(world);
  send(k);
  ASSERT_NE(world.service<BackKey>(), nullptr);
  EXPECT_TRUE(world.service<BackKey>()->pressed);
  input.beginFrame(world);
  EXPECT_FALSE(world.service<BackKey>()->pressed);
  EXPECT_EQ(world.service<BackKey>()->presses, 1);

  k.key.keysym.sym = SDLK_F11;
  EXPECT_EQ(input.handle(k, world, {640, 360}, {1280, 720}), sdl::SdlInput::Action::ToggleFullscreen);
  k.key.keysym.sym = SDLK_RETURN;
  k.key.keysym.mod = KMOD_LALT;
  EXPECT_EQ(input.handle(k, world, {640, 360}, {1280, 720}), sdl::SdlInput::Action::ToggleFullscreen);
  k.key.keysym.mod = 0;
  EXPECT_EQ(input.handle(k, world, {640, 360}, {1280, 720}), sdl::SdlInput::Action::None);
}

TEST(PngWrite, BottomUpRowsAreFlipped) {
  std::vector<unsigned char> px = {255, 0, 0, 255, 255, 0, 0, 255,    // bottom row red
                                   0, 0, 255, 255, 0, 0, 255, 255};  // top row blue
  auto path = (std::filesystem::temp_directory_path() / "paper_png_test.png").string();
  std::string err;
  ASSERT_TRUE(writePng(path, 2, 2, px, true, err)) << err;
  int w = 0, h = 0, n = 0;
  unsigned char* back = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back[2], 255);  // first row of the file is the top: blue
  EXPECT_EQ(back[8], 255);  // second row red
  stbi_image_free(back);
  std::filesystem::remove(path);
  EXPECT_FALSE(writePng("/nonexistent-dir/x.png", 2, 2, px, true, err));
  EXPECT_NE(err.find("/nonexistent-dir/x.png"), std::string::npos);
}

}  // namespace
