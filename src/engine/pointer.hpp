#pragma once
// The one pointer: mouse button 0 or the first touch, in screen pixels (origin bottom-left).
//
// Backends and the autoplayer queue raw events; the world samples them once at the start of each
// frame. A press and its release queued between two frames are reported over two frames, so a
// quick tap is never lost.
#include <deque>

#include "engine/math.hpp"

namespace eng {

class Pointer {
 public:
  void press(Vec2 pos) { queue_.push_back({Ev::Press, pos}); }
  void move(Vec2 pos) { queue_.push_back({Ev::Move, pos}); }
  void release(Vec2 pos) { queue_.push_back({Ev::Release, pos}); }
  void clearQueue() { queue_.clear(); }
  bool queueEmpty() const { return queue_.empty(); }

  // Called by the world at the start of a frame.
  void beginFrame();

  bool down() const { return down_; }  // pressed in this frame
  bool held() const { return held_; }  // pressed now
  bool up() const { return up_; }      // released in this frame
  Vec2 position() const { return pos_; }

 private:
  enum class Ev { Press, Move, Release };
  struct Event {
    Ev kind;
    Vec2 pos;
  };
  std::deque<Event> queue_;
  bool down_ = false, held_ = false, up_ = false;
  Vec2 pos_{0.f};
};

}  // namespace eng
