// Level 1: the paper shore. A chest with a golden key, a slider tablet, two cylinders that lower
// the bridge, a super cube on the hill, a wall of twelve buttons with three doors, three rotors
// in the shed that start the mill wheel and light the lanterns, the first origami figure and
// the gate.
#include <array>

#include "camera/camera_controller.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/sfx.hpp"
#include "levels/level_needs.hpp"
#include "levels/level_rules.hpp"
#include "levels/level_script.hpp"
#include "objects/dragable_simple.hpp"
#include "origami/origami.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/level_facts.hpp"

namespace game {

namespace {
const bool kFacts = RegisterLevelFacts("Level1", {.shards = 2});

// Everything the rules below look up by name.
const bool kNeeds = RegisterLevelNeeds(
    "Level1",
    {.level = {{"Pleer1", NeedKind::Trigger},
               {"Pleer2", NeedKind::Trigger},
               {"ocase1", NeedKind::Draggable, 1},
               {"ocase2", NeedKind::Draggable, 1},
               {"spo1"},
               {"spo2"},
               Family("PButton", 1, 10, NeedKind::Button),
               {"PButton11", NeedKind::Pickable},
               Family("PButton", 12, 12, NeedKind::Button),
               {"Pplace11", NeedKind::Trigger},
               {"WallDoorRight1"},
               {"WallDoorRight2"},
               {"WallDoorLeft"},
               Family("Rota", 1, 3, NeedKind::Turnable, 2),
               {"CubeRot"},
               {"MWheel"},
               {"GateHole1", NeedKind::Trigger},
               {"Cylinder1", NeedKind::Turnable, 2},
               {"Cylinder2", NeedKind::Turnable, 2},
               {"blockpa", NeedKind::Turnable, 1},
               {"Boat", NeedKind::Turnable, 1},
               {"Byashik", NeedKind::Draggable, 1},
               {"Bcover", NeedKind::Draggable, 1},
               Family("Scube", 1, 3, NeedKind::Turnable, 3),
               Family("SSlider", 1, 3, NeedKind::Draggable, 1),
               {"SuperCube"},
               {"PointSuperC", NeedKind::PointOfView},
               {"PointZoomcube", NeedKind::PointOfView},
               {"Tablet", NeedKind::Draggable, 1},
               Family("TabletSlider", 1, 4, NeedKind::Draggable, 2),
               {"PointZoomtab", NeedKind::PointOfView},
               {"GKey1", NeedKind::Pickable},
               {"GKey2", NeedKind::Pickable},
               {"SundukHole1", NeedKind::Trigger},
               {"LanternOn"},
               {"Lantern1"},
               {"origamiFigure1"},
               {"ResetFigure1", NeedKind::Turnable, 2},
               {"shard1", NeedKind::Shard},
               {"shard2", NeedKind::Shard}},
     .points = {"pointSaray", "pointWheel", "pointGate", "pointBeach", "pointStart", "pointBridge",
                "pointHill", "pointSunduk", "pointEnd"},
     .clips = {"mwheel_rotate", "hwall_move", "sdoor_open", "bridge_move", "supercube_move",
               "tablet_rotate", "sunduk_open", "gate_open", "origami1_end", "walldoor2_open",
               "walldoor1_open", "walldoor_open"},
     .cutscenes = {"csAfterCrash", "csGirlWalk", "csGirlShowPath"},
     .sounds = {"unlock", "mech", "bigmech", "stinger1"}});

void playClip(const std::string& clip) {
  if (Global::Animator) Global::Animator->play(clip);
}

// Null when the points or that point are absent. Given to show as its target, null is not an
// error: the camera then keeps the starting point's own orientation.
eng::Node* point(const std::string& name) {
  return Global::Points ? Global::Points->findChild(name) : nullptr;
}

// A camera show from `from` toward `to` (null: in the point's own orientation), waited for.
// Names by value: a routine outlives the caller's temporaries.
eng::Routine show(std::string from, eng::Node* to, float sec, float pan, bool back) {
  eng::Node* a = point(from);
  if (Global::CC && a)
    co_await CP::StartCoroutine2(Global::CC.get(), Global::CC->Show(a, to, sec, pan, back));
}

eng::Routine fly(std::string to) {
  eng::Node* p = point(to);
  if (Global::CC && p) co_await CP::StartCoroutine2(Global::CC.get(), Global::CC->Fly(p));
}

// The wall of buttons: which stage applies follows from where the two right doors stand (open
// past x = -7), so a restored level resumes at its stage.
struct ButtonStage {
  // Both must match for the stage to apply. Door 2 opens first: solving the first stage plays
  // walldoor2_open, and the second stage then looks for false and true.
  bool door1Open, door2Open;
  unsigned pressed;  // bit n: button n is down, every other button up
  const char* clip;
};
// Button n sits at bit n, so bit 0 stays clear: buttons 1, 5, 9 and 10 give 2 + 32 + 512 + 1024 =
// 1570.
constexpr unsigned Down(std::initializer_list<int> buttons) {
  unsigned bits = 0;
  for (int b : buttons) bits |= 1u << b;
  return bits;
}
// The order is that of play, and the buttons routine takes the last entry for the final stage, so
// a new stage goes before it. Button 11 is in the first pattern, so the wall cannot be solved
// until that loose button has been set in.
constexpr std::array<ButtonStage, 3> kStages{{
    {false, false, Down({1, 2, 4, 5, 7, 9, 11, 12}), "walldoor2_open"},
    {false, true, Down({1, 5, 9, 10}), "walldoor1_open"},
    {true, true, Down({2, 5, 7, 9, 11}), "walldoor_open"},
}};
constexpr float kDoorOpenX = -7;
}  // namespace

// The puzzles open the shore in steps: the cylinders lower the bridge and activate pointBridge,
// the wall of buttons activates pointSaray, the rotors start the wheel, and the gate key ends the
// level. Progress is read back from the nodes (door positions, angles, stops, pressed buttons)
// instead of being held in members, so a new rule's condition should be something a restored level
// still shows.
class Level1 : public eng::ComponentT<Level1, LevelScript> {
 public:
  void Init() override {
    // Each of the ten tasks is completed by one rule below, but the names do not follow the nodes:
    // the rule for Cylinder1 and Cylinder2 completes "circles", the rotors complete "cylinders",
    // and "boat" is completed by Byashik, not by Boat.
    TasksFromArray({"boat", "goldenkey", "sliders", "circles", "supercube", "puzzlebutton",
                    "walldoor", "cylinders", "origami1", "finalkey"});
    for (const char* n : {"PointZoomtab", "PointSuperC", "LanternOn", "spo1", "spo2"})
      if (eng::Node* t = BN(n)) t->setActive(false);
    // These two gate the map: the cylinders switch on pointBridge, the last stage of the wall
    // pointSaray.
    for (const char* n : {"pointBridge", "pointSaray"})
      if (eng::Node* p = point(n)) p->setActive(false);
    // Across the river only by the bridge, into the shed only from the yard, out only through
    // the gate: a named point is reached only by the moves listed with it.
    Povs.clear();
    // Pairs each name with those after it, so no pair appears twice and no point is paired with
    // itself: a, b, c gives a-b, a-c and b-c.
    auto linkAll = [this](std::initializer_list<const char*> group) {
      for (auto a = group.begin(); a != group.end(); ++a)
        for (auto b = a + 1; b != group.end(); ++b) Povs.push_back(std::string(*a) + "-" + *b);
    };
    // Six names give 15 pairs and the next five give 10. The two groups share pointBridge alone,
    // so while it is inactive nothing leads across; another shared name would open a second way
    // over.
    linkAll({"pointStart", "pointSunduk", "pointBeach", "pointRiver", "pointWheel", "pointBridge"});
    linkAll({"pointBridge", "pointHill", "pointWall", "pointGate", "pointSaray"});
    Povs.insert(Povs.end(), {"pointSaray-pointShed", "pointGate-pointEnd"});
    Dslock("Pleer1");
    Dslock("ocase1");
    Dslock("ocase2");
  }

  void First() override { Cutscene::Play("csAfterCrash", false); }

  void ProcessTrigger(const std::string& name, float speed) override {
    if (name != "mwheel" || !Global::Animator) return;
    // The wheel gets layer 1, apart from the clips that playClip starts without a layer, so a
    // later door clip does not take its place.
    Global::Animator->setLayer("mwheel_rotate", 1);
    Global::Animator->play("mwheel_rotate", 1);
    // The lit lanterns are copies made while the level ran: a restored level lights them again.
    if (speed == 0 && !BN("LanternOn1")) CP::StartCoroutine2(this, Lanterns(1, 100, true));
  }

  // Scube3 is turned along with either of the others, in opposite senses, while dragging Scube3
  // moves no other cube here. So it has to be put right last: correcting Scube1 or Scube2
  // afterwards would shift it again.
  void DragUpdate(eng::Node* t) override {
    if (!t) return;
    if (t->name == "Scube1") AlsoRotate(t, "Scube3", -1);
    if (t->name == "Scube2") AlsoRotate(t, "Scube3", 1);
  }

  eng::Routine InteractionLevel(eng::Node* t1, eng::Node* t2) override;

  // A door that is not found counts as closed. The limit itself is closed too: x = -7.5 is open,
  // -7 is not.
  bool DoorOpen(const std::string& door) const {
    eng::Node* d = BN(door);
    return d && d->position().x < kDoorOpenX;
  }

  // The first stage whose doors stand as they do now and whose buttons are all as it asks.
  const ButtonStage* StageEntered() const {
    const bool door1 = DoorOpen("WallDoorRight1"), door2 = DoorOpen("WallDoorRight2");
    for (const ButtonStage& st : kStages) {
      if (st.door1Open != door1 || st.door2Open != door2) continue;
      // A button not yet set into the wall counts as released.
      unsigned down = 0;
      for (int b = 1; b <= 12; ++b)
        if (GetPress("PButton" + std::to_string(b))) down |= 1u << b;
      // The whole mask is compared, so one button too many fails just as one too few does: the
      // first pattern with button 3 also down gives null.
      return down == st.pressed ? &st : nullptr;
    }
    // Reached when door 1 is open and door 2 closed, a pair no stage has.
    return nullptr;
  }

  // The place in the list is the node's number: "Scube" with {270, 180, 90} asks for Scube1 at
  // 270, Scube2 at 180 and Scube3 at 90. The match is exact, and the first miss ends it.
  bool AllAt(const char* family, std::initializer_list<int> angles) const {
    int i = 1;
    for (int a : angles)
      if (GetAngle(family + std::to_string(i++)) != a) return false;
    return true;
  }

  bool AllPos(const char* family, std::initializer_list<int> positions) const {
    int i = 1;
    for (int p : positions)
      if (GetPos(BN(family + std::to_string(i++))) != p) return false;
    return true;
  }

 private:
  static const Rules<Level1> kRules;
};

namespace {
eng::Routine viewer(Level1& s, Hit h) {
  co_await CP::StartCoroutine2(&s, s.IPleerShow(h.t2, false));
  // One routine serves both viewers: the number comes from the viewer used, so Pleer2 unlocks
  // ocase2 and shows spo2.
  const std::string n = std::to_string(h.n2());
  s.Dsunlock_d("ocase" + n);
  if (eng::Node* spo = s.BN("spo" + n)) spo->setActive(true);
}

eng::Routine buttons(Level1& s, Hit) {
  const ButtonStage* st = s.StageEntered();
  // The rule has no condition of its own, so a press that completes no pattern ends here.
  if (!st) co_return;
  co_await eng::waitSeconds(0.5);
  if (st != &kStages.back()) {
    // The next pattern starts from a clear wall; without this, buttons 2, 4, 7, 11 and 12 of the
    // first would have to be released by hand for the second.
    for (int i = 1; i <= 12; ++i) s.SetPress("PButton" + std::to_string(i), false);
    playClip(st->clip);
    PlaySfx("unlock");
    co_return;
  }
  s.CompleteTask("walldoor");
  s.LockAll("WallDoorLeft");
  playClip(st->clip);
  PlaySfx("unlock");
  // Opens the way on: pointSaray was made inactive in Init, and pointShed is linked through it
  // alone.
  if (eng::Node* p = point("pointSaray")) p->setActive(true);
}

eng::Routine rotors(Level1& s, Hit) {
  s.CompleteTask("cylinders");
  s.LockAll("CubeRot");
  // Locked before the first show, so the rotors stay at 180 through the four camera shows that
  // follow.
  for (const char* r : {"Rota1", "Rota2", "Rota3"}) s.Lock(r);
  playClip("hwall_move");
  PlaySfx("mech");
  co_await show("pointSaray", nullptr, 2, 1, true);
  s.SetTrigger("mwheel");
  PlaySfx("bigmech");
  co_await show("pointWheel", s.BN("MWheel"), 4, 1, true);
  // Not awaited, so the lanterns light while the camera looks out from the gate.
  CP::StartCoroutine2(&s, s.Lanterns(1, 100, false));
  co_await show("pointGate", point("pointBeach"), 8, 1, true);
  playClip("sdoor_open");
  co_await show("pointGate", s.BN("GateHole1"), 2, 1, true);
}

eng::Routine cylinders(Level1& s, Hit) {
  s.CompleteTask("circles");
  s.LockAll("Cylinder1");
  s.Lock("Cylinder2");
  playClip("bridge_move");
  PlaySfx("bigmech");
  co_await show("pointStart", point("pointBridge"), 4, 1, true);
  // While inactive, the point still served as the target of the show; switching it on now joins
  // the two groups of Povs.
  if (eng::Node* p = point("pointBridge")) p->setActive(true);
}

eng::Routine superCube(Level1& s, Hit) {
  s.CompleteTask("supercube");
  PlaySfx("mech");
  co_await fly("pointHill");
  for (const char* c : {"Scube1", "Scube2", "Scube3"}) s.LockAll(c);
  s.Lock("SuperCube");
  s.Lock("PointZoomcube");
  // Not awaited, so the turn and the supercube_move clip run side by side.
  CP::StartCoroutine2(&s, s.RotateTo(s.BN("SuperCube"), -30, 1));
  playClip("supercube_move");
  if (eng::Node* p = s.BN("PointSuperC")) p->setActive(true);
}

eng::Routine tabletSliders(Level1& s, Hit) {
  for (int i = 1; i <= 4; ++i) s.Lock("TabletSlider" + std::to_string(i));
  s.CompleteTask("sliders");
  playClip("tablet_rotate");
  PlaySfx("mech");
  co_await fly("pointSunduk");
  s.Lock("PointZoomtab");
}

eng::Routine gate(Level1& s, Hit h) {
  s.Lock(h.t1);
  playClip("gate_open");
  PlaySfx("unlock");
  PlaySfx("stinger1");
  co_await show("pointGate", nullptr, 4, 1, true);
  // Passes false for back: the level ends at this view, so there is none to return to.
  co_await show("pointEnd", nullptr, 4, 1, false);
  s.EndLevel();
}

eng::Routine figure(Level1& s, Hit h) {
  // figureFolded has already found the Origami and its parent non-null on this piece; under
  // another condition this line would need its own tests.
  eng::Ref<eng::Node> root(h.t1->get<Origami>()->oparent);  // kept across the waits
  s.LockAll(root.get());
  co_await eng::waitSeconds(2);
  if (root) root->setActive(false);
  playClip("origami1_end");
  PlaySfx("mech");
  co_await eng::waitSeconds(2);
  Cutscene::Play("csGirlShowPath", false);
  s.CompleteTask("origami1");
}

// A key put into its lock turns half a turn about its shaft.
void keyInLock(Level1& s, const Hit& h) {
  s.SetObjFromInv(h.t1, h.t2);
  if (auto* ds = h.t1->get<DragableSimple>()) {
    ds->dtype = DragableSimple::DType::isRotable;
    // The end stop at 180 is the angle both key rules wait for, so a lower maxAngle would leave
    // chest and gate shut.
    ds->snap = 1;
    ds->minAngle = 0;
    ds->maxAngle = 180;
    ds->rotAxis = 0;
    ds->startLocalRotation = h.t1->localRotation();
  }
}

bool figureFolded(Level1&, const Hit& h) {
  Origami* o = h.t1->get<Origami>();
  return o && o->oparent && o->oparent->name.find("Figure1") != std::string::npos &&
         o->CheckShape();
}
}  // namespace

// Order matters. "items used" sends an item use past the rules for turning and dragging to "button
// into its place", so rules for using an item belong from there down. The jump goes by name, so
// the two must be renamed together.
const Rules<Level1> Level1::kRules{
    {.name = "shard viewer 1", .t2 = Is("Pleer1"), .steps = viewer},
    {.name = "shard viewer 2", .t2 = Is("Pleer2"), .steps = viewer},
    {.name = "items used", .on = On::Use, .then = Then::Skip("button into its place")},
    {.name = "wall of buttons", .t1 = Contains("PButton"), .steps = buttons},
    {.name = "rotors",
     .t1 = Contains("Rota"),
     .holds = [](Level1& s, const Hit&) { return s.AllAt("Rota", {180, 180, 180}); },
     .steps = rotors},
    {.name = "reset lever", .t1 = Contains("ResetFigure"),
     .act = [](Level1& s, const Hit& h) { s.ResetOri(h.t1); }},
    {.name = "cylinders",
     .t1 = Contains("Cylinder"),
     .holds = [](Level1& s, const Hit&) { return s.AllAt("Cylinder", {90, 90}); },
     .steps = cylinders},
    {.name = "block",
     .t1 = Is("blockpa"),
     .holds = [](Level1& s, const Hit& h) { return s.GetAngleSnap(h.t1) == 0; },
     .act =
         [](Level1& s, const Hit& h) {
           s.Lock(h.t1);
           // The start of a chain: the block frees Pleer1, whose viewer then unlocks ocase1.
           s.Dsunlock_t("Pleer1");
         }},
    {.name = "boat",
     .t1 = Is("Boat"),
     .holds = [](Level1& s, const Hit& h) { return s.GetAngle(h.t1) == 60; },
     .act =
         [](Level1& s, const Hit& h) {
           s.Lock(h.t1);
           Cutscene::Play("csGirlWalk", false);
         }},
    {.name = "chest drawer",
     .t1 = Is("Byashik"),
     .holds = [](Level1& s, const Hit& h) { return s.GetPos(h.t1) == 0; },
     .act =
         [](Level1& s, const Hit& h) {
           s.Lock(h.t1);
           s.CompleteTask("boat");
         }},
    {.name = "chest cover",
     .t1 = Is("Bcover"),
     .holds = [](Level1& s, const Hit& h) { return s.GetPos(h.t1) == 1; },
     .act = [](Level1& s, const Hit& h) { s.Lock(h.t1); }},
    {.name = "super cube turned",
     .t1 = Contains("Scube"),
     .holds = [](Level1& s, const Hit&) { return s.AllAt("Scube", {270, 180, 90}); },
     .act =
         [](Level1& s, const Hit&) {
           // This holds the cubes at their angles while the sliders may still be wrong; the next
           // rule reads the same angles again, so they must stay put.
           for (const char* c : {"Scube1", "Scube2", "Scube3"}) s.Lock(c);
         }},
    {.name = "super cube",
     .t1 = {NameMatch::How::Contains, {"SSlider", "Scube"}},
     .holds =
         [](Level1& s, const Hit&) {
           // Cubes and sliders can be finished in either order, which is why a move of either kind
           // leads to this test.
           return s.AllAt("Scube", {270, 180, 90}) && s.AllPos("SSlider", {1, 1, 1});
         },
     .steps = superCube},
    {.name = "tablet raised",
     .t1 = Is("Tablet"),
     .holds = [](Level1& s, const Hit& h) { return s.GetPos(h.t1) == 1; },
     .act =
         [](Level1& s, const Hit& h) {
           s.Lock(h.t1);
           if (eng::Node* p = s.BN("PointZoomtab")) p->setActive(true);
         }},
    {.name = "tablet sliders",
     .t1 = Contains("TabletSlider"),
     .holds = [](Level1& s, const Hit&) { return s.AllPos("TabletSlider", {0, 1, 2, 0}); },
     .steps = tabletSliders},
    {.name = "chest key",
     .t1 = Is("GKey1"),
     .holds = [](Level1& s, const Hit& h) { return s.GetAngle(h.t1) == 180; },
     .act =
         [](Level1& s, const Hit& h) {
           // Completed when the key is turned, whereas the gate's key completes its task on being
           // set in; turning that one ends the level.
           s.CompleteTask("goldenkey");
           s.Lock(h.t1);
           playClip("sunduk_open");
           PlaySfx("unlock");
         },
     .steps = [](Level1&, Hit) { return show("pointSunduk", nullptr, 1, 0, true); }},
    {.name = "gate key",
     .t1 = Is("GKey2"),
     .holds = [](Level1& s, const Hit& h) { return s.GetAngle(h.t1) == 180; },
     .steps = gate,
     .then = Then::Stop()},
    {.name = "origami figure", .t1 = Contains("origami"), .holds = figureFolded, .steps = figure},
    {.name = "button into its place",
     .on = On::Use,
     .t1 = Is("PButton11"),
     .t2 = Is("Pplace11"),
     .act =
         [](Level1& s, const Hit& h) {
           s.SetObjFromInv(h.t1, h.t2);
           if (auto* ds = h.t1->get<DragableSimple>()) {
             ds->dtype = DragableSimple::DType::isButton;
             // Set in released: the first pattern includes button 11, so the player still has to
             // press it.
             ds->press = false;
             ds->startLocalPosition = h.t1->localPosition();
           }
           s.Lock("Pplace11");
           s.CompleteTask("puzzlebutton");
         }},
    {.name = "key into the chest",
     .on = On::Use,
     .t1 = Is("GKey1"),
     .t2 = Is("SundukHole1"),
     .act = keyInLock},
    {.name = "key into the gate",
     .on = On::Use,
     .t1 = Is("GKey2"),
     .t2 = Is("GateHole1"),
     .act =
         [](Level1& s, const Hit& h) {
           s.CompleteTask("finalkey");
           // This just makes the key turnable; the gate opens in the rule "gate key", once the
           // angle is 180.
           keyInLock(s, h);
         }},
};

eng::Routine Level1::InteractionLevel(eng::Node* t1, eng::Node* t2) {
  return kRules.Run(*this, t1, t2);
}

PAPER_REGISTER(Level1) { t.base("LevelScript"); }

}  // namespace game
