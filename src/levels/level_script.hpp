#pragma once
// The base every level script derives from: Process's progress and dispatch, plus the
// operations a level script uses on its scene: switches on interactive objects, motions, angles
// and snap slots, inventory items into the scene, keys, contact tests, reset levers, lanterns,
// the shard viewer, level animations and the end of the level.
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/node.hpp"
#include "engine/physics.hpp"
#include "engine/routine.hpp"
#include "runtime/process.hpp"

namespace game {

class LevelScript : public eng::ComponentT<LevelScript, Process> {
 public:
  // Fades out, opens the next level in the preference "level" and loads the menu.
  void EndLevel();

  // --- lock, press and type switches ---
  void Lock(eng::Node* t);
  void Lock(const std::string& name) { Lock(BN(name)); }
  void Unlock(eng::Node* t);
  void Unlock(const std::string& name) { Unlock(BN(name)); }
  static bool Locked(eng::Node* t);
  bool Locked(const std::string& name) const { return Locked(BN(name)); }
  void LockAll(eng::Node* t);
  void LockAll(const std::string& name) { LockAll(BN(name)); }
  void UnlockAll(eng::Node* t);
  void UnlockAll(const std::string& name) { UnlockAll(BN(name)); }
  static bool GetPress(eng::Node* t);
  bool GetPress(const std::string& name) const { return GetPress(BN(name)); }
  void SetPress(eng::Node* t, bool p);
  void SetPress(const std::string& name, bool p) { SetPress(BN(name), p); }
  void TogglePress(eng::Node* t) { SetPress(t, !GetPress(t)); }
  void Dslock(eng::Node* t);
  void Dslock(const std::string& name) { Dslock(BN(name)); }
  void Dsunlock_d(eng::Node* t);
  void Dsunlock_d(const std::string& name) { Dsunlock_d(BN(name)); }
  void Dsunlock_r(eng::Node* t);
  void Dsunlock_r(const std::string& name) { Dsunlock_r(BN(name)); }
  void Dsunlock_t(eng::Node* t);
  void Dsunlock_t(const std::string& name) { Dsunlock_t(BN(name)); }

  // --- shared level operations ---
  // Puts inventory item t2 into the scene at place t1, as its child, and clears the selection.
  void SetObjFromInv(eng::Node* t2, eng::Node* t1);
  // Key t1 into lock t2: the key becomes a turnable 0..180 about its axis rota.
  void SetKey(eng::Node* t1, eng::Node* t2, int rota);
  // t2 is among the nodes that rays from t1 towards its mesh vertices hit.
  bool Insect(eng::Node* t1, eng::Node* t2);
  // The first of those nodes whose name contains s; null if none.
  eng::Node* InsectName(eng::Node* t1, const std::string& s);
  // Origami reset lever at 45: springs back and resets its figure.
  void ResetOri(eng::Node* t1);
  // Reset lever at 45: springs back; true when it did.
  bool Resetter(eng::Node* t1);
  // Lights lanterns "Lantern" from..to one by one (all in one frame with init).
  eng::Routine Lanterns(int from, int to, bool init);
  // The shard viewer: a camera show of the shard named by the viewer's number.
  eng::Routine IPleerShow(eng::Node* r, bool kos);
  // Plays the viewer's cutscene "cs" + name as an old film.
  void Pleer(eng::Node* t);
  // The level's animation player is playing clip `name`.
  bool CheckAnim(const std::string& name) const;

  // --- animated motions (start them, as a rule tracked, and wait if needed) ---
  eng::Routine MoveTo(eng::Node* t, eng::Vec3 to, float sec);
  eng::Routine MoveTo2(eng::Node* t, eng::Vec3 to, float sec);
  eng::Routine MoveTo3(eng::Node* t, eng::Vec3 to, float sec);
  eng::Routine RotateTo(eng::Node* t, float a, float sec);
  eng::Routine RotateTo2(eng::Node* t, eng::Quat q, float sec);
  eng::Routine RotateTo3(eng::Node* t, eng::Quat q, float sec);
  eng::Routine RotateTo2Up(eng::Node* t, eng::Quat q, float sec, eng::Vec3 up);

  // --- immediate poses, angles and snap slots ---
  void MoveTo2Now(eng::Node* t, eng::Vec3 to, float sec = 0);
  eng::RoutineHandle SetPos(eng::Node* t, int i, float sec);
  void SetPosNow(eng::Node* t, int i);
  static int GetPos(eng::Node* t);
  int GetPos(const std::string& name) const { return GetPos(BN(name)); }
  void SetAngle(eng::Node* t, float a);
  static int GetAngle(eng::Node* t);
  int GetAngle(const std::string& name) const { return GetAngle(BN(name)); }
  static int RealAngle(eng::Node* t);
  static int GetAngleSnap(eng::Node* t);
  int GetAngleSnap(const std::string& name) const { return GetAngleSnap(BN(name)); }
  void SetAngleSnap(eng::Node* t, int i);
  eng::RoutineHandle SetAngleSnapSlow(eng::Node* t, int i, float tt);
  void UnMove(eng::Node* t);
  void UnRotate(eng::Node* t);
  void UnRotateShift(eng::Node* t, float s);
  void AlsoRotate(eng::Node* t, const std::string& name, float v);
  void SetView(eng::Node* t, eng::Vec3 p);
  eng::RaycastHit CastRay(eng::Node* t, eng::Vec3 o, eng::Vec3 dd, const std::string& blocker);
  // The filtering half of CastRay: the nearest hit within 10000 that passes every test.
  static eng::RaycastHit PickHit(const std::vector<eng::RaycastHit>& hits, const eng::Node* t,
                                 const std::string& blocker);

 private:
  eng::Routine EndLevelC();
  void setKind(eng::Node* t, int kind);
};

}  // namespace game
