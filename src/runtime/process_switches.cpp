// Lock, press and kind switches on interactive objects.
#include "engine/physics.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/process.hpp"

namespace game {

namespace {
void setCollider(eng::Node* t, bool on) {
  if (!t) return;
  if (auto* c = t->get<eng::Collider>()) c->setEnabled(on);
}
void setColliders(eng::Node* t, bool on) {
  if (!t) return;
  for (auto* c : t->getAllInChildren<eng::Collider>(false)) c->setEnabled(on);
}
}  // namespace

void Process::Lock(eng::Node* t) { setCollider(t, false); }
void Process::Unlock(eng::Node* t) { setCollider(t, true); }
void Process::LockAll(eng::Node* t) { setColliders(t, false); }
void Process::UnlockAll(eng::Node* t) { setColliders(t, true); }

// A node without a collider reads as unlocked, even after Lock, which has nothing to switch off
// there.
bool Process::Locked(eng::Node* t) const {
  auto* c = t ? t->get<eng::Collider>() : nullptr;
  return c && !c->enabled();
}

bool Process::GetPress(eng::Node* t) const {
  auto* d = t ? t->get<DragableSimple>() : nullptr;
  return d && d->press;
}

// Stores the opposite of p and then lets PressObject act from that state: for p = true it starts
// with press false. This happens even when press already equals p.
void Process::SetPress(eng::Node* t, bool p) {
  auto* d = t ? t->get<DragableSimple>() : nullptr;
  if (!d) return;
  d->press = !p;
  d->PressObject();
}

// The number is cast unchecked, so callers must pass a value of DType.
void Process::setKind(eng::Node* t, int kind) {
  if (auto* d = t ? t->get<DragableSimple>() : nullptr)
    d->dtype = static_cast<DragableSimple::DType>(kind);
}

// Changes only the kind and leaves the collider alone, so Locked does not show it. The former kind
// is not kept; the caller picks the Dsunlock variant that brings it back.
void Process::Dslock(eng::Node* t) { setKind(t, static_cast<int>(DragableSimple::DType::isNone)); }
void Process::Dsunlock_d(eng::Node* t) {
  setKind(t, static_cast<int>(DragableSimple::DType::isDragable));
}
void Process::Dsunlock_r(eng::Node* t) {
  setKind(t, static_cast<int>(DragableSimple::DType::isRotable));
}
void Process::Dsunlock_t(eng::Node* t) {
  setKind(t, static_cast<int>(DragableSimple::DType::isTrigger));
}

}  // namespace game
