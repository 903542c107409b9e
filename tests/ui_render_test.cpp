// UI drawn by the GL renderer, read back offscreen: image colours and sprites, texts in Latin
// and Cyrillic, panel-group alpha, world-space canvases against the scene, clipping masks, and
// the thumbnail and preview tools.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/camera.hpp"
#include "engine/gl/renderer.hpp"
#include "engine/gl/ui_text.hpp"
#include "engine/image_write.hpp"
#include "engine/render.hpp"
#include "engine/resources.hpp"
#include "engine/scene_settings.hpp"
#include "engine/sdl/gl_window.hpp"
#include "engine/thumbnailer.hpp"
#include "engine/ui.hpp"
#include "engine/world.hpp"
#include "runtime/global.hpp"
#include "pixels.hpp"
#include "temp_dir.hpp"
#include "util/utils.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

using namespace eng;

namespace {

constexpr int kW = 320, kH = 240;

using pixels::Rgb;
bool near(Rgb a, Rgb b, int tol = 4) { return pixels::within(a, b, tol); }
const Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0};

class UIRenderTest : public pixels::OffscreenTest<kW, kH> {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(world_.screenSize, Vec2(kW, kH));
    world_.ensureService<RenderSettings>().clearColor = Color(0, 0, 0, 1);
  }

  // A screen-space canvas at one reference unit a pixel.
  Node* canvas() {
    auto n = Node::create("Canvas");
    auto* c = n->add<Canvas>();
    c->referenceResolution = Vec2(kW, kH);
    n->add<UIRect>();
    return world_.adopt(std::move(n));
  }
  // A rect whose bottom-left corner is at `pos` (pixels from the parent's bottom-left).
  static Node* rect(Node* parent, Vec2 pos, Vec2 size) {
    Node* n = parent->createChild("Rect");
    auto* r = n->add<UIRect>();
    r->setAnchors(Vec2(0), Vec2(0));
    r->pivot = Vec2(0);
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return n;
  }
  static Image* image(Node* parent, Vec2 pos, Vec2 size, Color c) {
    auto* img = rect(parent, pos, size)->add<Image>();
    img->color = c;
    return img;
  }
  static Text* text(Node* parent, Vec2 pos, Vec2 size, const std::string& s, float fontSize) {
    auto* t = rect(parent, pos, size)->add<Text>();
    t->text = s;
    t->fontSize = fontSize;
    t->color = Color(0, 0, 0, 1);
    return t;
  }
  Camera* camera(Vec3 pos) {
    auto n = Node::create("Camera");
    n->setLocalPosition(pos);
    auto* c = n->add<Camera>();
    world_.adopt(std::move(n));
    return c;
  }
  void unlitBox(Vec3 pos, Vec3 size, Color c) {
    auto n = Node::create("Box");
    n->setLocalPosition(pos);
    n->setLocalScale(size);
    n->add<MeshFilter>()->mesh = Mesh::box();
    auto* r = n->add<MeshRenderer>();
    r->material().color = c;
    r->material().unlit = true;
    world_.adopt(std::move(n));
  }
  // A world-space canvas of w x h units centred at `pos`, facing a camera on its -z side.
  Node* worldCanvas(Vec3 pos, Vec2 size) {
    auto n = Node::create("WorldCanvas");
    n->setLocalPosition(pos);
    n->add<Canvas>()->renderMode = CanvasRenderMode::WorldSpace;
    n->add<UIRect>()->sizeDelta = size;
    return world_.adopt(std::move(n));
  }

  // Pixels in [x0, x1) x [y0, y1) darker than `below` in every channel.
  int darkPixels(int x0, int y0, int x1, int y1, int below = 100) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Rgb c = at(x, y);
        if (c.r < below && c.g < below && c.b < below) ++n;
      }
    return n;
  }

};

TEST_F(UIRenderTest, ImageFillsItsRectInItsColourAndNothingElse) {
  Node* c = canvas();
  image(c, Vec2(100, 80), Vec2(60, 40), Color(1, 0, 0, 1));
  render();
  EXPECT_TRUE(near(at(130, 100), kRed)) << at(130, 100);
  EXPECT_TRUE(near(at(100, 80), kRed)) << at(100, 80);    // first pixel inside
  EXPECT_TRUE(near(at(159, 119), kRed)) << at(159, 119);  // last pixel inside
  for (auto [x, y] : {std::pair{99, 100}, {160, 100}, {130, 79}, {130, 120}, {10, 10}})
    EXPECT_TRUE(near(at(x, y), kBlack)) << x << "," << y << ": " << at(x, y);
  EXPECT_EQ(renderer_.stats().uiItems, 1);
}

TEST_F(UIRenderTest, SpriteIsDrawnUprightTimesTheImageColour) {
  // Top half red, bottom half green, as a picture is stored: top row first.
  TempDir dir;
  std::vector<unsigned char> px(8 * 8 * 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      unsigned char* p = &px[(y * 8 + x) * 4];
      p[0] = y < 4 ? 255 : 0;
      p[1] = y < 4 ? 0 : 255;
      p[2] = 0;
      p[3] = 255;
    }
  std::string err;
  eng::makeDirs(dir / "Sprites");
  ASSERT_TRUE(writePng(dir / "Sprites/Halves.png", 8, 8, px, false, err)) << err;
  std::string old = resourcesDir();
  setResourcesDir(dir.path);
  Node* c = canvas();
  image(c, Vec2(40, 40), Vec2(80, 80), Color(1, 1, 1, 1))->sprite = "Sprites/Halves";
  image(c, Vec2(200, 40), Vec2(80, 80), Color(0.5f, 1, 1, 1))->sprite = "Sprites/Halves";
  render();
  setResourcesDir(old);
  EXPECT_TRUE(near(at(80, 100), kRed)) << at(80, 100);
  EXPECT_TRUE(near(at(80, 60), kGreen)) << at(80, 60);
  EXPECT_TRUE(near(at(240, 100), Rgb{128, 0, 0}, 6)) << at(240, 100);
  EXPECT_TRUE(near(at(20, 20), kBlack)) << at(20, 20);
}

TEST_F(UIRenderTest, TextsInLatinAndCyrillicLeaveInkInsideTheirRectsOnly) {
  world_.ensureService<RenderSettings>().clearColor = Color(1, 1, 1, 1);
  camera(Vec3(0, 0, -5));
  Node* c = canvas();
  text(c, Vec2(20, 150), Vec2(280, 60), "Paper Shards", 32);
  text(c, Vec2(20, 40), Vec2(280, 60), "Бумажные осколки", 28);
  render();
  int latin = darkPixels(20, 150, 300, 210), cyrillic = darkPixels(20, 40, 300, 100);
  EXPECT_GT(latin, 150);
  EXPECT_GT(cyrillic, 150);
  EXPECT_EQ(darkPixels(0, 0, kW, 40) + darkPixels(0, 100, kW, 150) + darkPixels(0, 210, kW, kH), 0);

  // The font has the letters themselves, not the missing-glyph box.
  auto face = gl::FontFace::load("Fonts/DejaVuSans.ttf");
  ASSERT_TRUE(face);
  for (uint32_t cp : gl::decodeUtf8("PaperБумажныеосколкиЁё")) EXPECT_NE(face->glyphIndex(cp), 0) << cp;
}

TEST_F(UIRenderTest, TextAlignsAndWrapsInItsRect) {
  world_.ensureService<RenderSettings>().clearColor = Color(1, 1, 1, 1);
  camera(Vec3(0, 0, -5));
  Node* c = canvas();
  // Two words that do not fit one line of a 100-pixel rect.
  Text* t = text(c, Vec2(0, 0), Vec2(100, 240), "Paper Shards", 24);
  t->alignment = TextAlign::UpperLeft;
  Text* r = text(c, Vec2(120, 0), Vec2(200, 240), "Right", 24);
  r->alignment = TextAlign::LowerRight;
  render();
  // Left text: ink in two line bands at the top, none in the lower half.
  EXPECT_GT(darkPixels(0, 240 - 30, 100, 240), 30);
  EXPECT_GT(darkPixels(0, 240 - 60, 100, 240 - 30), 30);
  EXPECT_EQ(darkPixels(0, 0, 100, 120), 0);
  // Right text: at the bottom right corner.
  EXPECT_GT(darkPixels(240, 0, 320, 30), 30);
  EXPECT_EQ(darkPixels(120, 60, 320, 240), 0);
  EXPECT_EQ(darkPixels(120, 0, 200, 60), 0);
}

// Lines of a layout: glyph quads whose middles lie more than half a line apart.
TEST_F(UIRenderTest, LayoutBreaksAtSpacesAtNewlinesAndInsideOverlongWords) {
  auto face = gl::FontFace::load("Fonts/DejaVuSans.ttf");
  ASSERT_TRUE(face);
  gl::GlyphAtlas atlas;
  struct Case {
    const char* text;
    float width;
    bool wrap;
    size_t lines;
  };
  const Case cases[] = {
      {"Paper Shards", 300, true, 1},
      {"Paper Shards", 100, true, 2},
      {"Paper Shards", 100, false, 1},
      {"Paper\nShards", 300, true, 2},
      {"ooooooooooooooooooooo", 60, true, 6},  // no space: four letters a line
      {"оооо оооо   оооо", 70, true, 3},           // Cyrillic o, runs of blanks
  };
  for (const Case& c : cases) {
    gl::TextStyle st;
    st.fontSize = 20;
    st.rasterPx = 20;
    st.wrap = c.wrap;
    st.align = TextAlign::UpperLeft;
    Rect r{0, 0, c.width, 400};
    auto quads = gl::layoutText(*face, atlas, c.text, r, st);
    std::vector<float> mids;
    float right = 0;
    for (auto& q : quads) {
      mids.push_back((q.lo.y + q.hi.y) / 2);
      right = std::max(right, q.hi.x);
    }
    std::sort(mids.begin(), mids.end());
    size_t lines = mids.empty() ? 0 : 1;
    for (size_t i = 1; i < mids.size(); ++i) lines += mids[i] - mids[i - 1] > 10;
    EXPECT_EQ(lines, c.lines) << c.text;
    if (c.wrap) {
      EXPECT_LE(right, c.width + 1) << c.text;
    }
  }
}

// A label that would pass its rect is laid out smaller, whole words kept, down to its floor.
TEST_F(UIRenderTest, LongLabelsShrinkToFitTheirRectAndShortOnesKeepTheirSize) {
  auto face = gl::FontFace::load("Fonts/DejaVuSans.ttf");
  ASSERT_TRUE(face);
  gl::GlyphAtlas atlas;
  struct Case {
    const char* text;
    Rect rect;
    bool wrap;
    bool shrinks;
  };
  const Case cases[] = {
      {"OK", {0, 0, 200, 60}, true, false},
      {"НАЧАТЬ УРОВЕНЬ ЗАНОВО", {0, 0, 300, 60}, true, true},   // one line only fits
      {"НАЧАТЬ УРОВЕНЬ ЗАНОВО", {0, 0, 300, 60}, false, true},
      {"ЗАНОВО", {0, 0, 90, 200}, true, true},  // tall rect: must not break the word
      {"Paper Shards", {0, 0, 600, 60}, true, false},
  };
  for (const Case& c : cases) {
    gl::TextStyle st;
    st.fontSize = 32;
    st.rasterPx = 32;
    st.wrap = c.wrap;
    float fit = gl::fitFontSize(*face, c.text, c.rect, st, 12);
    if (!c.shrinks) {
      EXPECT_EQ(fit, 32.f) << c.text;
      continue;
    }
    EXPECT_LT(fit, 32.f) << c.text;
    EXPECT_GE(fit, 12.f) << c.text;
    st.fontSize = fit;
    auto quads = gl::layoutText(*face, atlas, c.text, c.rect, st);
    ASSERT_FALSE(quads.empty());
    std::vector<float> mids;
    for (auto& q : quads) {
      EXPECT_GE(q.lo.x, c.rect.x - 0.5f) << c.text;
      EXPECT_LE(q.hi.x, c.rect.x + c.rect.w + 0.5f) << c.text;
      EXPECT_GE(q.lo.y, c.rect.y - 1.f) << c.text;
      EXPECT_LE(q.hi.y, c.rect.y + c.rect.h + 1.f) << c.text;
      mids.push_back((q.lo.y + q.hi.y) / 2);
    }
    auto [lo, hi] = std::minmax_element(mids.begin(), mids.end());
    if (std::string(c.text) == "ЗАНОВО") {
      EXPECT_LT(*hi - *lo, fit * 0.5f) << "word broken";
    }
  }
  // Past the floor the text stays at the floor (it is then cut, never made unreadable).
  gl::TextStyle st;
  st.fontSize = 32;
  EXPECT_EQ(gl::fitFontSize(*face, "НАЧАТЬ УРОВЕНЬ ЗАНОВО", Rect{0, 0, 40, 20}, st, 20), 20.f);
}

// A backdrop hugs the lines actually laid out: a short line gets a short box, two lines a tall
// one, with a soft edge and nothing past the padding; the panel group's fade reaches it.
TEST_F(UIRenderTest, TextBackdropFitsItsLinesWithASoftEdge) {
  camera(Vec3(0, 0, -5));
  Node* c = canvas();
  auto red = [&](int x, int y) { return at(x, y).r; };
  // One short line, centred in a wide rect at the foot: 160 px at (80, 20).
  Text* t = text(c, Vec2(80, 20), Vec2(160, 60), "Hi", 24);
  t->alignment = TextAlign::LowerCenter;
  t->backdrop = Color(1, 0, 0, 1);
  t->backdropPadding = Vec2(10, 6);
  render();
  // Rows of the line box above the capitals (y 46) hold no ink.
  EXPECT_GT(red(160, 46), 240);     // behind the line: full colour
  EXPECT_EQ(red(84, 46), 0);        // the rect's edge, well past the short line and its padding
  EXPECT_EQ(red(160, 70), 0);       // above the one line
  int x = 160;
  while (x > 100 && red(x, 46) > 0) --x;
  int left = x;
  EXPECT_LT(160 - left, 40) << "the box is as wide as the line";
  EXPECT_GT(red(left + 3, 46), 0);  // the edge fades in over the padding
  EXPECT_LT(red(left + 3, 46), 240);

  // Two lines: the box doubles in height and takes the wider line's width.
  t->text = "Hi\nPaper Shards";
  render();
  EXPECT_GT(red(100, 62), 240);  // beside "Hi", within the width of the longer line below

  auto* group = c->add<CanvasGroup>();
  group->alpha = 0.5f;
  render();
  EXPECT_NEAR(red(100, 62), 128, 6);
}

// A canvas's paper grain shades its images a little either way of their colour, the same way
// every frame, and leaves its texts alone.
TEST_F(UIRenderTest, PaperGrainShadesImagesSlightlyAndSteadily) {
  camera(Vec3(0, 0, -5));
  Node* c = canvas();
  image(c, Vec2(0, 0), Vec2(160, 240), Color(0.8f, 0.8f, 0.8f, 1));
  Text* t = text(c, Vec2(160, 0), Vec2(160, 240), "", 24);
  t->text = "Paper";
  t->color = Color(0.8f, 0.8f, 0.8f, 1);
  auto spread = [&](int x0, int x1) {
    int lo = 255, hi = 0;
    for (int y = 10; y < 230; y += 3)
      for (int x = x0; x < x1; x += 3) {
        int r = at(x, y).r;
        if (r == 0) continue;  // past a glyph's ink
        lo = std::min(lo, r), hi = std::max(hi, r);
      }
    return std::pair{lo, hi};
  };
  auto textRegion = [&] {
    std::vector<int> v;
    for (int y = 0; y < kH; ++y)
      for (int x = 160; x < kW; ++x) v.push_back(at(x, y).r);
    return v;
  };
  render();
  EXPECT_EQ(spread(10, 150), (std::pair{204, 204}));
  auto plainText = textRegion();
  c->get<Canvas>()->paperGrain = 0.05f;
  render();
  auto [lo, hi] = spread(10, 150);
  EXPECT_GE(lo, 192);  // 0.8 x 0.95
  EXPECT_LE(hi, 216);
  EXPECT_GE(hi - lo, 4) << "no grain to be seen";
  auto first = pixels_;
  render();
  EXPECT_EQ(pixels_, first);
  EXPECT_EQ(textRegion(), plainText) << "a text's ink took the grain";
}

// The renderer draws a Text with a floor at the fitted size: its ink stays inside a narrow rect.
TEST_F(UIRenderTest, ATextWithAFloorIsDrawnInsideItsNarrowRect) {
  world_.ensureService<RenderSettings>().clearColor = Color(1, 1, 1, 1);
  camera(Vec3(0, 0, -5));
  Node* c = canvas();
  Text* t = text(c, Vec2(100, 100), Vec2(120, 40), "НАЧАТЬ УРОВЕНЬ ЗАНОВО", 30);
  t->minFontSize = 8;
  render();
  EXPECT_GT(darkPixels(100, 100, 220, 140), 40);
  EXPECT_EQ(darkPixels(0, 0, 100, kH) + darkPixels(220, 0, kW, kH), 0);
  EXPECT_EQ(darkPixels(0, 0, kW, 100) + darkPixels(0, 140, kW, kH), 0);
}

TEST_F(UIRenderTest, AlignByGeometryPutsTheInkAtTheRectsEdge) {
  world_.ensureService<RenderSettings>().clearColor = Color(1, 1, 1, 1);
  camera(Vec3(0, 0, -5));
  Node* c = canvas();
  // Lower-case letters without ascenders sit well below the line box's top edge.
  Text* metric = text(c, Vec2(0, 100), Vec2(150, 100), "uno", 40);
  metric->alignment = TextAlign::UpperLeft;
  Text* ink = text(c, Vec2(160, 100), Vec2(150, 100), "uno", 40);
  ink->alignment = TextAlign::UpperLeft;
  ink->alignByGeometry = true;
  render();
  EXPECT_EQ(darkPixels(0, 195, 150, 200, 160), 0);
  EXPECT_GT(darkPixels(160, 195, 310, 200, 160), 10);
  EXPECT_EQ(darkPixels(160, 200, 310, kH, 160), 0);
}

TEST_F(UIRenderTest, PanelGroupAlphaHalfBlendsWithWhatLiesBelow) {
  Node* c = canvas();
  Node* panel = rect(c, Vec2(0), Vec2(kW, kH));
  panel->add<CanvasGroup>()->alpha = 0.5f;
  image(panel, Vec2(100, 100), Vec2(50, 50), Color(1, 1, 1, 1));
  render();
  EXPECT_TRUE(near(at(125, 125), Rgb{128, 128, 128}, 3)) << at(125, 125);
}

TEST_F(UIRenderTest, DisabledButtonDrawsInItsDisabledTint) {
  Node* c = canvas();
  Image* img = image(c, Vec2(100, 100), Vec2(50, 50), Color(1, 1, 1, 1));
  auto* b = img->node()->add<Button>();
  b->disabledColor = Color(0, 1, 0, 1);
  b->interactable = false;
  render();
  EXPECT_TRUE(near(at(125, 125), kGreen)) << at(125, 125);
}

TEST_F(UIRenderTest, WorldCanvasIsDrawnInTheSceneAndHiddenBehindNearerGeometry) {
  camera(Vec3(0, 0, -5));
  Node* wc = worldCanvas(Vec3(0, 0, 2), Vec2(4, 4));
  image(wc, Vec2(0), Vec2(4, 4), Color(0, 1, 0, 1));
  // A box behind the canvas stays hidden by it; a nearer box covers it.
  unlitBox(Vec3(0, 0, 6), Vec3(30, 30, 1), Color(0, 0, 1, 1));
  render();
  EXPECT_TRUE(near(at(kW / 2, kH / 2), kGreen)) << at(kW / 2, kH / 2);
  EXPECT_TRUE(near(at(5, kH / 2), Rgb{0, 0, 255})) << at(5, kH / 2);
  unlitBox(Vec3(0, 0, 0), Vec3(0.5f, 0.5f, 0.5f), Color(1, 0, 0, 1));
  render();
  EXPECT_TRUE(near(at(kW / 2, kH / 2), kRed)) << at(kW / 2, kH / 2);
  EXPECT_TRUE(near(at(kW / 2 + 40, kH / 2), kGreen)) << at(kW / 2 + 40, kH / 2);
}

TEST_F(UIRenderTest, WorldCanvasShowsOnlyToCamerasThatDrawItsLayer) {
  Camera* cam = camera(Vec3(0, 0, -5));
  Node* wc = worldCanvas(Vec3(0, 0, 2), Vec2(4, 4));
  wc->layer = 5;
  image(wc, Vec2(0), Vec2(4, 4), Color(0, 1, 0, 1));
  cam->cullingMask = ~(1u << 5);
  render();
  EXPECT_TRUE(near(at(kW / 2, kH / 2), kBlack)) << at(kW / 2, kH / 2);
}

// A 100 x 40 mask with a 300-wide child starting 50 left of it: only the mask is coloured.
TEST_F(UIRenderTest, ScrollViewMaskClipsOnScreenAndOnWorldCanvases) {
  for (bool worldSpace : {false, true}) {
    SCOPED_TRACE(worldSpace ? "world space" : "screen space");
    std::vector<Node*> roots = world_.roots();
    for (Node* r : roots) world_.destroy(r);
    world_.tick(1.0 / 60);
    Node* viewport;
    if (worldSpace) {
      // 320 x 240 canvas units filling the camera's view at distance 5 (fov 60 vertical).
      camera(Vec3(0, 0, -5));
      float h = 2 * 5 * std::tan(30 * kDeg2Rad);
      Node* wc = worldCanvas(Vec3(0), Vec2(kW, kH));
      wc->setLocalScale(Vec3(h / kH));
      viewport = rect(wc, Vec2(110, 100), Vec2(100, 40));
    } else {
      viewport = rect(canvas(), Vec2(110, 100), Vec2(100, 40));
    }
    viewport->add<RectMask>();
    image(viewport, Vec2(-50, 0), Vec2(300, 40), Color(1, 0, 0, 1));
    render();
    EXPECT_TRUE(near(at(115, 120), kRed, 40)) << at(115, 120);
    EXPECT_TRUE(near(at(205, 120), kRed, 40)) << at(205, 120);
    EXPECT_TRUE(near(at(100, 120), kBlack, 40)) << at(100, 120);
    EXPECT_TRUE(near(at(220, 120), kBlack, 40)) << at(220, 120);
    EXPECT_TRUE(near(at(160, 150), kBlack, 40)) << at(160, 150);
  }
}

TEST_F(UIRenderTest, CameraRendersIntoAnOffscreenTargetWithoutTheScreenUI) {
  camera(Vec3(0, 0, -5));
  unlitBox(Vec3(0), Vec3(1), Color(1, 0, 0, 1));
  image(canvas(), Vec2(0), Vec2(kW, kH), Color(0, 1, 0, 1));  // screen UI, not in the picture
  Camera* cam = Camera::main(world_);
  if (!cam) cam = world_.roots().front()->get<Camera>();
  std::vector<unsigned char> px;
  std::string err;
  ASSERT_TRUE(renderer_.renderCameraToPixels(world_, *cam, 64, 32, px, err)) << err;
  ASSERT_EQ(px.size(), 64u * 32 * 4);
  auto pix = [&](int x, int y) {
    const unsigned char* p = &px[(y * 64 + x) * 4];
    return Rgb{p[0], p[1], p[2]};
  };
  EXPECT_TRUE(near(pix(32, 16), kRed)) << pix(32, 16);
  EXPECT_TRUE(near(pix(2, 2), kBlack)) << pix(2, 2);
  EXPECT_EQ(world_.screenSize, Vec2(kW, kH));
  // The screen still gets its frame as before.
  render();
  EXPECT_TRUE(near(at(5, 5), kGreen)) << at(5, 5);
}

TEST_F(UIRenderTest, CreateThumbnailWritesA512PngOfTheMainCamera) {
  TempDir dir;
  std::string oldAuthoring = authoringDir();
  setAuthoringDir(dir.path);
  Camera* cam = camera(Vec3(0, 0, -5));
  unlitBox(Vec3(0), Vec3(1), Color(1, 0, 0, 1));
  world_.renderHook = [this](World& w) { renderer_.render(w); };
  world_.ensureService<Thumbnailer>().capture = [this](Camera& c, int w, int h,
                                                        std::vector<unsigned char>& px,
                                                        std::string& e) {
    return renderer_.renderCameraToPixels(world_, c, w, h, px, e);
  };
  game::Global::Camera = Ref<Camera>(cam);
  bool written = false;
  auto r = world_.startRoutine(nullptr, Utils::CreateThumbnail("Level7/preview.png", &written));
  for (int i = 0; i < 10 && !r->done; ++i) world_.tick(1.0 / 60);
  game::Global::Camera = Ref<Camera>();
  world_.renderHook = nullptr;
  setAuthoringDir(oldAuthoring);
  ASSERT_TRUE(written);
  EXPECT_FALSE(cam->antiAliasing);  // switched on for the picture only
  int w = 0, h = 0, n = 0;
  unsigned char* png = stbi_load((dir / "Level7/preview.png").c_str(), &w, &h, &n, 0);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 512);
  EXPECT_EQ(n, 3);
  const unsigned char* mid = &png[(256 * 512 + 256) * 3];
  EXPECT_TRUE(near(Rgb{mid[0], mid[1], mid[2]}, kRed)) << Rgb{mid[0], mid[1], mid[2]};
  EXPECT_TRUE(near(Rgb{png[0], png[1], png[2]}, kBlack));
  stbi_image_free(png);
}

TEST(UIText, MalformedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::vector<uint32_t> out;
  };
  const uint32_t R = 0xFFFD;
  std::vector<Case> cases = {
      {"Aб€😀", {'A', 0x431, 0x20AC, 0x1F600}},
      {"\x80x", {R, 'x'}},               // stray continuation byte
      {"\xC0\xAF", {R, R}},              // overlong "/"
      {"\xE0\x80\xAF", {R, R, R}},       // overlong, three bytes
      {"\xED\xA0\x80", {R, R, R}},       // surrogate
      {"\xF4\x90\x80\x80", {R, R, R, R}},  // past U+10FFFF
      {"\xD0", {R}},                     // cut off at the end
      {"\xD0x", {R, 'x'}},               // cut off before a plain byte
  };
  for (const Case& c : cases) EXPECT_EQ(gl::decodeUtf8(c.in), c.out) << c.in;
}

TEST(UIThumbnail, WithoutRenderingItSaysSoAndWritesNothing) {
  TempDir dir;
  std::string old = authoringDir();
  setAuthoringDir(dir.path);
  World w;
  auto n = Node::create("Camera");
  auto* cam = n->add<Camera>();
  w.adopt(std::move(n));
  game::Global::Camera = Ref<Camera>(cam);
  LogCapture log;
  bool written = false;
  auto r = w.startRoutine(nullptr, Utils::CreateThumbnail("Level0/preview.png", &written));
  for (int i = 0; i < 5 && r && !r->done; ++i) w.tick(1.0 / 60);
  game::Global::Camera = Ref<Camera>();
  setAuthoringDir(old);
  EXPECT_FALSE(written);
  EXPECT_TRUE(log.contains("thumbnails need rendering, run with --offscreen"));
  EXPECT_TRUE(dir.names().empty());
}

TEST(UISceneSettings, CopiesIntoTheWorldAndLeavesWithTheScene) {
  World w;
  auto n = Node::create("Settings");
  auto* s = n->add<SceneSettings>();
  s->fog = true;
  s->fogColor = Color(1, 0, 0, 1);
  s->fogStart = 3;
  s->fogEnd = 9;
  s->clearColor = Color(0, 0, 1, 1);
  s->skybox = std::make_shared<Material>();
  s->skybox->setFloat("_Rotation", 30);
  Node* node = w.adopt(std::move(n));
  auto& rs = w.ensureService<RenderSettings>();
  EXPECT_TRUE(rs.fog);
  EXPECT_EQ(rs.fogColor, Color(1, 0, 0, 1));
  EXPECT_EQ(rs.fogStart, 3);
  EXPECT_EQ(rs.fogEnd, 9);
  EXPECT_EQ(rs.clearColor, Color(0, 0, 1, 1));
  ASSERT_TRUE(rs.skybox);
  EXPECT_EQ(rs.skybox->getFloat("_Rotation"), 30);
  w.destroy(node);
  w.tick(1.0 / 60);
  EXPECT_FALSE(rs.fog);
  EXPECT_FALSE(rs.skybox);
}

TEST(UIPreviewCommand, WritesTheScenePreviewIntoTheAuthoringFolder) {
  TempDir dir;
  std::string cmd = std::string("'") + PAPER_BINARY + "' --offscreen --scene Showcase --make-preview --authoring-dir '" +
                    dir.path + "' >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  int code = WEXITSTATUS(status);
  if (code != 0 && !std::filesystem::exists(dir / "Showcase")) {
    // No display driver at all: the game could not open its offscreen window.
    sdl::WindowConfig c;
    c.offscreen = true;
    std::string err;
    if (!sdl::GlWindow::open(c, err)) GTEST_SKIP() << "no OpenGL context: " << err;
  }
  EXPECT_EQ(code, 0);
  int w = 0, h = 0, n = 0;
  ASSERT_TRUE(stbi_info((dir / "Showcase/preview.png").c_str(), &w, &h, &n));
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 512);
}

TEST(UIPreviewCommand, HeadlessIsRefused) {
  std::string cmd = std::string("'") + PAPER_BINARY + "' --headless --scene Showcase --make-preview >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
