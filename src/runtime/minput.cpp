/*
 * Reads the world's pointer on behalf of gameplay, answering false for a button other than 0.
 */
#include "runtime/minput.hpp"

namespace game {

namespace {
// The cast lets callers hold a const World; the result is const again, so it is only read.
const eng::Pointer& pointerOf(const eng::World& w) { return const_cast<eng::World&>(w).pointer(); }
}  // namespace

bool MInput::GetMouseButtonDown(const eng::World& w, int button) {
  return button == 0 && pointerOf(w).down();
}
bool MInput::GetMouseButton(const eng::World& w, int button) {
  return button == 0 && pointerOf(w).held();
}
bool MInput::GetMouseButtonUp(const eng::World& w, int button) {
  return button == 0 && pointerOf(w).up();
}
eng::Vec3 MInput::mousePosition(const eng::World& w) {
  eng::Vec2 p = pointerOf(w).position();
  return {p.x, p.y, 0.f};
}

}  // namespace game
