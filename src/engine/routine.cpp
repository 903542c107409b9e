/*
 * Links coroutine waits to the world's frame loop: each await_suspend records in the waiting
 * routine's state what it waits for, and the world is left to resume it. A Routine owns its
 * coroutine frame only until it is started.
 */
#include "engine/routine.hpp"

#include "engine/world.hpp"

namespace eng {

RoutineState::~RoutineState() = default;

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    // The promise inside the frame also holds the state, so dropping state_ alone would free
    // neither.
    if (state_ && !state_->started && state_->handle) state_->handle.destroy();
    state_ = std::move(o.state_);
  }
  return *this;
}

Routine::~Routine() {
  // Never started: its frame is ours to free.
  if (state_ && !state_->started && state_->handle) {
    state_->handle.destroy();
    state_->handle = nullptr;
  }
}

bool Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
  auto& ps = parent.promise().state;
  // Set before startRoutine, since the child's first step already runs inside that call.
  if (state_) state_->nestedParent = ps;
  auto child = ps->world->startRoutine(ps->owner, std::move(*this));
  if (!child || child->done) return false;  // ended in its first step: go on now
  ps->wait = WaitKind::Routine;
  ps->awaitee = child;
  return true;
}

void RoutineHandle::stop() {
  if (state_ && !state_->done && state_->world) state_->world->stopRoutine(state_);
}

void RoutineHandle::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  auto& ps = h.promise().state;
  ps->wait = WaitKind::Routine;
  ps->awaitee = state_;
}

bool WaitAwaitable::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  auto& s = *h.promise().state;
  s.wait = kind;
  s.issuedFrame = s.world->frame();
  s.cond = std::move(cond);
  // At time 12 a wait of 2.5 gives the target 14.5.
  if (kind == WaitKind::Seconds) s.target = s.world->time() + value;
  if (kind == WaitKind::RealSeconds) s.target = s.world->unscaledTime() + value;
  return true;
}

}  // namespace eng
