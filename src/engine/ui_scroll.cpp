/*
 * Moves a content rect under a viewport by dragging, by gliding after release, or to a normalized
 * position set from code. Work starts with ready(), which refreshes the layout, and movement goes
 * through moveContent(), which writes anchoredPosition, lays the canvas out again and applies the
 * correction from clampOffset(). drag() builds up velocity, which lateUpdate() spends and decays
 * once dragging_ is off.
 */
#include <cmath>

#include "engine/node.hpp"
#include "engine/ui_widgets.hpp"
#include "engine/world.hpp"

namespace eng {

namespace {

void relayout(const Node* n) {
  if (Canvas* c = rootCanvasOf(n)) c->layout();
}

Vec2 minCorner(const Rect& r) { return Vec2(r.x, r.y); }
Vec2 sizeOf(const Rect& r) { return Vec2(r.w, r.h); }

}  // namespace

// Velocity and drag state are left at their defaults, so a copy starts at rest even when its
// source is moving.
ScrollRect::ScrollRect(const ScrollRect& o)
    : BehaviourT<ScrollRect>(o),
      content(o.content),
      viewport(o.viewport),
      horizontal(o.horizontal),
      vertical(o.vertical),
      inertia(o.inertia),
      decelerationRate(o.decelerationRate) {}

UIRect* ScrollRect::viewRect() const {
  if (UIRect* v = viewport.get()) return v;
  return node_ ? node_->get<UIRect>() : nullptr;
}

bool ScrollRect::ready() {
  UIRect* v = viewRect();
  UIRect* c = content.get();
  if (!v || !c) return false;
  // Cards may have been added or resized since the last layout.
  relayout(node_);
  // The two rects are compared in canvas units, which needs both on the same canvas.
  return v->laidOut() && c->laidOut() && v->canvas() == c->canvas();
}

// Callers pass ready() first, since both rects must exist. With a viewport from 0 to 100 and
// content 300 wide, the content's left edge may lie from -200 to 0, so an edge at 30 gives -30.
Vec2 ScrollRect::clampOffset() const {
  Rect c = content->canvasRect(), v = viewRect()->canvasRect();
  Vec2 out(0.f);
  for (int a = 0; a < 2; ++a) {
    float cMin = minCorner(c)[a], cSize = sizeOf(c)[a], vMin = minCorner(v)[a], vSize = sizeOf(v)[a];
    if (cSize <= vSize) continue;
    out[a] = clampf(cMin, vMin + vSize - cSize, vMin) - cMin;
  }
  return out;
}

Vec2 ScrollRect::moveContent(Vec2 delta) {
  Rect c = content->canvasRect(), v = viewRect()->canvasRect();
  bool axis[2] = {horizontal, vertical};
  for (int a = 0; a < 2; ++a)
    if (!axis[a] || sizeOf(c)[a] <= sizeOf(v)[a]) delta[a] = 0;
  // Converts canvas offsets to anchoredPosition units: with a unit of 2, an offset of 10 becomes
  // 5. A unit of 0 gives no movement instead of a division by zero.
  Vec2 pu = content->parentUnit();
  auto toParent = [&](Vec2 d) {
    return Vec2(pu.x != 0 ? d.x / pu.x : 0.f, pu.y != 0 ? d.y / pu.y : 0.f);
  };
  if (delta != Vec2(0.f)) {
    content->anchoredPosition += toParent(delta);
    relayout(node_);
  }
  Vec2 fix = clampOffset();
  if (fix != Vec2(0.f)) {
    content->anchoredPosition += toParent(fix);
    relayout(node_);
  }
  return delta + fix;
}

Vec2 ScrollRect::normalizedPosition() {
  if (!ready()) return Vec2(0.f);
  Rect c = content->canvasRect(), v = viewRect()->canvasRect();
  Vec2 out(0.f);
  for (int a = 0; a < 2; ++a) {
    float room = sizeOf(c)[a] - sizeOf(v)[a];
    if (room > 0) out[a] = clamp01((minCorner(v)[a] - minCorner(c)[a]) / room);
  }
  return out;
}

void ScrollRect::setNormalizedPosition(Vec2 n) {
  if (!ready()) return;
  Rect c = content->canvasRect(), v = viewRect()->canvasRect();
  Vec2 delta(0.f);
  for (int a = 0; a < 2; ++a) {
    float room = sizeOf(c)[a] - sizeOf(v)[a];
    // Content 300 wide in a viewport of 100 leaves 200 of room, so 0.25 puts the content's edge 50
    // before the viewport's.
    if (room > 0) delta[a] = (minCorner(v)[a] - clamp01(n[a]) * room) - minCorner(c)[a];
  }
  // Either axis may be set from code, whichever the player can drag.
  bool h = horizontal, vv = vertical;
  horizontal = vertical = true;
  moveContent(delta);
  horizontal = h;
  vertical = vv;
}

void ScrollRect::setHorizontalNormalizedPosition(float n) {
  Vec2 cur = normalizedPosition();
  setNormalizedPosition(Vec2(n, cur.y));
}

void ScrollRect::beginDrag(Vec2 canvasPoint) {
  if (!ready()) return;
  dragging_ = true;
  dragStart_ = canvasPoint;
  contentStart_ = minCorner(content->canvasRect());
  velocity = Vec2(0.f);
}

void ScrollRect::drag(Vec2 canvasPoint) {
  if (!dragging_ || !ready()) return;
  // Measured from the start of the drag, so movement lost to the clamp does not shift the
  // content's grip under the pointer.
  Vec2 target = contentStart_ + (canvasPoint - dragStart_);
  Vec2 moved = moveContent(target - minCorner(content->canvasRect()));
  float dt = world() ? world()->unscaledDeltaTime() : 0.f;
  // Smooths uneven pointer steps: a 0.02 s frame contributes a fifth of its speed, and one of 0.1
  // s or longer replaces the old value.
  if (dt > 0) velocity = glm::mix(velocity, moved / dt, std::min(1.f, dt * 10.f));
}

void ScrollRect::endDrag() {
  dragging_ = false;
  if (!inertia) velocity = Vec2(0.f);
}

void ScrollRect::lateUpdate() {
  if (dragging_ || !inertia) return;
  float dt = world()->unscaledDeltaTime();
  if (dt <= 0 || glm::length(velocity) < 1.f) {
    velocity = Vec2(0.f);
    return;
  }
  if (!ready()) return;
  Vec2 want = velocity * dt;
  Vec2 moved = moveContent(want);
  // Stop on an axis that reached its end.
  for (int a = 0; a < 2; ++a)
    if (std::abs(moved[a]) < std::abs(want[a]) * 0.5f) velocity[a] = 0;
  // Raising to dt makes the decay independent of frame rate: at 0.135, a speed of 1000 falls to
  // 135 after one second.
  velocity *= std::pow(clamp01(decelerationRate), dt);
}

}  // namespace eng
