// The inventory bar: selecting items by their slots, the selected item, and items leaving the
// bar for the scene.
#include "engine/ui_events.hpp"
#include "objects_fixture.hpp"
#include "state/recorder.hpp"

using namespace objtest;

namespace {
// item() builds things in the state a pick leaves them in, with the collider off and the layer set
// to "UI", but without the flight. Tests of an item leaving the bar can therefore check that both
// are put back.
class InventoryTest : public ObjectsTest {
 protected:
  Node* slot(int i) { return inv->node()->child(static_cast<size_t>(i)); }
  DragableSimple* item(int i, const std::string& name) {
    Node* n = slot(i)->createChild(name);
    n->add<BoxCollider>()->setEnabled(false);
    n->layer = layerByName("UI");
    return n->add<DragableSimple>();
  }
};
}  // namespace

TEST_F(InventoryTest, TappingSlotsMovesOrClearsTheSelection) {
  DragableSimple* a = item(0, "rope");
  DragableSimple* b = item(1, "knife");
  EXPECT_EQ(inv->Selected(), inv->node()) << "nothing selected: the bar itself";
  inv->SelectSlot(slot(0));
  EXPECT_TRUE(a->select);
  EXPECT_EQ(inv->SlotColor(slot(0)), Inventory::kYellow);
  EXPECT_EQ(inv->Selected(), a->node());

  // Selecting another filled slot moves the selection in one call: the old item loses its flag and
  // its slot goes back to orig.
  inv->SelectSlot(slot(1));
  EXPECT_FALSE(a->select);
  EXPECT_TRUE(b->select);
  EXPECT_EQ(inv->SlotColor(slot(0)), inv->orig);
  EXPECT_EQ(inv->SlotColor(slot(1)), Inventory::kYellow);

  inv->SelectSlot(slot(3));  // empty
  EXPECT_TRUE(b->select) << "an empty slot keeps the selection";

  inv->SelectSlot(slot(1));
  EXPECT_FALSE(b->select) << "tapping the selected item again deselects it";
  EXPECT_EQ(inv->SlotColor(slot(1)), inv->orig);
  EXPECT_EQ(inv->Selected(), inv->node());
}

TEST_F(InventoryTest, TheClickedSlotComesFromTheUiAndPlaybackIgnoresIt) {
  DragableSimple* a = item(2, "rope");
  w.ensureService<UIEvents>().setSelected(slot(2));
  inv->Select();
  EXPECT_TRUE(a->select);

  Node* rec = w.adopt(Node::create("rec"));
  Global::Recorder = rec->add<Recorder>();
  Global::Recorder->play = true;
  // The clicked slot is still slot 2, so without playback this second call would deselect the
  // rope; the flag staying set shows that the call was ignored.
  inv->Select();
  EXPECT_TRUE(a->select) << "a hint playback owns the bar";
}

TEST_F(InventoryTest, AnItemUsedOnAPlaceLeavesTheBarAndNoSlotStaysYellow) {
  DragableSimple* key = item(0, "key");
  inv->SelectSlot(slot(0));
  Node* place = level->createChild("hook");
  place->setPosition({1, 2, 3});
  // The scale of 2 shows that the item takes local scale 1 under its new parent, and so the
  // parent's size, while its position becomes that of the place.
  place->setLocalScale(Vec3(2.f));
  rules->SetObjFromInv(key->node(), place);
  Node* k = key->node();
  EXPECT_EQ(k->parent(), place);
  EXPECT_LT(glm::length(k->position() - Vec3(1, 2, 3)), 1e-5);
  EXPECT_EQ(k->localScale(), Vec3(1.f));
  EXPECT_TRUE(k->get<Collider>()->enabled());
  EXPECT_EQ(k->layer, layerByName("Default"));
  EXPECT_FALSE(key->select);
  // Checks the whole bar, because the item has already left the slot whose yellow has to be
  // cleared.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(inv->SlotColor(slot(i)), inv->orig) << "slot " << i;
  EXPECT_EQ(inv->Selected(), inv->node());
}

TEST_F(InventoryTest, AKeyTurnsBetweenItsTwoEnds) {
  DragableSimple* key = item(0, "key");
  Node* lock = level->createChild("lock");
  lock->add<BoxCollider>();
  lock->setPosition({0, 0, 5});
  rules->SetKey(key->node(), lock, 2);
  EXPECT_TRUE(rules->Locked(lock));
  EXPECT_EQ(key->dtype, DragableSimple::DType::isRotable);
  EXPECT_EQ(key->rotAxis, 2);
  // SetKey leaves the key with an arc of 0 to 180 and a single step, hence two points.
  key->GenSpoints();
  EXPECT_EQ(key->sPointsR, (std::vector<float>{0, 180}));
  // Writing Angle does not turn the node by itself; Rotate() applies it.
  key->Angle = 180;
  key->Rotate();
  EXPECT_EQ(rules->GetAngle(key->node()), 180);
}

TEST_F(InventoryTest, ClearDestroysTheItemsAtOnce) {
  item(0, "rope");
  item(4, "knife");
  inv->Clear();
  // No frame runs after Clear(), so a removal put off to the end of the frame would fail here.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(slot(i)->childCount(), 0u);
}
