#pragma once
// Tracked frame routines: a count of the long actions still running, so the level can tell
// when it is quiet (start-up, input blocking, task completion, hint recording).
#include <cstdint>
#include <vector>

#include "engine/component.hpp"
#include "engine/routine.hpp"

namespace game {

class CP {
 public:
  // Starts `routine` on `cl`, tracked. Waiting on the handle resumes after the routine has
  // ended and its entry has left the list. Refused (finished handle) when `cl` cannot run
  // routines.
  static eng::RoutineHandle StartCoroutine2(eng::Behaviour* cl, eng::Routine routine);
  // True when no tracked routine runs.
  static bool CheckCoroutines() { return _subTasks.empty(); }
  static size_t Count() { return _subTasks.size(); }
  // Forgets every entry, as a run starts; a routine still running leaves nothing behind when
  // it ends.
  static void Reset() { _subTasks.clear(); }

 private:
  static eng::Routine SCI(eng::Behaviour* cl, eng::Routine routine, int32_t id);
  // One entry per running tracked routine (a multiset of routine numbers). Lives for the run.
  static std::vector<int32_t> _subTasks;
  static int32_t nextId_;
};

}  // namespace game
