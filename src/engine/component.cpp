/*
 * Carries a component's enabled flag, pose watching and routines over to its node and world, where
 * most calls do nothing while there is no node.
 */
#include "engine/component.hpp"

#include "engine/node.hpp"
#include "engine/routine.hpp"
#include "engine/world.hpp"

namespace eng {

World* Component::world() const { return node_ ? node_->world() : nullptr; }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  treeChanged();
  enabledChanged();
}

// The node keeps a count, so every watchPose(true) needs its own watchPose(false).
void Component::watchPose(bool on) {
  if (!node_) return;
  if (on)
    ++node_->poseWatchers_;
  else if (node_->poseWatchers_ > 0)
    --node_->poseWatchers_;
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && node_ && inWorld_ && node_->activeInHierarchy();
}

RoutineHandle Behaviour::startRoutine(Routine r) {
  World* w = world();
  if (!w || !isActiveAndEnabled()) return RoutineHandle();
  return RoutineHandle(w->startRoutine(this, std::move(r)));
}

void Behaviour::stopAllRoutines() {
  if (World* w = world()) w->stopRoutinesOf(this);
}

void Behaviour::enabledChanged() {
  World* w = world();
  // enabled_ has already changed here, so isActiveAndEnabled() would wrongly skip the disabling
  // call.
  if (!w || !inWorld_ || !node_->activeInHierarchy()) return;
  if (enabled_)
    w->behaviourEnabled(this);
  else
    w->behaviourDisabled(this);
}

}  // namespace eng
