#pragma once
// The world: scene roots, the frame loop, the clock, the pointer, routines and services.
//
// One frame, World::tick:
//   1. clock advances (fixed or variable frame time, time scale), frame number + 1
//   2. pointer samples its queued events
//   3. start   for behaviours not started yet
//   4. update
//   5. routines resumed whose wait is over (next frame, seconds, condition)
//   6. animate (animation and timeline players)
//   7. lateUpdate
//   8. render hook
//   9. end-of-frame routines
//  10. deferred destroys, then a requested scene load
// Behaviours enabled during a pass join the next frame's passes.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/component.hpp"
#include "engine/node.hpp"
#include "engine/pointer.hpp"
#include "engine/routine.hpp"

namespace eng {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- frame loop ---
  void tick(double dt);
  uint64_t frame() const { return frame_; }
  double time() const { return time_; }
  double unscaledTime() const { return realTime_; }
  float deltaTime() const { return static_cast<float>(dt_); }
  float unscaledDeltaTime() const { return static_cast<float>(realDt_); }
  float timeScale = 1.f;
  double fixedDeltaTime = 0;  // > 0: every tick advances by this, whatever it was given
  int targetFrameRate = 60;
  Pointer& pointer() { return pointer_; }
  Vec2 screenSize{1280.f, 720.f};  // pixels
  // Called in the render phase; the renderer installs itself here.
  std::function<void(World&)> renderHook;

  // --- scene ---
  Node* sceneRoot() { return sceneRoot_.get(); }
  Node* persistentRoot() { return persistentRoot_.get(); }
  // Root nodes of the scene, then the kept ones.
  std::vector<Node*> roots() const;
  // Depth-first over all roots; inactive nodes included.
  Node* find(const std::string& name) const;
  std::vector<Node*> findWithTag(const std::string& tag) const;
  template <class T>
  std::vector<T*> findAll(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Node* r : roots()) {
      auto v = r->getAllInChildren<T>(includeInactive);
      out.insert(out.end(), v.begin(), v.end());
    }
    return out;
  }
  template <class T>
  T* findFirst(bool includeInactive = false) const {
    for (Node* r : roots())
      if (T* t = r->getInChildren<T>(includeInactive)) return t;
    return nullptr;
  }

  // Moves a detached tree into the world (under parent, or as a scene root), then wakes and
  // enables its behaviours in pre-order.
  Node* adopt(std::unique_ptr<Node> tree, Node* parent = nullptr);
  // Copy of a node tree (in this world or detached), adopted under parent.
  Node* instantiate(const Node& source, Node* parent = nullptr);
  // Deferred to the end of the frame.
  void destroy(Node* n);
  void destroy(Component* c);
  // Runs onDisable/onDestroy and deletes now. For teardown and tools.
  void destroyNow(Node* n);
  // Keeps a root node across scene loads.
  void keepAcrossLoads(Node* n);

  // Scene loading by name at the end of the frame. The loader builds the scene's nodes and
  // adopts them; it returns false (and has logged why) when it cannot.
  std::function<bool(World&, const std::string&)> sceneLoader;
  void loadScene(const std::string& name) { pendingScene_ = name; hasPendingScene_ = true; }
  // Clears the scene and loads now (start-up, tools).
  bool loadSceneNow(const std::string& name);
  const std::string& sceneName() const { return sceneName_; }
  void setSceneName(std::string n) { sceneName_ = std::move(n); }
  // Last scene-load failure, empty when the last load worked.
  const std::string& sceneError() const { return sceneError_; }
  uint64_t sceneLoads() const { return sceneLoads_; }

  // --- services (physics, UI, audio ...), one per type ---
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  template <class T>
  T& ensureService() {
    if (T* t = service<T>()) return *t;
    auto p = std::make_shared<T>(*this);
    T& ref = *p;
    services_[std::type_index(typeid(T))] = std::shared_ptr<void>(p, p.get());
    return ref;
  }

  // --- application ---
  void applicationPause(bool paused);
  // Tells every active behaviour that the application closes. The caller then keeps ticking
  // (without drawing) while a behaviour holds the quit, within a limit of its own.
  void applicationQuit();
  void holdQuit() { ++quitHolds_; }
  void releaseQuit() { if (quitHolds_ > 0) --quitHolds_; }
  bool quitHeld() const { return quitHolds_ > 0; }
  bool quitRequested() const { return quit_; }
  void requestQuit(int code = 0) { quit_ = true; exitCode_ = code; }
  int exitCode() const { return exitCode_; }

  // --- routines (used by Behaviour and the awaitables) ---
  std::shared_ptr<RoutineState> startRoutine(Behaviour* owner, Routine r);
  void stopRoutine(const std::shared_ptr<RoutineState>& s);
  void stopRoutinesOf(Behaviour* owner);
  size_t routineCount() const;

  // --- lifecycle plumbing (Node and Component call these) ---
  void nodeActivated(Node* n);    // node became active in hierarchy
  void nodeDeactivated(Node* n);  // node became inactive in hierarchy
  void behaviourEnabled(Behaviour* b);
  void behaviourDisabled(Behaviour* b);
  void componentAttached(Component* c);
  // Disables (and with runDestroy destroys) a component that leaves the world, alone or with
  // its node.
  void componentDetaching(Component* c, bool runDestroy);

 private:
  void attachTree(Node* n);
  void detachTree(Node* n, bool runDestroy);
  void wakeTree(Node* n);
  void enableBehaviour(Behaviour* b);
  void disableBehaviour(Behaviour* b);
  void step(const std::shared_ptr<RoutineState>& s);
  void finish(const std::shared_ptr<RoutineState>& s);
  bool waitOver(const RoutineState& s) const;
  void runPass(void (Behaviour::*fn)());
  void flushDestroys();
  void clearScene();
  void compact();

  std::unique_ptr<Node> sceneRoot_, persistentRoot_;
  std::vector<Behaviour*> behaviours_;  // in world, in adoption order; null when gone
  std::vector<std::shared_ptr<RoutineState>> routines_;
  std::vector<Ref<Node>> destroyNodes_;
  std::vector<Ref<Component>> destroyComponents_;
  std::map<std::type_index, std::shared_ptr<void>> services_;
  Pointer pointer_;
  uint64_t frame_ = 0;
  double time_ = 0, realTime_ = 0, dt_ = 0, realDt_ = 0;
  bool inEndOfFrame_ = false;
  bool hasPendingScene_ = false;
  std::string pendingScene_, sceneName_, sceneError_;
  uint64_t sceneLoads_ = 0;
  bool quit_ = false;
  int quitHolds_ = 0;
  int exitCode_ = 0;
  bool tearingDown_ = false;
};

}  // namespace eng
