#pragma once
// Frame routines: C++20 coroutines owned by a behaviour and driven by the world's frame loop.
//
//   Routine fly(Node* n) { for (...) { ...; co_await nextFrame(); } }
//   behaviour->startRoutine(fly(n));
//
// Starting a routine runs its first step at once. A routine waits for the next frame, scaled or
// real seconds, the end of the frame, a condition, a started routine (RoutineHandle) or a nested
// routine (`co_await child()` starts it on the same owner and resumes the parent in the frame the
// child ends). Stopping a routine destroys its frame, so destructors of its locals run.
#include "engine/coroutine.hpp"
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace eng {

class Behaviour;
class World;
struct RoutineState;

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Until, Routine };

struct RoutineState {
  std::coroutine_handle<> handle;
  World* world = nullptr;
  Behaviour* owner = nullptr;
  bool started = false;
  bool done = false;
  bool running = false;
  bool killed = false;
  WaitKind wait = WaitKind::None;
  uint64_t issuedFrame = 0;
  double target = 0;
  std::function<bool()> cond;
  std::shared_ptr<RoutineState> awaitee;
  std::weak_ptr<RoutineState> nestedParent;  // set for `co_await child()`
  std::exception_ptr error;
  ~RoutineState();
};

class Routine {
 public:
  struct promise_type {
    std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
    Routine get_return_object() {
      state->handle = std::coroutine_handle<promise_type>::from_promise(*this);
      return Routine(state);
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { state->error = std::current_exception(); }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : state_(std::move(o.state_)) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  // Nested routine: started as a child on the awaiting routine's owner.
  bool await_ready() const noexcept { return !state_; }
  bool await_suspend(std::coroutine_handle<promise_type> parent);
  void await_resume() const noexcept {}

  std::shared_ptr<RoutineState> release() { return std::move(state_); }

 private:
  explicit Routine(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  std::shared_ptr<RoutineState> state_;
};

// A started routine. Awaitable; stop() ends it at once.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool done() const { return !state_ || state_->done; }
  bool running() const { return !done(); }
  void stop();
  bool operator==(const RoutineHandle& o) const { return state_ == o.state_; }
  const std::shared_ptr<RoutineState>& state() const { return state_; }

  bool await_ready() const noexcept { return done(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}

 private:
  std::shared_ptr<RoutineState> state_;
};

// Simple waits. Each sets the awaiting routine's wait and suspends.
struct WaitAwaitable {
  WaitKind kind;
  double value = 0;
  std::function<bool()> cond;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};

inline WaitAwaitable nextFrame() { return {WaitKind::NextFrame}; }
// Scaled game seconds, as the frame clock counts them.
inline WaitAwaitable waitSeconds(double s) { return {WaitKind::Seconds, s}; }
// Unscaled seconds.
inline WaitAwaitable waitRealSeconds(double s) { return {WaitKind::RealSeconds, s}; }
// After render, in the same frame.
inline WaitAwaitable endOfFrame() { return {WaitKind::EndOfFrame}; }
// Checked from the next frame on, once a frame.
inline WaitAwaitable waitUntil(std::function<bool()> f) {
  return {WaitKind::Until, 0, std::move(f)};
}
inline WaitAwaitable waitWhile(std::function<bool()> f) {
  return {WaitKind::Until, 0, [f = std::move(f)] { return !f(); }};
}

}  // namespace eng
