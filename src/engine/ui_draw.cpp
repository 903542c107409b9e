/*
 * Flattens the laid-out canvases into a list of images and texts with final colour, rectangle and
 * clip. Each canvas is walked twice: the first pass collects button tints, the second emits the
 * graphics in element order, which is the drawing order.
 */
#include "engine/ui_draw.hpp"

#include <unordered_map>

#include "engine/node.hpp"
#include "engine/ui_events.hpp"

namespace eng {

namespace {

// Moves the corner and scales the size: at scale factor 2, a width of 100 becomes 200 pixels.
Rect toScreen(const Canvas& c, const Rect& r) {
  Vec2 lo = c.canvasToScreen(Vec2(r.x, r.y));
  float s = c.scaleFactor();
  return Rect{lo.x, lo.y, r.w * s, r.h * s};
}

}  // namespace

std::vector<UIDraw> buildUIDrawList(UIEvents& ui) {
  std::vector<UIDraw> out;
  std::unordered_map<const Graphic*, Color> tints;
  for (Canvas* c : ui.canvases()) {
    const std::vector<UIElement>& els = c->elements();
    // Button tints by the graphic they colour, with the groups' state from the walk.
    tints.clear();
    // Needs its own pass because a button may tint a graphic that comes before it in the element
    // order.
    for (const UIElement& e : els) {
      const Button* b = e.button;
      if (!b) continue;
      const Graphic* g = b->targetGraphic.get();
      // The fallback covers an Image on the button's own element; a Text is tinted only when named
      // as targetGraphic.
      if (!g && e.graphic && e.graphic->uiKind == UIPart::Kind::Image) g = e.graphic;
      if (g) tints[g] = b->tintFor(b->interactable && e.interactable);
    }
    out.reserve(out.size() + els.size());
    for (const UIElement& e : els) {
      Graphic* g = e.graphic;
      if (!g) continue;
      UIDraw d;
      if (g->uiKind == UIPart::Kind::Image) d.image = static_cast<const Image*>(g);
      else d.text = static_cast<const Text*>(g);
      auto tint = tints.find(g);
      d.color = tint == tints.end() ? g->color : g->color * tint->second;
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
