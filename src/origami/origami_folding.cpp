// The rules that make pieces behave like stacked paper: the fold test that refuses a turn
// through other paper or the board, the lift that keeps a turning flap above the stack, and the
// settling that lets flaps drop onto the paper below once a turn has snapped.
//
// Heights are the pieces' origins in the root's space along its y axis; resting pieces lie on
// whole layer steps. Settling moves pieces' positions only and never their rotations, and
// leaves a settled figure untouched, so a restored snapshot comes back bit for bit. Heights move
// along the root's y axis in each piece's parent space, so a piece never drifts on its sheet.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/world.hpp"
#include "origami/fold_hinge.hpp"
#include "origami/origami.hpp"
#include "util/utils.hpp"

namespace game {

namespace {

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Decimals of the layer step in its shortest text (3 for 0.001).
int stepDigits(float step) {
  try {
    return std::clamp(Utils::CountFloat(step), 0, 15);
  } catch (const std::invalid_argument&) {
    return 6;
  }
}

bool inFlap(const std::vector<eng::Node*>& flap, const eng::Node* n) {
  return std::find(flap.begin(), flap.end(), n) != flap.end();
}

// A settling that has not ended after this many passes is stuck on content it cannot settle.
constexpr int kMaxPasses = 1000;

float heightIn(const eng::Node& root, const eng::Node& n) {
  return root.inverseTransformPoint(n.position()).y;
}

// Moves a piece (and what hangs below it) by dy along the root's y axis, in its parent's space,
// so its place on the sheet never drifts however often it is lifted.
void liftBy(eng::Node& n, const eng::Node& root, float dy) {
  eng::Node* p = n.parent();
  eng::Vec3 d(0, dy, 0);
  if (p != &root) {
    eng::Vec3 world = eng::Vec3(root.localToWorld() * eng::Vec4(d, 0.f));
    d = p ? eng::Vec3(p->worldToLocal() * eng::Vec4(world, 0.f)) : world;
  }
  n.setLocalPosition(n.localPosition() + d);
}

// Sets each piece's height in the root's space to its target, parents first: a piece whose
// parent moved is put back to its own target. Pieces already there are not touched.
void placeHeights(const eng::Node& root, const std::vector<Origami*>& list,
                  const std::vector<float>& want) {
  for (size_t i = 0; i < list.size(); ++i) {
    eng::Node& n = *list[i]->node();
    float now = heightIn(root, n);
    if (now != want[i]) liftBy(n, root, want[i] - now);
  }
}

}  // namespace

bool Origami::CheckAllOrigami(float an) {
  eng::World* w = world();
  if (!w || !oparent) return false;
  std::vector<Origami*> pieces = Pieces();
  for (Origami* o : pieces)
    if (FoldHinge* h = o->Hinge(); h && h->Snapping()) return true;

  std::vector<Origami*> flapPieces = node()->getAllInChildren<Origami>();
  std::vector<eng::Node*> flap;
  for (Origami* o : flapPieces) flap.push_back(o->node());
  const float s = an > 0 ? -1.f : an < 0 ? 1.f : 0.f;
  const eng::Vec3 d = node()->up() * s;
  if (s == 0) return false;  // no direction: every ray finds nothing
  const eng::Vec3 dn = glm::normalize(d);
  const eng::Mat4 toThis = node()->worldToLocal();

  std::vector<eng::Vec3> points;
  for (eng::Node* q : flap) {
    auto* mf = q->get<eng::MeshFilter>();
    if (!mf || !mf->mesh || mf->mesh->vertices.empty()) continue;
    const std::vector<eng::Vec3>& verts = mf->mesh->vertices;
    eng::Vec3 c(0.f);
    for (const eng::Vec3& v : verts) c += v;
    c /= static_cast<float>(verts.size());
    // The two faces of a sheet share their corners: one ray per distinct corner.
    points.clear();
    for (const eng::Vec3& v : verts)
      if (std::find(points.begin(), points.end(), v) == points.end()) points.push_back(v);
    const eng::Mat4& toWorld = q->localToWorld();
    for (const eng::Vec3& v : points) {
      eng::Vec3 p = eng::Vec3(toWorld * eng::Vec4(0.9f * v + c / 9.999998f, 1.f));
      float h = Utils::Truncate(eng::Vec3(toThis * eng::Vec4(p, 1.f)).x, 3);
      p += dn * (ostep / 2);
      float side = h > 0 ? -1.f : h < 0 ? 1.f : 0.f;
      if (side == 0) continue;
      eng::Ray ray{p, dn * side};
      for (const eng::RaycastHit& hit : eng::physics::raycastAll(*w, ray, 0.5f)) {
        eng::Node* n = hit.node();
        if (!n || n == q || q->isAncestorOf(n) || inFlap(flap, n)) continue;
        if (contains(n->name, "Reference")) continue;
        if (contains(n->name, "origami") || contains(n->name, "Board")) return true;
      }
    }
  }
  return false;
}

void Origami::ResetOrigami() {
  eng::Node* root = oparent.get();
  if (!root) return;
  std::vector<Origami*> flapPieces = node()->getAllInChildren<Origami>();
  std::vector<eng::Node*> flap;
  for (Origami* o : flapPieces) flap.push_back(o->node());
  float a = 0;
  for (Origami* o : Pieces())
    if (!inFlap(flap, o->node())) a = std::max(a, heightIn(*root, *o->node()));
  const eng::Mat4 toThis = node()->worldToLocal();
  float lo = 0, hi = 0;
  for (eng::Node* n : flap) {
    float y = eng::Vec3(toThis * eng::Vec4(n->position(), 1.f)).y;
    lo = std::min(lo, y);
    hi = std::max(hi, y);
  }
  float want = std::fabs(lo) + std::fabs(hi) + a + ostep;
  liftBy(*node(), *root, want - heightIn(*root, *node()));
}

bool Origami::Normalize() {
  eng::Node* root = oparent.get();
  if (!root) return false;
  const int digits = stepDigits(ostep);
  bool movedAny = false;
  for (int pass = 0;; ++pass) {
    if (pass == kMaxPasses) {
      eng::logError("origami: the figure '" + root->name + "' did not settle in " +
                    std::to_string(kMaxPasses) + " passes");
      break;
    }
    std::vector<Origami*> list;
    for (Origami* o : Pieces())
      if (o->node() != root) list.push_back(o);
    std::vector<eng::Vec3> at(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      at[i] = root->inverseTransformPoint(list[i]->node()->position());
      at[i].y = Utils::Truncate(at[i].y, digits);
      list[i]->newy = -1;
    }
    bool moved = false;
    for (size_t i = 0; i < list.size(); ++i) {
      float b = at[i].y, best = -1000;
      bool candidate = false, rests = false;
      for (size_t j = 0; j < list.size() && !rests; ++j) {
        if (j == i) continue;
        float y = at[j].y;
        if (b - y > 1.75f * ostep && b > y && y > best) {
          candidate = true;
          best = y;
        }
        if (b > y && b - y < 1.25f * ostep) rests = true;
      }
      if (candidate && !rests) {
        list[i]->newy = best + ostep;
        moved = true;
      }
    }
    // Targets from the heights before any move; a height off its step by no more than float
    // noise is left as it is.
    std::vector<float> want(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      float before = heightIn(*root, *list[i]->node());
      float y = list[i]->newy != -1 ? list[i]->newy : at[i].y;
      want[i] = std::fabs(y - before) > 1e-6f ? y : before;
    }
    placeHeights(*root, list, want);
    for (Origami* o : list) {
      eng::Node* n = o->node();
      eng::Vec3 lp = n->localPosition();
      float y = Utils::Truncate(lp.y, digits);
      if (y != lp.y) n->setLocalPosition({lp.x, y, lp.z});
      if (n->localScale() != eng::Vec3(1.f)) n->setLocalScale(eng::Vec3(1.f));
    }
    if (!moved) break;
    movedAny = true;
  }
  return movedAny;
}

bool Origami::Normalize4() {
  eng::Node* root = oparent.get();
  if (!root) return false;
  bool changedAny = false;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    std::vector<Origami*> list;
    for (Origami* o : Pieces())
      if (o->node() != root) list.push_back(o);
    std::vector<std::pair<float, size_t>> order;
    std::vector<eng::Vec3> at(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      at[i] = root->inverseTransformPoint(list[i]->node()->position());
      at[i].y = Utils::Truncate(at[i].y, 4);
      order.push_back({at[i].y, i});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<float> h;
    for (auto& [y, i] : order) h.push_back(y);
    bool changed = false;
    if (h.size() >= 2) {
      for (size_t k = 0; k + 1 < h.size(); ++k)
        if (h[k] >= 0 && h[k + 1] >= 0 && h[k + 1] - h[k] > 1.1f * ostep) {
          for (size_t m = k + 1; m < h.size(); ++m) h[m] -= ostep;
          changed = true;
        }
      for (size_t k = h.size() - 1; k >= 1; --k)
        if (h[k] <= 0 && h[k - 1] <= 0 && h[k] - h[k - 1] > 1.1f * ostep) {
          for (size_t m = 0; m < k; ++m) h[m] += ostep;
          changed = true;
        }
    }
    std::vector<float> want(list.size());
    for (size_t k = 0; k < order.size(); ++k) {
      size_t i = order[k].second;
      float before = heightIn(*root, *list[i]->node());
      want[i] = std::fabs(h[k] - before) > 1e-6f ? h[k] : before;
    }
    placeHeights(*root, list, want);
    for (Origami* o : list) {
      eng::Node* n = o->node();
      if (n->localScale() != eng::Vec3(1.f)) n->setLocalScale(eng::Vec3(1.f));
      eng::Vec3 lp = n->localPosition();
      float y = Utils::Truncate(lp.y, 4);
      if (y != lp.y) n->setLocalPosition({lp.x, y, lp.z});
    }
    if (!changed) break;
    changedAny = true;
  }
  return changedAny;
}

}  // namespace game
