#pragma once
// The base of every level script: tasks, triggers, switches on interactive objects, shards,
// the end of the level, object motion and angle operations, and interaction dispatch.
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/node.hpp"
#include "engine/object.hpp"
#include "engine/physics.hpp"
#include "engine/routine.hpp"

namespace game {

class DragableSimple;

class Process : public eng::BehaviourT<Process> {
 public:
  struct SS {
    SS() = default;
    SS(std::string k, bool v) : key(std::move(k)), value(v) {}
    std::string key;
    bool value = false;
    template <class V>
    void fields(V& v) {
      v("key", key);
      v("value", value);
    }
  };

  std::vector<SS> Tasks;
  std::vector<std::string> Triggers;
  std::string cmp;  // last completed task not yet taken by the recorder
  eng::Ref<eng::Node> VV;  // the level's view node for camera shows
  std::vector<std::string> Povs;  // allowed moves, "pointA-pointB"

  // --- level script slots ---
  virtual void Init() {}
  virtual void First() {}
  virtual void DoFirst();
  virtual eng::Routine InteractionLevel(eng::Node* t1, eng::Node* t2);
  virtual void ProcessTriggers(float speed);
  virtual void ProcessTrigger(const std::string& name, float speed) { (void)name, (void)speed; }
  virtual void DragUpdate(eng::Node* t) { (void)t; }

  // Waits for the end of the frame, then runs InteractionLevel tracked and waits for it.
  // Started by the reporting behaviour on itself.
  eng::Routine Interaction(eng::Node* t1, eng::Node* t2);

  // Depth-first exact-name search under the level root; null when absent.
  eng::Node* BN(const std::string& name) const;

  // --- tasks ---
  void TasksFromArray(const std::vector<std::string>& names);
  std::string GetCurTask() const;
  void CompleteTask(const std::string& n);
  void ForceCompleteTask(const std::string& n);
  void EndLevel();

  // --- triggers ---
  void SetTrigger(const std::string& name);
  bool GetTrigger(const std::string& name) const;
  void RemoveTriggerCon(const std::string& name);
  void SetTriggerBool(const std::string& name, bool b);
  bool GetTriggerBool(const std::string& name) const;
  static bool GetLocalTriggerBool(const std::string& s);
  void SetTriggerFloat(const std::string& name, float v);
  void SetTriggerInt2(const std::string& name, float v);
  float GetTriggerFloat(const std::string& name) const;
  int GetTriggerInt2(const std::string& name) const;
  int GetTriggerIt(const std::string& name, int max) const;

  // --- lock, press and type switches ---
  void Lock(eng::Node* t);
  void Lock(const std::string& name) { Lock(BN(name)); }
  void Unlock(eng::Node* t);
  void Unlock(const std::string& name) { Unlock(BN(name)); }
  bool Locked(eng::Node* t) const;
  bool Locked(const std::string& name) const { return Locked(BN(name)); }
  void LockAll(eng::Node* t);
  void LockAll(const std::string& name) { LockAll(BN(name)); }
  void UnlockAll(eng::Node* t);
  void UnlockAll(const std::string& name) { UnlockAll(BN(name)); }
  bool GetPress(eng::Node* t) const;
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

  // --- shards ---
  static int CountShards();
  static bool AllShards();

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
  int GetPos(eng::Node* t) const;
  int GetPos(const std::string& name) const { return GetPos(BN(name)); }
  void SetAngle(eng::Node* t, float a);
  int GetAngle(eng::Node* t) const;
  int GetAngle(const std::string& name) const { return GetAngle(BN(name)); }
  int RealAngle(eng::Node* t) const;
  int GetAngleSnap(eng::Node* t) const;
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
  eng::Routine Comp(std::string n);
  eng::Routine EndLevelC();
  void setKind(eng::Node* t, int kind);
};

}  // namespace game
