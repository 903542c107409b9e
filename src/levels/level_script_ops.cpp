// Operations level scripts share beyond tasks and motions: inventory items into the scene,
// keys, contact tests, reset levers, lanterns, the shard viewer and level animations.
#include "levels/level_script.hpp"

#include <string>

#include "camera/camera_controller.hpp"
#include "engine/animation.hpp"
#include "engine/content.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/ui_widgets.hpp"
#include "engine/world.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/sfx.hpp"
#include "objects/dragable_simple.hpp"
#include "objects/inventory.hpp"
#include "origami/origami.hpp"
#include "runtime/container.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "util/utils.hpp"

namespace game {

// Mind the order: the item comes first, the place second. If either is null nothing changes, and
// the selection stays too.
void LevelScript::SetObjFromInv(eng::Node* t2, eng::Node* t1) {
  if (!t2 || !t1) return;
  t2->setPositionAndRotation(t1->position(), t1->rotation());
  t2->setParent(t1, true);
  // Local scale is relative to the parent, so it is set once the item hangs under t1; the item
  // then takes on the scale of its place.
  t2->setLocalScale(eng::Vec3(1.f));
  if (auto* d = t2->get<DragableSimple>()) d->select = false;
  // Lock works through this same flag, so placing an item also unlocks it.
  if (auto* c = t2->get<eng::Collider>()) c->setEnabled(true);
  if (Global::Inventory) Global::Inventory->Deselect();
  Utils::SetLayerAll(t2, "Default");
}

// Locking t2 switches off the lock's own collider, while SetObjFromInv switches on the key's, so
// rays meet the key from then on. The lock is disabled even when t1 is null.
void LevelScript::SetKey(eng::Node* t1, eng::Node* t2, int rota) {
  Lock(t2);
  SetObjFromInv(t1, t2);
  auto* d = t1 ? t1->get<DragableSimple>() : nullptr;
  if (!d) return;
  d->dtype = DragableSimple::DType::isRotable;
  d->snap = 1;
  d->minAngle = 0;
  d->maxAngle = 180;
  d->rotAxis = rota;
  // Read after the key has become a child of the lock, so the rest pose is relative to the lock
  // and not to its former parent.
  d->startLocalRotation = t1->localRotation();
}

// Compares node pointers, so a hit on a child of t2 does not count as a hit on t2.
bool LevelScript::Insect(eng::Node* t1, eng::Node* t2) {
  if (!t2) return false;
  for (eng::Node* n : Utils::CheckCol(t1))
    if (n == t2) return true;
  return false;
}

// A substring test: "Key1" also finds "Key10", and the order of CheckCol's list decides which is
// returned.
eng::Node* LevelScript::InsectName(eng::Node* t1, const std::string& s) {
  for (eng::Node* n : Utils::CheckCol(t1))
    if (n->name.find(s) != std::string::npos) return n;
  return nullptr;
}

// GetAngle rounds, so 44.6 already counts as 45. The target 315 is 45 degrees on the other side of
// zero. True is returned at once, while the one-second turn is still running.
bool LevelScript::Resetter(eng::Node* t1) {
  if (GetAngle(t1) != 45) return false;
  PlaySfx("drop");
  CP::StartCoroutine2(this, RotateTo(t1, 315, 1));
  return true;
}

// Dropping the first five letters, "Reset", leaves the figure's suffix. The lever springs back
// even if no figure is found, and the figure is reset without waiting for the lever.
void LevelScript::ResetOri(eng::Node* t1) {
  if (!Resetter(t1)) return;
  // "ResetFigure1" resets the figure on "origamiFigure1".
  std::string figure = "origami" + (t1->name.size() > 5 ? t1->name.substr(5) : std::string());
  eng::Node* n = BN(figure);
  Origami* o = n ? n->get<Origami>() : nullptr;
  if (!o) {
    eng::logError("content: reset lever '" + t1->name + "' has no figure '" + figure + "'");
    return;
  }
  o->ResetAll();
}

eng::Routine LevelScript::Lanterns(int from, int to, bool init) {
  eng::World* w = world();
  eng::Ref<eng::Node> on(BN("LanternOn"));
  // Kept across the waits between lanterns.
  eng::Ref<const eng::Node> glow(Global::Container ? Global::Container->Get("LanternGlow")
                                                   : nullptr);
  if (!w || !on) {
    eng::logError("content: the level has no 'LanternOn' node");
    co_return;
  }
  if (!glow) eng::logError("content: the template 'Prefabs/LanternGlow' is missing");
  for (int a = from; a <= to; ++a) {
    // The template is checked again on every pass because it may vanish during the half-second
    // wait. The first number without a socket ends the row: with 1, 2 and 4 present, only 1 and 2
    // are lit.
    eng::Node* socket = on ? BN("Lantern" + std::to_string(a)) : nullptr;
    if (!socket) break;
    eng::Node* lit = w->instantiate(*on, socket);
    lit->setPositionAndRotation(socket->position(), socket->rotation());
    lit->name = "LanternOn" + std::to_string(a);
    lit->setActive(true);
    if (glow) {
      eng::Node* g = w->instantiate(*glow, socket);
      g->setPositionAndRotation(socket->position(), socket->rotation());
      g->name = "LanternGlow" + std::to_string(a);
    }
    if (!init) {
      // The second argument grows along the row: lantern 5 passes 1.1, lantern 10 passes 1.2.
      PlaySfx("switch", static_cast<float>(a) / 50.f + 1.f);
      co_await eng::waitSeconds(0.5);
    }
  }
}

// The raw pointer r is read only before the first wait. What is needed afterwards is held in Refs,
// which are tested again before use.
eng::Routine LevelScript::IPleerShow(eng::Node* r, bool kos) {
  eng::World* w = world();
  if (!w || !r) co_return;
  PlaySfx("page");
  PlaySfx("get");
  eng::Ref<eng::Node> sub, film;
  if (eng::Node* subs = Global::Subs.get()) {
    if (CountShards() == 0) sub = subs->findChild("Sub");
    film = subs->findChild("oldfilm");
  }
  // The subtitle's translator turns the key into the line on screen.
  if (sub) {
    if (auto* text = sub->get<eng::Text>()) text->text = "places";
    sub->setActive(true);
  }
  if (film) film->setActive(true);
  eng::Ref<eng::Node> shard(BN("shard" + std::to_string(Utils::GetNums(r->name))));
  eng::Ref<CameraController> cc(Global::CC.get());
  if (!shard || !cc) {
    eng::logError("content: shard viewer '" + r->name + "' has no shard or no camera");
  } else {
    // An inactive copy: only a place to look from, nothing in it runs or takes taps.
    auto tree = shard->cloneTree();
    tree->setActive(false);
    eng::Ref<eng::Node> eye(w->adopt(std::move(tree)));
    eng::Vec3 p = shard->position() - 5.f * shard->right();
    // For an unrotated shard at the origin the eye is at (-5, 0, 0), or at (-4, 4, 0) with kos,
    // about 5.66 away.
    if (kos) p = shard->position() - 4.f * shard->right() + 4.f * shard->up();
    eye->setPositionAndRotation(p, shard->rotation());
    // The loop below waits on inshow, so Show has to set it before the first test; otherwise the
    // wait would end at once and the eye be destroyed under the show.
    CP::StartCoroutine2(cc.get(), cc->Show(eye.get(), shard.get(), 6, 4, true));
    // A frame loop rather than a capturing wait condition: the compiler destroys captured
    // objects of a condition built inside co_await twice.
    while (cc && cc->inshow) co_await eng::nextFrame();
    if (eye) w->destroy(eye.get());
  }
  // Reached with or without a shard, so the film and subtitle switched on above do not stay on
  // screen after an error.
  if (film) film->setActive(false);
  if (sub) sub->setActive(false);
}

void LevelScript::Pleer(eng::Node* t) {
  if (!t || !world()) return;
  PlaySfx("page");
  PlaySfx("get");
  Cutscene::Play(*world(), "cs" + t->name, true);
}

// False when there is no animation player.
bool LevelScript::CheckAnim(const std::string& name) const {
  eng::Animation* a = Global::Animator.get();
  return a && a->isPlaying() && a->isPlaying(name);
}

PAPER_REGISTER(LevelScript) { t.base("Process"); }

}  // namespace game
