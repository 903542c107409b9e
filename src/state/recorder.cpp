#include "state/recorder.hpp"

#include "camera/pov.hpp"
#include "engine/animation.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"
#include "objects/dragable_simple.hpp"
#include "objects/inventory.hpp"
#include "origami/origami.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/level_facts.hpp"
#include "state/scene_nodes.hpp"

namespace game {

namespace {

template <class T>
void removeAll(eng::Node& n) {
  for (T* c : n.getAll<T>()) n.removeComponentNow(c);
}

// The level as it can be shown but not touched: nothing in it takes input or plays.
std::unique_ptr<eng::Node> untouchableCopy(const eng::Node& level) {
  std::unique_ptr<eng::Node> copy = level.cloneTree();
  removeAll<eng::Animation>(*copy);
  copy->visit([](eng::Node& n) {
    removeAll<eng::Collider>(n);
    removeAll<DragableSimple>(n);
    removeAll<Origami>(n);
    removeAll<POV>(n);
  });
  return copy;
}

}  // namespace

void Recorder::Init() {
  eng::World* w = world();
  if (!w) return;
  sn = w->sceneName();
  sn4 = levels::Of(sn).numberDisplays;
  lcur = Global::Level;
  for (eng::Ref<eng::Node>* old : {&lcopy, &icopy})
    if (*old) w->destroy(old->get());
  if (lcur) {
    std::unique_ptr<eng::Node> copy = untouchableCopy(*lcur);
    copy->name = "LevelInact";
    copy->setActive(false);
    lcopy = w->adopt(std::move(copy), lcur->parent());
    SetInstantiatedLightmap(lcopy.get(), lcur.get());
  }
  icur = Global::Inventory ? Global::Inventory->node() : nullptr;
  if (icur) icopy = scene_nodes::inactiveCopy(*w, *icur, "InventoryInact");
}

void Recorder::Play(const std::string& rec, float start, float end) {
  if (play || playing_.running()) return;
  // Replaying without the pristine copies would move the player's own level.
  if (!lcopy || (Global::Inventory && !icopy)) {
    eng::logWarn("recorder: no hint before the level has started");
    return;
  }
  playing_ = CP::StartCoroutine2(this, Playback(rec, start, end));
}

// Clones keep every renderer setting of their source, lighting included, and the engine bakes
// no lightmaps that would need re-assigning per renderer; so a copy already looks like its
// source and there is nothing to carry over.
void Recorder::SetInstantiatedLightmap(eng::Node* copy, eng::Node* source) {
  (void)copy;
  (void)source;
}

PAPER_REGISTER(Recorder) { t.field("rate", &Recorder::rate); }

}  // namespace game
