// A figure built in code: a board standing upright with its face towards -x, the reference
// holder beside it, and a square root sheet 2 mm in front of the board with flaps hinged to its
// sides, each flap a turnable piece. Used by the origami tests and benchmarks.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/camera.hpp"
#include "engine/mesh.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/world.hpp"
#include "objects/dragable_simple.hpp"
#include "origami/fold_plan.hpp"
#include "origami/origami.hpp"
#include "runtime/global.hpp"

namespace origamitest {

using namespace eng;
using namespace game;

inline const Color kFront{0.85f, 0.25f, 0.2f, 1.f};
inline const Color kBack{0.95f, 0.93f, 0.86f, 1.f};

// A rectangle of the piece's own x from -w to 0 (the side away from the hinge) and z -d/2..d/2.
inline std::vector<Vec2> flapOutline(float w, float d) {
  return {{-w, -d / 2}, {0, -d / 2}, {0, d / 2}, {-w, d / 2}};
}

struct Figure {
  World w;
  Node* level = nullptr;
  Node* board = nullptr;
  Node* holder = nullptr;
  Node* root = nullptr;
  Origami* ro = nullptr;

  explicit Figure(const std::string& scene = "OrigamiTest") {
    w.setSceneName(scene);
    level = w.adopt(Node::create("Level"));
    Global::Level = level;
    board = level->createChild("Board1");
    board->setPosition({0, 1, 2});
    board->add<MeshFilter>()->mesh = Mesh::box({0.02f, 1, 1});
    board->add<BoxCollider>()->size = {0.02f, 1, 1};
    holder = board->createChild("Reference_origamiFigure1");
    holder->setLocalPosition({0, 0, -0.85f});
    // Its face stands back from its origin, where the reference figure is centred.
    holder->add<MeshFilter>()->mesh = Mesh::fromLists(
        {{0.012f, -0.3f, -0.3f}, {0.012f, 0.3f, -0.3f}, {0.012f, 0.3f, 0.3f}, {0.012f, -0.3f, 0.3f}},
        {0, 2, 1, 0, 3, 2});
    auto* hc = holder->add<BoxCollider>();
    hc->center = {0.017f, 0, 0};
    hc->size = {0.01f, 0.6f, 0.6f};
    root = sheet(board, "origamiFigure1", {-0.012f, 0, 0},
                 {{-0.1f, -0.1f}, {0.1f, -0.1f}, {0.1f, 0.1f}, {-0.1f, 0.1f}});
    root->setLocalEulerAngles({180, 0, 90});
    ro = root->add<Origami>();
    ro->oparent = root;
  }
  ~Figure() { Global::Level = nullptr; }

  Node* sheet(Node* parent, const std::string& name, Vec3 pos, const std::vector<Vec2>& outline) {
    Node* n = parent->createChild(name);
    n->setLocalPosition(pos);
    n->add<MeshFilter>()->mesh = Mesh::sheet(outline, kFront, kBack);
    n->add<MeshRenderer>();
    n->add<MeshCollider>();
    return n;
  }

  // A flap hinged along its local z axis at pos (in the parent's space), turned by yaw about
  // the parent's up; it folds over towards the parent's up with negative angles.
  DragableSimple* flap(Node* parent, const std::string& name, Vec3 pos, float yaw,
                       std::vector<Vec2> outline = flapOutline(0.08f, 0.2f)) {
    Node* n = sheet(parent, name, pos, outline);
    n->setLocalEulerAngles({0, yaw, 0});
    auto* d = n->add<DragableSimple>();
    d->dtype = DragableSimple::DType::isRotable;
    d->rotAxis = 2;
    d->snap = 2;
    d->isOrigami = true;
    n->add<Origami>()->oparent = root;
    d->InitThis();
    return d;
  }

  // The two-flap figure: A over the left of the root, B over the right. Folded, they keep clear
  // of the match samples in the middle, so no sample falls on an edge.
  void twoFlaps() {
    flap(root, "origami.A", {-0.1f, 0, 0}, 0);
    flap(root, "origami.B", {0.1f, 0, 0}, 180);
  }

  Origami* piece(const std::string& name) const { return root->findChild(name)->get<Origami>(); }
  DragableSimple* hinge(const std::string& name) const {
    return root->findChild(name)->get<DragableSimple>();
  }
  float height(const std::string& name) const {
    return root->inverseTransformPoint(root->findChild(name)->position()).y;
  }

  // Turns a piece towards `target` as a drag would (a flap nearing the paper it folds onto is
  // refused too, and snaps the rest of the way). True when it ends at the target;
  // `refusedAt`, when given, gets the angle of a refused step.
  bool fold(const std::string& name, float target, float stepDeg = 5, float* refusedAt = nullptr) {
    FoldOutcome o = PlayFold(*piece(name), target, stepDeg);
    if (refusedAt && o.refused) *refusedAt = o.refusedAt;
    return o.reached;
  }
};

}  // namespace origamitest
