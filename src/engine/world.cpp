/*
 * Runs the node trees, their behaviours and their coroutines through frames, scene loads and
 * teardown. Nodes enter through adopt(), which registers the whole tree before waking it, and
 * leave through detachTree(), which disables and destroys behaviours before their memory goes.
 * Callbacks may add or remove nodes at nearly any point, so loops work on copies, on Refs or on a
 * size taken beforehand, and a departed behaviour leaves a null slot in behaviours_. tick() fixes
 * the order of the passes and closes the gaps with compact() at its end.
 */
#include "engine/world.hpp"

#include <algorithm>

#include "engine/log.hpp"

namespace eng {

World::World() {
  // Both roots carry isSceneRoot_, which makes destroy() and destroyNow() refuse them. Scene loads
  // empty only the first, so nodes under the second survive.
  sceneRoot_ = Node::create("<scene>");
  sceneRoot_->isSceneRoot_ = true;
  sceneRoot_->world_ = this;
  persistentRoot_ = Node::create("<kept>");
  persistentRoot_->isSceneRoot_ = true;
  persistentRoot_->world_ = this;
}

World::~World() {
  tearingDown_ = true;
  clearScene();
  std::vector<Node*> kept;
  for (auto& c : persistentRoot_->children_) kept.push_back(c.get());
  for (Node* n : kept) destroyNow(n);
  // Routines without an owner are not stopped by the node teardown above, so they end here.
  // Services go last and can still be reached from onDestroy and from the destructors of routine
  // locals.
  for (auto& s : std::vector(routines_)) stopRoutine(s);
  routines_.clear();
  services_.clear();
}

std::vector<Node*> World::roots() const {
  std::vector<Node*> v;
  for (auto& c : sceneRoot_->children_) v.push_back(c.get());
  for (auto& c : persistentRoot_->children_) v.push_back(c.get());
  return v;
}

// Scene nodes are searched before kept ones, so a scene node wins when both hold the name.
Node* World::find(const std::string& name) const {
  for (Node* r : roots())
    if (Node* f = r->findChild(name)) return f;
  return nullptr;
}

std::vector<Node*> World::findWithTag(const std::string& tag) const {
  std::vector<Node*> out;
  for (Node* r : roots())
    r->visit([&](Node& n) {
      if (n.tag == tag) out.push_back(&n);
    });
  return out;
}

// --- adoption and lifecycle ---

Node* World::adopt(std::unique_ptr<Node> tree, Node* parent) {
  if (!tree) return nullptr;
  if (tree->world_) throw std::logic_error("adopt: '" + tree->name + "' is already in a world");
  Node* target = parent ? parent : sceneRoot_.get();
  if (target->world_ != this) throw std::logic_error("adopt: parent is not in this world");
  Node* raw = tree.get();
  raw->parent_ = target;
  target->children_.push_back(std::move(tree));
  treeChanged();
  raw->refreshActive(target->activeInHierarchy_, false);
  raw->markDirty();
  // Every component is registered before the first awake() runs, so an awake() can already find
  // the rest of its tree in the world.
  attachTree(raw);
  wakeTree(raw);
  return raw;
}

Node* World::instantiate(const Node& source, Node* parent) {
  return adopt(source.cloneTree(), parent);
}

void World::attachTree(Node* n) {
  n->world_ = this;
  for (auto& c : n->components_) {
    c->inWorld_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
      b->worldIndex_ = behaviours_.size();
      behaviours_.push_back(b);
    }
    c->attached();
  }
  for (auto& ch : n->children_) attachTree(ch.get());
}

void World::wakeTree(Node* n) {
  // Nothing below an inactive node can be active, so the descent stops; those behaviours wake when
  // nodeActivated() reaches them later.
  if (!n->activeInHierarchy_) return;
  nodeActivated(n);
  // An awake() or onEnable() may delete or move siblings. Refs reveal the deleted ones, and the
  // parent check skips those moved elsewhere.
  std::vector<Ref<Node>> kids;
  for (auto& c : n->children_) kids.emplace_back(c.get());
  for (auto& k : kids)
    if (k && k->parent_ == n) wakeTree(k.get());
}

void World::componentAttached(Component* c) {
  c->inWorld_ = true;
  auto* b = dynamic_cast<Behaviour*>(c);
  if (b) {
    b->worldIndex_ = behaviours_.size();
    behaviours_.push_back(b);
  }
  c->attached();
  // On an inactive node, awake() waits for nodeActivated(). On an active one it runs even for a
  // disabled behaviour; only onEnable() needs the enabled flag.
  if (b && c->node_->activeInHierarchy_) {
    if (!b->awoken_) {
      b->awoken_ = true;
      b->awake();
    }
    if (b->isActiveAndEnabled()) enableBehaviour(b);
  }
}

void World::nodeActivated(Node* n) {
  std::vector<Ref<Component>> comps;
  for (auto& c : n->components_) comps.emplace_back(c.get());
  for (auto& rc : comps) {
    auto* b = dynamic_cast<Behaviour*>(rc.get());
    if (!b || !b->inWorld_) continue;
    if (!b->awoken_) {
      b->awoken_ = true;
      b->awake();
    }
    // Looks at the Ref again because awake() may have removed the component, and at the enabled
    // state because it may have switched itself off.
    if (rc && b->isActiveAndEnabled()) enableBehaviour(b);
  }
}

void World::nodeDeactivated(Node* n) {
  std::vector<Ref<Component>> comps;
  for (auto& c : n->components_) comps.emplace_back(c.get());
  for (auto& rc : comps)
    if (auto* b = dynamic_cast<Behaviour*>(rc.get())) disableBehaviour(b);
}

void World::behaviourEnabled(Behaviour* b) {
  if (!b->awoken_) {
    b->awoken_ = true;
    b->awake();
  }
  if (b->isActiveAndEnabled()) enableBehaviour(b);
}

void World::behaviourDisabled(Behaviour* b) { disableBehaviour(b); }

void World::enableBehaviour(Behaviour* b) {
  if (b->enabledCalled_) return;
  // Set before the callback so that a nested enable does not call onEnable() twice;
  // disableBehaviour() clears it first for the same reason.
  b->enabledCalled_ = true;
  b->onEnable();
}

void World::disableBehaviour(Behaviour* b) {
  if (b->enabledCalled_) {
    b->enabledCalled_ = false;
    b->onDisable();
  }
  // Outside the check, so routines also stop for a behaviour whose onEnable() never ran, and those
  // started inside onDisable() stop too.
  stopRoutinesOf(b);
}

void World::detachTree(Node* n, bool runDestroy) {
  // Disable and destroy children first, as a tree comes down from its leaves.
  std::vector<Node*> kids;
  for (auto& c : n->children_) kids.push_back(c.get());
  for (Node* k : kids) detachTree(k, runDestroy);
  std::vector<Component*> comps;
  for (auto& c : n->components_) comps.push_back(c.get());
  for (Component* c : comps) componentDetaching(c, runDestroy);
  n->world_ = nullptr;
}

// The one way out of the world for a component, whether its node goes with it or not: the
// behaviour's slot is cleared before the component can be freed, so no pass or compaction
// reaches it afterwards.
void World::componentDetaching(Component* c, bool runDestroy) {
  if (!c->inWorld_) return;
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    disableBehaviour(b);
    if (runDestroy && b->awoken_ && !b->destroyed_) {
      b->destroyed_ = true;
      b->onDestroy();
    }
    // Catches routines started by onDestroy(), which would otherwise keep a pointer to an owner
    // about to be freed.
    stopRoutinesOf(b);
    if (b->worldIndex_ < behaviours_.size() && behaviours_[b->worldIndex_] == b)
      behaviours_[b->worldIndex_] = nullptr;
  }
  c->inWorld_ = false;
  c->detached();
}

// The pending flag keeps a node from being queued twice in the same frame.
void World::destroy(Node* n) {
  if (!n || n->isSceneRoot_ || n->pendingDestroy_) return;
  n->pendingDestroy_ = true;
  destroyNodes_.emplace_back(n);
}

void World::destroy(Component* c) {
  if (c) destroyComponents_.emplace_back(c);
}

void World::destroyNow(Node* n) {
  if (!n || n->isSceneRoot_) return;
  if (n->world_ == this) detachTree(n, true);
  auto owned = n->detachFromParent();
  owned.reset();
}

// Acts on the root of the node's tree, so asking for a child keeps the whole tree. The tree is
// relinked without detachTree(), so its behaviours are neither disabled nor destroyed by the move.
void World::keepAcrossLoads(Node* n) {
  if (!n || n->world_ != this) return;
  Node* r = n->root();
  if (r->parent_ == persistentRoot_.get()) return;
  auto owned = r->detachFromParent();
  r->parent_ = persistentRoot_.get();
  persistentRoot_->children_.push_back(std::move(owned));
  treeChanged();
}

void World::flushDestroys() {
  // Destroy callbacks may queue further destroys, so this repeats until both lists are empty. Each
  // list is moved out first, which keeps new entries from disturbing the loop; Refs that have
  // become null are skipped.
  while (!destroyNodes_.empty() || !destroyComponents_.empty()) {
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& rc : comps)
      if (Component* c = rc.get())
        if (c->node_) c->node_->removeComponentNow(c);
    auto nodes = std::move(destroyNodes_);
    destroyNodes_.clear();
    for (auto& rn : nodes)
      if (Node* n = rn.get()) destroyNow(n);
  }
}

void World::clearScene() {
  std::vector<Node*> rootsNow;
  for (auto& c : sceneRoot_->children_) rootsNow.push_back(c.get());
  for (Node* n : rootsNow) destroyNow(n);
  destroyNodes_.clear();
}

bool World::loadSceneNow(const std::string& name) {
  clearScene();
  sceneError_.clear();
  sceneName_ = name;
  ++sceneLoads_;
  bool ok = false;
  if (sceneLoader) {
    ok = sceneLoader(*this, name);
  } else {
    logError("scene '" + name + "' cannot be loaded: no scene loader is installed");
  }
  if (!ok) sceneError_ = "scene '" + name + "' could not be loaded";
  return ok;
}

void World::applicationPause(bool paused) {
  // The size is taken once, so behaviours added by a callback are not called in this round.
  // Indexing stays valid when the vector grows, and null slots are behaviours that have left.
  for (size_t i = 0, n = behaviours_.size(); i < n; ++i)
    if (Behaviour* b = behaviours_[i]; b && b->isActiveAndEnabled()) b->onApplicationPause(paused);
}

void World::applicationQuit() {
  for (size_t i = 0, n = behaviours_.size(); i < n; ++i)
    if (Behaviour* b = behaviours_[i]; b && b->isActiveAndEnabled()) b->onApplicationQuit();
}

// --- routines ---

std::shared_ptr<RoutineState> World::startRoutine(Behaviour* owner, Routine r) {
  auto s = r.release();
  if (!s || !s->handle) return nullptr;
  s->started = true;
  s->world = this;
  s->owner = owner;
  if (owner) ++owner->ownedRoutines_;
  routines_.push_back(s);
  // Runs the body at once up to its first suspension, so the returned routine may already be done.
  step(s);
  return s;
}

void World::step(const std::shared_ptr<RoutineState>& s) {
  if (s->done || s->running) return;
  // The old wait is cleared before resuming because the body sets its next one when it suspends
  // again.
  s->wait = WaitKind::None;
  s->awaitee.reset();
  s->cond = nullptr;
  s->running = true;
  s->handle.resume();
  s->running = false;
  if (s->killed || s->handle.done()) {
    // The error is saved and the routine finished first, so its frame is freed and its waiters are
    // handled before the exception reaches the caller.
    std::exception_ptr err = s->error;
    finish(s);
    if (err) std::rethrow_exception(err);
  }
}

void World::finish(const std::shared_ptr<RoutineState>& s) {
  if (s->done) return;
  // Marked done before anything else, since destroying locals or stopping the child can lead back
  // here.
  s->done = true;
  // A nested child dies with its parent.
  std::shared_ptr<RoutineState> child;
  if (s->killed && s->wait == WaitKind::Routine && s->awaitee) {
    auto p = s->awaitee->nestedParent.lock();
    if (p == s) child = s->awaitee;
  }
  auto h = s->handle;
  s->handle = nullptr;
  if (h) h.destroy();  // runs the destructors of the routine's locals
  if (s->owner) --s->owner->ownedRoutines_;
  s->cond = nullptr;
  if (child) stopRoutine(child);
  // Wake whoever waited for this routine: at once when it ended, next pass when it was stopped.
  std::vector<std::shared_ptr<RoutineState>> waiters;
  for (auto& r : routines_)
    if (!r->done && r->wait == WaitKind::Routine && r->awaitee == s) waiters.push_back(r);
  for (auto& w : waiters) {
    // Clearing the wait makes waitOver() true, so a waiter of a stopped routine resumes in the
    // next routine pass rather than inside the stop call.
    if (s->killed) {
      w->wait = WaitKind::None;
      w->awaitee.reset();
    } else {
      step(w);
    }
  }
}

void World::stopRoutine(const std::shared_ptr<RoutineState>& s) {
  if (!s || s->done) return;
  s->killed = true;
  // A routine that stops itself, or its owner, is still executing and its frame cannot be
  // destroyed yet; step() finishes it once control returns.
  if (!s->running) finish(s);
}

void World::stopRoutinesOf(Behaviour* owner) {
  // The count of owned routines spares most callers the scan of the whole list.
  if (!owner || owner->ownedRoutines_ == 0) return;
  for (auto& s : std::vector(routines_))
    if (s->owner == owner && !s->done) stopRoutine(s);
}

size_t World::routineCount() const {
  size_t n = 0;
  for (auto& s : routines_)
    if (!s->done) ++n;
  return n;
}

bool World::waitOver(const RoutineState& s) const {
  switch (s.wait) {
    case WaitKind::None: return true;
    case WaitKind::NextFrame: return frame_ > s.issuedFrame;
    // The frame check makes even a zero-second wait last until the next frame. The tolerance
    // absorbs rounding: ten steps of 0.1 add up to just under 1.0 and still end a one-second wait.
    case WaitKind::Seconds: return frame_ > s.issuedFrame && time_ + 1e-6 >= s.target;
    case WaitKind::RealSeconds: return frame_ > s.issuedFrame && realTime_ + 1e-6 >= s.target;
    case WaitKind::Until: return frame_ > s.issuedFrame && (!s.cond || s.cond());
    case WaitKind::Routine: return !s.awaitee || s.awaitee->done;
    // These are resumed by tick() itself after the render hook, never by the ordinary routine
    // pass.
    case WaitKind::EndOfFrame: return false;
  }
  return false;
}

// --- the frame ---

void World::runPass(void (Behaviour::*fn)()) {
  for (size_t i = 0, n = behaviours_.size(); i < n; ++i) {
    Behaviour* b = behaviours_[i];
    // A behaviour added after this frame's start loop has started_ unset and is skipped until the
    // next frame.
    if (b && b->started_ && b->isActiveAndEnabled()) (b->*fn)();
  }
}

void World::tick(double dt) {
  if (fixedDeltaTime > 0) dt = fixedDeltaTime;
  if (dt < 0) dt = 0;
  ++frame_;
  realDt_ = dt;
  realTime_ += dt;
  // Only the scaled clock follows timeScale: with dt 0.02 and a scale of 0.5, real time gains 0.02
  // and game time 0.01.
  dt_ = dt * timeScale;
  time_ += dt_;

  pointer_.beginFrame();

  for (size_t i = 0, n = behaviours_.size(); i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && !b->started_ && b->isActiveAndEnabled()) {
      b->started_ = true;
      b->start();
    }
  }
  runPass(&Behaviour::update);

  for (auto& s : std::vector(routines_))
    if (!s->done && !s->running && waitOver(*s)) step(s);

  runPass(&Behaviour::animate);
  runPass(&Behaviour::lateUpdate);

  if (renderHook) renderHook(*this);

  inEndOfFrame_ = true;
  // Collected before any is resumed, so a routine that waits for the end of frame again runs next
  // frame instead of looping here. The second check leaves out those stopped by an earlier one.
  std::vector<std::shared_ptr<RoutineState>> eof;
  for (auto& s : routines_)
    if (!s->done && s->wait == WaitKind::EndOfFrame) eof.push_back(s);
  for (auto& s : eof)
    if (!s->done && s->wait == WaitKind::EndOfFrame) step(s);
  inEndOfFrame_ = false;

  flushDestroys();
  if (hasPendingScene_) {
    // Cleared before loading, so a load requested while the new scene wakes stays pending for the
    // next tick.
    hasPendingScene_ = false;
    loadSceneNow(pendingScene_);
  }
  compact();
}

// Runs only after the passes, because they walk behaviours_ by position. Order is kept and each
// worldIndex_ follows its slot: in [A, null, B], B moves from 2 to 1.
void World::compact() {
  std::erase_if(routines_, [](const auto& s) { return s->done; });
  size_t j = 0;
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    if (!behaviours_[i]) continue;
    behaviours_[i]->worldIndex_ = j;
    behaviours_[j++] = behaviours_[i];
  }
  behaviours_.resize(j);
}

}  // namespace eng
