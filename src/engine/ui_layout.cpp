#include "engine/ui_layout.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "engine/node.hpp"
#include "engine/ui_events.hpp"
#include "engine/ui_widgets.hpp"
#include "engine/world.hpp"

namespace eng {

namespace {

Rect rectFromCorners(Vec2 a, Vec2 b) {
  Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// The UI parts of one node, gathered in one pass over its components.
struct Parts {
  UIRect* rect = nullptr;
  CanvasGroup* group = nullptr;
  RectMask* mask = nullptr;
  HorizontalLayout* row = nullptr;
  ScaleToFit* fit = nullptr;
  Graphic* graphic = nullptr;
  Button* button = nullptr;
};

// By the exact type's identity, a pointer comparison: a failed dynamic_cast compares type names
// as strings, and most components of a UI node are not UI parts. Layout runs on the main thread
// only.
UIPart* uiPartOf(Component* c) {
  static std::vector<std::pair<const std::type_info*, bool>> known;
  const std::type_info* t = &typeid(*c);
  for (const auto& [type, part] : known)
    if (type == t) return part ? static_cast<UIPart*>(c) : nullptr;
  UIPart* u = dynamic_cast<UIPart*>(c);
  known.emplace_back(t, u != nullptr);
  return u;
}

Parts partsOf(const Node& n) {
  Parts p;
  for (auto& c : n.components()) {
    UIPart* u = uiPartOf(c.get());
    if (!u) continue;
    if (u->uiKind == UIPart::Kind::Rect) {
      if (!p.rect) p.rect = static_cast<UIRect*>(u);
      continue;
    }
    if (!u->enabled()) continue;
    switch (u->uiKind) {
      case UIPart::Kind::Group:
        if (!p.group) p.group = static_cast<CanvasGroup*>(u);
        break;
      case UIPart::Kind::Mask:
        if (!p.mask) p.mask = static_cast<RectMask*>(u);
        break;
      case UIPart::Kind::Row:
        if (!p.row) p.row = static_cast<HorizontalLayout*>(u);
        break;
      case UIPart::Kind::Fit:
        if (!p.fit) p.fit = static_cast<ScaleToFit*>(u);
        break;
      case UIPart::Kind::Image:
      case UIPart::Kind::Text:
        if (!p.graphic) p.graphic = static_cast<Graphic*>(u);
        break;
      case UIPart::Kind::Button:
        if (!p.button) p.button = static_cast<Button*>(u);
        break;
      default: break;
    }
  }
  return p;
}

void setLocalXY(Node& n, Vec2 xy) {
  Vec3 p = n.localPosition();
  if (p.x != xy.x || p.y != xy.y) n.setLocalPosition(Vec3(xy, p.z));
}

}  // namespace

// The walk over one canvas; the frame of a node is its pivot in canvas space and its unit.
struct CanvasLayout {
  Canvas& canvas;
  std::vector<UIElement>* out;
  std::vector<Canvas::Watched>* watched;

  // What a node's layout reads, as it stands now.
  static Canvas::Watched watch(const Canvas::Watched& w) {
    Canvas::Watched now = w;
    now.pose = w.node->poseVersion();
    const UIRect& r = *w.rect;
    now.rectFields = {r.anchorMin, r.anchorMax, r.pivot, r.anchoredPosition, r.sizeDelta};
    if (const CanvasGroup* g = w.group)
      now.groupFields = Vec3(g->alpha, g->interactable ? 1.f : 0.f, g->blocksRaycasts ? 1.f : 0.f);
    if (const HorizontalLayout* row = w.row)
      now.rowFields = Vec4(row->paddingLeft, row->paddingRight, row->spacing, row->fitWidth ? 1.f : 0.f);
    if (const ScaleToFit* fit = w.fit) now.fitField = fit->maxScale;
    return now;
  }
  static bool same(const Canvas::Watched& a, const Canvas::Watched& b) {
    return a.node == b.node && a.rect == b.rect && a.group == b.group && a.row == b.row &&
           a.fit == b.fit && a.pose == b.pose && a.rectFields == b.rectFields &&
           a.groupFields == b.groupFields && a.rowFields == b.rowFields && a.fitField == b.fitField;
  }
  // Called once a node's own step is done: nothing later in the walk writes what it read.
  void record(const Node& n, const UIRect& r, const Parts& p) {
    Canvas::Watched w;
    w.node = &n;
    w.rect = &r;
    w.group = p.group;
    w.row = p.row;
    w.fit = p.fit;
    watched->push_back(watch(w));
  }

  struct Frame {
    Vec2 origin{0.f};  // canvas position of the pivot
    Vec2 unit{1.f};    // canvas units per own unit
    Vec2 size{0.f};
    Vec2 pivot{0.5f};
    UIElement state;
  };

  void finish(UIRect& r, const Frame& f, Vec2 parentUnit) {
    r.canvas_ = &canvas;
    r.size_ = f.size;
    r.unit_ = f.unit;
    r.parentUnit_ = parentUnit;
    r.canvasRect_ = rectFromCorners(f.origin - f.unit * f.size * f.pivot,
                                    f.origin + f.unit * f.size * (Vec2(1.f) - f.pivot));
  }

  void fitRow(const HorizontalLayout& row, UIRect& r, const Node& n, const Frame& parent) {
    if (!row.fitWidth) return;
    float w = row.paddingLeft + row.paddingRight;
    int count = 0;
    for (auto& ch : n.children()) {
      if (!ch->activeSelf()) continue;
      if (auto* cr = ch->get<UIRect>()) {
        w += cr->sizeDelta.x;
        ++count;
      }
    }
    if (count > 1) w += row.spacing * static_cast<float>(count - 1);
    // Width = anchor span + sizeDelta.x.
    r.sizeDelta.x = w - (r.anchorMax.x - r.anchorMin.x) * parent.size.x;
  }

  void placeRow(const HorizontalLayout& row, const Node& n) {
    float x = row.paddingLeft;
    for (auto& ch : n.children()) {
      if (!ch->activeSelf()) continue;
      auto* cr = ch->get<UIRect>();
      if (!cr) continue;
      cr->anchorMin.x = cr->anchorMax.x = 0.f;
      cr->anchoredPosition.x = x + cr->sizeDelta.x * cr->pivot.x;
      x += cr->sizeDelta.x + row.spacing;
    }
  }

  // Even in x, y and z, so a 3D item shown inside shrinks with its slot.
  static void fitScale(const ScaleToFit& fit, Node& n, Vec2 own, Vec2 room) {
    float k = fit.maxScale;
    for (int i = 0; i < 2; ++i)
      if (own[i] > 0 && room[i] >= 0) k = std::min(k, room[i] / own[i]);
    Vec3 want(std::max(k, 0.f));
    if (n.localScale() != want) n.setLocalScale(want);
  }

  void visitChildren(Node& n, const Frame& f) {
    for (auto& ch : n.children())
      if (ch->activeSelf()) visit(*ch, f);
  }

  void emit(Node& n, UIRect& r, const Parts& p, Frame& f) {
    if (p.group) {
      f.state.alpha *= clamp01(p.group->alpha);
      f.state.blocksRaycasts = f.state.blocksRaycasts && p.group->blocksRaycasts;
      f.state.interactable = f.state.interactable && p.group->interactable;
    }
    if (out) {
      UIElement e = f.state;
      e.node = &n;
      e.rect = &r;
      e.graphic = p.graphic;
      e.button = p.button;
      out->push_back(e);
    }
    if (p.mask) {
      f.state.clip = f.state.clipped ? intersect(f.state.clip, r.canvasRect_) : r.canvasRect_;
      f.state.clipped = true;
    }
  }

  void visit(Node& n, const Frame& parent) {
    Parts p = partsOf(n);
    if (!p.rect) return;  // not UI: nothing below is laid out
    UIRect& r = *p.rect;
    if (p.row) fitRow(*p.row, r, n, parent);
    Frame f;
    f.state = parent.state;
    f.pivot = r.pivot;
    Vec2 pMin = -parent.size * parent.pivot;
    Vec2 aMin = pMin + r.anchorMin * parent.size;
    Vec2 aMax = pMin + r.anchorMax * parent.size;
    f.size = (aMax - aMin) + r.sizeDelta;
    Vec2 local = aMin + (aMax - aMin) * r.pivot + r.anchoredPosition;
    setLocalXY(n, local);
    if (p.fit) fitScale(*p.fit, n, f.size, parent.size);
    Vec3 s = n.localScale();
    f.origin = parent.origin + parent.unit * local;
    f.unit = parent.unit * Vec2(s.x, s.y);
    finish(r, f, parent.unit);
    emit(n, r, p, f);
    if (p.row) placeRow(*p.row, n);
    record(n, r, p);
    visitChildren(n, f);
  }

  void run() {
    Node& n = *canvas.node();
    Parts p = partsOf(n);
    if (!p.rect) return;
    UIRect& r = *p.rect;
    Frame f;
    f.pivot = r.pivot;
    if (canvas.screenSpace()) {
      // The canvas covers the screen; its rect is forced to that.
      f.pivot = Vec2(0.5f);
      f.size = canvas.size_;
      r.pivot = f.pivot;
      r.sizeDelta = f.size;
      // Written only when it changed, so the pose version stays put on a still screen.
      float sc = canvas.scale_;
      if (std::abs(glm::dot(n.rotation(), identityQuat())) < 1.f - 1e-6f) n.setRotation(identityQuat());
      Vec3 ps = n.parent() ? n.parent()->lossyScale() : Vec3(1.f);
      auto div = [](float a, float b) { return b != 0 ? a / b : a; };
      Vec3 want(div(sc, ps.x), div(sc, ps.y), div(sc, ps.z));
      if (n.localScale() != want) n.setLocalScale(want);
      Vec3 at(canvas.screen_ * 0.5f, 0.f);
      if (glm::length(n.position() - at) > 1e-4f) n.setPosition(at);
    } else {
      f.size = r.sizeDelta;
      canvas.size_ = f.size;
    }
    finish(r, f, Vec2(1.f));
    emit(n, r, p, f);
    if (p.row) placeRow(*p.row, n);
    record(n, r, p);
    visitChildren(n, f);
  }
};

float Canvas::scaleFactorFor(Vec2 screen) const {
  if (!screenSpace()) return 1.f;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
    return 1.f;
  // Blend in log space so that matching halfway treats doubling and halving alike.
  float lw = std::log2(screen.x / referenceResolution.x);
  float lh = std::log2(screen.y / referenceResolution.y);
  float m = clamp01(matchWidthOrHeight);
  return std::exp2(lw + (lh - lw) * m);
}

void Canvas::layout(std::vector<UIElement>* out) {
  const std::vector<UIElement>& els = elements();
  if (out) out->insert(out->end(), els.begin(), els.end());
}

const std::vector<UIElement>& Canvas::elements() {
  if (node_ && !cacheCurrent()) relayout();
  return cache_.elements;
}

bool Canvas::sameSettings(const Cache& c, Vec2 screen) const {
  return c.screen == screen && c.mode == renderMode && c.reference == referenceResolution &&
         c.match == matchWidthOrHeight;
}

bool Canvas::inputsAsLeft() const {
  // The tree's version comes first: while it stands, every node and part watched still exists.
  if (cache_.watched.empty() || cache_.tree != treeVersion()) return false;
  World* w = node_->world();
  if (!sameSettings(cache_, w ? w->screenSize : referenceResolution)) return false;
  for (const Watched& x : cache_.watched)
    if (!CanvasLayout::same(x, CanvasLayout::watch(x))) return false;
  return true;
}

bool Canvas::cacheCurrent() const { return cache_.settled && inputsAsLeft(); }

void Canvas::relayout() {
  bool fromLast = inputsAsLeft();
  World* w = node_->world();
  screen_ = w ? w->screenSize : referenceResolution;
  if (screenSpace()) {
    scale_ = scaleFactorFor(screen_);
    size_ = screen_ / scale_;
  } else {
    scale_ = 1.f;
  }
  uint64_t tree = treeVersion();
  std::vector<Watched>& watched = cache_.spare;
  watched.clear();
  cache_.elements.clear();
  CanvasLayout{*this, &cache_.elements, &watched}.run();
  // A layout can move what an earlier step of it read (a row sized from a child row that is
  // sized later), so its result is kept only once a layout, started from what the one before
  // left, has changed nothing.
  cache_.settled = fromLast && treeVersion() == tree && watched.size() == cache_.watched.size() &&
                   std::equal(watched.begin(), watched.end(), cache_.watched.begin(), CanvasLayout::same);
  cache_.tree = tree;
  cache_.screen = screen_;
  cache_.mode = renderMode;
  cache_.reference = referenceResolution;
  cache_.match = matchWidthOrHeight;
  std::swap(cache_.watched, cache_.spare);
}

Vec3 Canvas::canvasToWorld(Vec2 c) const {
  if (screenSpace()) return Vec3(canvasToScreen(c), 0.f);
  return node_ ? node_->transformPoint(Vec3(c, 0.f)) : Vec3(c, 0.f);
}

bool Canvas::isRoot() const {
  for (Node* p = node_ ? node_->parent() : nullptr; p; p = p->parent())
    if (p->get<Canvas>()) return false;
  return true;
}

void Canvas::attached() {
  if (World* w = world()) w->ensureService<UIEvents>().addCanvas(this);
}

void Canvas::detached() {
  if (node_ && node_->world())
    if (auto* ev = node_->world()->service<UIEvents>()) ev->removeCanvas(this);
}

Canvas* rootCanvasOf(const Node* n) {
  Canvas* found = nullptr;
  for (; n; n = n->parent())
    if (auto* c = n->get<Canvas>()) found = c;
  return found;
}

Rect UIRect::screenRect() const {
  Canvas* c = canvas_.get();
  if (!c) return Rect{0, 0, 0, 0};
  Vec2 lo = c->canvasToScreen(Vec2(canvasRect_.x, canvasRect_.y));
  float s = c->scaleFactor();
  return Rect{lo.x, lo.y, canvasRect_.w * s, canvasRect_.h * s};
}

std::array<Vec3, 4> UIRect::worldCorners() const {
  const Rect& r = canvasRect_;
  Vec2 pts[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  std::array<Vec3, 4> out;
  Canvas* c = canvas_.get();
  for (int i = 0; i < 4; ++i) out[i] = c ? c->canvasToWorld(pts[i]) : Vec3(pts[i], 0.f);
  return out;
}

}  // namespace eng
