// Lock, press and kind switches on interactive objects.
#include "levels/level_script.hpp"

#include "engine/physics.hpp"
#include "objects/dragable_simple.hpp"

namespace game {

namespace {
// Touches the node's own collider only; setColliders below also reaches those of its children.
void setCollider(eng::Node* t, bool on) {
  if (!t) return;
  if (auto* c = t->get<eng::Collider>()) c->setEnabled(on);
}
void setColliders(eng::Node* t, bool on) {
  if (!t) return;
  for (auto* c : t->getAllInChildren<eng::Collider>(false)) c->setEnabled(on);
}
}  // namespace

// A lock is nothing but a disabled collider, with no flag of its own, so other code that switches
// the collider changes the lock too.
void LevelScript::Lock(eng::Node* t) { setCollider(t, false); }
void LevelScript::Unlock(eng::Node* t) { setCollider(t, true); }
void LevelScript::LockAll(eng::Node* t) { setColliders(t, false); }
void LevelScript::UnlockAll(eng::Node* t) { setColliders(t, true); }

// A node without a collider counts as unlocked.
bool LevelScript::Locked(eng::Node* t) {
  auto* c = t ? t->get<eng::Collider>() : nullptr;
  return c && !c->enabled();
}

bool LevelScript::GetPress(eng::Node* t) {
  auto* d = t ? t->get<DragableSimple>() : nullptr;
  return d && d->press;
}

// press is preset to the opposite of p because PressObject is relied on to flip it: for p = true
// it goes in as false. This runs even if the object is already in state p.
void LevelScript::SetPress(eng::Node* t, bool p) {
  auto* d = t ? t->get<DragableSimple>() : nullptr;
  if (!d) return;
  d->press = !p;
  d->PressObject();
}

void LevelScript::setKind(eng::Node* t, int kind) {
  if (auto* d = t ? t->get<DragableSimple>() : nullptr)
    d->dtype = static_cast<DragableSimple::DType>(kind);
}

// Overwrites the kind without saving it, so the caller must pick the matching Dsunlock variant to
// bring it back. The collider is untouched, so Locked does not report this state.
void LevelScript::Dslock(eng::Node* t) { setKind(t, static_cast<int>(DragableSimple::DType::isNone)); }
void LevelScript::Dsunlock_d(eng::Node* t) {
  setKind(t, static_cast<int>(DragableSimple::DType::isDragable));
}
void LevelScript::Dsunlock_r(eng::Node* t) {
  setKind(t, static_cast<int>(DragableSimple::DType::isRotable));
}
void LevelScript::Dsunlock_t(eng::Node* t) {
  setKind(t, static_cast<int>(DragableSimple::DType::isTrigger));
}

}  // namespace game
