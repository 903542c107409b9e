// Level 2's mechanisms: the coupled rings, the dials that need a key, the gears that turn only
// from their close-up, the rotor and its selector, the button grid, and the camera's errands.
#include "camera/camera_controller.hpp"
#include "camera/pov.hpp"
#include "engine/animation.hpp"
#include "engine/physics.hpp"
#include "frontend/sfx.hpp"
#include "levels/level2.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"

namespace game {

namespace {
bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// A point of view below `n` that can still be tapped: the camera is not standing on it.
bool tappablePovBelow(eng::Node* n) {
  bool found = false;
  if (n)
    n->visit([&](eng::Node& c) {
      if (!c.get<POV>() || !c.activeInHierarchy()) return;
      if (auto* col = c.get<eng::Collider>(); col && col->enabled()) found = true;
    });
  return found;
}
}  // namespace

void Level2::DragUpdate(eng::Node* t) {
  if (!t) return;
  const std::string& name = t->name;
  // Each ring drags its neighbour along.
  if (name == "Crot1") AlsoRotate(t, "Crot3", -1);
  if (name == "Crot2") AlsoRotate(t, "Crot3", 1);
  if (name == "Crot3") AlsoRotate(t, "Crot1", 1);
  if (name == "Crot4") AlsoRotate(t, "Crot2", -1);
  // A dial turns only with its key in it.
  if (contains(name, "Frot") || contains(name, "Krot")) {
    eng::Node* socket = t->children().empty() ? nullptr : t->children().front().get();
    if (!socket || socket->children().empty()) UnRotate(t);
  }
  if (contains(name, "Orot")) {
    // The gears are set from their close-up only, where every gear can be seen.
    if (tappablePovBelow(t->parent())) {
      UnRotate(t);
      return;
    }
    for (int i = 1; i <= 3; ++i)
      if (BN(name + std::to_string(i) + "p")) AlsoRotate(t, name + std::to_string(i) + "p", -1);
  }
}

eng::Node* Level2::SelectedPiece() const {
  eng::Node* selector = BN("Rselector");
  if (!selector) return nullptr;
  for (const auto& c : selector->children())
    if (c->name.rfind("Piece", 0) == 0) return c.get();
  return nullptr;
}

eng::Node* Level2::RotorPieceToTurn() {
  eng::Node* selected = SelectedPiece();
  eng::Node* last = nullptr;
  // Twice round at most: with no empty position the walk would never stop.
  for (int step = 0; step < 8; ++step) {
    eng::Node* checker = BN("Rchecker" + std::to_string(step % 4 + 1));
    eng::Node* here = nullptr;
    for (int p = 1; p <= 4 && !here; ++p) {
      eng::Node* piece = BN("Piece" + std::to_string(p));
      if (piece && piece != selected && Insect(checker, piece)) here = piece;
    }
    if (here)
      last = here;
    else if (last)
      return last;
  }
  return nullptr;
}

eng::Routine Level2::CheckRpuzzle() {
  if (SelectedPiece()) co_return;
  const bool solved = Insect(BN("Rfin1"), BN("Piece2")) && Insect(BN("Rfin2"), BN("Piece4")) &&
                      Insect(BN("Rfin3"), BN("Piece3")) && Insect(BN("Rfin4"), BN("Piece1"));
  if (!solved) co_return;
  co_await FlyTo("pointHatch");
  PlaySfx("move");
  PlaySfx("unlock");
  CompleteTask("hatchpuzzle");
  LockAll("Rpuzzle");
  if (Global::Animator) Global::Animator->play("hatch_open");
  if (eng::Node* p = Place("pointNora")) p->setActive(true);
}

int Level2::Jbuttons(int cur, int dx, int dy) {
  if ((dx > 0 && cur % 4 == 0) || (dx < 0 && cur % 4 == 1) || (dy < 0 && cur <= 4) ||
      (dy > 0 && cur >= 17))
    return -1;
  return cur + dx + 4 * dy;
}

eng::Node* Level2::Place(const std::string& name) const {
  if (Global::Points)
    if (eng::Node* p = Global::Points->findChild(name)) return p;
  return BN(name);
}

void Level2::ShowFrom(const std::string& from, const std::string& to, float sec, float pan,
                      bool back) {
  eng::Node* f = Place(from);
  eng::Node* t = to.empty() ? nullptr : Place(to);
  if (Global::CC && f) CP::StartCoroutine2(Global::CC.get(), Global::CC->Show(f, t, sec, pan, back));
}

eng::Routine Level2::FlyTo(const std::string& point) {
  eng::Node* p = Place(point);
  if (Global::CC && p) co_await CP::StartCoroutine2(Global::CC.get(), Global::CC->Fly(p));
}

}  // namespace game
