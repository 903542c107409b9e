// Whether a recorded solution can be replayed on the level: the replay's clock walks its times,
// so a NaN or a time out of order would never let it end.
#include <cmath>
#include <unordered_set>

#include "state/recorder.hpp"

namespace game {

namespace {

// Finite also once narrowed to the floats the scene holds.
bool finite(double v) { return std::isfinite(static_cast<float>(v)); }
bool finite(const Utils::Vector3d& v) { return finite(v.x) && finite(v.y) && finite(v.z); }
bool finite(const Utils::Quaterniond& q) {
  return finite(q.x) && finite(q.y) && finite(q.z) && finite(q.w);
}

}  // namespace

std::string Recorder::Unplayable(const Steps& s, const std::vector<Process::SS>* tasks) {
  double last = -INFINITY;
  for (size_t i = 0; i < s.track.size(); ++i) {
    const Step& st = s.track[i];
    std::string at = "sample " + std::to_string(i);
    if (!finite(st.tm)) return at + ": its time is not a number";
    if (st.tm < last) return at + ": its time comes before the previous sample's";
    last = st.tm;
    if (!finite(st.cp) || !finite(st.cr)) return at + ": the camera's pose is not a number";
    for (const Tfm& t : st.tf)
      if (!finite(t.pos) || !finite(t.sca) || !finite(t.rot))
        return at + ": the pose of '" + t.name + "' is not a number";
  }
  std::unordered_set<std::string> known;
  if (tasks)
    for (const Process::SS& t : *tasks) known.insert(t.key);
  last = -INFINITY;
  for (const Tsk& t : s.tasks) {
    if (!finite(t.t)) return "the time of task '" + t.name + "' is not a number";
    if (t.t < last) return "task '" + t.name + "' comes before the previous task";
    last = t.t;
    if (tasks && !known.count(t.name)) return "task '" + t.name + "' is not the level's";
  }
  last = -INFINITY;
  for (size_t i = 0; i < s.touches.size(); ++i) {
    const Touch& t = s.touches[i];
    std::string at = "touch " + std::to_string(i);
    if (!finite(t.tm) || !finite(t.x) || !finite(t.y)) return at + ": not a number";
    if (t.tm < last) return at + ": its time comes before the previous touch's";
    last = t.tm;
  }
  return "";
}

}  // namespace game
