// Level 4: the gate, the cave, the rooms and the corridors. Its start, its lasting triggers and
// its rules; the puzzles' own workings are in level4_puzzles.cpp.
#include "levels/level4.hpp"

#include "camera/camera_controller.hpp"
#include "engine/animation.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/random.hpp"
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
const bool kFacts = RegisterLevelFacts("Level4", {.shards = 3, .numberDisplays = true});

// Everything the rules look up by name.
const bool kNeeds = RegisterLevelNeeds(
    "Level4",
    {.level = {Family("tga", 1, 5), Family("enu", 1, 5, NeedKind::Button),
               Family("end", 1, 5, NeedKind::Button), Family("agf", 1, 5, NeedKind::Button),
               Family("agv", 1, 5, NeedKind::Button), Family("vag", 1, 5, NeedKind::Turnable, 2),
               Family("kia", 1, 5),
               Family("gpuz", 1, 7), Family("cgate", 1, 2), {"cgate7"},
               Family("wsel", 1, 3, NeedKind::Button), Family("wlev", 1, 3),
               Family("fslider", 1, 6, NeedKind::Draggable, 2),
               Family("frot", 1, 6, NeedKind::Turnable, 4), Family("feyes", 1, 3),
               {"wtop24"}, {"wbot23"}, {"findoor"}, {"block1", NeedKind::Turnable, 1},
               Family("Pleer", 1, 3, NeedKind::Trigger), Family("ocase", 1, 3),
               Family("spo", 1, 3), Family("shard", 1, 3, NeedKind::Shard),
               {"finish", NeedKind::Trigger},
               {"reb_mis1", NeedKind::Pickable}, {"reb_mis2", NeedKind::Pickable},
               {"ber_mis1", NeedKind::Trigger}, {"ber_mis2", NeedKind::Trigger},
               {"GKey2", NeedKind::Pickable}, {"GKey3", NeedKind::Pickable},
               {"SundukHole2", NeedKind::Trigger}, {"SundukHole3", NeedKind::Trigger},
               {"Sunduk2"}, {"Sunduk3"}, {"Kryshka2"}, {"Kryshka3"}, {"posun"},
               {"Shkaf3", NeedKind::Draggable, 1},
               {"Rychag6", NeedKind::Turnable, 2}, {"Rychag7", NeedKind::Turnable, 2},
               {"Rychag99", NeedKind::Turnable, 2},
               {"hider1"}, {"hider99"}, {"shkaf8"}, {"croom"},
               {"doorLeft"}, {"doorRight"}, {"ldoor1"}, {"rdoor1"}, {"edoor1"}, {"edoor2"},
               {"gtop11"}, {"gdown11"}, {"Sharnir1"},
               {"origamiFigure1"}, {"ResetFigure1", NeedKind::Turnable, 2}},
     .points = {"pointStart", "pointCave", "pointGate", "pointLeft", "pointRight",
                "pointForward", "pointCenter", "pointLeftCor", "pointLeftDoor",
                "pointLeftRoom", "pointLeftRoom1", "pointLeftRoom2", "pointRightDoor",
                "pointRightRoom", "pointWater", "pointCorridor1", "pointCorridor2",
                "pointCorridor3", "pointCorridor4", "pointFinal1", "pointFinal2"},
     .clips = {"rotor"},
     .cutscenes = {"csFlyCam", "csExplain", "csRitual"},
     .sounds = {"stinger1", "stinger2", "unlock", "mech", "bigmech", "drop", "stone", "click",
                "oil", "pour", "bad"}});

// Every registered point except pointStart, pointCave and pointGate, so the player begins with
// those three. Each name here is opened by one later step: a lock, a gate board, the wardrobe or
// the finished water. A point added to this list stays closed until some step calls ShowPoint for
// it.
const char* const kHiddenPoints[] = {
    "pointLeft",      "pointRight",     "pointForward",   "pointCenter",    "pointLeftCor",
    "pointLeftDoor",  "pointLeftRoom",  "pointLeftRoom1", "pointLeftRoom2", "pointRightDoor",
    "pointRightRoom", "pointWater",     "pointCorridor1", "pointCorridor2", "pointCorridor3",
    "pointCorridor4", "pointFinal1",    "pointFinal2"};

std::string num(int n) { return std::to_string(n); }
bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
}  // namespace

// Builds the starting state in dependency order: the drum patterns and zeroed counters come first
// because UpdateVag and SetWat read them, and the peg lists are gathered before any peg is pressed
// or connector lit.
void Level4::Init() {
  TasksFromArray({"enter", "leftcor", "leftroom", "leftrays", "leftsunduk", "rightpiece",
                  "rightcor", "rightroom", "rightrays1", "rightrays2", "origami", "cavesunduk",
                  "forwardpiece", "forwardcor", "water", "forward1", "forward2", "endpuzzle"});
  SetTriggerBool("rotor", true);
  VV = world() ? world()->find("View") : nullptr;

  // Row lengths 3, 5, 8, 13 and 12 must equal kDrumLength: UpdateVag wraps by the row's size,
  // while lockConfirm compares the number on the display with the constant. Changing one without
  // the other leaves a lock whose answer does not fit its drum.
  vag = {{false, false, false},
         {true, false, true, true, false},
         {true, false, true, true, true, false, false, false},
         {false, false, true, false, false, false, true, false, true, false, false, false, false},
         {true, false, true, true, true, false, true, false, true, true, false, false}};
  vpos = {};
  verr = {};
  wpos = {};
  wsel1 = wsel2 = 0;
  wat = fin = false;

  // Pegs, connectors and stone markers, hidden ones included.
  buttons.clear();
  connectors.clear();
  std::vector<eng::Node*> stones;
  std::vector<eng::Node*> all;
  if (Global::Level) Global::Level->visit([&](eng::Node& n) { all.push_back(&n); });
  for (eng::Node* n : all) {
    const std::string& s = n->name;
    if (s.find("reb_") != std::string::npos && s.back() != 'c') buttons.emplace_back(n);
    if (s.find("con_") != std::string::npos) connectors.emplace_back(n);
    if (s.find("sto_") != std::string::npos) stones.push_back(n);
  }
  // A peg closer than 0.5 to a stone marker starts pressed and is then handed to Dslock. This has
  // to precede Connect, which lights a connector from the pressed state of its two pegs.
  for (const eng::Ref<eng::Node>& b : buttons)
    for (eng::Node* st : stones)
      if (b && glm::length(b->position() - st->position()) < 0.5f) {
        SetPress(b.get(), true);
        Dslock(b.get());
      }
  Connect();

  for (const char* p : kHiddenPoints) ShowPoint(p, false);
  // UpdateVag counts drums from 0 and VagNum counts locks from 1, hence n - 1 in one call and n in
  // the other. A direction of 0 turns nothing and just draws the three windows.
  for (int n = 1; n <= vags; ++n) {
    UpdateVag(n - 1, 0);
    VagNum(n, 0);
  }

  // All twelve marks of a vessel start pressed, which stands for empty. SetWat toggles marks, so
  // filling vessel 1 from 0 to 12 releases all of its marks, while vessels 2 and 3 at 0 toggle
  // none.
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= 12; ++i)
      if (eng::Node* u = BN("wbut" + num(k) + "_notcol" + num(i))) SetPress(u, true);
  SetTriggerInt2("wpos1", 12);
  SetTriggerInt2("wpos2", 0);
  SetTriggerInt2("wpos3", 0);
  CP::StartCoroutine2(this, SetWat(1, 12, true));
  CP::StartCoroutine2(this, SetWat(2, 0, true));
  CP::StartCoroutine2(this, SetWat(3, 0, true));

  for (const char* e : {"feyes2", "feyes3"})
    if (eng::Node* eyes = BN(e)) eyes->setActive(false);
  for (int i = 1; i <= 6; ++i) {
    // Pieces 1 and 2 start at 0, which CheckLine counts as set, so the first face is already right
    // and feyes1 is left alone above. Pieces 3 to 6 start at 1, so faces 2 and 3 are wrong. Stone
    // and handle get the same value.
    const int at = i >= 3 ? 1 : 0;
    SetPosNow(BN("fniz" + num(i) + "_notcol"), at);
    SetPosNow(BN("fslider" + num(i)), at);
    SetAngleSnap(BN("fhead" + num(i) + "_notcol"), at);
    SetAngleSnap(BN("frot" + num(i)), at);
  }

  for (int i = 1; i <= 3; ++i) {
    Dslock("ocase" + num(i));
    if (eng::Node* spo = BN("spo" + num(i))) spo->setActive(false);
  }

  // Each entry joins two point names with a hyphen. Links to hidden points are listed from the
  // start, so opening a part of the level takes only ShowPoint and no edit of this list.
  Povs = {"pointStart-pointCave",        "pointCave-pointGate",
          "pointGate-pointCenter",       "pointCenter-pointLeft",
          "pointCenter-pointRight",      "pointRight-pointForward",
          "pointLeft-pointForward",      "pointCenter-pointForward",
          "pointLeft-pointLeftCor",      "pointLeftCor-pointLeftDoor",
          "pointLeftDoor-pointLeftRoom", "pointLeftDoor-pointLeftRoom1",
          "pointLeftDoor-pointLeftRoom2", "pointLeftRoom-pointLeftRoom2",
          "pointLeftRoom-pointLeftRoom1", "pointLeftRoom1-pointLeftRoom2",
          "pointRight-pointRightDoor",   "pointRightDoor-pointRightRoom",
          "pointForward-pointWater",     "pointWater-pointCorridor1",
          "pointCorridor1-pointCorridor2", "pointCorridor2-pointCorridor3",
          "pointCorridor3-pointCorridor4", "pointCorridor4-pointFinal1",
          "pointFinal1-pointFinal2"};
}

void Level4::First() { Cutscene::Play("csFlyCam", false); }

// The name just picks out rotor triggers; whether to play or stop comes from the stored bool,
// which Init sets and the finished water clears.
void Level4::ProcessTrigger(const std::string& name, float /*speed*/) {
  if (!startsWith(name, "rotor") || !Global::Animator) return;
  if (GetTriggerBool("rotor")) {
    Global::Animator->setLayer("rotor", 1);
    Global::Animator->play("rotor", 1);
  } else {
    Global::Animator->stop("rotor");
  }
}

namespace {

// --- shard viewers and the end ---

template <int N, bool Turns>
eng::Routine viewer(Level4& s, Hit h) {
  // Awaited so that the case is released, and its spo node appears, only after the viewer's show
  // has ended. Turns picks the release call: viewer 1 uses Dsunlock_r, the other two Dsunlock_d.
  co_await CP::StartCoroutine2(&s, s.IPleerShow(h.t2, false));
  if (Turns)
    s.Dsunlock_r("ocase" + num(N));
  else
    s.Dsunlock_d("ocase" + num(N));
  if (eng::Node* spo = s.BN("spo" + num(N))) spo->setActive(true);
}

eng::Routine finish(Level4& s, Hit) {
  PlaySfx("stinger2");
  co_await s.ShowFrom(s.Place("pointFinal2"), "finish", 4, 6, false);
  co_await eng::waitSeconds(3);
  s.EndLevel();
}

// --- items used on places ---

void pegIntoPlace(Level4& s, const Hit& h) {
  // PlacePeg locks the socket, and that lock is what boardMissingPeg looks for: ber_mis1 frees
  // board 1 and ber_mis2 board 7.
  s.PlacePeg(h.t1, h.t2);
  s.CompleteTask(h.t2->name == "ber_mis1" ? "rightpiece" : "forwardpiece");
}

// Turns the placed key into a handle that rotates from 0 to 180. startLocalRotation is read after
// SetObjFromInv, so the angle is counted from the key's pose in the hole. The chest rules wait for
// this same key to reach 180, so maxAngle and their test have to stay equal.
void keyIntoChest(Level4& s, const Hit& h) {
  s.SetObjFromInv(h.t1, h.t2);
  if (auto* d = h.t1->get<DragableSimple>()) {
    d->dtype = DragableSimple::DType::isRotable;
    d->snap = 1;
    d->minAngle = 0;
    d->maxAngle = 180;
    d->rotAxis = 0;
    d->startLocalRotation = h.t1->localRotation();
  }
  s.CompleteTask(h.t2->name == "SundukHole2" ? "leftsunduk" : "cavesunduk");
}

// --- stone faces ---

eng::Routine faceSlider(Level4& s, Hit h) {
  const int i = h.n1();
  s.HideLine(h.t1);
  s.ShowFrom(s.Place("gtop11"), "gdown11", 4, 1, true);
  s.SetPos(s.BN("fniz" + num(i) + "_notcol"), s.GetPos(h.t1), 2);
  PlaySfx("stone");
  // Some sliders push other stones one place on: 5 pushes 1 and 6, 4 pushes 5, and 1 pushes 6.
  // Sliders 2, 3 and 6 push none. From the starting state, moving slider 5 takes piece 1 from 0 to
  // 1 and piece 6 from 1 to 2, which puts the first face out of line as well.
  if (i == 5) {
    s.SetOther1(1);
    s.SetOther1(6);
  } else if (i == 4) {
    s.SetOther1(5);
  } else if (i == 1) {
    s.SetOther1(6);
  }
  // CheckLine reads the stones' positions, so the moves get time to run first. CheckFin comes
  // after it because it looks only at the eyes that CheckLine has just set.
  co_await eng::waitSeconds(2.5);
  s.CheckLine();
  co_await eng::waitSeconds(2);
  s.CheckFin();
}

eng::Routine faceRotator(Level4& s, Hit h) {
  const int i = h.n1();
  s.HideLine(h.t1);
  s.ShowFrom(s.Place("gtop11"), "gdown11", 4, 1, true);
  s.SetAngleSnapSlow(s.BN("fhead" + num(i) + "_notcol"), s.GetAngleSnap(h.t1), 2);
  PlaySfx("stone");
  // Turning has its own couplings, different from the sliders': 6 turns 4, 3 turns 2 and 5, and 1
  // turns 3. Heads 2, 4 and 5 turn alone.
  if (i == 6) {
    s.SetOther2(4);
  } else if (i == 3) {
    s.SetOther2(2);
    s.SetOther2(5);
  } else if (i == 1) {
    s.SetOther2(3);
  }
  co_await eng::waitSeconds(2.5);
  s.CheckLine();
  co_await eng::waitSeconds(2);
  s.CheckFin();
}

// --- water ---

eng::Routine vessel(Level4& s, Hit h) {
  const int k = h.n1();
  for (int v = 1; v <= 3; ++v) s.wpos[v - 1] = s.GetTriggerInt2("wpos" + num(v));
  eng::logDebug("water: " + num(s.wpos[0]) + "," + num(s.wpos[1]) + "," + num(s.wpos[2]));
  // The first click just remembers the source and leaves its button down; the second click brings
  // the target.
  if (s.wsel1 == 0) {
    s.wsel1 = k;
    co_return;
  }
  eng::Ref<eng::Node> t1(h.t1);
  // Choosing the same vessel twice or an empty source cancels the choice and releases both
  // buttons. At the start, with 12, 0 and 0, picking vessel 2 and then 1 ends here because vessel
  // 2 has nothing to give.
  if (k == s.wsel1 || s.wpos[s.wsel1 - 1] == 0) {
    co_await eng::waitSeconds(0.5);
    s.SetPress("wsel" + num(s.wsel1), false);
    s.SetPress(t1.get(), false);
    s.wsel1 = 0;
    co_return;
  }
  s.wsel2 = k;
  s.PourWat(s.wsel1, k);
  co_await eng::waitSeconds(0.5);
  s.SetPress("wsel" + num(s.wsel1), false);
  s.SetPress("wsel" + num(s.wsel2), false);
  s.wsel1 = s.wsel2 = 0;
}

// --- number locks ---

eng::Routine lockDigit(Level4& s, Hit h) {
  const int n = h.n1();
  const int step = h.t1->name[2] == 'u' ? 1 : -1;
  // Adding 100 before the remainder keeps it from going negative: 0 down gives 99 % 100 = 99, and
  // 99 up gives 200 % 100 = 0.
  s.VagNum(n, (s.GetVagNum(n) + step + 100) % 100);
  eng::Ref<eng::Node> t1(h.t1);
  co_await eng::waitSeconds(0.1);
  s.SetPress(t1.get(), false);
}

eng::Routine lockConfirm(Level4& s, Hit h) {
  const int n = h.n1();
  eng::Ref<eng::Node> t1(h.t1);
  co_await eng::waitSeconds(0.5);
  s.SetPress(t1.get(), false);
  if (n < 1 || n > Level4::vags) co_return;
  // The answer is how many cells the drum has before its pattern repeats, so lock 4 opens at 13.
  // What the player has marked on the drum plays no part.
  if (s.GetVagNum(n) == Level4::kDrumLength[n - 1]) {
    PlaySfx("mech");
    switch (n) {
      case 1:
        co_await s.Fly("pointGate");
        s.ShowFrom(s.Place("pointGate"), "pointCenter", 4, 1, true);
        PlaySfx("unlock");
        CP::StartCoroutine2(&s, s.RotateTo2(s.BN("doorLeft"), eng::eulerToQuat({0, -100, 0}), 1));
        CP::StartCoroutine2(&s, s.RotateTo2(s.BN("doorRight"), eng::eulerToQuat({0, 100, 0}), 1));
        s.ShowPoint("pointCenter");
        s.CompleteTask("enter");
        break;
      case 2:
        co_await s.Fly("pointLeftDoor");
        co_await s.OpenGate("ldoor1", true);
        s.CompleteTask("leftroom");
        for (const char* p : {"pointLeftRoom", "pointLeftRoom1", "pointLeftRoom2"}) s.ShowPoint(p);
        break;
      case 3:
        co_await s.Fly("pointRightDoor");
        co_await s.OpenGate("rdoor1", true);
        s.CompleteTask("rightroom");
        s.ShowPoint("pointRightRoom");
        break;
      case 4:
        co_await s.Fly("pointCorridor4");
        co_await s.OpenGate("edoor1", true);
        s.CompleteTask("forward2");
        s.ShowPoint("pointFinal1");
        s.ShowPoint("pointFinal2");
        // The door's show ends first: a cutscene keeps the camera where it found it, and that
        // must be the point of view, not the show's place beside the door.
        co_await eng::waitWhile([] { return Global::CC && Global::CC->inshow; });
        Cutscene::Play("csExplain", false);
        break;
      case 5:
        // Lock 5 comes before lock 4 on the way: it opens pointCorridor4, the point lock 4 sends
        // the camera to.
        co_await s.Fly("pointCorridor2");
        co_await s.OpenGate("edoor2", true);
        s.CompleteTask("forward1");
        s.ShowPoint("pointCorridor3");
        s.ShowPoint("pointCorridor4");
        break;
    }
    s.LockAll("kia" + num(n));
    co_return;
  }
  // Counts 1 and 2 leave here with no sound. Only a third miss goes on, to 19 random numbers at
  // 0.05 s each, just under a second in all.
  if (++s.verr[n - 1] < 3) co_return;
  // The third wrong answer scrambles the display and starts the count over.
  PlaySfx("bad");
  eng::Random& rnd = s.world()->ensureService<eng::Random>();
  for (int i = 0; i < 19; ++i) {
    s.VagNum(n, rnd.range(0, 99));
    co_await eng::waitSeconds(0.05);
  }
  s.VagNum(n, 0);
  s.verr[n - 1] = 0;
}

eng::Routine drumMark(Level4& s, Hit h) {
  const int n = h.n1();
  eng::Ref<eng::Node> t1(h.t1);
  if (n >= 1 && n <= Level4::vags) {
    eng::Node* window = s.BN("gav" + num(n) + "pos1_notcol");
    // Flips the middle window and stores the result in the pattern, so the mark comes round again
    // as the drum turns. A cell flipped on the 5-cell drum is back in the middle after five steps
    // one way, the number its lock wants.
    const bool mark = !s.GetPress(window);
    s.SetPress(window, mark);
    s.vag[n - 1][s.vpos[n - 1]] = mark;
  }
  co_await eng::waitSeconds(0.5);
  s.SetPress(t1.get(), false);
}

void drumLever(Level4& s, const Hit& h) {
  const int snap = s.GetAngleSnap(h.t1);
  // Snap 2 turns the drum one cell forward, -1 one cell back, and any other snap only redraws it.
  // The lever is then put back to 1, ready for the next pull. Its rule starts at drum 2: drum 1
  // has three cells, and the three windows already show them all.
  s.UpdateVag(h.n1() - 1, snap == 2 ? 1 : snap == -1 ? -1 : 0);
  s.SetAngleSnap(h.t1, 1);
}

// --- origami ---

bool figureMatches(Level4&, const Hit& h) {
  // The rule matches any name containing "origami", so the touched node may lack the component,
  // and the result is then false. The shape is checked on the touched part, the name on its root.
  Origami* o = h.t1->get<Origami>();
  Origami* root = o ? o->Root() : nullptr;
  return root && root->node()->name.find("Figure1") != std::string::npos && o->CheckShape();
}

eng::Routine figureDone(Level4& s, Hit h) {
  // There are no null checks here because figureMatches has already found both the component and
  // its root.
  eng::Node* figure = h.t1->get<Origami>()->Root()->node();
  eng::Ref<eng::Node> root(figure);
  s.LockAll(figure);
  s.LockAll("ResetFigure" + num(Utils::GetNums(figure->name)));
  co_await eng::waitSeconds(2);
  if (root) root->setActive(false);
  PlaySfx("mech");
  co_await CP::StartCoroutine2(&s, s.RotateTo2(s.BN("Sharnir1"), eng::eulerToQuat({0, -180, 0}), 2));
  s.CompleteTask("origami");
  co_await eng::waitWhile([] { return Global::CC && Global::CC->inshow; });
  Cutscene::Play("csRitual", false);
}

// --- peg boards ---

bool boardMissingPeg(Level4& s, const Hit& h) {
  // The board is taken to be the peg's grandparent; a peg with fewer ancestors counts as complete.
  // Only boards 1 and 7 wait for a missing peg, and PlacePeg's lock on the socket ends the wait.
  eng::Node* p = h.t1->parent();
  eng::Node* board = p ? p->parent() : nullptr;
  if (!board) return false;
  return (board->name == "gpuz1" && !s.Locked("ber_mis1")) ||
         (board->name == "gpuz7" && !s.Locked("ber_mis2"));
}

eng::Routine pegUndone(Level4& s, Hit h) {
  eng::Ref<eng::Node> t1(h.t1);
  co_await eng::waitSeconds(0.5);
  s.TogglePress(t1.get());
}

void pegPressed(Level4& s, const Hit& h) {
  // Cleared before each peg press is worked out, so the cabinet rule further down reacts only to a
  // board solved by this same press.
  s.rightBoardSolved = false;
  for (eng::Node* n : s.Neighbours(h.t1)) {
    s.TogglePress(n);
    PlaySfx("click");
  }
  // Relit once, after the last flip, because the gate rules that follow count the connectors left
  // active here.
  s.Connect();
}

// What a solved board does, one row per gated board.
struct GateShow {
  const char* task;
  const char* flyTo;       // the point of view the camera goes to first
  const char* opens;       // the gate that sinks, or none
  const char* lifts;       // what rises off the board's prize, or none
  std::array<const char*, 2> shownBefore;  // points of view opened before the task is done
  const char* shownAfter;                  // and after it
  bool rightRoom;          // one of the two right-room boards that together lower the cabinet
};

// The index is the board number in "gpuz" n and must line up with kGateLit. Rows 0 and 3 are
// fillers without a rule. Giving one a rule would fire it on a dark board, since its required
// count is 0 and Count returns 0.
constexpr std::array<GateShow, 8> kGateShows{{
    {},
    {"rightcor", "pointCenter", "cgate1", nullptr, {"pointRight", nullptr}, "pointRightDoor", false},
    {"leftcor", "pointCenter", "cgate2", nullptr, {"pointLeft", "pointLeftCor"}, nullptr, false},
    {},
    {"leftrays", "pointLeftRoom", nullptr, "hider1", {nullptr, nullptr}, nullptr, false},
    {"rightrays1", "pointRightRoom", nullptr, nullptr, {nullptr, nullptr}, nullptr, true},
    {"rightrays2", "pointRightRoom", nullptr, nullptr, {nullptr, nullptr}, nullptr, true},
    {"forwardcor", "pointCenter", "cgate7", nullptr, {"pointForward", nullptr}, "pointWater", false},
}};

// The count must match exactly, so lighting more than 12 links leaves gate 1 shut. A solved board
// is locked and Count then gives 0, which keeps its gate from opening twice. The name test limits
// this to peg presses.
template <int Gate>
bool gateLit(Level4& s, const Hit& h) {
  return startsWith(h.t1->name, "reb_") && s.Count("cgate" + num(Gate)) == Level4::kGateLit[Gate];
}

eng::Routine gateOpens(Level4& s, int gate) {
  const GateShow& g = kGateShows[gate];
  if (!g.rightRoom) PlaySfx("bigmech");
  co_await s.Fly(g.flyTo);
  if (g.opens) co_await s.OpenGate(g.opens, false);
  if (g.lifts) {
    s.ShowFrom(s.Place("pointLeftRoom1"), g.lifts, 4, 1, true);
    PlaySfx("unlock");
    co_await CP::StartCoroutine2(&s, s.MoveTo2(s.BN(g.lifts), eng::Vec3(0, 2, 0), 2));
  }
  for (const char* p : g.shownBefore)
    if (p) s.ShowPoint(p);
  // Locking comes before rightBoardSolved is raised, since the cabinet rule wants both the flag
  // and the locks of boards 5 and 6.
  s.LockAll("gpuz" + num(gate));
  s.CompleteTask(g.task);
  if (g.shownAfter) s.ShowPoint(g.shownAfter);
  if (g.rightRoom) s.rightBoardSolved = true;
}

template <int Gate>
eng::Routine gateSteps(Level4& s, Hit) {
  return gateOpens(s, Gate);
}

eng::Routine cabinetDown(Level4& s, Hit) {
  PlaySfx("bigmech");
  s.ShowFrom(s.Place("pointRightRoom"), "shkaf8", 4, 1, true);
  PlaySfx("unlock");
  co_await CP::StartCoroutine2(&s, s.MoveTo2(s.BN("shkaf8"), eng::Vec3(0, -5, 0), 2));
}

// --- levers and chests ---

eng::Routine revolvingWall(Level4& s, Hit h) {
  if (Global::CC) Global::CC->HistoryLast();
  CP::StartCoroutine2(&s, s.RotateTo(h.t1, 315, 1));
  s.ShowFrom(s.Place("pointCenter"), h.t1->name == "Rychag6" ? "Rychag7" : "Rychag6", 4, 1, true);
  PlaySfx("stinger2");
  eng::Node* room = s.BN("croom");
  if (!room) co_return;
  // The target is a half turn from wherever the room stands now, so a first pull turns it round
  // and a second brings it back. Neither lever is locked here, and the move can be repeated.
  eng::Quat to = room->localRotation() * eng::angleAxis(180.f, eng::Vec3(0, 0, 1));
  co_await CP::StartCoroutine2(&s, s.RotateTo2(room, to, 2));
}

template <int N>
eng::Routine chestOpens(Level4& s, Hit h) {
  s.Lock(h.t1);
  PlaySfx("unlock");
  s.ShowFrom(s.Place(N == 2 ? "posun" : "pointGate"), "Sunduk" + num(N), N == 2 ? 3 : 2, 0, true);
  co_await CP::StartCoroutine2(
      &s, s.RotateTo2(s.BN("Kryshka" + num(N)), eng::eulerToQuat({0, 0, -170}), 1));
}

}  // namespace

// Order carries meaning. A peg press has to pass the missing-peg check, then pegPressed, then the
// gate counts and last the cabinet, because each works on what the one before left behind.
// "nothing more to use" names no nodes, so an item rule has to stand above it. The Skip target is
// given by name, so renaming "hidden lever" means changing it in both places.
const Rules<Level4> Level4::kRules{
    {.name = "viewer 1", .t2 = Is("Pleer1"), .steps = viewer<1, true>},
    {.name = "viewer 2", .t2 = Is("Pleer2"), .steps = viewer<2, false>},
    {.name = "viewer 3", .t2 = Is("Pleer3"), .steps = viewer<3, false>},
    {.name = "finish", .t2 = Is("finish"), .steps = finish, .then = Then::Stop()},
    {.name = "first piece", .on = On::Use, .t1 = Is("reb_mis1"), .t2 = Is("ber_mis1"), .act = pegIntoPlace},
    {.name = "second piece", .on = On::Use, .t1 = Is("reb_mis2"), .t2 = Is("ber_mis2"), .act = pegIntoPlace},
    {.name = "left chest key", .on = On::Use, .t1 = Is("GKey2"), .t2 = Is("SundukHole2"), .act = keyIntoChest},
    {.name = "cave chest key", .on = On::Use, .t1 = Is("GKey3"), .t2 = Is("SundukHole3"), .act = keyIntoChest},
    {.name = "nothing more to use", .on = On::Use, .then = Then::Done()},
    {.name = "block",
     .on = On::Self,
     .t1 = Is("block1"),
     .act =
         [](Level4& s, const Hit& h) {
           if (s.GetAngleSnap(h.t1) == 0) s.Lock(h.t1);
           PlaySfx("drop");
         }},
    {.name = "face slider", .on = On::Self, .t1 = StartsWith("fslider"), .steps = faceSlider},
    {.name = "face rotator", .on = On::Self, .t1 = StartsWith("frot"), .steps = faceRotator},
    {.name = "vessel", .on = On::Self, .t1 = StartsWith("wsel"), .steps = vessel},
    {.name = "lock digit up", .on = On::Self, .t1 = StartsWith("enu"), .steps = lockDigit},
    {.name = "lock digit down", .on = On::Self, .t1 = StartsWith("end"), .steps = lockDigit},
    {.name = "lock confirm", .on = On::Self, .t1 = StartsWith("agf"), .steps = lockConfirm},
    {.name = "drum mark", .on = On::Self, .t1 = StartsWith("agv"), .steps = drumMark},
    {.name = "drum lever",
     .on = On::Self,
     .t1 = StartsWith("vag"),
     .holds = [](Level4&, const Hit& h) { return h.n1() >= 2; },
     .act = drumLever},
    {.name = "figure reset",
     .on = On::Self,
     .t1 = Contains("ResetFigure"),
     .act = [](Level4& s, const Hit& h) { s.ResetOri(h.t1); }},
    {.name = "figure",
     .on = On::Self,
     .t1 = Contains("origami"),
     .holds = figureMatches,
     .steps = figureDone},
    {.name = "wardrobe",
     .on = On::Self,
     .t1 = Is("Shkaf3"),
     .holds = [](Level4& s, const Hit& h) { return s.GetPos(h.t1) == 0; },
     .act =
         [](Level4& s, const Hit& h) {
           s.Lock(h.t1);
           s.ShowPoint("pointLeftDoor");
         }},
    {.name = "peg before its board is whole",
     .on = On::Self,
     .t1 = StartsWith("reb_"),
     .holds = boardMissingPeg,
     .steps = pegUndone,
     .then = Then::Skip("hidden lever")},
    {.name = "peg", .on = On::Self, .t1 = StartsWith("reb_"), .act = pegPressed},
    {.name = "left gate", .on = On::Self, .holds = gateLit<2>, .steps = gateSteps<2>},
    {.name = "right gate", .on = On::Self, .holds = gateLit<1>, .steps = gateSteps<1>},
    {.name = "left room board", .on = On::Self, .holds = gateLit<4>, .steps = gateSteps<4>},
    {.name = "right room board 1", .on = On::Self, .holds = gateLit<5>, .steps = gateSteps<5>},
    {.name = "right room board 2", .on = On::Self, .holds = gateLit<6>, .steps = gateSteps<6>},
    {.name = "forward gate", .on = On::Self, .holds = gateLit<7>, .steps = gateSteps<7>},
    {.name = "right room cabinet",
     .on = On::Self,
     .t1 = StartsWith("reb_"),
     .holds = [](Level4& s, const Hit&) {
       // The flag is needed beside the two locks: they remain after the boards are solved, and
       // without it a later press on another board would run the cabinet's steps again.
       return s.rightBoardSolved && s.Locked("gpuz5") && s.Locked("gpuz6");
     },
     .steps = cabinetDown},
    {.name = "hidden lever",
     .on = On::Self,
     .t1 = Is("Rychag99"),
     .holds = [](Level4& s, const Hit& h) { return s.GetAngle(h.t1) == 45; },
     .steps =
         [](Level4& s, Hit) -> eng::Routine {
           // Locked before the show, so this one-time lift is not set off again; the revolving
           // wall's levers are left unlocked because that turn can be repeated.
           s.Lock("Rychag99");
           s.ShowFrom(s.Place("pointLeftDoor"), "hider99", 4, 1, true);
           PlaySfx("unlock");
           PlaySfx("mech");
           co_await CP::StartCoroutine2(&s, s.MoveTo2(s.BN("hider99"), eng::Vec3(0, 2, 0), 2));
         }},
    {.name = "revolving wall",
     .on = On::Self,
     .t1 = Is({"Rychag6", "Rychag7"}),
     .holds = [](Level4& s, const Hit& h) { return s.GetAngle(h.t1) == 45; },
     .steps = revolvingWall},
    {.name = "left chest",
     .on = On::Self,
     .t1 = Is("GKey2"),
     .holds = [](Level4& s, const Hit& h) { return s.GetAngle(h.t1) == 180; },
     .steps = chestOpens<2>},
    {.name = "cave chest",
     .on = On::Self,
     .t1 = Is("GKey3"),
     .holds = [](Level4& s, const Hit& h) { return s.GetAngle(h.t1) == 180; },
     .steps = chestOpens<3>},
};

eng::Routine Level4::InteractionLevel(eng::Node* t1, eng::Node* t2) {
  return kRules.Run(*this, t1, t2);
}

PAPER_REGISTER(Level4) { t.base("LevelScript"); }

}  // namespace game
