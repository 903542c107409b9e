// Picking objects up: shards are collected, anything else goes into the first free inventory
// slot, and a full inventory flashes its slots.
#include <algorithm>

#include "engine/content.hpp"
#include "engine/log.hpp"
#include "engine/mesh.hpp"
#include "engine/physics.hpp"
#include "engine/prefs.hpp"
#include "engine/render.hpp"
#include "engine/world.hpp"
#include "frontend/sfx.hpp"
#include "objects/dragable_simple.hpp"
#include "objects/inventory.hpp"
#include "runtime/container.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/level_facts.hpp"
#include "util/utils.hpp"

namespace game {

void DragableSimple::PickObject() {
  eng::Node* n = node();
  eng::World* w = world();
  if (!n || !w) return;
  if (n->name.find("shard") != std::string::npos) {
    PlaySfx("magic");
    const eng::Node* flash = Global::Container ? Global::Container->Get("Flash") : nullptr;
    if (flash) {
      eng::Node* f = w->instantiate(*flash);
      f->setPositionAndRotation(n->position(), n->rotation());
      f->name = "Flash";
    } else {
      eng::logError("content: the template 'Prefabs/Flash' is missing");
    }
    n->setActive(false);
    eng::prefs().setInt(levels::ShardKey(w->sceneName(), n->name), 1);
    eng::prefs().save();
    return;
  }
  eng::Node* bar = Global::Inventory ? Global::Inventory->node() : nullptr;
  if (!bar) return;
  eng::Node* slot = nullptr;
  for (size_t i = 0; i < bar->childCount() && i < Inventory::kSlots; ++i)
    if (bar->child(i)->childCount() == 0) {
      slot = bar->child(i);
      break;
    }
  if (!slot) {
    CP::StartCoroutine2(this, Hlinv());
    return;
  }
  if (auto* c = n->get<eng::Collider>()) c->setEnabled(false);
  // Where the player saw it, in screen pixels, which is where the slot's camera draws too.
  bool seen = false;
  eng::Vec3 from(0.f);
  if (Global::Camera) {
    eng::Vec3 sp = Global::Camera->worldToScreenPoint(n->position());
    seen = sp.z > 0;
    from = sp;
  }
  Utils::SetLayerAll(n, "UI");
  // The meshes of the item and its parts (a model's look is often a child), in its own frame.
  const eng::Bounds look = Utils::GetAllBounds(*n);
  // Slot units are the slot's own size (a slot is scaled to its width in pixels), so the item
  // keeps its world size counted in slot units rather than in screen pixels.
  eng::Vec3 size = n->lossyScale();
  n->setParent(slot, true);
  n->setLocalScale(size);
  n->setLocalEulerAngles({45, 45, 90});
  n->setLocalPosition({0, 0, -25});
  if (look.max.x >= look.min.x) {
    float e = Utils::getMaxElement(look.extents());
    if (e > 0) n->setLocalScale(n->localScale() * (0.5f / (e * 1.4142135f)));
    // The look's centre, not the node's origin, sits at (0, 0, -25).
    n->setLocalPosition(n->localPosition() - n->localRotation() * (n->localScale() * look.center()));
  }
  if (seen) {
    // It flies from where it lay to its slot, so the player sees where it went.
    eng::Vec3 end = n->localPosition();
    eng::Vec3 start = slot->inverseTransformPoint(eng::Vec3(from.x, from.y, n->position().z));
    CP::StartCoroutine2(this, FlyToSlot(start, end, n->localScale()));
  }
}

eng::Routine DragableSimple::FlyToSlot(eng::Vec3 from, eng::Vec3 to, eng::Vec3 scale) {
  constexpr float kSeconds = 0.45f;
  eng::Ref<eng::Node> n(node());
  eng::Ref<eng::Node> slot(n ? n->parent() : nullptr);
  for (float t = 0; n && slot && n->parent() == slot.get() && t < kSeconds;) {
    float f = t / kSeconds;
    float e = 1 - (1 - f) * (1 - f);  // fast at first, settling into the slot
    n->setLocalPosition(eng::lerp(from, to, e));
    n->setLocalScale(scale * (1.6f - 0.6f * e));
    co_await eng::nextFrame();
    t += world() ? world()->deltaTime() : kSeconds;
  }
  // Left where it belongs even when the flight was cut short (the item taken back meanwhile
  // leaves it alone).
  if (n && slot && n->parent() == slot.get()) {
    n->setLocalPosition(to);
    n->setLocalScale(scale);
  }
}

eng::Routine DragableSimple::Hlinv() {
  for (int a = 0; a <= 5; ++a) {
    Inventory* inv = Global::Inventory.get();
    if (inv && inv->node()) {
      eng::Node* bar = inv->node();
      for (size_t i = 0; i < bar->childCount(); ++i) {
        eng::Node* slot = bar->child(i);
        if (slot->childCount() == 0) continue;
        DragableSimple* item = Inventory::ItemOf(slot);
        eng::Color c = a % 2 == 0 ? Inventory::kRed
                       : item && item->select ? Inventory::kYellow
                                              : inv->orig;
        inv->SetSlotColor(slot, c);
      }
    }
    if (a < 5) co_await eng::waitSeconds(0.5);
  }
  co_await eng::nextFrame();
}

}  // namespace game
