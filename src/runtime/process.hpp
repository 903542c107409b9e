#pragma once
// The level's progress and its dispatch: tasks, triggers, shards, the level script's slots and
// the interaction routine. The parts read and restore this; the operations level scripts use on
// the scene are LevelScript's (src/levels/level_script.hpp).
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/node.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"

namespace game {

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
  // Completed tasks the recorder has not taken yet, oldest first: tasks completed together
  // each keep their place, so each gets its own time in a recording and its own hint.
  std::vector<std::string> cmp;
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

  // --- shards ---
  static int CountShards();
  static bool AllShards();

 private:
  eng::Routine Comp(std::string n);
};

}  // namespace game
