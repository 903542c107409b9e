#include "engine/pointer.hpp"

namespace eng {

void Pointer::beginFrame() {
  down_ = up_ = false;
  // At most one press or release per frame; moves before it apply, the rest waits.
  while (!queue_.empty()) {
    Event e = queue_.front();
    if (e.kind == Ev::Move) {
      pos_ = e.pos;
      queue_.pop_front();
      continue;
    }
    if (down_ || up_) break;
    queue_.pop_front();
    pos_ = e.pos;
    if (e.kind == Ev::Press && !held_) {
      down_ = held_ = true;
    } else if (e.kind == Ev::Release && held_) {
      up_ = true;
      held_ = false;
    }
  }
}

}  // namespace eng
