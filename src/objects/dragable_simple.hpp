#pragma once
// The behaviour that makes a scene object interactive: slid, turned, pressed, picked up, a
// trigger or a bounds box. Level scripts and the motion operations read and write its fields.
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/types.hpp"

namespace eng {
class World;
}

namespace game {

class DragableSimple : public eng::BehaviourT<DragableSimple> {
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

  DType dtype = DType::isNone;
  eng::Vec3 startLocalPosition{0.f};
  eng::Quat startLocalRotation = eng::identityQuat();
  float Angle = 0;  // degrees about rotAxis, not wrapped
  int32_t rotAxis = 0;  // 0 = local x, 1 = y, 2 = z
  int32_t snap = 0;  // snap intervals; 0 or less: none
  bool press = false;
  bool drag = false;
  float snapstart = 0;
  bool costyl = false;  // the next finished snap reports nothing
  bool select = false;
  float minAngle = 0, maxAngle = 0;
  eng::Vec3 boundsMin{0.f}, boundsMax{0.f};  // object-aligned frame
  float deltaAngle = 0;  // angle change of the last turn step
  eng::Vec3 opos{0.f};  // local position before the last slide step
  float tm = 10;  // snap clock: 0..1 while snapping, 10 idle
  bool isOrigami = false;
  std::vector<eng::Vec3> sPointsD;  // snap positions, object-aligned frame
  std::vector<float> sPointsR;  // snap angles

  // The persistent part of the state, as the level snapshot stores it.
  struct DS {
    DType dtype = DType::isNone;
    eng::Vec3 startLocalPosition{0.f};
    eng::Quat startLocalRotation{0.f, 0.f, 0.f, 0.f};
    float Angle = 0;
    int32_t rotAxis = 0;
    int32_t snap = 0;
    bool press = false;
    float minAngle = 0, maxAngle = 0;
    eng::Vec3 boundsMin{0.f}, boundsMax{0.f};
    template <class V>
    void fields(V& v) {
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
  void CopyToDS(DS& ds) const;
  // Writes the fields back; neither moves nor turns the object.
  void CopyFromDS(const DS& ds);
  // One step of easing onto the nearest snap position or angle, progress t in 0..1.
  void SnapPosition(float t, bool inter);
  void SnapRotation(float t, bool inter);
  float snapangle = 0, starta = 0;
  eng::Vec3 snapto{0.f};

  // Initialises every active interactive object under the level root.
  static void Init(eng::World& w);
  void InitThis();
  // Local Euler angles = those of startLocalRotation with the rotAxis one replaced by Angle.
  void Rotate();
  // Rebuilds sPointsD (slider) or sPointsR (turnable).
  void GenSpoints();
  // Toggles a button and puts it into the pressed or released pose.
  void PressObject();
};

}  // namespace game

PAPER_ENUM(game::DragableSimple::DType, "isNone", "isDragable", "isRotable", "isButton",
           "isPickable", "isTrigger", "isBounds", "isPov", "isCollider");
