// Level 0: the island. A chest with a key, an oar that turns to show the shard viewer, a case
// and a spyglass that ends the level.
#include "camera/camera_controller.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/sfx.hpp"
#include "levels/level_needs.hpp"
#include "levels/level_rules.hpp"
#include "levels/level_script.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/level_facts.hpp"

namespace game {

namespace {
const bool kFacts = RegisterLevelFacts("Level0", {.shards = 1});

// Everything the rules below look up by name.
const bool kNeeds = RegisterLevelNeeds(
    "Level0", {.level = {{"Pnt"},
                         {"veslo", NeedKind::Turnable, 2},
                         {"Pleer1", NeedKind::Trigger},
                         {"cbot", NeedKind::PointOfView},
                         {"ocase1", NeedKind::Draggable},
                         {"Dirs"},
                         {"Byashik", NeedKind::Draggable, 2},
                         {"ArrowQ"},
                         {"Key1", NeedKind::Pickable},
                         {"KeyHole1", NeedKind::Trigger},
                         {"Spyglass", NeedKind::Pickable},
                         {"Spy", NeedKind::Trigger},
                         {"shard1", NeedKind::Shard}},
               .points = {"pointIsland"},
               .effects = {"Spark"},
               .clips = {"boat", "arrowhint", "bottle", "kryshka"},
               .cutscenes = {"csIntro", "csEnd"},
               .sounds = {"metal", "unlock", "stinger1"}});
}  // namespace

// The chest at position 0 completes the first task, the key set into its hole the second, the key
// turned to 180 the third and the spyglass the fourth, after which the level ends. The oar is a
// side path: it brings out Pleer1, and showing that unlocks ocase1. The class holds no progress of
// its own; the rules read positions and angles from the nodes.
class Level0 : public eng::ComponentT<Level0, LevelScript> {
 public:
  // What is hidden or locked here comes back through a rule: cbot and Pleer1 through the oar,
  // ocase1 through the shard viewer, Pnt and Spark through the spyglass.
  void Init() override {
    TasksFromArray({"sunduk", "setkey", "openkey", "spyglass"});
    if (eng::Node* pnt = BN("Pnt")) pnt->setActive(false);
    if (Global::Effects)
      if (eng::Node* spark = Global::Effects->findChild("Spark")) spark->setActive(false);
    SetTrigger("boat");
    SetTrigger("arrowhint");
    SetTrigger("bottle");
    SetAngleSnap(BN("veslo"), 0);
    if (eng::Node* p = BN("Pleer1")) p->setActive(false);
    if (eng::Node* c = BN("cbot")) c->setActive(false);
    Dslock("ocase1");
  }

  void First() override { Cutscene::Play("csIntro", false); }

  void ProcessTrigger(const std::string& name, float /*speed*/) override {
    // The three known triggers get a layer each, so one clip does not replace another; any other
    // name gives 0 and is ignored.
    int layer = name == "boat" ? 1 : name == "arrowhint" ? 2 : name == "bottle" ? 3 : 0;
    if (layer == 0 || !Global::Animator) return;
    Global::Animator->setLayer(name, layer);
    Global::Animator->play(name, layer);
  }

  void update() override {
    // The direction hints go once the player has looked around.
    if (Global::CC && Global::CC->moved)
      if (eng::Node* dirs = BN("Dirs"); dirs && !dirs->pendingDestroy()) world()->destroy(dirs);
  }

  eng::Routine InteractionLevel(eng::Node* t1, eng::Node* t2) override;

 private:
  static const Rules<Level0> kRules;
};

namespace {
eng::Routine viewer(Level0& s, Hit h) {
  co_await CP::StartCoroutine2(&s, s.IPleerShow(h.t2, true));
  // Comes after the wait, so the case stays locked until the viewer has finished.
  s.Dsunlock_d("ocase1");
}

eng::Routine oar(Level0& s, Hit) {
  PlaySfx("metal");
  // Locked before the first wait, so the oar rests at snap 1 while the camera moves.
  s.Lock("veslo");
  eng::Ref<eng::Node> cbot(s.BN("cbot"));  // kept across the wait
  if (cbot) cbot->setActive(true);
  co_await eng::waitSeconds(1);
  if (Global::CC && cbot)
    co_await CP::StartCoroutine2(Global::CC.get(), Global::CC->Fly(cbot.get()));
  if (eng::Node* p = s.BN("Pleer1")) p->setActive(true);
  if (Global::CC) Global::CC->moved = false;
}

void keyIntoHole(Level0& s, const Hit& h) {
  s.SetObjFromInv(h.t1, h.t2);
  // A full turn with two stops, 0 and 180: starting at 360 (that is, 0), the key opens at 180
  // whichever way it is turned.
  if (auto* ds = h.t1->get<DragableSimple>()) {
    ds->dtype = DragableSimple::DType::isRotable;
    ds->snap = 2;
    // Equal limits mean the full turn here; the rule "key turned" relies on 180 being within
    // reach.
    ds->minAngle = 0;
    ds->maxAngle = 0;
    ds->Angle = 360;
    ds->rotAxis = 0;
    // Read after SetObjFromInv has put the key into the hole, so turning is measured from that
    // pose.
    ds->startLocalRotation = h.t1->localRotation();
  }
  s.CompleteTask("setkey");
}

eng::Routine spyglass(Level0& s, Hit h) {
  s.SetObjFromInv(h.t1, h.t2);
  if (auto* ds = h.t1->get<DragableSimple>()) ds->dtype = DragableSimple::DType::isNone;
  s.ForceCompleteTask("spyglass");
  co_await eng::waitSeconds(2);
  PlaySfx("stinger1");
  if (eng::Node* pnt = s.BN("Pnt")) pnt->setActive(true);
  if (Global::Effects)
    if (eng::Node* spark = Global::Effects->findChild("Spark")) spark->setActive(true);
  // Looked up after the two-second wait, not carried across it as a raw pointer; without the point
  // the camera show is skipped and the ending goes on.
  eng::Node* island = Global::Points ? Global::Points->findChild("pointIsland") : nullptr;
  if (Global::CC && island)
    co_await CP::StartCoroutine2(Global::CC.get(), Global::CC->Show(island, nullptr, 6, 0, false));
  Cutscene::Play("csEnd", false);
  // Play returns while the cutscene still runs, so EndLevel has to be held back until isPlaying
  // drops.
  co_await eng::waitWhile([] { return Cutscene::isPlaying; });
  s.EndLevel();
}
}  // namespace

// Order matters. An item use that no earlier rule takes ends at "nothing to use", before the chest
// rules. The key rule jumps over that entry to "chest", found by name, so renaming the chest rule
// means changing the Skip too. Setting the key in does not open the chest by itself: it starts at
// 360, and "key turned" asks for 180.
const Rules<Level0> Level0::kRules{
    {.name = "shard viewer", .t2 = Is("Pleer1"), .steps = viewer},
    {.name = "oar",
     .on = On::Self,
     .t1 = Is("veslo"),
     .holds = [](Level0& s, const Hit& h) { return s.GetAngleSnap(h.t1) == 1; },
     .steps = oar},
    {.name = "key into the keyhole",
     .on = On::Use,
     .t1 = Is("Key1"),
     .t2 = Is("KeyHole1"),
     .act = keyIntoHole,
     .then = Then::Skip("chest")},
    {.name = "spyglass",
     .on = On::Use,
     .t1 = Is("Spyglass"),
     .t2 = Is("Spy"),
     .steps = spyglass,
     .then = Then::Stop()},
    {.name = "nothing to use", .on = On::Use, .then = Then::Done()},
    {.name = "chest",
     .t1 = Is("Byashik"),
     .holds = [](Level0& s, const Hit& h) { return s.GetPos(h.t1) == 0; },
     .act =
         [](Level0& s, const Hit&) {
           s.Lock("Byashik");
           if (eng::Node* arrow = s.BN("ArrowQ")) s.world()->destroy(arrow);
           s.CompleteTask("sunduk");
         }},
    {.name = "key turned",
     .t1 = Is("Key1"),
     .holds = [](Level0& s, const Hit& h) { return s.GetAngle(h.t1) == 180; },
     .act =
         [](Level0& s, const Hit& h) {
           // The key is locked at 180 first, so it cannot be turned back while the clip plays.
           s.Lock(h.t1);
           if (Global::Animator) Global::Animator->play("kryshka");
           s.CompleteTask("openkey");
           PlaySfx("unlock");
         }},
};

eng::Routine Level0::InteractionLevel(eng::Node* t1, eng::Node* t2) {
  return kRules.Run(*this, t1, t2);
}

PAPER_REGISTER(Level0) { t.base("LevelScript"); }

}  // namespace game
