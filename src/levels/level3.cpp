// Level 3: the coastal village. Keys open chests and light the lantern rows that lead from
// quarter to quarter: the square by the beach, the other quarter behind the barrier, the island
// with the house, the inner yard and the closed quarter. On the way: five figure puzzles of
// sliding pieces, a board of twenty-four buttons, three origami figures, drawers, levers, six
// discs in the house wall and a bell rung five times.
#include "levels/level3.hpp"

#include "camera/camera_controller.hpp"
#include "camera/pov.hpp"
#include "engine/types.hpp"
#include "engine/world.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/sfx.hpp"
#include "levels/level_needs.hpp"
#include "objects/dragable_simple.hpp"
#include "origami/origami.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/level_facts.hpp"
#include "util/utils.hpp"

namespace game {

namespace {
// Declares the names the level relies on, sets the level up and answers the player's actions
// through one table of rules. InteractionLevel hands a pair of nodes to kRules, whose rows match
// names, test a condition and run either a plain action or a routine that can wait. Init switches
// the later quarters off; keys and levers that reach a set angle then sink barriers, light lantern
// rows and call Reveal for the next quarter. ShowFrom starts the camera without holding a step up,
// while Tracked motions are awaited, so the order of the awaits sets the pace of a scene.
const bool kFacts = RegisterLevelFacts("Level3", {.shards = 3});

// Name fragments, not node names: Reveal matches them inside longer names, so "Other" covers
// pointOther1 as well as pointOtherGate. Init hides these quarters, and the rules that open the
// way turn them on again one at a time.
constexpr const char* kQuarters[] = {"Other", "Closed", "Inner", "Island"};

// Everything the rules below look up by name.
const bool kNeeds = RegisterLevelNeeds(
    "Level3",
    {.level = {{"View"}, {"LanternOn"}, {"Barier5_collider"}, Family("Lantern", 1, 27),
               {"lan2_uvplus"}, {"lan3_uvplus"}, {"lan4_uvplus"}, {"lan5_uvplus"},
               {"ocase1", NeedKind::Draggable, 1},
               {"ocase2", NeedKind::Draggable, 1}, {"ocase3", NeedKind::Turnable, 1},
               {"spo1"}, {"spo3"}, Family("Pleer", 1, 3, NeedKind::Trigger),
               Family("shard", 1, 3, NeedKind::Shard), {"finish", NeedKind::Trigger},
               {"Ckey1", NeedKind::Pickable}, {"Ckey2", NeedKind::Pickable},
               {"Ckey3", NeedKind::Pickable}, {"Ckey8", NeedKind::Pickable},
               {"Ckey9", NeedKind::Pickable}, {"Ckey10", NeedKind::Pickable},
               {"Ckey11", NeedKind::Pickable}, Family("Ckeyg", 1, 4, NeedKind::Pickable),
               {"Chole1", NeedKind::Trigger}, {"Chole2", NeedKind::Trigger},
               {"Chole3", NeedKind::Trigger}, {"Chole8", NeedKind::Trigger},
               {"Chole9", NeedKind::Trigger}, {"Chole10", NeedKind::Trigger},
               {"Chole11", NeedKind::Trigger}, Family("Choleg", 1, 4, NeedKind::Trigger),
               {"Case1"}, {"Case2"}, {"Case3"}, {"Case8"}, {"Case9"}, {"Case10"}, {"Case11"},
               {"Case21"}, {"CaseBox1"}, {"Caseg4"}, {"CaseRomb"}, {"fcase"},
               {"Jkey1", NeedKind::Pickable}, {"Jhole", NeedKind::Trigger}, {"Jdoor"},
               {"Meye2", NeedKind::Pickable}, {"Meye2pos", NeedKind::Trigger}, {"Meye1"},
               {"Meye2pos2", NeedKind::Trigger}, {"Rych1"}, {"Rych21"},
               {"c5dcp1", NeedKind::Pickable}, {"c5pos", NeedKind::Trigger},
               {"Feye1", NeedKind::Button}, {"splate1", NeedKind::Button},
               Family("Jbutton", 1, 24, NeedKind::Button), {"Shkaf2"},
               Family("Sharnir", 5, 7), Family("ResetFigure", 5, 7, NeedKind::Turnable, 2),
               Family("origamiFigure", 5, 7), {"Cpuzzle"}, {"Cplate"}, {"cbox1"},
               Family("yashik", 1, 3, NeedKind::Draggable, 1),
               {"hammer", NeedKind::Turnable, 1}, {"kolokol", NeedKind::Turnable},
               {"lestnica"}, {"hblocker"}, {"Rychag1", NeedKind::Turnable, 2},
               {"Rychag2", NeedKind::Turnable, 2}, {"Rychag5", NeedKind::Turnable, 2},
               {"Rychag6", NeedKind::Turnable, 2}, {"Rychag8", NeedKind::Turnable, 2},
               {"Rychag45", NeedKind::Turnable, 2}, {"Rychag55", NeedKind::Turnable, 2},
               {"Rychag56", NeedKind::Turnable, 2}, {"liana1"}, {"Board5"}, {"toprot1"},
               {"Gateb1"}, {"doorLeft"}, {"doorRight"}, {"Barier1"}, {"Barier2"}, {"Ogr1"},
               {"bridgeRock1"}, {"Islandpov"}, {"WallDoorLeft"}, {"WallDoorRight"},
               Family("drot", 1, 6, NeedKind::Turnable, 3)},
     .points = {"pointStart", "pointBeach", "pointCorner", "pointGate1", "pointOther1",
                "pointOther2", "pointOther3", "pointOtherGate", "pointIsland", "pointHouse",
                "pointInner1", "pointInner2", "pointClosed1", "pointClosed2"},
     .cutscenes = {"csFlyCam", "csVillageLife", "csTakeMirror"},
     .sounds = {"unlock", "drop", "mech", "drag", "set", "bigmech", "bell", "stinger1",
                "stinger2", "gong", "move", "stone", "click"}});

bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}
}  // namespace

// --- the level's own operations ---

eng::Node* Level3::Place(const std::string& name) const {
  if (Global::Points)
    if (eng::Node* p = Global::Points->findChild(name)) return p;
  return BN(name);
}

// The name is taken by value so that the coroutine frame owns its copy; a reference could outlive
// the caller's temporary string. With no camera or no such place the routine ends at once, and the
// awaiting step simply goes on.
eng::Routine Level3::FlyTo(std::string point) {
  eng::Node* p = Place(point);
  if (!Global::CC || !p) co_return;
  co_await CP::StartCoroutine2(Global::CC.get(), Global::CC->Fly(p));
}

eng::Routine Level3::Show(std::string from, std::string to, float sec, float pan, bool back) {
  eng::Ref<CameraController> cc(Global::CC.get());
  if (!cc) co_return;
  co_await CP::StartCoroutine2(cc.get(), cc->Show(Place(from), Place(to), sec, pan, back));
}

// The show runs on the camera controller as a coroutine of its own, so the caller can start moving
// things while the camera is already looking. Use Show instead where the next step must wait for
// the camera, as finish does before it ends the level.
void Level3::ShowFrom(const std::string& from, const std::string& to, float sec, float pan,
                      bool back) {
  if (Global::CC)
    CP::StartCoroutine2(Global::CC.get(), Global::CC->Show(Place(from), Place(to), sec, pan, back));
}

// Looks at the flag once a frame. The key scenes await this before a cutscene, because the show
// they began with ShowFrom may still be running when their own motions are over.
eng::Routine Level3::NoShow() {
  while (Global::CC && Global::CC->inshow) co_await eng::nextFrame();
}

eng::Routine Level3::Tracked(eng::Routine r) {
  co_await CP::StartCoroutine2(this, std::move(r));
}

// Two places are searched: the direct children of Points for the bare fragment, and the whole
// Level tree for the fragment plus "pov". Reveal("Island") therefore turns on pointIsland and
// Islandpov, but not pointHouse, whose name holds no quarter's fragment.
void Level3::Reveal(const std::string& quarter, bool on) {
  if (Global::Points)
    for (const auto& p : Global::Points->children())
      if (contains(p->name, quarter)) p->setActive(on);
  if (Global::Level)
    Global::Level->visit([&](eng::Node& n) {
      if (contains(n.name, quarter + "pov")) n.setActive(on);
    });
}

// The lid's name comes from the key's number, so Ckey9 opens Case9. At an angle other than exactly
// 180 nothing is touched and false comes back, which lets callers tie the completed task to the
// result.
bool Level3::OpenCase(eng::Node* t1) {
  if (GetAngle(t1) != 180) return false;
  Lock(t1);
  OpenCase2("Case" + std::to_string(Utils::GetNums(t1->name)), 3);
  return true;
}

// Does not wait: the camera's show and the lid's swing both run on after the return, so a step
// that needs the lid open must add its own wait. A null lid is ignored, and without the View node
// the lid still opens, just unseen.
void Level3::OpenCase2(eng::Node* t, float d) {
  if (!t) return;
  Lock(t);
  PlaySfx("unlock");
  if (VV) {
    VV->setPositionAndRotation(t->position(), t->rotation());
    // From the lid's own pose the viewpoint goes d back along its right axis and d along its up
    // axis, so d = 3 puts it about 4.2 from the lid. The axes are read before the lid starts to
    // turn. VV is one node shared by the lids, so a later call moves it.
    VV->setPosition(VV->position() - d * t->right() + d * t->up());
    if (Global::CC)
      CP::StartCoroutine2(Global::CC.get(), Global::CC->Show(VV.get(), t, 4, 1, true));
  }
  // The turn is multiplied onto the present rotation, so it is 170 degrees about the lid's own z
  // axis however the chest stands. A second call would add another 170, which is one reason the
  // lid is locked first.
  CP::StartCoroutine2(this, RotateTo2(t, t->localRotation() * eng::eulerToQuat({0, 0, -170}), 1));
}

// The quick flag skips the shape test but not the need for an Origami component: a null or plain
// node is not done in either mode.
bool Level3::FigureDone(eng::Node* piece) const {
  auto* o = piece ? piece->get<Origami>() : nullptr;
  return o && (Global::quick || o->CheckShape());
}

// --- start, opening, drags ---

void Level3::Init() {
  // These names are the ones the rules pass to CompleteTask, some of them built from a number,
  // such as "keytri2" or "origami1". A renamed task has to change in both places.
  TasksFromArray({"keysunduk1", "keylantern1", "figpuzzle1", "figpuzzle2", "figpuzzle3",
                  "keylantern2", "figpuzzle4", "keysunduk2", "origami1", "keysunduk3",
                  "keylantern3", "keylantern4", "keytri1", "keytri2", "puzbuttons", "origami2",
                  "figpuzzle5", "keytri3", "keylantern5", "openinner", "openclosed", "origami3",
                  "openhouse", "housedoor", "kolokol"});
  // Stays off until the island key turns it on; the lever Rychag45 later sinks it to open the way
  // to the house.
  if (eng::Node* b = BN("Barier5_collider")) b->setActive(false);
  VV = BN("View");
  // The first row is lanterns 1 to 5. The later rows follow on without gaps as keys are turned: 6
  // to 9, 10 to 13, 14 to 17, 18 to 22 and 23 to 27.
  CP::StartCoroutine2(this, Lanterns(1, 5, true));
  for (int k = 2; k <= 5; ++k)
    if (eng::Node* uv = BN("lan" + std::to_string(k) + "_uvplus")) uv->setActive(false);
  for (const char* q : kQuarters) Reveal(q, false);
  Povs = {"pointStart-pointBeach",     "pointStart-pointCorner",    "pointStart-pointGate1",
          "pointGate1-pointBeach",     "pointGate1-pointCorner",    "pointGate1-pointOther1",
          "pointOther1-pointOther2",   "pointOther2-pointOther3",   "pointOther1-pointOther3",
          "pointOther3-pointOtherGate", "pointOtherGate-pointIsland", "pointIsland-pointHouse",
          "pointGate1-pointInner1",    "pointStart-pointInner1",    "pointInner1-pointInner2",
          "pointInner2-pointClosed1",  "pointClosed1-pointClosed2"};
  // "pointHouse" contains none of the quarter fragments, so the loop above leaves it alone and it
  // is hidden by itself. It comes back when the six discs open the house wall, not when the island
  // is revealed.
  if (eng::Node* house = Place("pointHouse")) house->setActive(false);
  // Each of these is freed by the viewer of the same number, once its show is over.
  Dslock("ocase1");
  Dslock("ocase2");
  Dslock("ocase3");
  for (const char* spo : {"spo1", "spo3"})
    if (eng::Node* n = BN(spo)) n->setActive(false);
}

void Level3::First() { Cutscene::Play("csFlyCam", false); }

// Works while the node is being dragged: a turn that is not allowed is taken back with UnRotate,
// and an allowed one is passed on to coupled nodes with AlsoRotate.
void Level3::DragUpdate(eng::Node* t) {
  if (!t) return;
  const std::string& name = t->name;
  if (name == "kolokol") {
    // Rung by its hammer only.
    UnRotate(t);
  } else if (contains(name, "qua") || contains(name, "jua")) {
    // A rope chain turns from its first link; each further link by half the one before.
    if (Utils::GetNums(name) != 1) {
      // A further link cannot be turned by hand; its motion comes from the first link alone.
      UnRotate(t);
      return;
    }
    const std::string base = Utils::ClearNums(name);
    // The factor is halved after each call, so link 2 gets 0.5, link 3 gets 0.25 and link 8 gets
    // 1/128. A first link turned by 64 degrees thus moves link 2 by 32 and link 8 by half a
    // degree.
    float f = 0.5f;
    for (int k = 2; k <= 8; ++k, f *= 0.5f) AlsoRotate(t, base + std::to_string(k), f);
  } else if (contains(name, "bridgeRock")) {
    // A rock the camera stands on keeps still.
    for (POV* p : t->getAllInChildren<POV>(true))
      if (auto* c = p->node()->get<eng::Collider>(); c && !c->enabled()) {
        // One occupied point of view below the rock is enough to take the turn back; the search
        // goes through everything under it, as points may sit at different depths.
        UnRotate(t);
        return;
      }
  }
}

// --- the rules ---

namespace {
using level3::Stem;

// Waits for the viewer's show to end before freeing the reward. The viewer's number picks it:
// ocase3 turns and needs the rotating unlock, the other two slide. Number 2 has no spo node to
// switch on, which is why it is left out at the end.
eng::Routine viewer(Level3& s, Hit h) {
  co_await CP::StartCoroutine2(&s, s.IPleerShow(h.t2, false));
  const int n = h.n2();
  const std::string oc = "ocase" + std::to_string(n);
  if (n == 3)
    s.Dsunlock_r(oc);
  else
    s.Dsunlock_d(oc);
  if (n != 2)
    if (eng::Node* spo = s.BN("spo" + std::to_string(n))) spo->setActive(true);
}

// The show is awaited, so EndLevel comes after the camera has finished looking at the exit.
eng::Routine finish(Level3& s, Hit) {
  PlaySfx("stinger2");
  co_await s.Show("pointHouse", "finish", 3, 2, false);
  s.EndLevel();
}

// "Ckey2" fits "Chole2", "Ckeyg3" fits "Choleg3".
bool keyFitsHole(Level3&, const Hit& h) {
  // Dropping the four letters of "Ckey" leaves "2" or "g3" to put after "Chole". The rule has
  // already matched that prefix, so substr cannot start past the end of the name.
  return h.t2 && h.t2->name == "Chole" + h.t1->name.substr(4);
}

// The same item, Meye2, also fits Meye2pos2 in the case; the two rules tell the uses apart by the
// target alone.
eng::Routine eyeInStatue(Level3& s, Hit h) {
  s.SetObjFromInv(h.t1, h.t2);
  s.Lock(h.t2);
  s.ShowFrom("pointStart", "Meye1", 3, 1, true);
  PlaySfx("mech");
  if (eng::Node* m = s.BN("Meye1"))
    co_await s.Tracked(s.RotateTo2(m, m->localRotation() * eng::eulerToQuat({0, 180, 0}), 2));
}

// OpenCase2 returns while the lid is still moving, so the fixed pause after it gives the lid time
// to swing clear before Rych21 rises out of the case.
eng::Routine eyeInCase(Level3& s, Hit h) {
  s.SetObjFromInv(h.t1, h.t2);
  s.Lock(h.t2);
  co_await eng::waitSeconds(1);
  s.OpenCase2("Case21", 3);
  co_await eng::waitSeconds(2);
  co_await s.Tracked(s.MoveTo(s.BN("Rych21"), {0, 0.5f, 0}, 2));
}

// The missing piece of the fifth figure goes into its slot, then lies on the board with the
// others and slides like them.
void lastPiece(Level3& s, const Hit& h) {
  eng::Node* piece = h.t1;
  s.SetObjFromInv(piece, h.t2);
  // The lift is applied before the change of parent, so it is measured in the space of the parent
  // the piece has at this moment, not in the board's.
  piece->setLocalPosition(piece->localPosition() + eng::Vec3(0, 0.02f, 0));
  // The board is two levels above the slot. If either level is absent the piece keeps its present
  // parent.
  eng::Node* board = h.t2->parent() ? h.t2->parent()->parent() : nullptr;
  if (board) piece->setParent(board, true);
  s.Lock(h.t2);
  if (auto* d = piece->get<DragableSimple>()) {
    // The piece came from the inventory, so its kind of handling has to be changed to dragging.
    // This and InitThis must follow setParent, since the track is taken from the parent found
    // then.
    d->dtype = DragableSimple::DType::isDragable;
    // Its track is the board it now lies on: without it the piece could not move.
    d->InitThis();
    d->tm = 0;
  }
}

// Serves two rules: the plank Feye1 falls down and along negative z, the plates fall straight
// down. The lock comes after the awaited fall.
eng::Routine drop(Level3& s, Hit h) {
  PlaySfx("drop");
  eng::Vec3 by = h.t1->name == "Feye1" ? eng::Vec3(0, -1, -1) : eng::Vec3(0, -1.5f, 0);
  co_await s.Tracked(s.MoveTo(h.t1, by, 1));
  s.Lock(h.t1);
}

// Keeps one drawer open at a time. The rule runs this when the touched drawer stands at 1; with
// yashik1 also at 1, pulling yashik2 out sends yashik1 back to 0. Drawers not fully out are left
// where they are.
void drawers(Level3& s, const Hit& h) {
  const std::string base = Stem(h.t1->name);
  for (int k = 1; k <= 3; ++k) {
    eng::Node* other = s.BN(base + std::to_string(k));
    if (!other || other == h.t1 || s.GetPos(other) != 1) continue;
    PlaySfx("drag", 0.5f);
    s.SetPos(other, 0, 2);
  }
}

// A row of lanterns lit one by one, then the sign at its end that shows where to go next.
eng::Routine lightRow(Level3& s, int from, int to, std::string sign) {
  co_await s.Tracked(s.Lanterns(from, to, false));
  PlaySfx("click");
  if (eng::Node* uv = s.BN(sign)) uv->setActive(true);
}

// Angles are compared exactly, so a lever counts as thrown at 45 and a key as turned at 180, with
// no tolerance for positions close by.
bool at45(Level3& s, const Hit& h) { return s.GetAngle(h.t1) == 45; }
bool at180(Level3& s, const Hit& h) { return s.GetAngle(h.t1) == 180; }

eng::Routine vines(Level3& s, Hit h) {
  s.Lock(h.t1);
  s.ShowFrom("pointOther3", "liana1", 3, 1, true);
  PlaySfx("stinger2");
  co_await s.Tracked(s.MoveTo(s.BN("liana1"), {0, -5, 0}, 2));
}

// Barier5_collider was switched on by the island key; here it sinks by 7. The task is completed
// after the motion, not when the lever is thrown.
eng::Routine houseBarrier(Level3& s, Hit h) {
  s.Lock(h.t1);
  s.ShowFrom("pointIsland", "Barier5_collider", 3, 1, true);
  PlaySfx("gong");
  co_await s.Tracked(s.MoveTo(s.BN("Barier5_collider"), {0, -7, 0}, 2));
  s.CompleteTask("openhouse");
}

// Runs for either lever and locks the one just thrown before testing both. With Rychag55 at 45 and
// Rychag56 at 0 it stops there; throwing Rychag56 later passes the test, so the order of the two
// does not matter. The new minimum angle of 80 is the very angle the bell rule waits for, so the
// two numbers must change together.
eng::Routine hammerBlocker(Level3& s, Hit h) {
  s.Lock(h.t1);
  if (s.GetAngle("Rychag55") != 45 || s.GetAngle("Rychag56") != 45) co_return;
  s.ShowFrom("pointClosed2", "hblocker", 5, 1, true);
  PlaySfx("move");
  co_await s.Tracked(s.MoveTo(s.BN("hblocker"), {0, -6, 0}, 2));
  // The hammer can now swing back far enough to strike.
  if (eng::Node* hm = s.BN("hammer"))
    if (auto* d = hm->get<DragableSimple>()) d->minAngle = 80;
}

// Reveal waits for the gate to sink, so the inner points do not appear while the way is still
// shut.
eng::Routine innerGate(Level3& s, Hit h) {
  s.Lock(h.t1);
  s.ShowFrom("pointStart", "Gateb1", 3, 1, true);
  PlaySfx("move");
  co_await s.Tracked(s.MoveTo(s.BN("Gateb1"), {-0.4f, -6, 0}, 2));
  s.Reveal("Inner");
  s.CompleteTask("openinner");
}

eng::Routine turnTop(Level3& s, Hit h) {
  s.Lock(h.t1);
  s.ShowFrom("pointOther2", "Board5", 4, 1, true);
  PlaySfx("move");
  if (eng::Node* top = s.BN("toprot1"))
    co_await s.Tracked(s.RotateTo2(top, top->localRotation() * eng::eulerToQuat({0, 180, 0}), 2));
}

// Case3 is opened by this lever, not by Ckey3: that key lights lanterns and sinks a barrier
// instead of calling OpenCase.
void caseLever(Level3& s, const Hit& h) {
  s.Lock(h.t1);
  PlaySfx("unlock");
  s.OpenCase2("Case3", 1.5f);
}

// Both leaves are started without waiting, so they swing together to fixed local rotations of 100
// and -100 degrees. Unlike at the inner gate, the quarter is revealed while the doors are still
// moving.
void closedDoors(Level3& s, const Hit& h) {
  s.Lock(h.t1);
  PlaySfx("unlock");
  s.ShowFrom("pointInner2", "doorLeft", 3, 2, true);
  CP::StartCoroutine2(&s, s.RotateTo2(s.BN("doorLeft"), eng::eulerToQuat({0, 100, 0}), 1));
  CP::StartCoroutine2(&s, s.RotateTo2(s.BN("doorRight"), eng::eulerToQuat({0, -100, 0}), 1));
  s.Reveal("Closed");
  s.CompleteTask("openclosed");
}

// OpenCase tests the angle, locks the key and starts the lid; false ends the step before a task is
// completed. Ckey8 has more to do: after two seconds for the lid, Rych1 rises from the chest, and
// its task is completed after that.
eng::Routine chestKey(Level3& s, Hit h) {
  if (!s.OpenCase(h.t1)) co_return;
  const std::string& k = h.t1->name;
  if (k == "Ckey1") s.CompleteTask("keysunduk1");
  if (k == "Ckey9") s.CompleteTask("keysunduk3");
  if (k == "Ckey8") {
    co_await eng::waitSeconds(2);
    co_await s.Tracked(s.MoveTo(s.BN("Rych1"), {0, 0.5f, 0}, 2));
    s.CompleteTask("keysunduk2");
  }
}

// The key is locked by OpenCase, so after the row is lit. OpenCase reads the angle again at that
// point, and the chest and the task both depend on the key still standing at 180.
eng::Routine lanternKey2(Level3& s, Hit h) {
  s.ShowFrom("Chole2", "Case2", 8, 1, true);
  co_await lightRow(s, 6, 9, "lan2_uvplus");
  if (s.OpenCase(h.t1)) s.CompleteTask("keylantern1");
}

// Opens the other quarter, step by step: lanterns 10 to 13, the barrier sinks, the sign lights,
// the points appear. The cutscene waits for the show begun at the top, so the two do not compete
// for the camera.
eng::Routine lanternKey3(Level3& s, Hit h) {
  s.Lock(h.t1);
  s.ShowFrom("pointStart", "lan3_uvplus", 6, 1, true);
  co_await s.Tracked(s.Lanterns(10, 13, false));
  PlaySfx("gong");
  co_await s.Tracked(s.MoveTo(s.BN("Barier1"), {0, -7, 0}, 2));
  PlaySfx("click");
  if (eng::Node* uv = s.BN("lan3_uvplus")) uv->setActive(true);
  s.Reveal("Other");
  s.CompleteTask("keylantern2");
  co_await s.NoShow();
  Cutscene::Play("csVillageLife", false);
}

// The gate stones by the bridge sink and the rhomb case turns before the fourth row lights.
eng::Routine rockGate(Level3& s) {
  // Each motion is awaited, so the stones are down before CaseRomb starts its quarter turn, and
  // both are finished before lanternRowKey lights the lanterns.
  PlaySfx("bigmech");
  co_await s.Tracked(s.MoveTo(s.BN("Ogr1"), {0, -2, 0}, 2));
  PlaySfx("stone");
  if (eng::Node* r = s.BN("CaseRomb"))
    co_await s.Tracked(s.RotateTo2(r, r->localRotation() * eng::eulerToQuat({0, -90, 0}), 2));
}

// Keys that light a row of lanterns and then open the chest at the row's end.
struct LanternRow {
  const char* key;
  const char* from;  // the show looks from here toward `look`
  const char* look;
  // Length of the show, which runs beside the motions below it; a row with extra motion needs a
  // longer one, as 14 against 10 shows.
  float sec;
  // Both ends belong to the row: 14 to 17 is four lanterns, and the next row starts at 18.
  int first, last;
  const char* sign;
  const char* chest;
  const char* task;
  eng::Routine (*before)(Level3&);  // what moves before the row lights, if anything
};

// A further key of this kind needs just a row here: the rule's condition and its steps both find
// their data through lanternRowOf.
const LanternRow kLanternRows[] = {
    {"Ckey10", "pointOther1", "bridgeRock1", 14, 14, 17, "lan4_uvplus", "Case10", "keylantern3",
     rockGate},
    {"Ckey11", "pointOther3", "Lantern21", 10, 18, 22, "lan5_uvplus", "Case11", "keylantern4",
     nullptr},
};

// Doubles as the rule's test, where null means "not such a key", and as the lookup for the steps.
const LanternRow* lanternRowOf(const eng::Node* key) {
  if (key)
    for (const LanternRow& r : kLanternRows)
      if (key->name == r.key) return &r;
  return nullptr;
}

eng::Routine lanternRowKey(Level3& s, Hit h) {
  // The dereference relies on the rule's condition, which has already found a row for this same
  // node. The row lives in a constant table, so the reference stays good across the waits.
  const LanternRow& r = *lanternRowOf(h.t1);
  s.Lock(h.t1);
  s.ShowFrom(r.from, r.look, r.sec, 1, true);
  if (r.before) co_await r.before(s);
  co_await lightRow(s, r.first, r.last, r.sign);
  co_await eng::waitSeconds(1);
  s.OpenCase2(r.chest, 1.5f);
  s.CompleteTask(r.task);
}

// The barrier sinks first and then lanterns 23 to 27 light up. Switching on Barier5_collider
// leaves the house closed off, although the island around it is now revealed.
eng::Routine islandKey(Level3& s, Hit h) {
  s.Lock(h.t1);
  s.ShowFrom("pointOtherGate", "Lantern27", 6, 1, true);
  PlaySfx("gong");
  co_await s.Tracked(s.MoveTo(s.BN("Barier2"), {0, -7, 0}, 2));
  co_await s.Tracked(s.Lanterns(23, 27, false));
  PlaySfx("click");
  if (eng::Node* b = s.BN("Barier5_collider")) b->setActive(true);
  s.Reveal("Island");
  s.CompleteTask("keylantern5");
  co_await s.NoShow();
  Cutscene::Play("csTakeMirror", false);
}

// Each key completes its own task, Ckeyg2 giving "keytri2", and the chest waits for the last of
// the three. The angles are read afresh on each call, so the keys can be turned in whatever order
// the player likes.
void triangleKey(Level3& s, const Hit& h) {
  s.Lock(h.t1);
  s.CompleteTask("keytri" + std::to_string(h.n1()));
  for (const char* k : {"Ckeyg1", "Ckeyg2", "Ckeyg3"})
    if (s.GetAngle(k) != 180) return;
  s.OpenCase2("Caseg4", 1.5f);
}

eng::Routine smallDoorKey(Level3& s, Hit h) {
  s.Lock(h.t1);
  PlaySfx("unlock");
  s.ShowFrom("pointClosed2", "Jdoor", 3, 1, true);
  co_await s.Tracked(s.RotateTo2(s.BN("Jdoor"), eng::eulerToQuat({0, -20, 0}), 1));
}

// Ignores which disc was turned and reads the whole set: discs 1 to 3 must stand at 90 and discs 4
// to 6 at 270, exactly.
bool discsSet(Level3& s, const Hit&) {
  for (int k = 1; k <= 6; ++k)
    if (s.GetAngle("drot" + std::to_string(k)) != (k <= 3 ? 90 : 270)) return false;
  return true;
}

// The flight is awaited so that the camera is in place before the wall opens. The two halves then
// slide 2.8 apart from the middle at the same time, and the house point is turned on without
// waiting for them.
eng::Routine houseWall(Level3& s, Hit) {
  PlaySfx("mech");
  co_await s.FlyTo("pointIsland");
  CP::StartCoroutine2(&s, s.MoveTo2(s.BN("WallDoorLeft"), {0, 0, 2.8f}, 2));
  CP::StartCoroutine2(&s, s.MoveTo2(s.BN("WallDoorRight"), {0, 0, -2.8f}, 2));
  s.LockAll("WallDoorLeft");
  s.LockAll("WallDoorRight");
  s.Lock("Islandpov");
  s.CompleteTask("housedoor");
  if (eng::Node* house = s.Place("pointHouse")) house->setActive(true);
}
}  // namespace

// A key passes through two rows: an On::Use row puts Ckey2 into Chole2, and an On::Self row reacts
// when the key is later turned to 180. The catch-all On::Use row stands after those for particular
// items and must stay behind them. Names that begin alike, such as Rychag5 and Rychag55 or Ckey1
// and Ckey10, are matched with Is, because Contains would mix them up.
const Rules<Level3> Level3::kRules{
    {.name = "shard viewers", .t2 = Is({"Pleer1", "Pleer2", "Pleer3"}), .steps = viewer},
    {.name = "finish", .t2 = Is("finish"), .steps = finish, .then = Then::Stop()},
    // An item used on something.
    {.name = "key into its hole", .on = On::Use, .t1 = StartsWith("Ckey"), .holds = keyFitsHole,
     .act = [](Level3& s, const Hit& h) { s.SetKey(h.t1, h.t2, 1); }},
    {.name = "small door key", .on = On::Use, .t1 = Is("Jkey1"), .t2 = Is("Jhole"),
     .act = [](Level3& s, const Hit& h) { s.SetKey(h.t1, h.t2, 0); }},
    {.name = "eye into the statue", .on = On::Use, .t1 = Is("Meye2"), .t2 = Is("Meye2pos"),
     .steps = eyeInStatue},
    {.name = "last figure piece", .on = On::Use, .t1 = Is("c5dcp1"), .t2 = Is("c5pos"),
     .act = lastPiece},
    {.name = "eye into the case", .on = On::Use, .t1 = Is("Meye2"), .t2 = Is("Meye2pos2"),
     .steps = eyeInCase},
    {.name = "nothing else to use", .on = On::Use, .then = Then::Done()},
    // An object pressed, turned or slid.
    {.name = "loose plank", .on = On::Self, .t1 = Is("Feye1"), .steps = drop},
    {.name = "loose plate", .on = On::Self, .t1 = Contains("splate"), .steps = drop},
    {.name = "button board", .on = On::Self, .t1 = Contains("Jbutton"), .steps = level3::ButtonBoard},
    {.name = "figure reset", .on = On::Self, .t1 = Contains("ResetFigure"),
     .act = [](Level3& s, const Hit& h) { s.ResetOri(h.t1); }},
    {.name = "origami", .on = On::Self, .t1 = Contains("origami"), .steps = level3::Figure},
    {.name = "figure puzzles", .on = On::Self, .t1 = Contains("dcp"), .steps = level3::FigurePuzzle},
    {.name = "drawers", .on = On::Self, .t1 = Contains("yashik"),
     .holds = [](Level3& s, const Hit& h) { return s.GetPos(h.t1) == 1; }, .act = drawers},
    {.name = "bell", .on = On::Self, .t1 = Is("hammer"),
     .holds = [](Level3& s, const Hit& h) { return s.GetAngle(h.t1) == 80; },
     .steps = level3::Bell},
    {.name = "vines lever", .on = On::Self, .t1 = Is("Rychag5"), .holds = at45, .steps = vines},
    {.name = "house barrier lever", .on = On::Self, .t1 = Is("Rychag45"), .holds = at45,
     .steps = houseBarrier},
    {.name = "hammer blocker levers", .on = On::Self, .t1 = Is({"Rychag55", "Rychag56"}),
     .holds = at45, .steps = hammerBlocker},
    {.name = "inner gate lever", .on = On::Self, .t1 = Is("Rychag6"), .holds = at45,
     .steps = innerGate},
    {.name = "top lever", .on = On::Self, .t1 = Is("Rychag1"), .holds = at45, .steps = turnTop},
    {.name = "case lever", .on = On::Self, .t1 = Is("Rychag2"), .holds = at45, .act = caseLever},
    {.name = "closed quarter lever", .on = On::Self, .t1 = Is("Rychag8"), .holds = at45,
     .act = closedDoors},
    {.name = "chest keys", .on = On::Self, .t1 = Is({"Ckey1", "Ckey9", "Ckey8"}), .holds = at180,
     .steps = chestKey},
    {.name = "lantern row keys", .on = On::Self,
     .holds = [](Level3& s, const Hit& h) { return lanternRowOf(h.t1) && at180(s, h); },
     .steps = lanternRowKey},
    {.name = "lantern key 2", .on = On::Self, .t1 = Is("Ckey2"), .holds = at180,
     .steps = lanternKey2},
    {.name = "barrier key", .on = On::Self, .t1 = Is("Ckey3"), .holds = at180,
     .steps = lanternKey3},
    {.name = "island key", .on = On::Self, .t1 = Is("Ckeyg4"), .holds = at180,
     .steps = islandKey},
    {.name = "triangle keys", .on = On::Self, .t1 = Is({"Ckeyg1", "Ckeyg2", "Ckeyg3"}),
     .holds = at180, .act = triangleKey},
    {.name = "small door", .on = On::Self, .t1 = Is("Jkey1"), .holds = at180,
     .steps = smallDoorKey},
    {.name = "house discs", .on = On::Self, .t1 = Contains("drot"), .holds = discsSet,
     .steps = houseWall},
};

eng::Routine Level3::InteractionLevel(eng::Node* t1, eng::Node* t2) {
  return kRules.Run(*this, t1, t2);
}

PAPER_REGISTER(Level3) { t.base("LevelScript"); }

}  // namespace game
