// UI toolkit: layout across aspect ratios, pointer clicks, panel groups, bindings by name,
// pointer-over-UI, scroll drags and the draw list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/types.hpp"
#include "engine/ui.hpp"
#include "engine/world.hpp"

using namespace eng;

namespace {

// Records which operations a click binding reached, and with which argument. buttonClose() turns
// off its own node, so a button bound to it goes inactive while its click is still being handled.
struct PanelOps : BehaviourT<PanelOps> {
  int pauses = 0;
  std::vector<bool> hides;
  void buttonPause() { ++pauses; }
  void buttonHide(bool fast) { hides.push_back(fast); }
  void buttonClose() { node()->setActive(false); }
};
// Bindings find an operation by the quoted name, which differs in case from the C++ method:
// "ButtonPause" reaches buttonPause(). Change a quoted name and the bindings in the tests below no
// longer resolve.
PAPER_REGISTER(PanelOps) {
  t.method("ButtonPause", &PanelOps::buttonPause)
      .method("ButtonHide", &PanelOps::buttonHide)
      .method("ButtonClose", &PanelOps::buttonClose);
}

// Listens to its button while enabled, as the click sound does.
struct ClickEar : BehaviourT<ClickEar> {
  int heard = 0;
  // Handle from addListener(), kept so that onDisable() takes off this listener and leaves any
  // others on the button. The Button must sit on the same node.
  int id = -1;
  void onEnable() override { id = node()->get<Button>()->addListener([this] { ++heard; }); }
  void onDisable() override { node()->get<Button>()->removeListener(id); }
};
PAPER_REGISTER(ClickEar) {}

// Asks the UI in its own update, to show the answer is this frame's whatever the order.
struct OverProbe : BehaviourT<OverProbe> {
  // One entry per update. The test clears it before a frame and then expects exactly one answer.
  std::vector<bool> seen;
  void update() override { seen.push_back(world()->ensureService<UIEvents>().isPointerOverUI()); }
};

// `pos` is the pivot's offset from the anchor. `size` is added to the span between the anchors:
// with both anchors on one point it is the plain size, while across a stretched axis -40 means 40
// units narrower than the parent.
UIRect* rectOn(Node* n, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size) {
  auto* r = n->add<UIRect>();
  r->setAnchors(aMin, aMax);
  r->pivot = pivot;
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return r;
}

// A centred rect of the given size under parent.
Node* box(Node* parent, const std::string& name, Vec2 pos, Vec2 size) {
  Node* n = parent->createChild(name);
  rectOn(n, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), pos, size);
  return n;
}

// Click tally captured by pointer in a button's listener, so it has to outlive the last frame in
// which that button can be clicked.
struct Counter {
  int clicks = 0;
};

// A null counter leaves the button with no listener, for tests that bind operations by name or do
// not count clicks. At `pos` 0 on the fixture's screen a 200 x 100 button covers x 540..740 and y
// 310..410.
Button* button(Node* parent, const std::string& name, Vec2 pos, Vec2 size, Counter* c) {
  Node* n = box(parent, name, pos, size);
  n->add<Image>();
  auto* b = n->add<Button>();
  if (c) b->addListener([c] { ++c->clicks; });
  return b;
}

// Owns one world and drives it frame by frame: tests set the pointer, then tick, and the UI reacts
// within the tick. Nodes returned by the helpers belong to the world.
class UITest : public ::testing::Test {
 protected:
  World w;
  // The size the layouts are authored at, so the canvas scale is 1, a unit is a pixel and the
  // centre is (640, 360).
  UITest() { w.screenSize = {1280.f, 720.f}; }

  Node* screenCanvas(const std::string& name, int sorting = 0) {
    auto root = Node::create(name);
    root->add<Canvas>()->sortingOrder = sorting;
    root->add<UIRect>();
    return w.adopt(std::move(root));
  }
  UIEvents& ui() { return w.ensureService<UIEvents>(); }
  void frame() { w.tick(1.0 / 60); }
  // Press and release each get their own frame, so the UI handles the press before it sees the
  // release.
  void tap(Vec2 p) {
    w.pointer().press(p);
    frame();
    w.pointer().release(p);
    frame();
  }
  // Moves in equal steps with a frame after each; the last step already lands on `to`, so the
  // release adds no movement. From 540 to 240 in 6 steps is 50 pixels a frame.
  void dragPath(Vec2 from, Vec2 to, int steps) {
    w.pointer().press(from);
    frame();
    for (int i = 1; i <= steps; ++i) {
      w.pointer().move(from + (to - from) * (static_cast<float>(i) / steps));
      frame();
    }
    w.pointer().release(to);
    frame();
  }
};

// The tolerance of a hundredth of a pixel absorbs float rounding and the six-digit scales in the
// tables.
void expectRect(const Rect& r, float x, float y, float wd, float h, const std::string& what) {
  EXPECT_NEAR(r.x, x, 0.01f) << what;
  EXPECT_NEAR(r.y, y, 0.01f) << what;
  EXPECT_NEAR(r.w, wd, 0.01f) << what;
  EXPECT_NEAR(r.h, h, 0.01f) << what;
}

}  // namespace

// A 16:9 layout authored at 1280 x 720: a corner button, a bar stretched along the bottom edge and
// a slot inside the bar keep their margins in scaled units on every screen shape.
TEST_F(UITest, AnchorsFitEveryAspectRatio) {
  // `scale` is the geometric blend of the width and height ratios, not their plain average: at
  // match 0.5, 1024 x 768 gives sqrt(0.8 x 1.0667) = 0.92376, where averaging would give 0.9333.
  // At match 0 the width ratio alone counts.
  struct Case {
    Vec2 screen;
    float match, scale;
  } cases[] = {
      {{1920, 1080}, 0.5f, 1.5f},      // same shape, larger
      {{1024, 768}, 0.5f, 0.923760f},  // 4:3, blend of width 0.8 and height 1.0667
      {{1024, 768}, 0.f, 0.8f},        // 4:3 matching the width
      {{2560, 1080}, 0.5f, 1.732051f}, // 21:9, blend of width 2 and height 1.5
  };
  Node* c = screenCanvas("CameraUI");
  Node* menu = c->createChild("MenuButton");
  // Anchored and pivoted at the top right corner, 20 units in. Its left edge is thus 20 + 100 =
  // 120 units from the right of the screen and its bottom 20 + 60 = 80 from the top.
  rectOn(menu, Vec2(1), Vec2(1), Vec2(1), Vec2(-20, -20), Vec2(100, 60));
  Node* bar = c->createChild("Inventory");
  // Stretched between the bottom corners: the width of -40 leaves 20 units free on either side,
  // whatever the screen width.
  rectOn(bar, Vec2(0, 0), Vec2(1, 0), Vec2(0.5f, 0), Vec2(0, 10), Vec2(-40, 80));
  Node* slot = bar->createChild("slot1");
  // Hung from the middle of the bar's left edge: x is 20 + 10 = 30, the centre height 10 + 40 = 50
  // and the bottom 50 - 30 = 20, all in units.
  rectOn(slot, Vec2(0, 0.5f), Vec2(0, 0.5f), Vec2(0, 0.5f), Vec2(10, 0), Vec2(60, 60));
  for (const Case& k : cases) {
    std::string what = std::to_string(int(k.screen.x)) + "x" + std::to_string(int(k.screen.y)) +
                       " match " + std::to_string(k.match);
    w.screenSize = k.screen;
    c->get<Canvas>()->matchWidthOrHeight = k.match;
    // The same nodes serve every case, so each layout must follow the new screen size and match
    // value with nothing left from the case before.
    ui().layoutAll();
    float s = k.scale;
    EXPECT_NEAR(c->get<Canvas>()->scaleFactor(), s, 1e-4f) << what;
    expectRect(menu->get<UIRect>()->screenRect(), k.screen.x - 120 * s, k.screen.y - 80 * s, 100 * s,
               60 * s, what);
    expectRect(bar->get<UIRect>()->screenRect(), 20 * s, 10 * s, k.screen.x - 40 * s, 80 * s, what);
    expectRect(slot->get<UIRect>()->screenRect(), 30 * s, 20 * s, 60 * s, 60 * s, what);
    // Whatever hangs under a slot (an item shown in the inventory) sits at its pivot in pixels.
    EXPECT_NEAR(slot->position().x, 30 * s, 0.01f) << what;
    EXPECT_NEAR(slot->position().y, 50 * s, 0.01f) << what;
  }
}

TEST_F(UITest, ButtonClicksOnPressAndReleaseOverIt) {
  Counter n;
  Node* c = screenCanvas("UI");
  Button* b = button(c, "HelpButton", Vec2(0), Vec2(200, 100), &n);
  // `off` lies right of the button, whose right edge is at 740.
  Vec2 on(640, 360), off(900, 360);
  tap(on);
  EXPECT_EQ(n.clicks, 1);
  EXPECT_EQ(ui().selected(), b->node()) << "the tapped button is the selected element";

  // A press held on the button and then slid away: a click needs both the press and the release
  // over it.
  w.pointer().press(on);
  frame();
  EXPECT_TRUE(b->pressed());
  w.pointer().move(off);
  frame();
  EXPECT_FALSE(b->pressed()) << "pressed look only while the pointer is over it";
  w.pointer().release(off);
  frame();
  EXPECT_EQ(n.clicks, 1) << "released elsewhere";

  w.pointer().press(off);
  frame();
  w.pointer().move(on);
  frame();
  w.pointer().release(on);
  frame();
  EXPECT_EQ(n.clicks, 1) << "pressed elsewhere";
  EXPECT_EQ(ui().selected(), nullptr) << "a press on nothing clears the selection";
}

TEST_F(UITest, BlockedButtonsAreNotClicked) {
  // `clicked` and `overUI` are separate answers. A button that is not interactable still covers
  // what lies behind it, while a group at alpha 0 or one that lets rays through is not hit at all.
  // Partial alpha, here 0.3, does not stop clicks.
  struct Case {
    const char* what;
    bool buttonInteractable;
    float groupAlpha;
    bool groupInteractable, groupBlocks;
    bool clicked, overUI;
  } cases[] = {
      {"plain", true, 1.f, true, true, true, true},
      {"button not interactable", false, 1.f, true, true, false, true},
      {"group not interactable", true, 1.f, false, true, false, true},
      {"group at alpha 0", true, 0.f, true, true, false, false},
      {"group fading in", true, 0.3f, true, true, true, true},
      {"group lets rays through", true, 1.f, true, false, false, false},
  };
  for (const Case& k : cases) {
    // A new world per case, so that no canvas from an earlier case lies under the pointer.
    World fresh;
    fresh.screenSize = {1280.f, 720.f};
    auto root = Node::create("UI");
    root->add<Canvas>();
    root->add<UIRect>();
    Node* panel = box(root.get(), "PauseMenu", Vec2(0), Vec2(600, 400));
    auto* g = panel->add<CanvasGroup>();
    // The outer group is open; the inner one carries the case, so flags combine across levels.
    Node* inner = box(panel, "Inner", Vec2(0), Vec2(600, 400));
    auto* gi = inner->add<CanvasGroup>();
    gi->alpha = k.groupAlpha;
    gi->interactable = k.groupInteractable;
    gi->blocksRaycasts = k.groupBlocks;
    g->alpha = 1.f;
    Counter n;
    Button* b = button(inner, "Resume", Vec2(0), Vec2(200, 100), &n);
    b->interactable = k.buttonInteractable;
    fresh.adopt(std::move(root));
    Vec2 p(640, 360);
    fresh.pointer().press(p);
    fresh.tick(1.0 / 60);
    // Asked while the pointer is still down, before the release can run a click.
    EXPECT_EQ(fresh.ensureService<UIEvents>().isPointerOverUI(), k.overUI) << k.what;
    fresh.pointer().release(p);
    fresh.tick(1.0 / 60);
    EXPECT_EQ(n.clicks, k.clicked ? 1 : 0) << k.what;
  }
}

// PLAY, CLOSE, NO and the hint hide their own button: the click is still heard.
TEST_F(UITest, AButtonThatHidesItselfStillGivesItsClick) {
  Node* canvas = screenCanvas("Menu");
  Button* b = button(canvas, "Close", Vec2(0), Vec2(200, 100), nullptr);
  auto* ops = b->node()->add<PanelOps>();
  b->onClick.push_back(ClickBinding{b->node(), "PanelOps", "ButtonClose", {}});
  auto* ear = b->node()->add<ClickEar>();
  // The binding turns the node off, which makes ClickEar remove its listener in the course of the
  // same click. The count must still reach 1, so the dispatch may not lose a listener that goes
  // away midway.
  tap(Vec2(640, 360));
  EXPECT_FALSE(ops->node()->activeSelf());
  EXPECT_EQ(ear->heard, 1);
}

TEST_F(UITest, ClickBindingsCallOperationsByName) {
  std::vector<std::string> errors;
  // The sink writes into the local `errors` by reference, so it must not stay installed once this
  // function has returned.
  auto old = setLogSink([&](LogLevel l, const std::string& s) {
    if (l == LogLevel::Error) errors.push_back(s);
  });
  // A template with the operations on its root and a button bound to them, copied twice:
  // each copy's button must reach its own copy's root.
  auto tpl = Node::create("CameraUI");
  // The template is never adopted into the world. It only serves as the source of the copies, and
  // its own counters must stay at 0.
  tpl->add<Canvas>();
  tpl->add<UIRect>();
  tpl->add<PanelOps>();
  Button* b = button(tpl.get(), "MenuButton", Vec2(0), Vec2(200, 100), nullptr);

  // Knows a single path, the root's name, and answers null for anything else. It calls `set` at
  // once, so the targets are in place when read() returns.
  struct Resolver : RefResolver {
    Node* root;
    void node(const Json& path, Node*, std::function<void(Node*)> set) override {
      set(path.get<std::string>() == root->name ? root : nullptr);
    }
  } resolver;
  resolver.root = tpl.get();
  // Bindings are read and written through the registered field, so the JSON form is tested along
  // with the calls.
  const FieldInfo* f = TypeRegistry::instance().find("Button")->field("onClick");
  f->read(*b, Json::parse(R"([
    {"target": "CameraUI", "component": "PanelOps", "method": "ButtonPause"},
    {"target": "CameraUI", "method": "ButtonHide", "arg": true}
  ])"), &resolver);
  EXPECT_TRUE(b->bindingProblems().empty());
  // The second binding names no component and must be written back without one. Its boolean
  // argument survives as a boolean.
  EXPECT_EQ(f->write(*b).dump(),
            R"([{"component":"PanelOps","method":"ButtonPause","target":"CameraUI"},)"
            R"({"arg":true,"method":"ButtonHide","target":"CameraUI"}])");
  Button scratch;
  // Both faulty lists go into a scratch button, leaving the bindings of `b` as they were. The
  // first has no method; the second has a misspelt key, which must be rejected rather than
  // ignored.
  EXPECT_THROW(f->read(scratch, Json::parse(R"([{"target": "CameraUI"}])"), &resolver), FieldError);
  EXPECT_THROW(f->read(scratch, Json::parse(R"([{"method": "X", "metod": "Y"}])"), &resolver),
               FieldError);

  // Both copies sit at the same place on the screen, so only the sorting order decides which one
  // gets the tap.
  Node* a = w.instantiate(*tpl);
  Node* bcopy = w.instantiate(*tpl);
  a->get<Canvas>()->sortingOrder = 1;  // the first copy lies on top
  tap(Vec2(640, 360));
  EXPECT_EQ(a->get<PanelOps>()->pauses, 1);
  EXPECT_EQ(a->get<PanelOps>()->hides, std::vector<bool>{true});
  EXPECT_EQ(bcopy->get<PanelOps>()->pauses, 0) << "covered, and bound to its own root";
  EXPECT_EQ(tpl->get<PanelOps>()->pauses, 0);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);

  // Content faults are named and skipped; the remaining bindings still run.
  Button* ab = a->findChild("MenuButton")->get<Button>();
  // Put in front of the working bindings, so the test shows that a failure does not stop the ones
  // after it.
  ab->onClick.insert(ab->onClick.begin(), ClickBinding{a, "PanelOps", "ButtonNope", {}});
  ab->onClick.push_back(ClickBinding{a, "Missing", "ButtonPause", {}});
  ab->onClick.push_back(ClickBinding{a, "PanelOps", "ButtonHide", "not a bool"});
  // Two, not three: the missing operation and the missing component are found without a click, but
  // the argument of the wrong type only shows when the binding runs. The tap below therefore logs
  // three errors.
  EXPECT_EQ(ab->bindingProblems().size(), 2u);
  tap(Vec2(640, 360));
  EXPECT_EQ(a->get<PanelOps>()->pauses, 2);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("'PanelOps' has no operation 'ButtonNope'"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("MenuButton"), std::string::npos);
  EXPECT_NE(errors[2].find("bad argument for 'ButtonHide'"), std::string::npos) << errors[2];
  setLogSink(old);
}

TEST_F(UITest, PointerOverUIIsKnownInTheSameFrame) {
  auto probeNode = Node::create("Game");
  auto* probe = probeNode->add<OverProbe>();
  w.adopt(std::move(probeNode));  // updates before the UI service's driver exists
  Node* low = screenCanvas("Low", 0);
  Node* high = screenCanvas("High", 5);
  box(low, "Panel", Vec2(0), Vec2(400, 400))->add<Image>();
  // Covers x 640..740, inside the lower panel's 440..840. So x 690 has both under it, while x 600
  // has the panel alone.
  Node* top = box(high, "Badge", Vec2(50, 0), Vec2(100, 100));
  top->add<Image>();
  Node* label = box(high, "Label", Vec2(-400, 0), Vec2(200, 50));
  label->add<Text>()->text = "Paper";

  struct Case {
    Vec2 p;
    bool over;
    Node* hit;
  } cases[] = {
      {{600, 360}, true, nullptr},   // panel of the lower canvas
      {{690, 360}, true, top},       // the higher canvas wins where both are
      {{240, 360}, false, nullptr},  // a label lets taps through
      {{100, 100}, false, nullptr},
  };
  cases[0].hit = low->findChild("Panel");
  for (const Case& k : cases) {
    w.pointer().move(k.p);
    // Emptied so that the one entry left is the answer given during the coming frame, after the
    // pointer moved.
    probe->seen.clear();
    frame();
    ASSERT_EQ(probe->seen.size(), 1u);
    EXPECT_EQ(probe->seen[0], k.over) << k.p.x << "," << k.p.y;
    EXPECT_EQ(ui().hovered().node, k.hit) << k.p.x << "," << k.p.y;
  }
}

// A viewport 400 wide over a row of five cards 200 wide: the content is 1000 wide and can scroll
// by 600. Card positions in the tests follow from that, starting at x 440.
class ScrollTest : public UITest {
 protected:
  Node* canvas;
  ScrollRect* scroll;
  UIRect* content;
  Counter card0;
  ScrollTest() {
    canvas = screenCanvas("LevelMenu");
    Node* view = box(canvas, "LevScroll", Vec2(0), Vec2(400, 200));  // x 440..840 on screen
    view->add<Image>();
    view->add<RectMask>();
    scroll = view->add<ScrollRect>();
    // Without inertia the content stays just where a drag leaves it, so positions can be compared
    // exactly.
    scroll->inertia = false;
    Node* c = view->createChild("ContentPreview");
    // The width starts at 0 and is set by the row layout. Anchor and pivot are at the left, so the
    // content grows to the right and its left edge stays put.
    content = rectOn(c, Vec2(0, 0.5f), Vec2(0, 0.5f), Vec2(0, 0.5f), Vec2(0), Vec2(0, 200));
    c->add<HorizontalLayout>();
    scroll->content = content;
    for (int i = 0; i < 5; ++i)
      button(c, "Level" + std::to_string(i), Vec2(0), Vec2(200, 200), i == 0 ? &card0 : nullptr);
    ui().layoutAll();
  }
  // Screen x of the content's left edge: 440 at the start, 440 - 600 = -160 when scrolled to the
  // end.
  float contentLeft() { return content->screenRect().x; }
};

TEST_F(ScrollTest, RowLayoutFitsTheCards) {
  EXPECT_NEAR(content->size().x, 1000.f, 1e-3f);
  EXPECT_NEAR(contentLeft(), 440.f, 1e-3f);
  EXPECT_NEAR(canvas->findChild("Level3")->get<UIRect>()->screenRect().x, 1040.f, 1e-3f);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.f);
  // A quarter of the 600 pixel range is 150.
  scroll->setHorizontalNormalizedPosition(0.25f);
  EXPECT_NEAR(contentLeft(), 440.f - 150.f, 1e-3f);
  scroll->setHorizontalNormalizedPosition(7.f);
  EXPECT_NEAR(contentLeft(), 440.f - 600.f, 1e-3f) << "clamped to the end";
  // A card added in this frame counts at once.
  w.instantiate(*canvas->findChild("Level0"), content->node());
  // Six cards make the content 1200 wide and the range 800. No layout is run in between, so the
  // setter itself must take the new card into account.
  scroll->setHorizontalNormalizedPosition(1.f);
  EXPECT_NEAR(contentLeft(), 440.f - 800.f, 1e-3f);
}

TEST_F(ScrollTest, DragScrollsClampsAndDoesNotClick) {
  // 300 pixels to the left moves the content from 440 to 140, half of the range.
  dragPath(Vec2(540, 360), Vec2(240, 360), 6);
  EXPECT_NEAR(contentLeft(), 140.f, 1e-3f);
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-4f);
  EXPECT_EQ(card0.clicks, 0) << "a drag that started on a card does not open it";

  // 1200 pixels, twice the range, ending off the screen: the drag goes on outside the viewport and
  // the position stops at the end.
  dragPath(Vec2(800, 360), Vec2(-400, 360), 4);
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1.f, 1e-4f);
  dragPath(Vec2(450, 360), Vec2(1270, 360), 4);
  EXPECT_NEAR(contentLeft(), 440.f, 1e-3f) << "clamped at the start";

  // A wobble below the threshold is still a tap.
  w.pointer().press(Vec2(540, 360));
  frame();
  // About 5.4 pixels from the press: too little to start a drag, so the content must not move
  // either.
  w.pointer().move(Vec2(545, 362));
  frame();
  w.pointer().release(Vec2(545, 362));
  frame();
  EXPECT_EQ(card0.clicks, 1);
  EXPECT_NEAR(contentLeft(), 440.f, 1e-3f);
}

TEST_F(ScrollTest, CardsOutsideTheViewportTakeNoTaps) {
  Counter far;
  canvas->findChild("Level3")->get<Button>()->addListener([&] { ++far.clicks; });
  // Level3 spans 1040..1240, so this point is on the card and on the screen but past the mask's
  // right edge at 840. The mask has to cut hits as well as drawing.
  tap(Vec2(1100, 360));
  EXPECT_EQ(far.clicks, 0);
  EXPECT_FALSE(ui().isPointerOverUI());
  scroll->setHorizontalNormalizedPosition(1.f);  // Level3 now at 440..640
  tap(Vec2(540, 360));
  EXPECT_EQ(far.clicks, 1);
}

TEST_F(ScrollTest, InertiaGlidesAndStopsAtTheEnd) {
  scroll->inertia = true;
  dragPath(Vec2(800, 360), Vec2(600, 360), 2);  // 100 px per frame at release
  float released = contentLeft();
  // 100 pixels a frame at 60 frames a second is about 6000 a second; the bound is loose, to leave
  // room for smoothing.
  EXPECT_GT(glm::length(scroll->velocity), 1000.f);
  frame();
  EXPECT_LT(contentLeft(), released) << "keeps moving after release";
  // Ten seconds of frames, ample for the glide to end. Velocity must then be zero, not merely
  // small.
  for (int i = 0; i < 600; ++i) frame();
  EXPECT_GE(contentLeft(), 440.f - 600.f - 1e-3f);
  EXPECT_FLOAT_EQ(scroll->velocity.x, 0.f);
}

TEST_F(UITest, WorldSpaceCanvasThroughTheCamera) {
  Node* camNode = w.adopt(Node::create("Main Camera"));
  camNode->tag = "MainCamera";
  camNode->add<Camera>();
  auto root = Node::create("LevelMenu");
  auto* cv = root->add<Canvas>();
  cv->renderMode = CanvasRenderMode::WorldSpace;
  rectOn(root.get(), Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(800, 400));
  root->setPosition(Vec3(0, 0, 10));
  // At 0.01 the 800 x 400 canvas is 8 x 4 world units and the button 2 x 1, ten units in front of
  // the camera at the origin.
  root->setLocalScale(Vec3(0.01f));
  Counter n;
  button(root.get(), "ButtonPlay", Vec2(0), Vec2(200, 100), &n);
  w.adopt(std::move(root));

  tap(Vec2(640, 360));
  EXPECT_EQ(n.clicks, 1) << "the real camera ray reaches the button";

  // Stand-in for the camera's conversion: an orthographic view, 100 pixels per unit.
  ui().cameraRay = [](const Camera& c, Vec2 px) {
    const Node& n = *c.node();
    // 100 pixels per unit is the inverse of the canvas scale, so a pixel off the centre is one
    // canvas unit: (680, 370) lands at (40, 10).
    Vec2 d = (px - Vec2(640, 360)) * 0.01f;
    // All rays share one direction and only their origins shift, so the hit distance is the
    // canvas's depth wherever the pointer is.
    return Ray{n.position() + n.right() * d.x + n.up() * d.y, n.forward()};
  };
  tap(Vec2(640, 360));
  EXPECT_EQ(n.clicks, 2);
  UIHit h = ui().raycast(Vec2(680, 370));
  ASSERT_TRUE(h);
  EXPECT_NEAR(h.distance, 10.f, 1e-4f);
  EXPECT_NEAR(h.canvasPoint.x, 40.f, 1e-3f);
  // 150 units from the centre: the canvas reaches to 400, the button only to 100. Bare canvas is
  // no hit.
  EXPECT_FALSE(ui().raycast(Vec2(790, 360))) << "inside the canvas, outside the button";

  // The menu stands somewhere in the set, turned; the camera faces it.
  Node* menu = w.find("LevelMenu");
  Quat turn = eulerToQuat(Vec3(0, 90, 0));
  camNode->setPositionAndRotation(Vec3(5, 1, 0), turn);
  // Four units along the camera's own forward axis and turned the same way, so the canvas axes
  // still match the screen's and the hit point is as easy to predict as before.
  menu->setPositionAndRotation(Vec3(5, 1, 0) + turn * Vec3(0, 0, 4), turn);
  h = ui().raycast(Vec2(680, 330));
  ASSERT_TRUE(h);
  EXPECT_NEAR(h.distance, 4.f, 1e-4f);
  EXPECT_NEAR(h.canvasPoint.x, 40.f, 1e-3f);
  EXPECT_NEAR(h.canvasPoint.y, -30.f, 1e-3f);

  Node* overlay = screenCanvas("Overlay");
  // No frame runs before the raycast, so the new canvas must count at once.
  box(overlay, "Badge", Vec2(0), Vec2(50, 50))->add<Image>();
  EXPECT_EQ(ui().raycast(Vec2(640, 360)).node->name, "Badge") << "screen space lies over world space";
}

TEST_F(UITest, DrawListCarriesOrderColourAndAlpha) {
  // Created before the canvas that lies under it, so the expected order can only come from
  // sortingOrder.
  Node* top = screenCanvas("Top", 2);
  Node* back = screenCanvas("Back", 0);
  Node* panel = box(back, "Panel", Vec2(0), Vec2(400, 300));
  // Must carry down to the button's image as well, which multiplies it with its own tint.
  panel->add<CanvasGroup>()->alpha = 0.5f;
  auto* img = panel->add<Image>();
  img->color = Color(1, 0, 0, 1);
  img->sprite = "UI/panel";
  Button* locked = button(panel, "Level3", Vec2(0), Vec2(100, 100), nullptr);
  locked->interactable = false;
  Node* label = box(locked->node(), "Label", Vec2(0), Vec2(100, 40));
  label->add<Text>()->text = "3";
  Node* hidden = box(top, "HelpDone", Vec2(0), Vec2(100, 100));
  hidden->add<CanvasGroup>()->alpha = 0.f;
  hidden->add<Image>();
  box(top, "Fade", Vec2(0), Vec2(1280, 720))->add<Image>()->color = Color(0, 0, 0, 1);
  // Changed after the canvases are built: the draw list has to use the new size, which makes the
  // scale 1.5.
  w.screenSize = {1920.f, 1080.f};

  auto list = buildUIDrawList(ui());
  std::vector<std::string> names;
  for (auto& d : list) names.push_back(d.node->name);
  // Lower canvas first, and parents before their children. HelpDone is left out altogether because
  // its group is at alpha 0.
  EXPECT_EQ(names, (std::vector<std::string>{"Panel", "Level3", "Label", "Fade"}));
  EXPECT_EQ(list[0].image->sprite, "UI/panel");
  EXPECT_FLOAT_EQ(list[0].color.a, 0.5f);
  EXPECT_FLOAT_EQ(list[1].color.r, locked->disabledColor.r) << "locked card drawn greyed";
  EXPECT_FLOAT_EQ(list[1].color.a, locked->disabledColor.a * 0.5f);
  // A text with no size set is 24 units, which becomes 36 pixels at this scale.
  EXPECT_FLOAT_EQ(list[2].fontSize, 24.f * 1.5f);
  expectRect(list[3].rect, 0, 0, 1920, 1080, "full-screen fade");
}
