// A still UI is not laid out again, so every change that the layout reads must be seen: after
// quiet frames, each change below is laid out as a fresh copy of the same tree would be.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui.hpp"
#include "engine/world.hpp"

using namespace eng;

namespace {

UIRect* rect(Node* n, Vec2 pos, Vec2 size, Vec2 anchor = Vec2(0.5f)) {
  auto* r = n->add<UIRect>();
  r->setAnchors(anchor, anchor);
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return r;
}

// Canvas > Bar (panel group, image, row that fits its width) > Item0..2 (image, button) > Label
// (text); Canvas > View (mask) > Content; Canvas > Spare.
struct Scene {
  World w;
  Node* canvas;
  Scene() {
    w.screenSize = {1280.f, 720.f};
    auto root = Node::create("Canvas");
    root->add<Canvas>()->referenceResolution = {1280.f, 800.f};
    root->add<UIRect>();
    Node* bar = root->createChild("Bar");
    rect(bar, Vec2(0, -300), Vec2(0, 100));
    bar->add<CanvasGroup>();
    bar->add<Image>();
    bar->add<HorizontalLayout>()->spacing = 4;
    for (int i = 0; i < 3; ++i) {
      Node* item = bar->createChild("Item" + std::to_string(i));
      rect(item, Vec2(0), Vec2(80, 80));
      item->add<Image>();
      item->add<Button>();
      Node* label = item->createChild("Label");
      rect(label, Vec2(0), Vec2(70, 20));
      label->add<Text>()->text = "item";
    }
    Node* view = root->createChild("View");
    rect(view, Vec2(200, 0), Vec2(300, 200));
    view->add<RectMask>();
    Node* content = view->createChild("Content");
    rect(content, Vec2(-100, 0), Vec2(600, 150));
    content->add<Image>();
    Node* spare = root->createChild("Spare");
    rect(spare, Vec2(-400, 200), Vec2(50, 50));
    spare->add<Image>();
    canvas = w.adopt(std::move(root));
    w.ensureService<UIEvents>();
  }
  Node* at(const std::string& name) { return canvas->findChild(name); }
  UIRect* rectAt(const std::string& name) { return at(name)->get<UIRect>(); }
};

std::string num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", v);
  return b;
}

// Everything the UI hands on: the laid-out nodes with their rects and states, and the draw list.
std::vector<std::string> laidOut(World& w) {
  std::vector<std::string> out;
  UIEvents& ui = w.ensureService<UIEvents>();
  for (Canvas* c : ui.canvases()) {
    out.push_back("canvas scale " + num(c->scaleFactor()) + " size " + num(c->size().x) + "," +
                  num(c->size().y));
    for (const UIElement& e : c->elements()) {
      Rect r = e.rect->canvasRect();
      Vec3 p = e.node->localPosition();
      out.push_back(e.node->name + " rect " + num(r.x) + "," + num(r.y) + "," + num(r.w) + "," +
                    num(r.h) + " at " + num(p.x) + "," + num(p.y) + " alpha " + num(e.alpha) +
                    (e.graphic ? " graphic" : "") + (e.button ? " button" : "") +
                    (e.interactable ? "" : " inert") + (e.blocksRaycasts ? "" : " see-through") +
                    (e.clipped ? " clip " + num(e.clip.x) + "," + num(e.clip.w) : ""));
    }
  }
  for (const UIDraw& d : buildUIDrawList(ui))
    out.push_back("draw " + d.node->name + " " + num(d.rect.x) + "," + num(d.rect.y) + "," +
                  num(d.rect.w) + " alpha " + num(d.color.a) + (d.text ? " text " + d.text->text : ""));
  return out;
}

std::vector<std::string> laidOutFresh(Scene& s) {
  World fresh;
  fresh.screenSize = s.w.screenSize;
  fresh.adopt(s.canvas->cloneTree());
  return laidOut(fresh);
}

}  // namespace

TEST(UIRelayout, EveryChangeAfterQuietFramesIsLaidOut) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
    bool shows = true;  // false: the layout puts things back as they were
  };
  const Case cases[] = {
      {"rect moved", [](Scene& s) { s.rectAt("Spare")->anchoredPosition = Vec2(-300, 100); }},
      {"rect resized", [](Scene& s) { s.rectAt("Spare")->sizeDelta = Vec2(70, 20); }},
      {"anchors", [](Scene& s) { s.rectAt("Spare")->setAnchors(Vec2(0), Vec2(0.2f, 1)); }},
      {"pivot", [](Scene& s) { s.rectAt("Spare")->pivot = Vec2(0, 1); }},
      {"scale", [](Scene& s) { s.at("Bar")->setLocalScale(Vec3(0.5f, 2, 1)); }},
      {"node moved by code", [](Scene& s) { s.at("Spare")->setLocalPosition(Vec3(9, 9, 0)); }, false},
      {"canvas moved by code", [](Scene& s) { s.canvas->setPosition(Vec3(5, 5, 0)); }, false},
      {"item hidden", [](Scene& s) { s.at("Item1")->setActive(false); }},
      {"item shown", [](Scene& s) {
         s.at("Item1")->setActive(false);
         s.w.tick(1.0 / 60);
         s.w.tick(1.0 / 60);
         s.at("Item1")->setActive(true);
       }, false},
      {"item added", [](Scene& s) { rect(s.at("Bar")->createChild("Item3"), Vec2(0), Vec2(30, 30)); }},
      {"item destroyed", [](Scene& s) { s.w.destroyNow(s.at("Item0")); }},
      {"item reordered", [](Scene& s) { s.at("Item2")->setSiblingIndex(0); }},
      {"item moved to another parent", [](Scene& s) { s.at("Item2")->setParent(s.at("Content"), false); }},
      {"item widened", [](Scene& s) { s.rectAt("Item0")->sizeDelta.x = 200; }},
      {"graphic disabled", [](Scene& s) { s.at("Item0")->get<Image>()->setEnabled(false); }},
      {"button disabled", [](Scene& s) { s.at("Item0")->get<Button>()->setEnabled(false); }},
      {"rect added", [](Scene& s) { rect(s.at("Label")->createChild("Icon"), Vec2(3), Vec2(5)); }},
      {"group faded", [](Scene& s) { s.at("Bar")->get<CanvasGroup>()->alpha = 0.25f; }},
      {"group inert", [](Scene& s) {
         auto* g = s.at("Bar")->get<CanvasGroup>();
         g->interactable = false;
         g->blocksRaycasts = false;
       }},
      {"group added", [](Scene& s) { s.at("Spare")->add<CanvasGroup>()->alpha = 0.5f; }},
      {"row spacing", [](Scene& s) { s.at("Bar")->get<HorizontalLayout>()->spacing = 20; }},
      {"row padding", [](Scene& s) { s.at("Bar")->get<HorizontalLayout>()->paddingLeft = 15; }},
      {"row stops fitting", [](Scene& s) {
         s.at("Bar")->get<HorizontalLayout>()->fitWidth = false;
         s.rectAt("Bar")->sizeDelta.x = 50;
       }},
      {"row removed", [](Scene& s) {
         s.at("Bar")->removeComponentNow(s.at("Bar")->get<HorizontalLayout>());
         s.rectAt("Item0")->sizeDelta.x = 200;  // grows in place: nothing places the others
       }},
      {"mask added", [](Scene& s) { s.at("Bar")->add<RectMask>(); }},
      {"mask disabled", [](Scene& s) { s.at("View")->get<RectMask>()->setEnabled(false); }},
      {"content scrolled", [](Scene& s) { s.rectAt("Content")->anchoredPosition.x = 40; }},
      {"window resized", [](Scene& s) { s.w.screenSize = {1024.f, 768.f}; }},
      {"canvas matches width", [](Scene& s) { s.canvas->get<Canvas>()->matchWidthOrHeight = 0; }},
      {"canvas reference size", [](Scene& s) {
         s.canvas->get<Canvas>()->referenceResolution = {640, 360};
       }},
      {"text", [](Scene& s) { s.at("Label")->get<Text>()->text = "changed"; }},
      {"canvas hidden and shown", [](Scene& s) {
         s.canvas->setActive(false);
         s.rectAt("Spare")->sizeDelta = Vec2(10, 10);
         s.w.tick(1.0 / 60);
         s.canvas->setActive(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    for (int i = 0; i < 3; ++i) s.w.tick(1.0 / 60);
    std::vector<std::string> before = laidOut(s.w);
    c.change(s);
    s.w.tick(1.0 / 60);
    std::vector<std::string> now = laidOut(s.w);
    if (c.shows) {
      EXPECT_NE(now, before) << "the change shows";
    } else {
      EXPECT_EQ(now, before);
    }
    EXPECT_EQ(now, laidOutFresh(s));
  }
}

// A row sized from a row inside it reads the inner one's width as it was before this layout
// sized it, so the two agree from the next layout on, as they always have.
TEST(UIRelayout, NestedRowsAgreeFromTheNextLayoutOn) {
  Scene s;
  Node* outer = s.at("Bar");
  Node* inner = outer->createChild("Inner");
  rect(inner, Vec2(0), Vec2(10, 60));
  inner->add<HorizontalLayout>();
  rect(inner->createChild("Chip"), Vec2(0), Vec2(40, 40));
  for (int i = 0; i < 3; ++i) s.w.tick(1.0 / 60);
  EXPECT_NEAR(s.rectAt("Bar")->size().x, 3 * 80 + 40 + 3 * 4, 1e-3f);
  s.rectAt("Chip")->sizeDelta.x = 100;
  s.w.tick(1.0 / 60);  // the frame's UI work: the outer row still has the old inner width
  EXPECT_NEAR(s.rectAt("Bar")->size().x, 3 * 80 + 40 + 3 * 4, 1e-3f);
  buildUIDrawList(s.w.ensureService<UIEvents>());  // the frame's drawing lays out again
  EXPECT_NEAR(s.rectAt("Bar")->size().x, 3 * 80 + 100 + 3 * 4, 1e-3f);
  s.w.tick(1.0 / 60);
  EXPECT_NEAR(s.rectAt("Bar")->size().x, 3 * 80 + 100 + 3 * 4, 1e-3f);

  // Something writes the inner row's width every frame (as an animation would) and the inner
  // row puts it back: each frame's first layout reads the written width, the next one the row's.
  for (int i = 0; i < 3; ++i) {
    s.rectAt("Inner")->sizeDelta.x = 10;
    s.w.tick(1.0 / 60);
    EXPECT_NEAR(s.rectAt("Bar")->size().x, 3 * 80 + 10 + 3 * 4, 1e-3f);
  }
  s.rectAt("Inner")->sizeDelta.x = 10;
  s.w.tick(1.0 / 60);
  s.w.ensureService<UIEvents>().layoutAll();
  EXPECT_NEAR(s.rectAt("Bar")->size().x, 3 * 80 + 100 + 3 * 4, 1e-3f);
}
