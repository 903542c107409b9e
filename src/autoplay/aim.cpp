/*
 * Finds screen pixels where a press would land on a chosen scene node, UI element or empty spot,
 * by casting rays rather than trusting projected bounds. Each search narrows the screen to a
 * rectangle, samples a grid of pixels over it and keeps those that pass its own test, so an Aim
 * carries either usable points or a sentence in why. Scene searches also ask the UI, since an
 * element on top takes the press first. The finger check starts from the points of an earlier Aim
 * and tests discs around them, so it needs the same camera, reach and mask that produced them.
 */
#include "autoplay/aim.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/content.hpp"
#include "engine/json_fields.hpp"
#include "engine/node.hpp"
#include "engine/ui.hpp"
#include "engine/world.hpp"

namespace autoplay {

namespace {

using eng::Vec2;
using eng::Vec3;

// The name under the pointer when UI takes it, else empty.
std::string uiOver(eng::World& w, Vec2 px) {
  eng::UIEvents* ui = w.service<eng::UIEvents>();
  if (!ui) return {};
  eng::UIHit hit = ui->raycast(px);
  return hit ? hit.node->name : std::string();
}

// The size stops at zero instead of going negative, so a rectangle narrower than twice the margin
// comes out empty.
eng::Rect inset(eng::Rect r, float by) {
  return {r.x + by, r.y + by, std::max(0.f, r.w - 2 * by), std::max(0.f, r.h - 2 * by)};
}

// Rectangles that don't overlap give zero width or height, which callers test for: spans 0..10 and
// 20..30 give x0 = 20, x1 = 10 and a width of 0.
eng::Rect intersect(eng::Rect a, eng::Rect b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Samples an n x n grid over `r`; `good` says whether a sample is a good point (and fills its
// distance). Interior = all four grid neighbours good.
template <class Good>
std::vector<AimPoint> sampleGrid(eng::Rect r, int n, Good&& good) {
  std::vector<char> ok(static_cast<size_t>(n * n), 0);
  std::vector<AimPoint> at(static_cast<size_t>(n * n));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      AimPoint& p = at[static_cast<size_t>(j * n + i)];
      // Samples sit at cell centres, never on the border: with n = 16 and a width of 160 the first
      // is 5 pixels in and the rest follow 10 apart.
      p.pixel = {r.x + (i + 0.5f) / n * r.w, r.y + (j + 0.5f) / n * r.h};
      ok[static_cast<size_t>(j * n + i)] = good(p) ? 1 : 0;
    }
  // Neighbours outside the grid count as not good, so a sample in the outermost row or column is
  // never interior.
  auto isOk = [&](int i, int j) {
    return i >= 0 && j >= 0 && i < n && j < n && ok[static_cast<size_t>(j * n + i)];
  };
  std::vector<AimPoint> out;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      if (isOk(i, j)) {
        AimPoint p = at[static_cast<size_t>(j * n + i)];
        p.interior = isOk(i - 1, j) && isOk(i + 1, j) && isOk(i, j - 1) && isOk(i, j + 1);
        out.push_back(p);
      }
  return out;
}

// The most frequent name, for messages.
std::string mostCommon(const std::map<std::string, int>& counts) {
  // The map is walked in name order and only a larger count replaces the pick, so a tie goes to
  // the alphabetically first name.
  std::string best;
  int n = 0;
  for (auto& [name, c] : counts)
    if (c > n) best = name, n = c;
  return best;
}

bool hasInterior(const std::vector<AimPoint>& v) {
  return std::any_of(v.begin(), v.end(), [](const AimPoint& p) { return p.interior; });
}

// Past the node the ray hit first, the next thing it meets is the target: that node alone hides
// it there.
bool nextHitIs(eng::World& w, const eng::Ray& ray, eng::Node& first, eng::Node& target,
               uint32_t mask) {
  eng::RaycastHit hit;
  return eng::physics::raycastPast(w, ray, first, hit, eng::kInfinity, mask) && hit.node() == &target;
}

}  // namespace

// The mean of the points may itself miss the target, for instance on a ring, so the sampled point
// nearest to it is returned. Edge points are considered only when no interior one exists, which
// also guarantees that a non-empty list yields a pick.
AimPoint Aim::best() const {
  if (points.empty()) return {};
  Vec2 mid(0.f);
  for (auto& p : points) mid += p.pixel;
  mid /= static_cast<float>(points.size());
  bool interiorOnly = hasInterior(points);
  const AimPoint* pick = nullptr;
  for (auto& p : points)
    if ((!interiorOnly || p.interior) &&
        (!pick || glm::length(p.pixel - mid) < glm::length(pick->pixel - mid)))
      pick = &p;
  return *pick;
}

// Same preference for interior points as best(), but measured from the given pixel and keeping the
// largest distance.
AimPoint Aim::farthestFrom(Vec2 px) const {
  if (points.empty()) return {};
  bool interiorOnly = hasInterior(points);
  const AimPoint* pick = nullptr;
  for (auto& p : points)
    if ((!interiorOnly || p.interior) &&
        (!pick || glm::length(p.pixel - px) > glm::length(pick->pixel - px)))
      pick = &p;
  return *pick;
}

Aim aimAtNode(eng::World& w, const eng::Camera& cam, eng::Node& target, float reach,
              uint32_t mask) {
  Aim aim;
  const std::string name = "'" + target.name + "'";
  if (!target.activeInHierarchy()) {
    aim.why = name + " is not active";
    return aim;
  }
  std::vector<eng::Collider*> colliders;
  for (eng::Collider* c : target.getAll<eng::Collider>())
    if (c->enabled()) colliders.push_back(c);
  if (colliders.empty()) {
    aim.why = name + " has no enabled collider to press on";
    return aim;
  }
  // The projected bounds, clipped to the view; a box reaching behind the camera may show anywhere.
  eng::Rect view = inset(cam.pixelRect(), 1.f);
  bool anyInFront = false, anyBehind = false;
  Vec2 lo(1e30f), hi(-1e30f);
  for (eng::Collider* c : colliders) {
    eng::Bounds b = c->worldBounds();
    for (int k = 0; k < 8; ++k) {
      // The three bits of k choose min or max per axis: k = 5 takes max x, min y and max z.
      Vec3 corner((k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y,
                  (k & 4) ? b.max.z : b.min.z);
      Vec3 s = cam.worldToScreenPoint(corner);
      // A corner at or behind the camera plane has no usable screen position, so it must not
      // stretch lo and hi.
      if (s.z <= 0) {
        anyBehind = true;
        continue;
      }
      anyInFront = true;
      lo = glm::min(lo, Vec2(s));
      hi = glm::max(hi, Vec2(s));
    }
  }
  if (!anyInFront) {
    aim.why = name + " is behind the camera";
    return aim;
  }
  // With a corner behind the camera, the box around the remaining ones could miss part of the
  // target, so the whole view is searched instead.
  eng::Rect area = anyBehind ? view : intersect(view, {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
  if (area.w <= 0 || area.h <= 0) {
    aim.why = name + " is outside the camera's view";
    return aim;
  }

  // These tallies explain a failure. Blockers and covers are counted by name for the message,
  // while front is keyed by node, so nodes sharing a name stay apart.
  std::map<std::string, int> blockers, covers;
  std::vector<std::pair<eng::Node*, int>> front;
  int hitsTarget = 0;
  float nearest = eng::kInfinity;
  auto good = [&](AimPoint& p) {
    eng::Ray ray = cam.screenPointToRay(p.pixel);
    eng::RaycastHit hit;
    if (!eng::physics::raycast(w, ray, hit, eng::kInfinity, mask)) return false;
    if (hit.node() != &target) {
      // A hit on something else counts as blocking only where the target lies behind it.
      for (eng::Collider* c : colliders) {
        eng::RaycastHit behind;
        if (c->raycast(ray, eng::kInfinity, behind)) {
          ++blockers[hit.node() ? hit.node()->name : std::string("?")];
          if (eng::Node* n = hit.node(); n && nextHitIs(w, ray, *n, target, mask)) {
            auto f = std::find_if(front.begin(), front.end(), [&](auto& e) { return e.first == n; });
            if (f == front.end()) front.emplace_back(n, 1);
            else ++f->second;
          }
          // One collider of the target behind the hit is enough; stopping here counts each sample
          // once, however many colliders lie along the ray.
          break;
        }
      }
      return false;
    }
    // Counted before the reach and UI tests, so the message can tell a target that is too far or
    // covered from one no ray touches first.
    ++hitsTarget;
    nearest = std::min(nearest, hit.distance);
    // Reach is exclusive: a hit at exactly that distance fails, as it does in landsOn.
    if (hit.distance >= reach) return false;
    std::string ui = uiOver(w, p.pixel);
    if (!ui.empty()) {
      ++covers[ui];
      return false;
    }
    p.distance = hit.distance;
    return true;
  };
  // The coarse pass casts 256 rays; only if it finds nothing does the fine one cast 2304, to catch
  // small or mostly hidden targets. Tallies restart so that counts and inFront describe a single
  // pass.
  for (int n : {16, 48}) {
    blockers.clear(), covers.clear(), front.clear();
    hitsTarget = 0;
    aim.points = sampleGrid(area, n, good);
    aim.inFront = front;
    if (aim.found()) return aim;
  }
  // The order matters: once covers is ruled out, hits on the target without a usable point can
  // only mean that they all lay at or beyond reach.
  if (hitsTarget > 0 && !covers.empty()) {
    aim.why = name + " is covered by the UI element '" + mostCommon(covers) + "' wherever it shows";
  } else if (hitsTarget > 0) {
    aim.why = name + " is " + eng::numberText(std::round(nearest * 10) / 10) +
              " units from the camera; a press reaches less than " + eng::numberText(reach);
  } else if (!blockers.empty()) {
    aim.why = "the ray through every visible point of " + name + " hits '" +
              mostCommon(blockers) + "' first";
  } else {
    aim.why = "no ray through the view hits " + name;
  }
  return aim;
}

// Applies the tests of aimAtNode to one pixel: inside the view less a pixel, target hit first,
// within reach and no UI on top.
bool landsOn(eng::World& w, const eng::Camera& cam, eng::Node& target, Vec2 px, float reach,
             uint32_t mask) {
  if (!inset(cam.pixelRect(), 1.f).contains(px)) return false;
  eng::RaycastHit hit;
  if (!eng::physics::raycast(w, cam.screenPointToRay(px), hit, eng::kInfinity, mask)) return false;
  return hit.node() == &target && hit.distance < reach && uiOver(w, px).empty();
}

FingerAim fingerAim(eng::World& w, const eng::Camera& cam, eng::Node& target, const Aim& aim,
                    float across, float reach, uint32_t mask) {
  FingerAim out;
  if (!aim.found()) return out;
  // Candidates nearest the middle of the good points first: a finger aims at the middle.
  Vec2 mid(0.f);
  for (auto& p : aim.points) mid += p.pixel;
  mid /= static_cast<float>(aim.points.size());
  std::vector<const AimPoint*> order;
  for (auto& p : aim.points) order.push_back(&p);
  std::sort(order.begin(), order.end(), [&](const AimPoint* a, const AimPoint* b) {
    return glm::length(a->pixel - mid) < glm::length(b->pixel - mid);
  });
  // Checks 12 rim points 30 degrees apart and 6 more at half the radius, stopping at the first
  // miss. The centre isn't tested because it is already one of the aim's good points.
  auto disc = [&](Vec2 c, float radius) {
    constexpr int kRim = 12;
    for (int k = 0; k < kRim; ++k) {
      float a = 360.f * eng::kDeg2Rad * static_cast<float>(k) / kRim;
      Vec2 d(std::cos(a), std::sin(a));
      if (!landsOn(w, cam, target, c + d * radius, reach, mask)) return false;
      if (k % 2 == 0 && !landsOn(w, cam, target, c + d * (radius / 2), reach, mask)) return false;
    }
    return true;
  };
  const float full = across / 2;
  // The order is nearest to the middle first, so the first disc that fits is the most central one.
  for (const AimPoint* p : order)
    if (disc(p->pixel, full)) {
      out.found = true;
      out.point = *p;
      out.widest = across;
      return out;
    }
  // None fits: how wide the widest is, for the message (a sample of the candidates will do).
  size_t stride = std::max<size_t>(1, order.size() / 48);
  // The stride thins long lists: 200 candidates give a stride of 4 and 50 tries, while fewer than
  // 96 are all tried.
  for (size_t i = 0; i < order.size(); i += stride) {
    float lo = 0, hi = full;
    // Bisection between a radius that fits and one that failed; six halvings leave a gap of full /
    // 64. For across = 64 that is half a pixel of radius. Taking lo reports a width whose samples
    // passed, not one that failed.
    for (int k = 0; k < 6; ++k) {
      float r = (lo + hi) / 2;
      (disc(order[i]->pixel, r) ? lo : hi) = r;
    }
    out.widest = std::max(out.widest, 2 * lo);
  }
  return out;
}

Aim aimAtUI(eng::World& w, eng::Node& uiNode) {
  Aim aim;
  const std::string name = "'" + uiNode.name + "'";
  eng::UIEvents* ui = w.service<eng::UIEvents>();
  auto* rect = uiNode.get<eng::UIRect>();
  if (!ui || !rect) {
    aim.why = name + " is not a UI element";
    return aim;
  }
  if (!uiNode.activeInHierarchy()) {
    aim.why = name + " is not active";
    return aim;
  }
  if (auto* b = uiNode.get<eng::Button>(); b && !b->isInteractable()) {
    aim.why = name + " is not interactable";
    return aim;
  }
  // Layout has to run before the rectangles are read below, or they could describe an earlier
  // arrangement.
  ui->layoutAll();
  eng::Canvas* canvas = rect->canvas();
  if (!canvas) {
    aim.why = name + " is on no canvas";
    return aim;
  }
  eng::Rect area;
  if (canvas->screenSpace()) {
    area = rect->screenRect();
  } else {
    const eng::Camera* cam =
        canvas->worldCamera ? canvas->worldCamera.get() : eng::Camera::main(w);
    if (!cam) {
      aim.why = name + " is on a world-space canvas and no camera shows it";
      return aim;
    }
    Vec2 lo(1e30f), hi(-1e30f);
    for (const Vec3& c : rect->worldCorners()) {
      Vec3 s = cam->worldToScreenPoint(c);
      // Stricter than aimAtNode: a single corner behind the camera rejects the element, because
      // the area is built from all its corners.
      if (s.z <= 0) {
        aim.why = name + " is behind the camera";
        return aim;
      }
      lo = glm::min(lo, Vec2(s));
      hi = glm::max(hi, Vec2(s));
    }
    area = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
  area = intersect(area, {0, 0, w.screenSize.x, w.screenSize.y});
  if (area.w <= 0 || area.h <= 0) {
    aim.why = name + " is off the screen";
    return aim;
  }
  std::map<std::string, int> covers;
  aim.points = sampleGrid(area, 8, [&](AimPoint& p) {
    eng::UIHit hit = ui->raycast(p.pixel);
    // A hit on a descendant counts as the element itself, so a label inside a button doesn't count
    // as covering it.
    if (hit && (hit.node == &uiNode || uiNode.isAncestorOf(hit.node))) return true;
    if (hit) ++covers[hit.node->name];
    return false;
  });
  // No covers means that none of the 64 sample rays met any UI at all, hence the different
  // message.
  if (!aim.found())
    aim.why = covers.empty() ? name + " takes no taps (no ray cast target on it)"
                             : name + " is covered by '" + mostCommon(covers) + "'";
  return aim;
}

Aim aimAtEmpty(eng::World& w, const eng::Camera& cam,
               const std::function<bool(const eng::RaycastHit&)>& avoid) {
  Aim aim;
  eng::Rect view = inset(cam.pixelRect(), 2.f);
  Vec2 mid(view.x + view.w / 2, view.y + view.h / 2);
  // A point is free when no UI takes it and the ray either hits nothing or hits something that
  // avoid accepts, so "empty" may still include an object the caller tolerates.
  std::vector<AimPoint> free = sampleGrid(view, 12, [&](AimPoint& p) {
    if (!uiOver(w, p.pixel).empty()) return false;
    eng::RaycastHit hit;
    return !eng::physics::raycast(w, cam.screenPointToRay(p.pixel), hit) || !avoid(hit);
  });
  // Sorted from the centre of the view outwards, so a caller that walks the points in order meets
  // the most central first.
  std::sort(free.begin(), free.end(), [&](const AimPoint& a, const AimPoint& b) {
    return glm::length(a.pixel - mid) < glm::length(b.pixel - mid);
  });
  aim.points = std::move(free);
  if (!aim.found()) aim.why = "every point of the view lands on UI or an object";
  return aim;
}

}  // namespace autoplay
