/*
 * Nested plain records that describe themselves to a visitor. Each fields method hands the visitor
 * a name and a reference for every member, so one listing can serve both reading and writing.
 * AllData is the root: its visitor meets lists of Obj and SS, and each Obj passes on its DS. The
 * visitor must therefore handle numbers, strings, vectors, math types and nested records.
 */
#pragma once
// Records shaped like a level snapshot, for the tests of the record mechanism itself.
#include <string>
#include <vector>

#include "engine/math.hpp"

namespace snapshot {

struct DS {
  int dtype = 0;
  eng::Vec3 startLocalPosition{0.f};
  // The real part comes first, so 1, 0, 0, 0 is the identity, meaning no turn.
  eng::Quat startLocalRotation{1, 0, 0, 0};
  float Angle = 0;
  int rotAxis = 0, snap = 0;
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

struct Obj {
  std::string name, parent;
  eng::Quat rot{1, 0, 0, 0};
  eng::Vec3 pos{0.f}, scale{1.f};
  bool act = true, col = false;
  DS ds;
  template <class V>
  void fields(V& v) {
    v("name", name);
    v("parent", parent);
    v("rot", rot);
    v("pos", pos);
    v("scale", scale);
    v("act", act);
    v("col", col);
    v("ds", ds);
  }
};

struct SS {
  std::string key;
  bool value = false;
  template <class V>
  void fields(V& v) {
    v("key", key);
    v("value", value);
  }
};

struct AllData {
  int version = 1;
  std::vector<Obj> level;
  std::vector<std::string> triggers;
  std::vector<SS> tasks;
  eng::Quat camrot{1, 0, 0, 0};
  template <class V>
  void fields(V& v) {
    v("version", version);
    v("level", level);
    v("triggers", triggers);
    v("tasks", tasks);
    v("camrot", camrot);
  }
};

}  // namespace snapshot
