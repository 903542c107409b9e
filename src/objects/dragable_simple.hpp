#pragma once
// The behaviour that makes a scene object interactive: slid, turned, pressed, picked up, a
// trigger or a bounds box. Level scripts and the motion operations read and write its fields.
//
// Every instance reads the pointer itself in update() and reacts only when its own collider is
// the first thing hit. A press on a held kind (anything but button, pickable and trigger) sets
// both CameraController::inact and ::wasdrag in that same update, so navigation taps that read
// wasdrag see the press as a drag whichever of them updates first in the frame. A button or a
// pickable marks the press as taken (CameraController::pressTaken), so its release is no tap.
#include <vector>

#include "engine/camera.hpp"
#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"
#include "engine/types.hpp"
#include "origami/fold_hinge.hpp"

namespace eng {
class World;
class Node;
}  // namespace eng

namespace game {

class Origami;

class DragableSimple : public eng::BehaviourT<DragableSimple>, public FoldHinge {
 public:
  enum class DType : int32_t {
    isNone = 0,
    isDragable = 1,
    isRotable = 2,
    isButton = 3,
    isPickable = 4,
    isTrigger = 5,
    isBounds = 6,
    isPov = 7,
    isCollider = 8,
  };

  // The persistent part of the state, as the level snapshot stores it.
  struct DS {
    int32_t dtype = 0;
    eng::Vec3 startLocalPosition{0.f};
    eng::Quat startLocalRotation = eng::identityQuat();
    float Angle = 0;
    int32_t rotAxis = 0;
    int32_t snap = 0;
    bool press = false;
    float minAngle = 0, maxAngle = 0;
    eng::Vec3 boundsMin{0.f}, boundsMax{0.f};
    template <class V>
    void fields(V& v) {  // the snapshot's key order
      v("dtype", dtype);
      v("startLocalPosition", startLocalPosition);
      v("startLocalRotation", startLocalRotation);
      v("Angle", Angle);
      v("rotAxis", rotAxis);
      v("snap", snap);
      v("press", press);
      v("minAngle", minAngle);
      v("maxAngle", maxAngle);
      v("boundsMin", boundsMin);
      v("boundsMax", boundsMax);
    }
  };

  DType dtype = DType::isNone;
  eng::Vec3 startLocalPosition{0.f};
  eng::Quat startLocalRotation = eng::identityQuat();
  eng::Vec3 startPoint{0.f};  // world point on the pointer ray where the last step ended
  float Angle = 0;  // degrees about rotAxis, not wrapped
  int32_t rotAxis = 0;  // 0 = local x, 1 = y, 2 = z
  int32_t snap = 0;  // snap intervals; 0 or less: none
  bool press = false;
  bool drag = false;  // pressed on this object and not yet released
  eng::Vec3 snapto{0.f};  // object-aligned frame
  float snapangle = 0;
  float snapstart = 0;  // initial angle: origin of full-circle snap angles
  float size = 0;  // mean mesh size: pitch of the drag sound
  bool costyl = false;  // the next finished snap reports nothing
  bool select = false;  // the selected inventory item
  eng::Vec3 omp{0.f};  // pointer at the previous frame of a drag
  bool fst = false;  // the first pointer movement of this press is pending
  float minAngle = 0, maxAngle = 0;  // equal: full circle
  eng::Vec3 boundsMin{0.f}, boundsMax{0.f};  // object-aligned frame
  float deltaAngle = 0;  // angle change of the last turn step
  eng::Vec3 opos{0.f};  // local position before the last slide step
  eng::Vec3 deltaMove{0.f};  // local position change of the last slide step
  eng::Ref<eng::Node> bo;  // the bounds object
  bool orFail = false;  // origami piece: this press has not turned far enough yet
  float dis = 0;  // grab distance along the pointer ray
  float tm = 10;  // snap clock: 0..1 while snapping, 10 idle
  bool isOrigami = false;
  eng::Ref<Origami> or_;  // the piece's origami behaviour
  std::vector<eng::Vec3> sPointsD;  // snap positions, object-aligned frame
  std::vector<float> sPointsR;  // snap angles
  float curAngle = 0;  // Angle at the press
  float starta = 0;  // Angle at the start of the current snap

  // Initialises every active interactive object under the level root.
  static void Init(eng::World& w);
  void InitThis();
  // World direction of the local axis rotAxis; zero for any other value.
  eng::Vec3 GetRotAxis() const;
  void CopyToDS(DS& ds) const;
  // Writes the record back; neither moves nor turns the object.
  void CopyFromDS(const DS& ds);
  // boundsMin/boundsMax from the mesh of the bounds node (stat: it is the parent).
  void RealBounds(eng::Node* cct, bool stat);
  // Local Euler angles = those of startLocalRotation with the rotAxis one replaced by Angle.
  void Rotate();
  // Rebuilds sPointsD (slider) or sPointsR (turnable).
  void GenSpoints();
  // One snap step at progress t in 0..1; inter: report the interaction when t is exactly 1.
  void SnapPosition(float t, bool inter);
  void SnapRotation(float t, bool inter);
  // Where the object comes to rest: a held or snapping slide or turn at the snap it is going to
  // (as it stands when it has no snaps or is idle). Local pose and `Angle`.
  struct Rest {
    eng::Vec3 localPosition{0.f};
    eng::Quat localRotation = eng::identityQuat();
    float Angle = 0;
  };
  Rest RestingPose();
  // One slide or turn step along the pointer ray.
  void DragObject(const eng::Ray& ray);
  void RotateObject(const eng::Ray& ray);
  // Where the ray meets the plane through the object normal to its axis; zero on a miss.
  eng::Vec3 GetOnPlane(const eng::Ray& ray) const;
  // Toggles a button and puts it into the pressed or released pose.
  void PressObject();
  // Collects a shard, or moves the object into the first free inventory slot.
  void PickObject();
  // Flashes the occupied inventory slots: the inventory is full.
  eng::Routine Hlinv();
  // A picked item's flight from where it lay into its slot (slot-local positions).
  eng::Routine FlyToSlot(eng::Vec3 from, eng::Vec3 to, eng::Vec3 scale);
  // A short shake and a sound when a locked object is pressed: locked is not inert.
  eng::Routine Wiggle();

  // Object-aligned position: inverse(local rotation) x local position.
  eng::Vec3 alignedPosition() const;

  void update() override;

  // An origami piece folds through its angle.
  float FoldAngle() const override { return Angle; }
  void SetFoldAngle(float degrees) override {
    Angle = degrees;
    Rotate();
  }
  bool Snapping() const override { return tm <= 1; }
  void SnapNow() override {
    SnapRotation(0, false);
    SnapRotation(1, false);
  }

 private:
  // Nearest snap (after rebuilding the lists); the current target when none qualifies.
  eng::Vec3 nearestSnapPosition(const eng::Vec3& p);
  float nearestSnapAngle(float angle);
  // startLocalRotation with the angle about rotAxis replaced.
  eng::Quat rotationAt(float angle) const;
  void reportSelf();
  void pressPhase(eng::World& w);
  void holdPhase(eng::World& w);
  void releasePhase(bool report);
  bool wiggling_ = false;
};

}  // namespace game

PAPER_ENUM(game::DragableSimple::DType, "isNone", "isDragable", "isRotable", "isButton",
           "isPickable", "isTrigger", "isBounds", "isPov", "isCollider");
