#pragma once
// An origami figure: a flat root piece on a board with further pieces below it in the scene
// tree, each a turnable hinged to its parent, so turning a piece folds its flap over the paper
// beneath. The behaviour sits on every piece and on the root; the root also holds the target
// figure read from its figure file and the small reference figure built from it.
//
// The only state is the pieces' poses: snapshots and hints need nothing of their own.
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"

namespace eng {
class World;
class Node;
}  // namespace eng

namespace game {

class FoldHinge;

class Origami : public eng::BehaviourT<Origami> {
 public:
  // One piece's target pose.
  struct Shape {
    std::string name;
    eng::Quat rot = eng::identityQuat();
    eng::Vec3 pos{0.f};
    float angle = 0;  // the fold angle in whole degrees; written, never read back
    Shape() = default;
    Shape(std::string n, eng::Vec3 p, eng::Quat r, float a)
        : name(std::move(n)), rot(r), pos(p), angle(a) {}
    template <class V>
    void fields(V& v) {
      v("name", name);
      v("rot", rot);
      v("pos", pos);
      v("angle", angle);
    }
  };
  // Every piece of a figure, the root first, then depth first.
  struct Shapes {
    std::vector<Shape> shapes;
    template <class V>
    void fields(V& v) {
      v("shapes", shapes);
    }
  };

  // Set in the scene: the figure's root node. On the root it is the root's own node.
  eng::Ref<eng::Node> oparent;
  // Root only: the reference figure built by ShowShape.
  eng::Ref<eng::Node> oshape;
  // Height between two stacked layers of paper.
  float ostep = 0.001f;
  // Scratch of the settling: the height a piece is to move to, -1 for none.
  float newy = -1;
  // Root only: the target figure, from the figure file.
  Shapes shapes;
  // Whether the figure file gave a target (an empty list is no target).
  bool hasShapes = false;

  bool IsRoot() const;
  // The root's behaviour (this one on the root); null when oparent carries none.
  Origami* Root() const;
  // Every piece at or below the root, in hierarchy order.
  std::vector<Origami*> Pieces() const;
  // The behaviour that turns this piece; null without one.
  FoldHinge* Hinge() const;
  // The figure's name without "origami": "Figure1".
  std::string Suffix() const;

  // --- set-up (figure files, reference figure, close-up point, board obstacle) ---
  // For every root under the level root: GetShape, then GenBounds.
  static void Init(eng::World& w);
  void GetShape();
  void ShowShape();
  void GenBounds();
  // Unfolds every piece below the root.
  void ResetAll();
  // The two fold arrows on the faces of a piece.
  void ShowLine();
  void HideLine();
  // The current poses of every piece, the root first.
  Shapes GenShape() const;
  // Resource name of the figure file: scene + "/" + root name + ".shape".
  std::string ShapeResource() const;

  // --- folding ---
  // True when turning this piece in the direction of `an` must be refused.
  bool CheckAllOrigami(float an);
  // Lifts this piece's flap above the rest of the figure.
  void ResetOrigami();
  // Lets unsupported pieces drop onto the paper below them; true if any moved.
  bool Normalize();
  // The alternative settling, which closes every gap of the sorted stack towards height 0.
  bool Normalize4();

  // --- matching ---
  // True when the figure seen from above equals its target.
  bool CheckShape();

  // The nodes a figure's set-up makes under its board: its close-up point and its obstacle.
  static std::vector<std::string> NamesMadeAtStart(const std::string& rootName);
  // Decoration and view-marker names inside pieces, left out of the reference figure.
  static bool IsDecoration(const std::string& name);
};

}  // namespace game
