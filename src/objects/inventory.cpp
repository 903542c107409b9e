/*
 * Tracks which item of the inventory bar is selected. The select flag on the held object is what
 * counts, and the slot's colour and frame show it to the player. A tap goes through Select to
 * SelectSlot, which clears the whole bar before marking one slot, so two items are not left
 * selected. Resets paint slots with orig, so start has to read it from the first slot while that
 * still has its normal colour.
 */
#include "objects/inventory.hpp"

#include "engine/node.hpp"
#include "engine/types.hpp"
#include "engine/ui_events.hpp"
#include "engine/ui_widgets.hpp"
#include "engine/world.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/global.hpp"
#include "runtime/level_link.hpp"

namespace game {

void Inventory::start() {
  eng::Node* n = node();
  if (n && n->childCount() > 0) orig = SlotColor(n->child(0));
}

DragableSimple* Inventory::ItemOf(const eng::Node* slot) {
  if (!slot || slot->childCount() == 0) return nullptr;
  return slot->child(0)->get<DragableSimple>();
}

eng::Color Inventory::SlotColor(const eng::Node* slot) const {
  auto* img = slot ? slot->get<eng::Image>() : nullptr;
  return img ? img->color : orig;
}

void Inventory::SetSlotColor(eng::Node* slot, const eng::Color& c) {
  if (auto* img = slot ? slot->get<eng::Image>() : nullptr) img->color = c;
}

void Inventory::Select() {
  eng::World* w = world();
  eng::UIEvents* ui = w ? w->service<eng::UIEvents>() : nullptr;
  SelectSlot(ui ? ui->selected() : nullptr);
}

void Inventory::SelectSlot(eng::Node* slot) {
  if (level::Replaying()) return;
  if (!slot || slot->childCount() == 0) return;
  DragableSimple* item = ItemOf(slot);
  // Read before Deselect clears the flag, or a second tap on the selected slot would select it
  // again.
  bool was = item && item->select;
  Deselect();
  if (item) item->select = !was;
  SetSlotColor(slot, item && item->select ? kYellow : orig);
  SetSlotFrame(slot, item && item->select);
}

void Inventory::SetSlotFrame(eng::Node* slot, bool on) {
  // The selected slot is outlined rather than filled, so the item in it stays in sight.
  if (auto* img = slot ? slot->get<eng::Image>() : nullptr) img->frame = on ? kFrame : 0.f;
}

void Inventory::Deselect() {
  eng::Node* n = node();
  if (!n) return;
  for (const auto& slot : n->children()) {
    if (DragableSimple* item = ItemOf(slot.get())) item->select = false;
    SetSlotColor(slot.get(), orig);
    SetSlotFrame(slot.get(), false);
  }
}

eng::Node* Inventory::Selected() {
  eng::Node* n = node();
  if (!n) return nullptr;
  for (DragableSimple* d : n->getAllInChildren<DragableSimple>(false))
    if (d->select) return d->node();
  // The bar's node stands for "nothing selected", so callers compare the result with it instead of
  // testing for null.
  return n;
}

void Inventory::Clear() {
  eng::Node* n = node();
  eng::World* w = world();
  if (!n || !w) return;
  for (size_t i = 0; i < n->childCount(); ++i) {
    eng::Node* slot = n->child(i);
    // The item leaves its slot, not the bar, so the index stays valid. Slot colours and frames are
    // not reset.
    if (slot->childCount() > 0) w->destroyNow(slot->child(0));
  }
}

PAPER_REGISTER(Inventory) {
  t.method("Select", &Inventory::Select)
      .method("Deselect", &Inventory::Deselect)
      .method("Clear", &Inventory::Clear);
}

}  // namespace game
