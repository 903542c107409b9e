// Level 2's start, its opening and its rules, in the order the level is played.
#include "levels/level2.hpp"

#include "camera/camera_controller.hpp"
#include "engine/animation.hpp"
#include "engine/physics.hpp"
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
// The bool is there to make the call run: its initialiser registers the level while the program's
// statics are set up, before any code asks for it. The language doesn't fix the order against
// statics in other source files, so the call must not lean on them. The two shards counted here
// are shard1 and shard2 in the list below.
const bool kFacts = RegisterLevelFacts("Level2", {.shards = 2});

// Names the scene objects, places, clips, cutscenes and sounds that Init and the rules look up by
// string, so a renamed or added object has to be changed here too. A Family spans a prefix and a
// number range: Family("Orot1", 2, 3) stands for Orot12 and Orot13. Orot11 is left out of it
// because that gear starts as an item to pick up, not as something to turn.
const bool kNeeds = RegisterLevelNeeds(
    "Level2",
    {.level = {{"LanternOn"}, Family("Lantern", 1, 32),
               {"PointO4", NeedKind::PointOfView}, MadeAtStart({"PointFigure4"}),
               {"Yapov", NeedKind::PointOfView}, {"PointJ", NeedKind::PointOfView},
               {"PointJ2", NeedKind::PointOfView}, {"wellarea"},
               {"Orotp", NeedKind::Turnable, 4}, Family("Orot", 1, 3, NeedKind::Turnable, 4),
               {"Orot11", NeedKind::Pickable}, Family("Orot1", 2, 3, NeedKind::Turnable, 4),
               Family("Orot2", 1, 3, NeedKind::Turnable, 4),
               Family("Orot3", 1, 3, NeedKind::Turnable, 4), {"Orot", NeedKind::Turnable, 4},
               {"Orot1p", NeedKind::Turnable, 4}, {"Orot2p", NeedKind::Turnable, 4},
               {"Orot3p", NeedKind::Turnable, 4}, {"Orot11p", NeedKind::Turnable, 4},
               {"Orot12p", NeedKind::Turnable, 4}, {"Orot13p", NeedKind::Turnable, 4},
               {"Orot21p", NeedKind::Turnable, 4}, {"Orot22p", NeedKind::Turnable, 4},
               {"Orot23p", NeedKind::Turnable, 4}, {"Orot31p", NeedKind::Turnable, 4},
               {"Orot32p", NeedKind::Turnable, 4}, {"Orot33p", NeedKind::Turnable, 4},
               {"Orpos", NeedKind::Trigger}, {"Opuzzle"},
               {"ocase1", NeedKind::Turnable, 1}, {"ocase2", NeedKind::Turnable, 1}, {"spo1"}, {"spo2"},
               {"Pleer1", NeedKind::Trigger}, {"Pleer2", NeedKind::Trigger},
               {"shard1", NeedKind::Shard}, {"shard2", NeedKind::Shard},
               {"Piece3", NeedKind::Pickable}, {"Pplace", NeedKind::Trigger},
               Family("Piece", 1, 4), Family("Rchecker", 1, 4), Family("Rfin", 1, 4), {"Rselector"},
               {"Rotor1", NeedKind::Turnable, 4}, {"Rswitch1", NeedKind::Turnable, 1},
               {"Rswitch2", NeedKind::Turnable, 1}, {"Rpuzzle"},
               {"GKey1", NeedKind::Pickable}, {"GKey2", NeedKind::Pickable},
               {"GKey3", NeedKind::Pickable}, {"Jkey1", NeedKind::Pickable},
               {"SundukHole1", NeedKind::Trigger}, {"SundukHole2", NeedKind::Trigger},
               {"GateHole1", NeedKind::Trigger}, {"Jhole", NeedKind::Trigger},
               {"Zkey", NeedKind::Pickable}, Family("Zpos", 1, 3, NeedKind::Trigger),
               Family("Zslider", 1, 3, NeedKind::Draggable, 1), {"Zhint"}, {"Tabl"},
               Family("Kkey", 1, 5, NeedKind::Pickable), Family("Kpos", 1, 5, NeedKind::Trigger),
               Family("Frot", 1, 3, NeedKind::Turnable, 4), {"Krot1", NeedKind::Turnable, 4},
               {"Krot2", NeedKind::Turnable, 4}, {"Gateb1"},
               Family("Crot", 1, 4, NeedKind::Turnable, 4), {"Cpuzzle"}, {"Closer1"},
               Family("Jbutton", 1, 20, NeedKind::Button), {"ResetJ", NeedKind::Turnable, 2},
               {"Bdoor"}, Family("ResetFigure", 2, 4, NeedKind::Turnable, 2),
               Family("Sharnir", 2, 4), Family("origamiFigure", 2, 4),
               {"SecretDoor", NeedKind::Turnable, 1}, {"Shkaf3", NeedKind::Draggable, 1},
               {"Cube30"}, {"Fdoor"}, {"Jdoor"}, {"Kryshka1"}, {"Kryshka2"}, {"Sunduk1"},
               {"Sunduk2"}, {"Rych"}, {"Rychag1", NeedKind::Turnable, 2},
               {"Rychag2", NeedKind::Turnable, 2}, {"Shkaf"}, {"Shkaf2"},
               {"doorLeft"}, {"doorRight"}, {"GrassE"}},
     .points = {"pointStart", "pointShkaf", "pointWell", "pointDown", "pointStairs", "pointHatch",
                "pointNora", "pointOri", "pointHill", "pointEnd"},
     .clips = {"cyleff_rot", "hatch_open"},
     .cutscenes = {"csFlyCam", "csGirlFlower", "csVillager1"},
     .sounds = {"mech", "unlock", "move", "stinger2", "stone", "water", "bigmech", "creak"}});

// Six steps of the dial lock at the gate: step t turns Krot2 when t is even, Krot1 when odd.
constexpr int kDialSteps[6] = {270, 180, 180, 0, 90, 270};

// One gear and the snap position it must rest at, as read back by GetAngleSnap.
struct GearSnap {
  const char* name;
  int snap;
};
// One entry for the centre Orot, three for Orot1 to Orot3 and nine for Orot11 to Orot33, which
// makes 13. gearsSolved needs every entry to match at the same moment, so the gears may be set in
// any order and one wrong gear holds the puzzle shut.
constexpr GearSnap kGearSolution[13] = {
    {"Orot", 1},   {"Orot1", 1},  {"Orot11", 3}, {"Orot12", 3}, {"Orot13", 0},
    {"Orot2", 3},  {"Orot21", 1}, {"Orot22", 0}, {"Orot23", 1}, {"Orot3", 3},
    {"Orot31", 3}, {"Orot32", 1}, {"Orot33", 1}};

// Started tracked and waited for.
eng::Routine tracked(Level2& s, eng::Routine r) { co_await CP::StartCoroutine2(&s, std::move(r)); }

// Turns a placed object into something the player can rotate between minAngle and maxAngle. The
// node's present rotation is stored as its starting pose, so call this after SetObjFromInv has put
// the item in place; called earlier, it would record the pose the item had before. A null node, or
// one without DragableSimple, is left alone.
void makeTurnable(eng::Node* t, int snap, float minAngle, float maxAngle) {
  auto* ds = t ? t->get<DragableSimple>() : nullptr;
  if (!ds) return;
  ds->dtype = DragableSimple::DType::isRotable;
  ds->snap = snap;
  ds->minAngle = minAngle;
  ds->maxAngle = maxAngle;
  ds->rotAxis = 0;
  ds->startLocalRotation = t->localRotation();
}

// Any folded part leads to the same answer, because the part's Origami is traced to its root.
// Gives null when the hit has no first node or that node carries no Origami.
Origami* figureOf(const Hit& h) {
  Origami* o = h.t1 ? h.t1->get<Origami>() : nullptr;
  return o ? o->Root() : nullptr;
}

// Matches by substring, so "Figure2" accepts a root named origamiFigure2. The name is tested
// before CheckShape, so the shape is examined only for the figure the rule asks about.
bool figureDone(const Hit& h, const char* figure) {
  Origami* root = figureOf(h);
  return root && root->node()->name.find(figure) != std::string::npos && root->CheckShape();
}

// A finished figure: its paper and its reset lever go still, the figure is put away and its
// hinge opens what it kept.
eng::Routine putAwayFigure(Level2& s, Hit h, const std::string& task) {
  // Relies on the rule's figureDone test, which has already shown that figureOf(h) isn't null. The
  // task string is taken by reference through several waits; that holds because callers co_await
  // this call directly, which keeps their temporary string alive until it finishes.
  eng::Ref<eng::Node> figure(figureOf(h)->node());
  // The number in the figure's name picks its companions: 2 gives ResetFigure2 and Sharnir2.
  const std::string n = std::to_string(Utils::GetNums(figure->name));
  s.CompleteTask(task);
  // Lever and paper are locked before the two-second pause, so the finished figure can't be reset
  // or refolded while it is still on view.
  s.LockAll("ResetFigure" + n);
  s.LockAll(figure.get());
  co_await eng::waitSeconds(2);
  // The node is tested again because two seconds have passed since it was looked up.
  if (figure) figure->setActive(false);
  PlaySfx("mech");
  co_await tracked(s, s.RotateTo2(s.BN("Sharnir" + n), eng::eulerToQuat({0, -180, 0}), 2));
}

// Stops at the first button that is up, so true means that Jbutton1 to Jbutton20 are down
// together.
bool allPressed(Level2& s) {
  for (int k = 1; k <= 20; ++k)
    if (!s.GetPress("Jbutton" + std::to_string(k))) return false;
  return true;
}

// The step of the dial lock the gate waits for: the first not yet done.
int dialStep(const Level2& s) {
  // Progress is kept in triggers named Krot0 to Krot5, which count steps and are not the dials
  // Krot1 and Krot2. With Krot0 and Krot1 set, for example, the answer is 2. dialStepDone sets
  // Krot0 to Krot4 only, so once step 5 is reached the answer stays 5.
  for (int k = 0; k < 6; ++k)
    if (!s.GetTrigger("Krot" + std::to_string(k))) return k;
  return 0;
}

// Orot11 must first be rotatable, which happens when the rule for the last gear puts it on its
// axle. Without that test, the loose gear's own snap value could count towards the solution. After
// that, the first gear off its position ends the check.
bool gearsSolved(Level2& s) {
  eng::Node* placed = s.BN("Orot11");
  auto* ds = placed ? placed->get<DragableSimple>() : nullptr;
  if (!ds || ds->dtype != DragableSimple::DType::isRotable) return false;
  for (const GearSnap& g : kGearSolution)
    if (s.GetAngleSnap(g.name) != g.snap) return false;
  return true;
}

// Waits for the shard's show to end before opening anything. The number of the viewer used then
// chooses the pair: Pleer1 unlocks ocase1 and switches on spo1, both of which Init had closed off.
eng::Routine viewer(Level2& s, Hit h) {
  co_await CP::StartCoroutine2(&s, s.IPleerShow(h.t2, false));
  const std::string n = std::to_string(h.n2());
  s.Dsunlock_r("ocase" + n);
  if (eng::Node* spot = s.BN("spo" + n)) spot->setActive(true);
}

// Task numbers run one behind the figures: Figure2 completes origami1, Figure3 origami2 and
// Figure4 origami3. Only this figure also lights lanterns, and it does so once the hinge has
// finished turning.
eng::Routine figure2(Level2& s, Hit h) {
  co_await putAwayFigure(s, h, "origami1");
  s.ShowFrom("pointOri", "Lantern17", 4, 1, true);
  co_await tracked(s, s.Lanterns(16, 19, false));
}
eng::Routine figure3(Level2& s, Hit h) { co_await putAwayFigure(s, h, "origami2"); }
eng::Routine figure4(Level2& s, Hit h) { co_await putAwayFigure(s, h, "origami3"); }

// The flight to pointOri is awaited, so the camera is there before the door starts to move. Bdoor
// is locked before its two-second move, which keeps the solved buttons from being pressed again
// meanwhile.
eng::Routine buttonsSolved(Level2& s, Hit) {
  co_await s.FlyTo("pointOri");
  PlaySfx("unlock");
  PlaySfx("move");
  s.CompleteTask("buttons");
  s.LockAll("Bdoor");
  co_await tracked(s, s.MoveTo(s.BN("Bdoor"), {0, -5.5f, 0}, 2));
}

// The steps run one after another: Fdoor moves for two seconds, lanterns 13 to 15 are lit, and
// only then do the points and places hidden by Init appear. The player is therefore not offered
// pointOri or pointHill while the door is still moving. Points of view are found with BN, places
// with Place.
eng::Routine spiralOpen(Level2& s, Hit) {
  PlaySfx("move");
  s.CompleteTask("spiralpuzzle");
  s.LockAll("Cube30");
  s.ShowFrom("pointShkaf", "Fdoor", 5, 1, true);
  co_await tracked(s, s.MoveTo(s.BN("Fdoor"), {0, -6, 0}, 2));
  co_await tracked(s, s.Lanterns(13, 15, false));
  for (const char* n : {"PointJ", "PointJ2"})
    if (eng::Node* p = s.BN(n)) p->setActive(true);
  for (const char* n : {"pointOri", "pointHill"})
    if (eng::Node* p = s.Place(n)) p->setActive(true);
}

// Cpuzzle is locked first so the rings stay solved during the waits. Yapov, hidden by Init, is
// switched on last, after lanterns 2 to 7 and the move of Closer1.
eng::Routine ringsOpen(Level2& s, Hit) {
  s.CompleteTask("circles1");
  PlaySfx("mech");
  s.LockAll("Cpuzzle");
  s.ShowFrom("Cpuzzle", "Yapov", 8, 25, true);
  co_await tracked(s, s.Lanterns(2, 7, false));
  co_await tracked(s, s.MoveTo(s.BN("Closer1"), {0, -0.5f, 0}, 1));
  if (eng::Node* p = s.BN("Yapov")) p->setActive(true);
}

// Rswitch2 is sent back to 0 without waiting, so it can be pulled to 90 again. With no piece
// selected that is all that happens. Otherwise the piece turns a further 90 degrees about x from
// its present rotation, and the puzzle is checked only after that turn has ended.
eng::Routine rotorTurn(Level2& s, Hit h) {
  CP::StartCoroutine2(&s, s.RotateTo(h.t1, 0, 1));
  if (!s.SelectedPiece()) co_return;
  if (eng::Node* piece = s.RotorPieceToTurn())
    co_await tracked(s, s.RotateTo2(piece, piece->localRotation() * eng::eulerToQuat({90, 0, 0}), 1));
  CP::StartCoroutine2(&s, s.CheckRpuzzle());
}

// Takes the first of Piece1 to Piece4 that overlaps the selector and hangs it under Rselector, so
// at most one piece comes out per pull. If none overlaps, nothing changes. The move of -0.1 along
// x is the counterpart of the +0.1 in pieceBack.
void pieceOut(Level2& s, const Hit&) {
  eng::Node* selector = s.BN("Rselector");
  for (int k = 1; k <= 4; ++k) {
    eng::Node* p = s.BN("Piece" + std::to_string(k));
    if (!p || !s.Insect(selector, p)) continue;
    p->setParent(selector, true);
    CP::StartCoroutine2(&s, s.MoveTo(p, {-0.1f, 0, 0}, 1));
    return;
  }
}

// The rule has already made sure that a piece is selected. If another piece overlaps the selector,
// the routine ends before reparenting or moving anything, so the piece stays out. Otherwise it
// goes back under Rotor1, to turn with it, and the puzzle is checked once the move is complete.
eng::Routine pieceBack(Level2& s, Hit) {
  eng::Ref<eng::Node> p(s.SelectedPiece());
  eng::Node* selector = s.BN("Rselector");
  for (int k = 1; k <= 4; ++k) {
    eng::Node* other = s.BN("Piece" + std::to_string(k));
    if (other && other != p.get() && s.Insect(selector, other)) co_return;  // its place is taken
  }
  p->setParent(s.BN("Rotor1"), true);
  co_await tracked(s, s.MoveTo(p.get(), {0.1f, 0, 0}, 1));
  CP::StartCoroutine2(&s, s.CheckRpuzzle());
}

// A key turned to open: it stays, the lock clicks and the camera shows what it opened.
void keyOpened(Level2& s, const Hit& h, const char* task, const char* from, const char* to) {
  // Locking comes first: the rule fires when the key reads 180, and a key still free to move could
  // be turned away and back to fire it again.
  s.Lock(h.t1);
  PlaySfx("unlock");
  s.CompleteTask(task);
  s.ShowFrom(from, to, 3, 1, true);
}

eng::Routine lanternKey(Level2& s, Hit h) {
  keyOpened(s, h, "lanternkey", "pointHill", "Jdoor");
  co_await tracked(s, s.RotateTo2(s.BN("Jdoor"), eng::eulerToQuat({0, -20, 0}), 1));
}

// The lid's turn is awaited before Sunduk2 rises, so the contents don't come up through a closed
// lid. triangleKey keeps the same order with Kryshka2 and Rych.
eng::Routine squareKey(Level2& s, Hit h) {
  keyOpened(s, h, "squarekey", "pointHatch", "Sunduk1");
  co_await tracked(s, s.RotateTo2(s.BN("Kryshka1"), eng::eulerToQuat({0, 0, -170}), 1));
  co_await tracked(s, s.MoveTo(s.BN("Sunduk2"), {0, 0.5f, 0}, 1));
}

eng::Routine triangleKey(Level2& s, Hit h) {
  keyOpened(s, h, "trianglekey", "pointHatch", "Sunduk1");
  co_await tracked(s, s.RotateTo2(s.BN("Kryshka2"), eng::eulerToQuat({0, 0, -170}), 1));
  co_await tracked(s, s.MoveTo(s.BN("Rych"), {0, 0.5f, 0}, 1));
}

// Both doors are started without waiting, so they swing together, in opposite directions. The
// three-second wait outlasts their one-second turns and gives the view of the grass its time
// before the level ends. The endkey task isn't completed here, because putting the key into the
// gate already did that.
eng::Routine gateKey(Level2& s, Hit h) {
  s.Lock(h.t1);
  PlaySfx("unlock");
  PlaySfx("stinger2");
  s.ShowFrom("pointEnd", "GrassE", 3, 2, false);
  CP::StartCoroutine2(&s, s.RotateTo2(s.BN("doorLeft"), eng::eulerToQuat({0, 100, 0}), 1));
  CP::StartCoroutine2(&s, s.RotateTo2(s.BN("doorRight"), eng::eulerToQuat({0, -100, 0}), 1));
  co_await eng::waitSeconds(3);
  s.EndLevel();
}

// Two scenes in strict order: Shkaf2 finishes its three-second move before the camera turns to the
// well and Zkey comes up. That key is the item the peg rule accepts at Zpos1 to Zpos3.
eng::Routine wellLever(Level2& s, Hit h) {
  s.Lock(h.t1);
  PlaySfx("unlock");
  s.ShowFrom("pointStart", "Shkaf2", 3, 10, true);
  co_await tracked(s, s.MoveTo(s.BN("Shkaf2"), {0, -4, 0}, 3));
  s.ShowFrom("wellarea", "", 4, -5, true);
  co_await tracked(s, s.MoveTo(s.BN("Zkey"), {0, 1.3f, 0}, 2));
  PlaySfx("water");
}

// Completes "tumblers", which slidersSet leaves open. The cutscene starts last, after Shkaf has
// moved and lanterns 8 to 12 are done, so it doesn't cover them.
eng::Routine shedLever(Level2& s, Hit h) {
  s.CompleteTask("tumblers");
  s.Lock(h.t1);
  PlaySfx("unlock");
  PlaySfx("mech");
  s.ShowFrom("pointHatch", "pointShkaf", 6, 1, true);
  co_await tracked(s, s.MoveTo(s.BN("Shkaf"), {0, -4, 0}, 2));
  co_await tracked(s, s.Lanterns(8, 12, false));
  Cutscene::Play("csGirlFlower", false);
}

eng::Routine slidersSet(Level2& s, Hit) {
  co_await tracked(s, s.MoveTo(s.BN("Zhint"), {0, -1.1f, 0}, 2));
  s.LockAll("Tabl");
}

eng::Routine dialStepDone(Level2& s, Hit) {
  // Read once, before any wait, so the rest of the routine works on the step that was actually
  // solved.
  const int t = dialStep(s);
  PlaySfx("stone");
  s.ShowFrom("pointStairs", "", 2, 1, true);
  co_await tracked(s, s.MoveTo(s.BN("Gateb1"), {-0.01f, -0.9f, 0.05f}, 2));
  if (t != 5) {
    // Steps 0 to 4 end here. The trigger is set after Gateb1 has moved, so the lock asks for the
    // next angle only then.
    s.SetTrigger("Krot" + std::to_string(t));
    co_return;
  }
  PlaySfx("mech");
  s.CompleteTask("gatepuzzle");
  s.ShowFrom("pointStairs", "Lantern29", 5, 1, true);
  // Lantern 26 is already lit by the gears.
  co_await tracked(s, s.Lanterns(27, 32, false));
  // After the sixth step pointEnd opens, along with the two points Init had hidden. Both dials are
  // then locked, because no trigger marks this last step as done.
  if (eng::Node* p = s.Place("pointEnd")) p->setActive(true);
  for (const char* n : {"PointO4", "PointFigure4"})
    if (eng::Node* p = s.BN(n)) p->setActive(true);
  s.Lock("Krot1");
  s.Lock("Krot2");
}

// The camera is flown to pointStart first, so the four-second rise of Opuzzle is seen from there.
// Lanterns 20 to 26 follow, which is why the gate's own range begins at 27.
eng::Routine gearsDone(Level2& s, Hit) {
  s.CompleteTask("bigcircles");
  PlaySfx("bigmech");
  co_await s.FlyTo("pointStart");
  s.ShowFrom("pointStart", "Opuzzle", 4, 1, true);
  co_await tracked(s, s.MoveTo(s.BN("Opuzzle"), {0, 4, 0}, 4));
  s.ShowFrom("pointShkaf", "Lantern23", 4, 10, true);
  co_await tracked(s, s.Lanterns(20, 26, false));
  s.LockAll("Opuzzle");
  while (Global::CC && Global::CC->inshow) co_await eng::nextFrame();
  // The loop above waits frame by frame until the camera's show is over, so the cutscene doesn't
  // start on top of it. With no camera controller the loop ends at once.
  Cutscene::Play("csVillager1", false);
}

// Shared by the two chest keys and the lantern key. The key is placed first, so that makeTurnable
// stores its pose in the lock. It can then turn from 0 to 180, and 180 is the angle the matching
// "turned" rules wait for.
void intoLock(Level2& s, const Hit& h) {
  s.SetObjFromInv(h.t1, h.t2);
  makeTurnable(h.t1, 1, 0, 180);
}
}  // namespace

void Level2::Init() {
  TasksFromArray({"squarekey", "circles1", "trianglekey", "tumblers", "spiralpuzzle", "buttons",
                  "origami1", "lanternkey", "hatchpuzzle", "origami2", "bigcircles",
                  "gatepuzzle", "origami3", "endkey"});
  // The same name ProcessTrigger answers to when it plays the cylinder clip.
  SetTrigger("cyleff");
  if (eng::Node* on = BN("LanternOn")) on->setActive(false);
  // Started but not awaited, since Init is a plain function and can't wait.
  CP::StartCoroutine2(this, Lanterns(1, 1, true));
  // Hidden until earned: spiralOpen shows PointJ and PointJ2, ringsOpen shows Yapov, and
  // dialStepDone shows PointO4 and PointFigure4.
  for (const char* n : {"PointO4", "PointFigure4", "Yapov", "PointJ", "PointJ2"})
    if (eng::Node* p = BN(n)) p->setActive(false);
  // These are places, so they are looked up with Place. spiralOpen brings back pointOri and
  // pointHill, and dialStepDone brings back pointEnd.
  for (const char* n : {"pointNora", "pointOri", "pointHill", "pointEnd"})
    if (eng::Node* p = Place(n)) p->setActive(false);
  Lock("Orotp");
  // With Orotp above, this locks 13 nodes, one for each gear in kGearSolution under the same name
  // plus "p". For i = 2 the names are Orot2p, Orot21p, Orot22p and Orot23p. The player can't turn
  // these.
  for (int i = 1; i <= 3; ++i) {
    Lock("Orot" + std::to_string(i) + "p");
    for (int j = 1; j <= 3; ++j) Lock("Orot" + std::to_string(i) + std::to_string(j) + "p");
  }
  // Sets five of the locked "p" gears to a snap position; the other eight keep the pose they have
  // in the scene.
  SetAngleSnap(BN("Orotp"), 1);
  SetAngleSnap(BN("Orot1p"), 2);
  SetAngleSnap(BN("Orot22p"), 1);
  SetAngleSnap(BN("Orot13p"), 3);
  SetAngleSnap(BN("Orot31p"), 2);
  // Each string joins two places by name, and each pair is written once, in one order. Pairs may
  // name a place that is still switched off, such as pointStairs-pointEnd before the gate dial is
  // solved.
  Povs = {"pointStart-pointShkaf", "pointStart-pointWell",  "pointDown-pointStairs",
          "pointHatch-pointStairs", "pointShkaf-pointStairs", "pointWell-pointDown",
          "pointWell-pointShkaf",  "pointWell-pointHatch",  "pointHatch-pointShkaf",
          "pointHatch-pointDown",  "pointDown-pointShkaf",  "pointStart-pointHatch",
          "pointHatch-pointNora",  "pointOri-pointHill",    "pointOri-pointShkaf",
          "pointShkaf-pointHill",  "pointStairs-pointEnd"};
  // The two cases stay locked, and spo1 and spo2 below stay hidden, until viewer opens the pair
  // that belongs to the shard viewer used.
  Dslock("ocase1");
  Dslock("ocase2");
  for (const char* n : {"spo1", "spo2"})
    if (eng::Node* p = BN(n)) p->setActive(false);
}

void Level2::First() { Cutscene::Play("csFlyCam", false); }

// Reacts to "cyleff" alone and does nothing while there is no animator. The speed argument has no
// effect here.
void Level2::ProcessTrigger(const std::string& name, float /*speed*/) {
  if (name != "cyleff" || !Global::Animator) return;
  Global::Animator->setLayer("cyleff_rot", 1);
  Global::Animator->play("cyleff_rot", 1);
}

// Row order matters. Rows for an item used on a place come before the catch-all "nothing else to
// use", which would otherwise claim their hits. The button toggle stands ahead of "all buttons
// down", so that test sees the neighbours in their new state. In a row, t1 and t2 pick the
// objects, holds adds a condition, and act or steps does the work, steps being a routine that can
// wait.
const Rules<Level2> Level2::kRules{
    {.name = "shard viewer", .t2 = Is({"Pleer1", "Pleer2"}), .steps = viewer},

    // An item used on a place.
    {.name = "rotor piece into its place",
     .on = On::Use,
     .t1 = Is("Piece3"),
     .t2 = Is("Pplace"),
     .act =
         [](Level2& s, const Hit& h) {
           s.SetObjFromInv(h.t1, h.t2);
           // The placed piece is no longer dragged by hand; Rswitch1 and Rswitch2 move and turn it
           // from now on.
           if (auto* ds = h.t1->get<DragableSimple>()) ds->dtype = DragableSimple::DType::isNone;
           s.Lock(h.t2);
         }},
    {.name = "chest key into its lock", .on = On::Use, .t1 = Is("GKey1"), .t2 = Is("SundukHole1"), .act = intoLock},
    {.name = "small chest key into its lock", .on = On::Use, .t1 = Is("GKey2"), .t2 = Is("SundukHole2"), .act = intoLock},
    {.name = "lantern key into its lock", .on = On::Use, .t1 = Is("Jkey1"), .t2 = Is("Jhole"), .act = intoLock},
    {.name = "gate key into the gate",
     .on = On::Use,
     .t1 = Is("GKey3"),
     .t2 = Is("GateHole1"),
     .act =
         [](Level2& s, const Hit& h) {
           // The task counts as done when the key goes in; turning it runs gateKey, which ends the
           // level.
           s.CompleteTask("endkey");
           s.SetObjFromInv(h.t1, h.t2);
           // This key turns the other way from those in intoLock: its range is 180 to 360, and its
           // rule fires at the lower end, 180.
           makeTurnable(h.t1, 1, 180, 360);
           // Starts the key at the top of its range, leaving a half turn down to 180. A start of 0
           // would lie outside the range.
           if (auto* ds = h.t1->get<DragableSimple>()) ds->Angle = 360;
         }},
    {.name = "tumbler key on a peg",
     .on = On::Use,
     .t1 = Is("Zkey"),
     .t2 = Is({"Zpos1", "Zpos2", "Zpos3"}),
     .act = [](Level2& s, const Hit& h) { s.SetObjFromInv(h.t1, h.t2); }},
    {.name = "dial key into its dial",
     .on = On::Use,
     .t1 = Contains("Kkey"),
     .t2 = Contains("Kpos"),
     .holds = [](Level2&, const Hit& h) { return h.n1() == h.n2(); },
     .act =
         [](Level2& s, const Hit& h) {
           // The condition has matched the numbers, so Kkey3 goes only into Kpos3. The key is then
           // locked, because it has nothing further to do.
           s.SetObjFromInv(h.t1, h.t2);
           s.Lock(h.t1);
         }},
    {.name = "last gear onto its axle",
     .on = On::Use,
     .t1 = Is("Orot11"),
     .t2 = Is("Orpos"),
     .act =
         [](Level2& s, const Hit& h) {
           // After placing the gear, makeTurnable sets the rotatable type that gearsSolved looks
           // for. It gets four snap positions, with both limits at 0, unlike the keys with their
           // half-turn range.
           s.SetObjFromInv(h.t1, h.t2);
           makeTurnable(h.t1, 4, 0, 0);
         }},
    {.name = "nothing else to use", .on = On::Use, .then = Then::Done()},

    // An object that reports itself, checked in this order.
    {.name = "second figure",
     .on = On::Self,
     .t1 = Contains("origami"),
     .holds = [](Level2&, const Hit& h) { return figureDone(h, "Figure2"); },
     .steps = figure2},
    {.name = "third figure",
     .on = On::Self,
     .t1 = Contains("origami"),
     .holds = [](Level2&, const Hit& h) { return figureDone(h, "Figure3"); },
     .steps = figure3},
    {.name = "fourth figure",
     .on = On::Self,
     .t1 = Contains("origami"),
     .holds = [](Level2&, const Hit& h) { return figureDone(h, "Figure4"); },
     .steps = figure4},
    {.name = "button toggles its neighbours",
     .on = On::Self,
     .t1 = Contains("Jbutton"),
     .act =
         [](Level2& s, const Hit& h) {
           // Visits the four neighbours: two along y, then two along x. The first entry names
           // std::pair so that the braced ones after it take the same type. The pressed button
           // itself isn't toggled here.
           for (auto [dx, dy] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}}) {
             // A result of 0 or less is taken to mean no neighbour on that side, so buttons at the
             // edge toggle fewer than four.
             int n = Level2::Jbuttons(h.n1(), dx, dy);
             if (eng::Node* b = n > 0 ? s.BN("Jbutton" + std::to_string(n)) : nullptr)
               s.TogglePress(b);
           }
         }},
    {.name = "all buttons down",
     .on = On::Self,
     .t1 = Contains("Jbutton"),
     .holds = [](Level2& s, const Hit&) { return allPressed(s); },
     .steps = buttonsSolved},
    {.name = "secret door open",
     .on = On::Self,
     .t1 = Contains("SecretDoor"),
     .holds = [](Level2& s, const Hit& h) { return s.GetAngle(h.t1) == 90; },
     .act = [](Level2& s, const Hit& h) { s.Lock(h.t1); }},
    {.name = "shed drawer out",
     .on = On::Self,
     .t1 = Contains("Shkaf3"),
     .holds = [](Level2& s, const Hit& h) { return s.GetPos(h.t1) == 0; },
     .act = [](Level2& s, const Hit& h) { s.Lock(h.t1); }},
    {.name = "spiral lock",
     .on = On::Self,
     .t1 = Contains("Frot"),
     .holds =
         [](Level2& s, const Hit&) {
           // Turning any Frot ring tests all three, so they can be set in any order. The
           // comparison is exact.
           return s.GetAngle("Frot1") == 270 && s.GetAngle("Frot2") == 90 && s.GetAngle("Frot3") == 180;
         },
     .steps = spiralOpen},
    {.name = "ring lock",
     .on = On::Self,
     .t1 = Contains("Crot"),
     .holds =
         [](Level2& s, const Hit&) {
           // Like the spiral lock, this tests the whole set whenever one ring is turned: 90, 180,
           // 270 and 180 for Crot1 to Crot4.
           return s.GetAngle("Crot1") == 90 && s.GetAngle("Crot2") == 180 &&
                  s.GetAngle("Crot3") == 270 && s.GetAngle("Crot4") == 180;
         },
     .steps = ringsOpen},
    {.name = "rotor turned",
     .on = On::Self,
     .t1 = Is("Rotor1"),
     .act = [](Level2& s, const Hit&) { CP::StartCoroutine2(&s, s.CheckRpuzzle()); }},
    {.name = "rotor piece turned",
     .on = On::Self,
     .t1 = Is("Rswitch2"),
     .holds = [](Level2& s, const Hit& h) { return s.GetAngle(h.t1) == 90; },
     .steps = rotorTurn},
    {.name = "rotor piece out",
     .on = On::Self,
     .t1 = Is("Rswitch1"),
     .holds = [](Level2& s, const Hit& h) { return s.GetAngle(h.t1) == 90 && !s.SelectedPiece(); },
     .act = pieceOut},
    {.name = "rotor piece back",
     .on = On::Self,
     .t1 = Is("Rswitch1"),
     .holds = [](Level2& s, const Hit& h) { return s.GetAngle(h.t1) == 0 && s.SelectedPiece(); },
     .steps = pieceBack},
    {.name = "lantern key turned",
     .on = On::Self,
     .t1 = Is("Jkey1"),
     .holds = [](Level2& s, const Hit& h) { return s.GetAngle(h.t1) == 180; },
     .steps = lanternKey},
    {.name = "chest key turned",
     .on = On::Self,
     .t1 = Is("GKey1"),
     .holds = [](Level2& s, const Hit& h) { return s.GetAngle(h.t1) == 180; },
     .steps = squareKey},
    {.name = "small chest key turned",
     .on = On::Self,
     .t1 = Is("GKey2"),
     .holds = [](Level2& s, const Hit& h) { return s.GetAngle(h.t1) == 180; },
     .steps = triangleKey},
    {.name = "gate key turned",
     .on = On::Self,
     .t1 = Is("GKey3"),
     .holds = [](Level2& s, const Hit& h) { return s.GetAngle(h.t1) == 180; },
     .steps = gateKey,
     .then = Then::Stop()},
    {.name = "well lever",
     .on = On::Self,
     .t1 = Is("Rychag1"),
     .holds = [](Level2& s, const Hit& h) { return s.GetAngle(h.t1) == 45; },
     .steps = wellLever},
    {.name = "shed lever",
     .on = On::Self,
     .t1 = Is("Rychag2"),
     .holds = [](Level2& s, const Hit& h) { return s.GetAngle(h.t1) == 45; },
     .steps = shedLever},
    {.name = "figure reset", .on = On::Self, .t1 = Contains("ResetFigure"), .act = [](Level2& s, const Hit& h) { s.ResetOri(h.t1); }},
    {.name = "button reset",
     .on = On::Self,
     .t1 = Contains("ResetJ"),
     .holds = [](Level2& s, const Hit& h) { return s.Resetter(h.t1); },
     .act =
         [](Level2& s, const Hit&) {
           // Sets each button up outright instead of toggling it, so the result is the same
           // whatever pattern the player left.
           for (int k = 1; k <= 20; ++k) s.SetPress("Jbutton" + std::to_string(k), false);
         }},
    {.name = "tumblers set",
     .on = On::Self,
     .t1 = Contains("Zslider"),
     .holds =
         [](Level2& s, const Hit&) {
           // The row fires for any slider but needs all three at 0 together.
           return s.GetPos("Zslider1") == 0 && s.GetPos("Zslider2") == 0 && s.GetPos("Zslider3") == 0;
         },
     .steps = slidersSet},
    {.name = "gate dial step",
     .on = On::Self,
     .t1 = Contains("Krot"),
     .holds =
         [](Level2& s, const Hit&) {
           // The step decides which dial is read. At step 0, Krot2 must show 270; at step 1, Krot1
           // must show 180; at step 5, Krot1 must show 270. The other dial's angle is ignored for
           // that step.
           const int t = dialStep(s);
           return s.GetAngle(t % 2 == 0 ? "Krot2" : "Krot1") == kDialSteps[t];
         },
     .steps = dialStepDone},
    {.name = "gears",
     .on = On::Self,
     .t1 = Contains("Orot"),
     .holds = [](Level2& s, const Hit&) { return gearsSolved(s); },
     .steps = gearsDone},
};

// Passes on the routine that Run makes, without being a coroutine itself, so whoever awaits this
// call awaits the rules directly.
eng::Routine Level2::InteractionLevel(eng::Node* t1, eng::Node* t2) {
  return kRules.Run(*this, t1, t2);
}

PAPER_REGISTER(Level2) { t.base("LevelScript"); }

}  // namespace game
