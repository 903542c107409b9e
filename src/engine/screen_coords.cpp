/*
 * Maps mouse and touch positions to drawable pixels, clamped and with y flipped.
 */
#include "engine/screen_coords.hpp"

namespace eng {

Vec2 windowPointToPixels(Vec2 p, Vec2 win, Vec2 drawable) {
  if (win.x <= 0 || win.y <= 0) return Vec2(0.f);
  Vec2 scale = drawable / win;
  // Point (0, 0) of an 800x600 window with a 1600x1200 drawable gives (1, 1199).
  Vec2 px((p.x + 0.5f) * scale.x, (win.y - p.y - 0.5f) * scale.y);
  return glm::clamp(px, Vec2(0.f), drawable);
}

Vec2 normalisedTouchToPixels(Vec2 t, Vec2 drawable) {
  Vec2 c = glm::clamp(t, Vec2(0.f), Vec2(1.f));
  return Vec2(c.x * drawable.x, (1.f - c.y) * drawable.y);
}

}  // namespace eng
