#pragma once
// The level state snapshot on the main camera: the whole level (poses, active flags, collider
// flags, interactive state), the points of view, tasks, triggers and the camera, as one JSON
// file per level in the data folder, restored at level start.
#include <limits>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/process.hpp"

namespace game {

class LevelSaver : public eng::BehaviourT<LevelSaver> {
 public:
  int32_t version = 1;

  // One scene node. A pose or state that the file leaves out keeps a value no level can use
  // (NaN, a zero rotation, kind -1), so a damaged entry is refused rather than applied.
  struct Obj {
    std::string name;
    std::string parent;
    eng::Quat rot{0.f, 0.f, 0.f, 0.f};
    eng::Vec3 pos{std::numeric_limits<float>::quiet_NaN()};
    eng::Vec3 scale{std::numeric_limits<float>::quiet_NaN()};
    bool act = false;
    bool col = false;
    DragableSimple::DS ds{.dtype = -1};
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

  // One point of view under the points root.
  struct Pnt {
    std::string name;
    bool act = false;
    bool col = false;
    template <class V>
    void fields(V& v) {
      v("name", name);
      v("act", act);
      v("col", col);
    }
  };

  struct AllData {
    int32_t version = 0;
    std::vector<Obj> level;
    std::vector<Pnt> points;
    std::vector<std::string> triggers;
    std::vector<Process::SS> tasks;
    int32_t lhleft = 0;
    int32_t lhcurrent = 0;
    std::string camtar;
    eng::Quat camrot{0.f, 0.f, 0.f, 0.f};
    std::vector<std::string> camhis;
    std::vector<std::string> povwas;
    template <class V>
    void fields(V& v) {
      v("version", version);
      v("level", level);
      v("points", points);
      v("triggers", triggers);
      v("tasks", tasks);
      v("lhleft", lhleft);
      v("lhcurrent", lhcurrent);
      v("camtar", camtar);
      v("camrot", camrot);
      v("camhis", camhis);
      v("povwas", povwas);
    }
  };

  // The snapshot of the level as it stands.
  AllData Capture() const;
  // Why the snapshot cannot belong to this level, or "" when it can: its tasks are the level's,
  // its names the level's nodes or copies of templates, its numbers finite and in range, its
  // rotations of unit length, its draggable states fit their objects.
  std::string Unusable(const AllData& data) const;
  // Rebuilds the level from a snapshot of this version that is not Unusable.
  void Restore(const AllData& data);

  // Writes the snapshot named path (data folder, path + ".json"), replacing any earlier one.
  // False, with a log line, when it cannot be written.
  bool Save(const std::string& path);
  // Reads the snapshot named path as Load does, without looking at the level: "" with the
  // record in `data`, or why it cannot be read, parsed or is not of `version`. `found` is false
  // when there is no such file (and nothing is wrong).
  static std::string Read(const std::string& path, int32_t version, AllData& data, bool& found);
  // Restores the snapshot named path if there is one of this version. A file that cannot be
  // read, parsed or used on this level is moved aside with a log line before anything is
  // applied, and the level stays as it is. True when restored.
  bool Load(const std::string& path);
  // Load with the scene's name.
  void Init();
};

}  // namespace game
