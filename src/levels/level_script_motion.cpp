// Animated motions, immediate poses, angles and snap slots.
//
// Every motion follows one timing: the first step captures the start value and already writes
// the pose at f = frame time / sec; the last write is at exactly f = 1 and the routine ends one
// frame later. With sec <= 0 no pose is written.
#include "levels/level_script.hpp"

#include "engine/log.hpp"
#include "engine/world.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/cp.hpp"
#include "util/utils.hpp"

namespace game {

namespace {

template <class M>
eng::Routine runMotion(eng::World* w, float sec, M m) {
  if (!w || !m.alive()) co_return;
  m.begin();
  float elapsed = 0;
  for (;;) {
    if (!m.alive()) co_return;  // the node is gone: nothing left to move
    // Tested before the write, so sec <= 0 goes straight to finish and the division by sec below
    // never sees zero.
    if (elapsed >= sec) {
      m.finish();
      co_return;
    }
    elapsed += w->deltaTime();
    // Without the clamp a long last frame would give f above 1 and carry the pose past its target.
    if (elapsed >= sec) elapsed = sec;
    m.write(elapsed / sec);
    co_await eng::nextFrame();
  }
}

struct NodeMotion {
  eng::Ref<eng::Node> t;
  bool alive() const { return static_cast<bool>(t); }
  void finish() {}
};

// Here to is an offset from the starting local position, not a destination: from (1, 0, 0) with to
// = (2, 0, 0) the node ends at (3, 0, 0).
struct Move : NodeMotion {
  eng::Vec3 to, p0{0.f};
  void begin() { p0 = t->localPosition(); }
  void write(float f) { t->setLocalPosition(eng::lerp(p0, p0 + to, f)); }
};

// Interpolates in the node's own rotated axes. q0 is the start position with the rotation taken
// out, while g adds the offset to the unrotated local position, so at f = 1 the node stands at
// rotation * (to + start position).
struct MoveAligned : NodeMotion {
  eng::Vec3 to, q0{0.f}, g{0.f};
  void begin() {
    q0 = glm::inverse(t->localRotation()) * t->localPosition();
    g = to + t->localPosition();
  }
  // The orientation is read every step, so a node that turns while it moves carries its path.
  void write(float f) { t->setLocalPosition(t->localRotation() * eng::lerp(q0, g, f)); }
};

// Unlike the two moves above, to is the destination itself, in world space.
struct MoveWorld : NodeMotion {
  eng::Vec3 to, w0{0.f};
  void begin() { w0 = t->position(); }
  void write(float f) { t->setPosition(eng::lerp(w0, to, f)); }
};

// Animates DragableSimple::Angle and lets Rotate() apply it, so the object's stored angle and its
// pose stay in step. Setting the node's rotation directly would leave Angle stale for GetAngle and
// the snap lookups.
struct Turn {
  eng::Ref<DragableSimple> d;
  float a, a0 = 0;
  // A node without a DragableSimple gives a null d, so runMotion ends before begin could
  // dereference it.
  bool alive() const { return d && d->node(); }
  void begin() { a0 = d->Angle; }
  void write(float f) {
    d->Angle = eng::lerpAngle(a0, a, f);
    d->Rotate();
  }
  void finish() { d->Rotate(); }
};

// Turns the node while it is lifted by up, which is zero for a plain RotateTo2. The turn starts
// from the local rotation found at the first step.
struct TurnLocal : NodeMotion {
  eng::Quat q, r0 = eng::identityQuat();
  eng::Vec3 up{0.f};
  void begin() {
    t->setLocalPosition(t->localPosition() + up);
    r0 = t->localRotation();
  }
  void write(float f) { t->setLocalRotation(eng::nlerp(r0, q, f)); }
  // Subtracts the lift from the current position instead of restoring a saved one, so a move made
  // by something else during the turn is kept.
  void finish() { t->setLocalPosition(t->localPosition() - up); }
};

struct TurnWorld : NodeMotion {
  eng::Quat q, r0 = eng::identityQuat();
  void begin() { r0 = t->rotation(); }
  void write(float f) { t->setRotation(eng::nlerp(r0, q, f)); }
};

DragableSimple* ds(eng::Node* t) { return t ? t->get<DragableSimple>() : nullptr; }

}  // namespace

eng::Routine LevelScript::MoveTo(eng::Node* t, eng::Vec3 to, float sec) {
  return runMotion(world(), sec, Move{{t}, to});
}
eng::Routine LevelScript::MoveTo2(eng::Node* t, eng::Vec3 to, float sec) {
  return runMotion(world(), sec, MoveAligned{{t}, to});
}
eng::Routine LevelScript::MoveTo3(eng::Node* t, eng::Vec3 to, float sec) {
  return runMotion(world(), sec, MoveWorld{{t}, to});
}
eng::Routine LevelScript::RotateTo(eng::Node* t, float a, float sec) {
  return runMotion(world(), sec, Turn{ds(t), a});
}
eng::Routine LevelScript::RotateTo2(eng::Node* t, eng::Quat q, float sec) {
  return runMotion(world(), sec, TurnLocal{{t}, q});
}
eng::Routine LevelScript::RotateTo3(eng::Node* t, eng::Quat q, float sec) {
  return runMotion(world(), sec, TurnWorld{{t}, q});
}
eng::Routine LevelScript::RotateTo2Up(eng::Node* t, eng::Quat q, float sec, eng::Vec3 up) {
  return runMotion(world(), sec, TurnLocal{{t}, q, eng::identityQuat(), up});
}

// --- immediate operations ---

void LevelScript::MoveTo2Now(eng::Node* t, eng::Vec3 to, float) {
  // Lands where MoveTo2 would at f = 1; the duration is ignored. With a quarter turn about z, to +
  // position = (1, 0, 0) puts the node at (0, 1, 0).
  if (t) t->setLocalPosition(t->localRotation() * (to + t->localPosition()));
}

// Slots are stored unrotated. The position subtracted here is added again when the motion begins,
// leaving the slot itself as the target; the two cancel only if the node stays put in between. A
// bad index or a node without slots gives an empty handle.
eng::RoutineHandle LevelScript::SetPos(eng::Node* t, int i, float sec) {
  DragableSimple* d = ds(t);
  if (!d || i < 0 || i >= static_cast<int>(d->sPointsD.size())) return {};
  return CP::StartCoroutine2(this, MoveTo2(t, d->sPointsD[i] - t->localPosition(), sec));
}

void LevelScript::SetPosNow(eng::Node* t, int i) {
  DragableSimple* d = ds(t);
  if (!d || i < 0 || i >= static_cast<int>(d->sPointsD.size())) return;
  MoveTo2Now(t, d->sPointsD[i] - t->localPosition());
}

// Inverse of SetPos: takes the rotation out of the position and returns the first slot within
// 0.01, or -1 if none fits or t has no DragableSimple.
int LevelScript::GetPos(eng::Node* t) {
  DragableSimple* d = ds(t);
  if (!d) return -1;
  eng::Vec3 p = glm::inverse(t->localRotation()) * t->localPosition();
  for (size_t i = 0; i < d->sPointsD.size(); ++i)
    if (Utils::Vec3Approx(d->sPointsD[i], p, 0.01f)) return static_cast<int>(i);
  return -1;
}

void LevelScript::SetAngle(eng::Node* t, float a) {
  if (DragableSimple* d = ds(t)) {
    d->Angle = a;
    d->Rotate();
  }
}

// Rounding comes after normalising, so 359.7 becomes 360 and is reported as 0. A node without a
// DragableSimple also gives 0.
int LevelScript::GetAngle(eng::Node* t) {
  DragableSimple* d = ds(t);
  if (!d) return 0;
  int a = eng::roundToInt(Utils::NormAngle(d->Angle));
  return a == 360 ? 0 : a;
}

// Not normalised, so full turns stay visible: 725 is returned as 725.
int LevelScript::RealAngle(eng::Node* t) {
  DragableSimple* d = ds(t);
  return d ? eng::roundToInt(d->Angle) : 0;
}

// Calls GenSpoints before reading sPointsR; the two setters below use the list as it stands. Both
// sides are compared as whole degrees, so 44.6 matches a slot at 45 and 44.4 does not.
int LevelScript::GetAngleSnap(eng::Node* t) {
  DragableSimple* d = ds(t);
  if (!d) return -1;
  d->GenSpoints();
  int a = static_cast<int>(Utils::NormAngle(static_cast<float>(eng::roundToInt(d->Angle))));
  if (a == 360) a = 0;
  for (size_t i = 0; i < d->sPointsR.size(); ++i)
    if (eng::roundToInt(d->sPointsR[i]) == a) return static_cast<int>(i);
  return -1;
}

void LevelScript::SetAngleSnap(eng::Node* t, int i) {
  DragableSimple* d = ds(t);
  if (!d || i < 0 || i >= static_cast<int>(d->sPointsR.size())) return;
  d->Angle = d->sPointsR[i];
  d->Rotate();
}

eng::RoutineHandle LevelScript::SetAngleSnapSlow(eng::Node* t, int i, float tt) {
  DragableSimple* d = ds(t);
  if (!d || i < 0 || i >= static_cast<int>(d->sPointsR.size())) return {};
  return CP::StartCoroutine2(this, RotateTo(t, d->sPointsR[i], tt));
}

void LevelScript::UnMove(eng::Node* t) {
  if (DragableSimple* d = ds(t)) t->setLocalPosition(d->opos);
}

void LevelScript::UnRotate(eng::Node* t) { UnRotateShift(t, 1); }

// Takes back the share s of deltaAngle: with Angle 40, deltaAngle 6 and s = 0.5 the result is 37.
// UnRotate passes 1 and cancels it all.
void LevelScript::UnRotateShift(eng::Node* t, float s) {
  if (DragableSimple* d = ds(t)) {
    d->Angle -= d->deltaAngle * s;
    d->Rotate();
  }
}

// Couples the named object to t: a deltaAngle of 4 with v = -0.5 turns it by -2. Each call adds
// again, so call it once per change of t's angle.
void LevelScript::AlsoRotate(eng::Node* t, const std::string& name, float v) {
  DragableSimple* src = ds(t);
  DragableSimple* d = ds(BN(name));
  if (!src || !d) return;
  d->tm = 0;
  d->costyl = true;
  d->Angle += src->deltaAngle * v;
  d->Rotate();
}

// The offset p is in world axes; t's rotation orients the view but does not turn p.
void LevelScript::SetView(eng::Node* t, eng::Vec3 p) {
  if (!t) return;
  if (!VV) {
    eng::logWarn("SetView: the level has no view node");
    return;
  }
  VV->setPositionAndRotation(t->position() + p, t->rotation());
}

}  // namespace game
