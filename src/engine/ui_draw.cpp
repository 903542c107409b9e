#include "engine/ui_draw.hpp"

#include "engine/node.hpp"
#include "engine/ui_events.hpp"

namespace eng {

namespace {

Rect toScreen(const Canvas& c, const Rect& r) {
  Vec2 lo = c.canvasToScreen(Vec2(r.x, r.y));
  float s = c.scaleFactor();
  return Rect{lo.x, lo.y, r.w * s, r.h * s};
}

// The tint of the button whose graphic this is, white when none.
Color buttonTint(const Node& n, const Graphic& g) {
  for (const Node* p = &n; p; p = p->parent()) {
    auto* b = p->get<Button>();
    if (b && b->enabled() && b->graphic() == &g) return b->tint();
    if (!p->get<UIRect>()) break;
  }
  return Color(1.f);
}

}  // namespace

std::vector<UIDraw> buildUIDrawList(UIEvents& ui) {
  std::vector<UIDraw> out;
  std::vector<UIElement> els;
  for (Canvas* c : ui.canvases()) {
    els.clear();
    c->layout(&els);
    for (const UIElement& e : els) {
      Graphic* g = e.graphic;
      if (!g) continue;
      UIDraw d;
      d.image = dynamic_cast<const Image*>(g);
      d.text = dynamic_cast<const Text*>(g);
      if (!d.image && !d.text) continue;
      d.color = g->color * buttonTint(*e.node, *g);
      d.color.a *= e.alpha;
      if (d.color.a <= 0.f) continue;
      d.canvas = c;
      d.node = e.node;
      d.worldSpace = !c->screenSpace();
      Rect r = e.rect->canvasRect();
      d.rect = d.worldSpace ? r : toScreen(*c, r);
      d.corners = e.rect->worldCorners();
      d.clipped = e.clipped;
      if (e.clipped) d.clip = d.worldSpace ? e.clip : toScreen(*c, e.clip);
      if (d.text) d.fontSize = d.text->fontSize * c->scaleFactor() * e.rect->canvasUnit().y;
      out.push_back(d);
    }
  }
  return out;
}

}  // namespace eng
