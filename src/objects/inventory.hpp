#pragma once
// The inventory bar of the level UI: its direct children are the slots, and a picked object
// sits in a slot as its first child. The first five slots take new items.
#include "engine/component.hpp"
#include "engine/math.hpp"

namespace eng {
class Node;
}

namespace game {

class DragableSimple;

class Inventory : public eng::BehaviourT<Inventory> {
 public:
  static constexpr int kSlots = 5;  // slots that take new items
  static inline const eng::Color kYellow{1.f, 0.92f, 0.016f, 1.f};
  static inline const eng::Color kRed{1.f, 0.f, 0.f, 1.f};
  static constexpr float kFrame = 7.f;  // width of the selected slot's frame, canvas units

  eng::Color orig{1.f};  // normal slot colour, from the first slot

  // Bound to the slots' clicks: selects the item of the slot just tapped, or deselects it when
  // it was the selected one. Ignored during a hint playback.
  void Select();
  // The same for a given slot.
  void SelectSlot(eng::Node* slot);
  // Clears every item's selection and gives every slot its normal colour.
  void Deselect();
  // The selected item's node; the bar's own node when nothing is selected.
  eng::Node* Selected();
  // Destroys every item now (the hint playback rebuilds the bar).
  void Clear();

  // The item a slot holds (its first child's object), or null.
  static DragableSimple* ItemOf(const eng::Node* slot);
  // Background colour of a slot: its image's colour (orig for a slot without an image).
  eng::Color SlotColor(const eng::Node* slot) const;
  void SetSlotColor(eng::Node* slot, const eng::Color& c);
  // Draws the slot as a frame (selected) or as its plain translucent square.
  void SetSlotFrame(eng::Node* slot, bool on);

  void start() override;
};

}  // namespace game
