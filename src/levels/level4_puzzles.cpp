// Level 4's puzzles: the drums and their number locks, the peg boards and their gates, the
// three vessels and the stone faces.
#include <algorithm>
#include <charconv>

#include "camera/camera_controller.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/ui_widgets.hpp"
#include "engine/world.hpp"
#include "frontend/sfx.hpp"
#include "levels/level4.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "util/utils.hpp"

namespace game {

namespace {
// C++ keeps the sign of the left operand in %, so adding n and taking the remainder again brings
// negatives back into 0 to n - 1: for -1 and 5, -1 + 5 = 4. n must be above 0.
int wrap(int x, int n) { return ((x % n) + n) % n; }
std::string num(int n) { return std::to_string(n); }
eng::Text* textOf(eng::Node* n) { return n ? n->getInChildren<eng::Text>(true) : nullptr; }
}  // namespace

// --- drums and number locks ---

void Level4::UpdateVag(int n, int dir) {
  if (n < 0 || n >= vags || n >= static_cast<int>(vag.size())) return;
  const std::vector<bool>& cells = vag[n];
  const int len = static_cast<int>(cells.size());
  // Stepping back from cell 0 of the 5-cell drum lands on 4, and the windows then show cells 3, 4
  // and 0: with the starting pattern, pressed, released, pressed.
  vpos[n] = wrap(vpos[n] + dir, len);
  const std::string drum = "gav" + num(n + 1) + "pos";
  SetPress(drum + "0_notcol", cells[wrap(vpos[n] - 1, len)]);
  SetPress(drum + "1_notcol", cells[vpos[n]]);
  SetPress(drum + "2_notcol", cells[wrap(vpos[n] + 1, len)]);
}

// The display text is the only place the number is kept. GetVagNum reads it back, taking "07" as
// 7, and yields 0 when the text is missing or does not start with a number.
void Level4::VagNum(int n, int m) {
  if (eng::Text* t = textOf(BN("tga" + num(n) + "_texter"))) t->text = (m < 10 ? "0" : "") + num(m);
}

int Level4::GetVagNum(int n) const {
  eng::Text* t = textOf(BN("tga" + num(n) + "_texter"));
  int v = 0;
  if (t) std::from_chars(t->text.data(), t->text.data() + t->text.size(), v);
  return v;
}

// --- peg boards ---

std::vector<eng::Node*> Level4::RayCol(eng::Node* c) const {
  std::vector<eng::Node*> out;
  if (!c || !world()) return out;
  // Casts both ways along the connector's own right axis and gathers each peg once, even when it
  // is hit more than once.
  for (float side : {1.f, -1.f}) {
    eng::Ray ray{c->position(), glm::normalize(c->right() * side)};
    for (const eng::RaycastHit& h : eng::physics::raycastAll(*world(), ray, 100)) {
      eng::Node* n = h.node();
      if (!n || n == c || n->name.rfind("reb_", 0) != 0) continue;
      if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    }
  }
  return out;
}

void Level4::Connect() {
  for (const eng::Ref<eng::Node>& c : connectors) {
    if (!c) continue;
    std::vector<eng::Node*> pegs = RayCol(c.get());
    // Exactly two pegs must be found, both pressed; one or three leave the connector dark. The
    // stored list still holds inactive connectors, so a later press can light them again.
    c->setActive(pegs.size() == 2 && GetPress(pegs[0]) && GetPress(pegs[1]));
  }
}

int Level4::Count(const std::string& gate) const {
  if (Locked("gpuz" + num(Utils::GetNums(gate)))) return 0;
  int lit = 0;
  for (const eng::Ref<eng::Node>& c : connectors) {
    if (!c || !c->activeSelf() || c->name.find(gate) == std::string::npos) continue;
    // One lit connector under a parent with a disabled collider makes the whole count 0, not just
    // that link.
    if (eng::Node* p = c->parent())
      if (auto* col = p->get<eng::Collider>(); col && !col->enabled()) return 0;
    ++lit;
  }
  return lit;
}

void Level4::PlacePeg(eng::Node* peg, eng::Node* socket) {
  if (!peg || !socket) return;
  SetObjFromInv(peg, socket);
  if (auto* d = peg->get<DragableSimple>()) {
    d->dtype = DragableSimple::DType::isButton;
    d->press = false;
    d->startLocalPosition = peg->localPosition();
  }
  Lock(socket);
}

std::vector<eng::Node*> Level4::Neighbours(eng::Node* t) const {
  std::vector<eng::Node*> out;
  if (!t) return out;
  for (const eng::Ref<eng::Node>& b : buttons)
    if (b && b.get() != t && glm::length(b->position() - t->position()) < 0.9f) out.push_back(b.get());
  return out;
}

// --- water ---

void Level4::PourWat(int p1, int p2) {
  // What does not fit stays behind, so the total is kept. With 12 in vessel 1 and 0 in vessel 2,
  // the target gets 12 cut to its limit of 8 and the source keeps 12 - 8 = 4. If everything fits,
  // the second sum is 0 or less and the clamp leaves the source empty.
  const int a = wpos[p1 - 1], b = wpos[p2 - 1];
  const int to2 = std::clamp(b + a, 0, wlim[p2 - 1]);
  const int to1 = std::clamp(b + a - wlim[p2 - 1], 0, wlim[p1 - 1]);
  SetTriggerInt2("wpos" + num(p1), static_cast<float>(to1));
  SetTriggerInt2("wpos" + num(p2), static_cast<float>(to2));
  struct Pour {
    static eng::Routine run(Level4* s, int p1, int to1, int p2, int to2) {
      // The source drains fully before the target fills. The levels are passed by value, so the
      // coroutine keeps its own copies after PourWat has returned.
      co_await CP::StartCoroutine2(s, s->SetWat(p1, to1, false));
      co_await CP::StartCoroutine2(s, s->SetWat(p2, to2, false));
    }
  };
  CP::StartCoroutine2(this, Pour::run(this, p1, to1, p2, to2));
}

eng::Routine Level4::SetWat(int n, int l, bool quick) {
  const int old = wpos[n - 1];
  const std::string unit = "wbut" + num(n) + "_notcol";
  if (old != l) {
    const int step = l > old ? 1 : -1;
    // Going up it toggles old + 1 to l, going down old to l + 1: 4 to 9 flips marks 5 to 9, and 12
    // to 4 flips 12 down to 5.
    for (int i = l > old ? old + 1 : old; l > old ? i <= l : i > l; i += step) {
      TogglePress(BN(unit + num(i)));
      if (!quick) {
        PlaySfx("oil");
        co_await eng::waitSeconds(0.4f);
      }
    }
  }
  eng::Ref<eng::Node> surface(BN("wlev" + num(n)));
  if (!quick) {
    if (!wat) {
      wat = true;
      ShowFrom(BN("wtop24"), "wbot23", 2, 1, true);
      PlaySfx("pour");
    }
    co_await CP::StartCoroutine2(this, MoveTo(surface.get(), eng::Vec3(0, float(l - old), 0), 1.5f));
  } else if (surface) {
    // Quick placement takes the scene's surface to stand at level 12 and old to be 0: level 12
    // shifts it by 0, level 0 by -12.
    surface->setLocalPosition(surface->localPosition() + eng::Vec3(0, float(l - old - 12), 0));
  }
  // The goal is exactly 6 in the first vessel; fin keeps the reward from being given twice.
  if (n == 1 && l == 6 && !fin) {
    fin = true;
    PlaySfx("bigmech");
    co_await eng::waitSeconds(1.5f);
    ShowPoint("pointCorridor1");
    ShowPoint("pointCorridor2");
    SetTriggerBool("rotor", false);
    for (const char* sel : {"wsel1", "wsel2", "wsel3"}) Lock(sel);
    ShowFrom(Place("pointWater"), "pointCorridor1", 4, 1, true);
    CompleteTask("water");
  }
  wpos[n - 1] = l;
  wat = false;
}

// --- stone faces ---

void Level4::HideLine(eng::Node* t) {
  const int k = t ? Utils::GetNums(t->name) : 0;
  if (k < 1 || k > 6) return;
  // Integer division pairs the pieces into faces: 1 and 2 give 1, 5 and 6 give 3.
  if (eng::Node* eyes = BN("feyes" + num((k + 1) / 2))) eyes->setActive(false);
}

void Level4::CheckLine() {
  for (int f = 1; f <= 3; ++f) {
    const std::string a = num(2 * f - 1), b = num(2 * f);
    const bool set = GetPos("fniz" + a + "_notcol") == 0 && GetPos("fniz" + b + "_notcol") == 0 &&
                     GetAngleSnap("fhead" + a + "_notcol") == 0 &&
                     GetAngleSnap("fhead" + b + "_notcol") == 0;
    eng::Node* eyes = BN("feyes" + num(f));
    if (!eyes) continue;
    // Set either way, so a face knocked out of line by a coupled stone loses its eyes too.
    eyes->setActive(set);
    if (set) PlaySfx("click");
  }
}

bool Level4::CheckFin() {
  for (int f = 1; f <= 3; ++f) {
    eng::Node* eyes = BN("feyes" + num(f));
    if (!eyes || !eyes->activeSelf()) return false;
  }
  for (int i = 1; i <= 6; ++i) {
    Lock("frot" + num(i));
    Lock("fslider" + num(i));
  }
  PlaySfx("stinger1");
  eng::Node* door = BN("findoor");
  if (door) SetView(door, 10.f * door->right());
  ShowFrom(VV.get(), "findoor", 4, 1, true);
  PlaySfx("unlock");
  CP::StartCoroutine2(this, MoveTo(door, eng::Vec3(0, -9, 0), 2));
  CompleteTask("endpuzzle");
  return true;
}

void Level4::SetOther1(int n) {
  const std::string part = "fniz" + num(n) + "_notcol";
  // Positions run 0, 1, 2 and back to 0. The slider gets the stone's value too, so handle and
  // stone keep showing the same position.
  const int p = wrap(GetPos(part) + 1, 3);
  SetPos(BN(part), p, 2);
  SetPos(BN("fslider" + num(n)), p, 2);
}

void Level4::SetOther2(int n) {
  const std::string part = "fhead" + num(n) + "_notcol";
  const int s = wrap(GetAngleSnap(part) + 1, 4);
  SetAngleSnapSlow(BN(part), s, 2);
  SetAngleSnap(BN("frot" + num(n)), s);
}

// --- camera and points of view ---

eng::Node* Level4::Place(const std::string& name) const {
  if (eng::Node* n = BN(name)) return n;
  return Global::Points ? Global::Points->findChild(name) : nullptr;
}

void Level4::ShowPoint(const std::string& name, bool on) {
  if (eng::Node* p = Global::Points ? Global::Points->findChild(name) : nullptr) p->setActive(on);
}

eng::Routine Level4::Fly(const std::string& to) {
  eng::Node* p = Place(to);
  if (Global::CC && p) co_await CP::StartCoroutine2(Global::CC.get(), Global::CC->Fly(p));
}

eng::RoutineHandle Level4::ShowFrom(eng::Node* from, const std::string& to, float sec, float pan,
                                    bool back) {
  if (!Global::CC || !from) return {};
  return CP::StartCoroutine2(Global::CC.get(), Global::CC->Show(from, Place(to), sec, pan, back));
}

eng::Routine Level4::OpenGate(const std::string& g, bool door) {
  eng::Ref<eng::Node> gate(BN(g));
  if (!gate) co_return;
  SetView(gate.get(), 10.f * gate->right() - (door ? eng::Vec3(0.f) : 10.f * gate->forward()));
  ShowFrom(VV.get(), g, 4, 1, true);
  PlaySfx("unlock");
  // Only the sinking is awaited; the show may still be running when this returns, which is why
  // lock 4 waits for it before its cutscene.
  co_await CP::StartCoroutine2(this, MoveTo(gate.get(), eng::Vec3(0, -9, 0), 2));
}

}  // namespace game
