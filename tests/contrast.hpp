#pragma once
// Contrast of two colours as readability guidelines count it: (lighter + 0.05) / (darker + 0.05)
// of their relative luminances, from 1 (the same) to 21 (black on white).
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui.hpp"

namespace contrast {

inline double luminance(double r, double g, double b) {
  auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
inline double ratio(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }
template <class C>
double ratio(const C& a, const C& b) {
  return ratio(luminance(a.r, a.g, a.b), luminance(b.r, b.g, b.b));
}

}  // namespace contrast

namespace contrast {

// What the pixels under the middle of a text can be, as far as its canvas knows: each channel a
// range. Below the canvas lies the 3D picture, and a sprite may hold anything, so both start the
// range at 0 to 1; each plain image drawn before the text over that point blends its colour in by
// its alpha (a frame draws no inside).
struct Behind {
  double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  double dark() const { return luminance(lo[0], lo[1], lo[2]); }
  double light() const { return luminance(hi[0], hi[1], hi[2]); }
  bool known() const { return light() - dark() < 0.25; }
  // The least contrast a text of that colour can have against it.
  template <class C>
  double worst(const C& text) const {
    double l = luminance(text.r, text.g, text.b);
    if (l >= dark() && l <= light()) return 1;
    return ratio(l, l < dark() ? dark() : light());
  }
};

inline Behind behind(eng::Canvas& canvas, const eng::Text& text) {
  Behind b;
  const std::vector<eng::UIElement>& els = canvas.elements();
  eng::Vec2 at(0.f);
  for (const eng::UIElement& e : els)
    if (e.graphic == &text) at = eng::Vec2(e.rect->canvasRect().x + e.rect->canvasRect().w / 2,
                                           e.rect->canvasRect().y + e.rect->canvasRect().h / 2);
  for (const eng::UIElement& e : els) {
    if (e.graphic == &text) break;
    const auto* img = dynamic_cast<const eng::Image*>(e.graphic);
    if (!img || img->frame > 0 || !e.rect->containsCanvasPoint(at)) continue;
    if (e.clipped && !e.clip.contains(at)) continue;
    const double a = img->color.a * e.alpha;
    const double c[3] = {img->color.r, img->color.g, img->color.b};
    for (int i = 0; i < 3; ++i) {
      double lo = img->sprite.empty() ? c[i] : 0, hi = c[i];
      b.lo[i] = a * lo + (1 - a) * b.lo[i];
      b.hi[i] = a * hi + (1 - a) * b.hi[i];
    }
  }
  return b;
}

}  // namespace contrast
