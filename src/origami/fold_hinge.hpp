#pragma once
// What a piece of paper needs of the behaviour that turns it (the draggable object on the same
// node): its fold angle, a way to set and apply it, and whether it is still easing onto a snap
// angle. The figure finds it on the piece's node, so it holds no pointer that a copy could
// carry over to the wrong object.

namespace game {

class FoldHinge {
 public:
  // Degrees about the hinge, not wrapped.
  virtual float FoldAngle() const = 0;
  // Sets the angle and turns the piece to it.
  virtual void SetFoldAngle(float degrees) = 0;
  // A snap animation is still running.
  virtual bool Snapping() const = 0;
  // Eases onto the nearest snap angle at once, as the end of a release does; the figure then
  // settles.
  virtual void SnapNow() = 0;

 protected:
  ~FoldHinge() = default;
};

}  // namespace game
