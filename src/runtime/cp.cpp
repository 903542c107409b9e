#include "runtime/cp.hpp"

#include <algorithm>

namespace game {

std::vector<int32_t> CP::_subTasks;
int32_t CP::nextId_ = 0;

namespace {
// Leaves the list however the wrapper ends: normally, or because the engine stopped it when
// its owner was disabled or destroyed. A dead owner thus never holds up the next level.
struct Entry {
  std::vector<int32_t>& list;
  int32_t id;
  Entry(std::vector<int32_t>& l, int32_t i) : list(l), id(i) { list.push_back(id); }
  ~Entry() {
    auto it = std::find(list.begin(), list.end(), id);
    if (it != list.end()) list.erase(it);
  }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
};
}  // namespace

eng::Routine CP::SCI(eng::Behaviour* cl, eng::Routine routine, int32_t id) {
  Entry entry(_subTasks, id);
  eng::RoutineHandle h = cl->startRoutine(std::move(routine));
  co_await h;
}

eng::RoutineHandle CP::StartCoroutine2(eng::Behaviour* cl, eng::Routine routine) {
  if (!cl || !cl->isActiveAndEnabled()) return eng::RoutineHandle();
  // Every wrapped routine is started once, so a serial number identifies it for its life.
  int32_t id = nextId_++;
  return cl->startRoutine(SCI(cl, std::move(routine), id));
}

}  // namespace game
