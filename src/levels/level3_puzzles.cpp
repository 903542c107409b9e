// Level 3's puzzles with steps of their own: the button board, the origami figures, the figure
// puzzles of sliding pieces and the bell.
#include <string>

#include "camera/camera_controller.hpp"
#include "engine/world.hpp"
#include "frontend/sfx.hpp"
#include "levels/level3.hpp"
#include "objects/dragable_simple.hpp"
#include "origami/origami.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "util/utils.hpp"

namespace game::level3 {

namespace {
// Runs the puzzles that need more than a single reaction. The rule table calls a routine here
// after a press, fold, slide or strike; the routine reads the puzzle's state from the scene,
// returns early while it is unfinished, and otherwise plays the reward and completes the task.
// Pieces, targets and hinges are found by a shared base name plus a number. Progress over several
// calls lives in pressed buttons, inactive targets and the level's triggers, not in variables
// here.
std::string num(const std::string& base, int k) { return base + std::to_string(k); }

bool pressed(const Level3& s, int k) { return s.GetPress(num("Jbutton", k)); }
bool allPressed(const Level3& s, std::initializer_list<int> ks) {
  for (int k : ks)
    if (!pressed(s, k)) return false;
  return true;
}
}  // namespace

std::string Stem(const std::string& name) { return Utils::ClearNums(name); }

// Group 1 (1-8): the even buttons after all the odd ones. Group 2 (9-16): each outer button after
// its inner neighbour. Group 3 (17-24): the corners after the far pair of the other row.
bool BreaksGroup(const Level3& s, int n) {
  // Buttons without a case may be pressed at any time. Pressing 4 while 7 is still up breaks group
  // 1. In group 3, 17 and 20 wait for 21 and 24, while 22 and 23 wait for 18 and 19.
  switch (n) {
    case 2: case 4: case 6: case 8: return !allPressed(s, {1, 3, 5, 7});
    case 9: return !pressed(s, 10);
    case 12: return !pressed(s, 11);
    case 13: return !pressed(s, 14);
    case 16: return !pressed(s, 15);
    case 17: case 20: return !allPressed(s, {21, 24});
    case 22: case 23: return !allPressed(s, {18, 19});
    default: return false;
  }
}

eng::Routine ButtonBoard(Level3& s, Hit h) {
  const int n = h.n1();
  if (BreaksGroup(s, n)) {
    co_await eng::waitSeconds(1);
    // Integer division finds the start of the group of eight: 13 gives 12 / 8 * 8 + 1 = 9, so 9 to
    // 16 are released and the other groups keep their progress. The test of all buttons below then
    // fails by itself.
    const int first = (n - 1) / 8 * 8 + 1;
    for (int k = first; k < first + 8; ++k) s.SetPress(num("Jbutton", k), false);
  }
  for (int k = 1; k <= 24; ++k)
    if (!pressed(s, k)) co_return;
  PlaySfx("mech");
  co_await s.FlyTo("pointOther3");
  PlaySfx("drag");
  co_await s.Tracked(s.MoveTo(s.BN("Shkaf2"), {0, -4, 0}, 2));
  s.CompleteTask("puzbuttons");
  s.LockAll("Shkaf2");
}

eng::Routine Figure(Level3& s, Hit h) {
  auto* o = h.t1->get<Origami>();
  // Held as a Ref because the figure is used again after a two-second wait, by which time it may
  // be gone.
  eng::Ref<eng::Node> f(o && o->oparent ? o->oparent.get() : nullptr);
  if (!f) co_return;
  for (int k = 5; k <= 7; ++k) {
    if (f->name.find(num("Figure", k)) == std::string::npos) continue;
    if (!s.FigureDone(h.t1)) co_return;
    s.LockAll(f.get());
    s.LockAll(num("ResetFigure", k));
    co_await eng::waitSeconds(2);
    if (f) f->setActive(false);
    PlaySfx("mech");
    co_await s.Tracked(s.RotateTo2(s.BN(num("Sharnir", k)), eng::eulerToQuat({0, -180, 0}), 2));
    // Figures are numbered 5 to 7 but their tasks 1 to 3, so figure 6 completes "origami2".
    s.CompleteTask(num("origami", k - 4));
    co_return;
  }
}

eng::Routine FigurePuzzle(Level3& s, Hit h) {
  // Piece "c1dcp3" gives the base "c1dcp" and, with d changed to e, the target "c1ecp3".
  const std::string base = Stem(h.t1->name);
  std::string targets = base;
  for (char& c : targets)
    if (c == 'd') c = 'e';
  // Each piece that lies over its own target, and is not held, settles into it.
  for (int k = 1; k <= 20; ++k) {
    eng::Node* piece = s.BN(num(base, k));
    // The first absent number ends the loop, so pieces must be numbered from 1 without gaps.
    if (!piece) break;
    eng::Node* target = s.BN(num(targets, k));
    auto* d = piece->get<DragableSimple>();
    if (!target || !target->activeInHierarchy() || (d && d->drag) || !s.Insect(piece, target))
      continue;
    // The piece takes the target's x and z but keeps its own height. Both are local positions, so
    // they must share a parent space. An inactive target marks a filled place.
    eng::Vec3 at = target->localPosition();
    piece->setLocalPosition({at.x, piece->localPosition().y, at.z});
    s.Lock(piece);
    target->setActive(false);
    PlaySfx("set");
  }
  eng::Node* board = h.t1->parent();
  if (!board) co_return;
  // An active target means a place still open. Absent numbers are passed over here, and number 0
  // is looked at too.
  for (int k = 0; k <= 20; ++k)
    if (eng::Node* t = Utils::FindChild(board, num(targets, k)); t && t->activeInHierarchy())
      co_return;
  // The figure is whole. Its frame is the board's grandparent.
  eng::Ref<eng::Node> frame(board->parent() ? board->parent()->parent() : nullptr);
  const char g = base.size() > 1 ? base[1] : '0';
  if (g >= '1' && g <= '3') {
    PlaySfx("mech");
    co_await s.FlyTo("pointCorner");
    s.LockAll(frame.get());
    s.SetPos(frame.get(), 0, 2);
    // The Dcp triggers count solved figures among 1 to 3, so these can be done in any order; the
    // third, k = 2, also moves cbox1.
    const int k = s.GetTriggerIt("Dcp", 3);
    s.SetTrigger(num("Dcp", k));
    s.CompleteTask(std::string("figpuzzle") + g);
    if (k == 2) {
      PlaySfx("bigmech");
      co_await s.Tracked(s.MoveTo2(s.BN("cbox1"), {0, 0, 2}, 2));
    }
  } else if (g == '4') {
    PlaySfx("mech");
    co_await s.FlyTo("pointOther2");
    s.LockAll(frame.get());
    s.SetPos(frame.get(), 0, 2);
    co_await eng::waitSeconds(2);
    s.OpenCase2("CaseBox1", 1.5f);
    s.CompleteTask("figpuzzle4");
  } else if (g == '5') {
    PlaySfx("mech");
    co_await s.FlyTo("pointOther3");
    s.LockAll("Cpuzzle");
    s.UnlockAll("Cplate");
    if (eng::Node* c = s.BN("Cpuzzle"))
      co_await s.Tracked(s.RotateTo2(c, c->localRotation() * eng::eulerToQuat({0, 180, 0}), 2));
    s.CompleteTask("figpuzzle5");
  }
}

eng::Routine Bell(Level3& s, Hit h) {
  // Not awaited, so the hammer swings on to 100 while the bell rocks to -10 and back.
  CP::StartCoroutine2(&s, s.RotateTo(h.t1, 100, 1));
  PlaySfx("bell");
  eng::Node* bell = s.BN("kolokol");
  co_await s.Tracked(s.RotateTo(bell, -10, 0.5f));
  co_await s.Tracked(s.RotateTo(bell, 0, 0.5f));
  const int k = s.GetTriggerIt("hammer", 5);
  // The first four strikes give k from 0 to 3, set that trigger and end here. The fifth gives 4,
  // opens fcase and locks the hammer.
  if (k != 4) {
    s.SetTrigger(num("hammer", k));
    co_return;
  }
  s.ShowFrom("pointHouse", "lestnica", 3, 1, true);
  PlaySfx("unlock");
  PlaySfx("stinger1");
  if (eng::Node* fc = s.BN("fcase"))
    co_await s.Tracked(s.RotateTo2(fc, fc->localRotation() * eng::eulerToQuat({0, -100, 0}), 2));
  s.Lock("hammer");
  s.CompleteTask("kolokol");
}

}  // namespace game::level3
