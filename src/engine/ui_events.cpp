/*
 * Turns the world's pointer into hover, press, drag and click on the UI. process runs once per
 * frame: it lays out the canvases, casts the pointer into that snapshot, then handles press, drag
 * and release in that order. A release over the pressed button only queues a click; dispatchClicks
 * runs the reactions afterwards. Whoever asks first in a frame, a query or the driver behaviour,
 * triggers the processing.
 */
#include "engine/ui_events.hpp"

#include <algorithm>
#include <cmath>

#include "engine/log.hpp"
#include "engine/ui_widgets.hpp"
#include "engine/world.hpp"

namespace eng {

namespace {

// Sits on a node under the persistent root and runs the event service each update. Clicks are
// dispatched even if a query already processed this frame.
class UIEventDriver : public BehaviourT<UIEventDriver> {
 public:
  explicit UIEventDriver(UIEvents* e) : events(e) {}
  UIEvents* events;
  void update() override {
    if (!events) return;
    events->process();
    events->dispatchClicks();
  }
};

}  // namespace

UIEvents::UIEvents(World& w) : world_(w) {
  auto n = Node::create("UIEvents");
  n->add<UIEventDriver>(this);
  driverNode_ = w.adopt(std::move(n), w.persistentRoot());
}

// The world owns the driver node and may keep it longer than this object, so the back pointer is
// cleared to stop later updates from using it.
UIEvents::~UIEvents() {
  if (Node* n = driverNode_.get())
    if (auto* d = n->get<UIEventDriver>()) d->events = nullptr;
}

void UIEvents::addCanvas(Canvas* c) {
  std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
  for (auto& r : canvases_)
    if (r.get() == c) return;
  canvases_.emplace_back(c);
}

void UIEvents::removeCanvas(Canvas* c) {
  std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return !r || r.get() == c; });
}

std::vector<Canvas*> UIEvents::canvases() const {
  std::vector<Canvas*> out;
  for (auto& r : canvases_)
    if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->isRoot()) out.push_back(c);
  // Drawing order, back to front. The sort is stable, so canvases with equal sortingOrder keep the
  // order they were added in.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->screenSpace() != b->screenSpace()) return !a->screenSpace();
    return a->sortingOrder < b->sortingOrder;
  });
  return out;
}

void UIEvents::layoutAll() {
  std::vector<Canvas*> cs = canvases();
  laidOut_.resize(cs.size());  // kept, so a still screen copies into the same storage
  for (size_t i = 0; i < cs.size(); ++i) {
    laidOut_[i].canvas = cs[i];
    laidOut_[i].elements = cs[i]->elements();
  }
}

const Camera* UIEvents::eventCamera(const Canvas& c) const {
  // An assigned camera that is inactive means no camera at all; the main one does not step in.
  if (Camera* cam = c.worldCamera.get()) return cam->isActiveAndEnabled() ? cam : nullptr;
  // From the camera index, not a walk of the scene: every UI ray cast asks.
  return Camera::main(world_);
}

bool UIEvents::screenToCanvas(const Canvas& c, Vec2 px, Vec2& out, float* distance) const {
  if (distance) *distance = 0;
  if (c.screenSpace()) {
    out = c.screenToCanvas(px);
    return true;
  }
  const Camera* cam = eventCamera(c);
  if (!cam) return false;
  if (!cameraRay) {
    if (!warnedNoRay_) {
      logWarn("UI: world-space canvas '" + c.node()->name +
              "' takes no pointer input: no camera ray conversion is installed");
      warnedNoRay_ = true;
    }
    return false;
  }
  // A camera that does not render the canvas's layer gives it no input either. The mask with 31
  // keeps the shift within 32 bits.
  if (!(cam->cullingMask & (1u << (c.node()->layer & 31)))) return false;
  Ray r = cameraRay(*cam, px);
  // Intersects the ray with the canvas plane, z = 0 in the node's local space. An origin z of 10
  // and a direction z of -2 give t = 5. Rays nearly parallel to the plane, or with the plane
  // behind them, miss.
  Mat4 inv = c.node()->worldToLocal();
  Vec3 o(inv * Vec4(r.origin, 1.f));
  Vec3 d(inv * Vec4(r.direction, 0.f));
  if (std::abs(d.z) < 1e-8f) return false;
  float t = -o.z / d.z;
  if (t < 0) return false;
  Vec3 local = o + d * t;
  out = Vec2(local);
  // Measured between world points, so distances compare across canvases of different scale.
  if (distance) *distance = glm::length(c.node()->transformPoint(local) - r.origin);
  return true;
}

// Works on the last layoutAll snapshot, whose canvas pointers are raw, so layoutAll must run right
// before it.
std::vector<UIHit> UIEvents::castLaidOut(Vec2 px) const {
  struct Cand {
    UIHit hit;
    size_t canvasIndex, order;
  };
  std::vector<Cand> cands;
  for (size_t ci = 0; ci < laidOut_.size(); ++ci) {
    Canvas& c = *laidOut_[ci].canvas;
    Vec2 cp;
    float dist = 0;
    if (!screenToCanvas(c, px, cp, &dist)) continue;
    const auto& els = laidOut_[ci].elements;
    for (size_t i = 0; i < els.size(); ++i) {
      const UIElement& e = els[i];
      Graphic* g = e.graphic;
      if (!g || !g->raycastTarget || !e.blocksRaycasts || e.alpha <= 0.f) continue;
      if (!e.rect->containsCanvasPoint(cp) || (e.clipped && !e.clip.contains(cp))) continue;
      cands.push_back({UIHit{g, e.node, &c, cp, dist}, ci, i});
    }
  }
  // Front to back: screen-space canvases before world-space ones, nearer world canvases first,
  // then the reverse of drawing order. Of two screen canvases with sortingOrder 0 and 5, the
  // second is drawn later and so is hit first.
  std::sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) {
    bool as = a.hit.canvas->screenSpace(), bs = b.hit.canvas->screenSpace();
    if (as != bs) return as;
    if (!as && a.hit.distance != b.hit.distance) return a.hit.distance < b.hit.distance;
    if (a.canvasIndex != b.canvasIndex) return a.canvasIndex > b.canvasIndex;
    return a.order > b.order;
  });
  std::vector<UIHit> out;
  out.reserve(cands.size());
  for (auto& c : cands) out.push_back(c.hit);
  return out;
}

std::vector<UIHit> UIEvents::raycastAll(Vec2 px) {
  layoutAll();
  return castLaidOut(px);
}

UIHit UIEvents::raycast(Vec2 px) {
  auto all = raycastAll(px);
  return all.empty() ? UIHit{} : all.front();
}

// Climbs from the hit node, so a click on a label finds the button around it. It stops at the
// first node without a UIRect and passes over disabled buttons.
Button* buttonAbove(Node* n) {
  for (; n && n->get<UIRect>(); n = n->parent())
    if (auto* b = n->get<Button>(); b && b->enabled()) return b;
  return nullptr;
}

ScrollRect* scrollAbove(Node* n) {
  for (; n && n->get<UIRect>(); n = n->parent())
    if (auto* s = n->get<ScrollRect>(); s && s->enabled()) return s;
  return nullptr;
}

void UIEvents::process() {
  uint64_t f = world_.frame();
  // The separate flag lets the very first call through, whatever the frame number is.
  if (processedOnce_ && processedFrame_ == f) return;
  processedOnce_ = true;
  processedFrame_ = f;

  layoutAll();
  Pointer& p = world_.pointer();
  Vec2 px = p.position();
  auto hits = castLaidOut(px);
  hover_ = hits.empty() ? UIHit{} : hits.front();
  hoverGraphic_ = hover_.graphic;

  if (p.down()) press(hover_, px);
  // The release frame is included, so the last pointer movement reaches the scroll before endDrag.
  if (ScrollRect* s = scroll_.get(); s && (p.held() || p.up())) {
    Canvas* cv = rootCanvasOf(s->node());
    Vec2 c;
    // The drag begins at the press position, not where the threshold was crossed, so the distance
    // already moved is not lost. From here on the press can no longer become a click.
    if (!dragging_ && glm::length(px - pressPos_) >= dragThreshold && cv &&
        screenToCanvas(*cv, pressPos_, c)) {
      s->beginDrag(c);
      dragging_ = true;
      eligibleForClick_ = false;
    }
    if (dragging_ && cv && screenToCanvas(*cv, px, c)) s->drag(c);
  }
  if (p.up()) release(hover_);

  // After a release pressed_ is empty, so this shows the pressed look just while the pointer is
  // held over the same button and no drag has begun.
  if (Button* b = pressed_.get()) {
    Button* over = hover_ ? buttonAbove(hover_.node) : nullptr;
    b->pressed_ = p.held() && eligibleForClick_ && over == b;
  }
}

// Starts a new gesture and drops what is left of the old one. The button and the scroll area are
// both remembered, because only later movement tells a click from a drag.
void UIEvents::press(const UIHit& hit, Vec2 px) {
  pressPos_ = px;
  dragging_ = false;
  eligibleForClick_ = true;
  if (Button* old = pressed_.get()) old->pressed_ = false;
  pressed_.reset();
  scroll_.reset();
  Button* b = hit ? buttonAbove(hit.node) : nullptr;
  // Pressing empty space or a button that does not react clears the selection.
  if (b && b->isInteractable()) {
    pressed_ = b;
    selected_ = b->node();
  } else {
    selected_.reset();
  }
  if (ScrollRect* s = hit ? scrollAbove(hit.node) : nullptr) {
    scroll_ = s;
    s->stopMovement();
  }
}

void UIEvents::release(const UIHit& hit) {
  if (dragging_) {
    if (ScrollRect* s = scroll_.get()) s->endDrag();
  } else if (Button* b = pressed_.get(); b && eligibleForClick_) {
    Button* over = hit ? buttonAbove(hit.node) : nullptr;
    // Asked again here because the button may have stopped reacting since the press.
    if (over == b && b->isInteractable()) clicks_.emplace_back(b);
  }
  if (Button* b = pressed_.get()) b->pressed_ = false;
  pressed_.reset();
  scroll_.reset();
  dragging_ = false;
  eligibleForClick_ = false;
}

void UIEvents::dispatchClicks() {
  // Reactions run from a local list, so clicks queued meanwhile wait for the next dispatch. The
  // references are checked one by one, as an earlier reaction may have destroyed a later button.
  auto list = std::move(clicks_);
  clicks_.clear();
  for (auto& r : list)
    if (Button* b = r.get()) b->invokeClick();
}

bool UIEvents::isPointerOverUI() { return static_cast<bool>(hovered()); }

UIHit UIEvents::hovered() {
  process();
  // hover_ holds raw pointers from the cast; hoverGraphic_ tells whether the graphic still exists,
  // and if not an empty hit is returned.
  return hoverGraphic_ ? hover_ : UIHit{};
}

Node* UIEvents::selected() {
  process();
  return selected_.get();
}

}  // namespace eng
