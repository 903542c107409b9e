/*
 * Answers the level's questions through one table of function pointers, and hands interactions and
 * drags to the current level script. Connect replaces the whole table, so a pointer left null
 * there reads as false through ask.
 */
#include "runtime/level_link.hpp"

#include "runtime/global.hpp"
#include "runtime/process.hpp"

namespace game::level {

namespace {
// Built on first use, so Connect can already run from another file's static initializer.
Sources& sources() {
  static Sources s;
  return s;
}
bool ask(bool (*q)()) { return q && q(); }
eng::Routine nothing() { co_return; }

// The two point names of an allowed move "a-b".
bool splitMove(const std::string& entry, std::string& a, std::string& b) {
  // Splits at the first dash: "a-b-c" gives "a" and "b-c".
  size_t dash = entry.find('-');
  if (dash == std::string::npos) return false;
  a = entry.substr(0, dash);
  b = entry.substr(dash + 1);
  return true;
}
}  // namespace

void Connect(const Sources& s) { sources() = s; }

bool Replaying() { return ask(sources().replaying); }
bool TakesInput() { return !Replaying() && !ask(sources().frozen); }
bool Busy() { return ask(sources().busy); }

eng::Routine StartUp(CameraController& host) {
  return sources().startup ? sources().startup(host) : nothing();
}

void ReportInteraction(eng::Behaviour& reporter, eng::Node* t1, eng::Node* t2) {
  if (Global::Process && reporter.isActiveAndEnabled())
    reporter.startRoutine(Global::Process->Interaction(t1, t2));
}

void ReportDrag(eng::Node* t) {
  if (Global::Process) Global::Process->DragUpdate(t);
}

bool MoveRestricted(const std::string& from, const std::string& to) {
  if (!Global::Process) return false;
  bool named = false;
  std::string a, b;
  // With only "p1-p2" listed, p1 and p2 reach each other, p3 to p1 is refused, and p1 to p3 is
  // free.
  for (const std::string& e : Global::Process->Povs) {
    if (!splitMove(e, a, b)) continue;
    if (a == to || b == to) named = true;
    if ((a == from && b == to) || (b == from && a == to)) return false;
  }
  return named;
}

}  // namespace game::level
