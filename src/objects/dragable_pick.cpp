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
    eng::prefs().setInt(w->sceneName() + "." + n->name, 1);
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
  n->layer = eng::layerByName("UI");
  // Slot units are the slot's own size (a slot is scaled to its width in pixels), so the item
  // keeps its world size counted in slot units rather than in screen pixels.
  eng::Vec3 size = n->lossyScale();
  n->setParent(slot, true);
  n->setLocalScale(size);
  n->setLocalEulerAngles({45, 45, 90});
  n->setLocalPosition({0, 0, -25});
  auto* mf = n->get<eng::MeshFilter>();
  const eng::Mesh* mesh = mf ? mf->mesh.get() : nullptr;
  if (!mesh) return;  // nothing to size: the icon keeps its scale
  float e = Utils::getMaxElement(mesh->bounds.extents());
  if (e > 0) n->setLocalScale(n->localScale() * (0.5f / (e * 1.4142135f)));
  // The mesh centre, not the node's origin, sits at (0, 0, -25).
  n->setLocalPosition(n->localPosition() -
                      n->localRotation() * (n->localScale() * mesh->bounds.center()));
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
