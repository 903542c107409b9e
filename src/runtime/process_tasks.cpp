// Tasks, triggers and shards.
#include <algorithm>
#include <stdexcept>

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/world.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/level_facts.hpp"
#include "runtime/level_link.hpp"
#include "runtime/number_text.hpp"
#include "runtime/process.hpp"
#include "util/utils.hpp"

namespace game {

namespace {
bool startsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}
bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

// --- tasks ---

void Process::TasksFromArray(const std::vector<std::string>& names) {
  Tasks.clear();
  for (auto& n : names) Tasks.emplace_back(n, false);
}

std::string Process::GetCurTask() const {
  for (auto& t : Tasks)
    if (!t.value) return t.key;
  return "";
}

void Process::CompleteTask(const std::string& n) {
  for (auto& t : Tasks)
    if (t.key == n) {
      if (!t.value) startRoutine(Comp(n));
      return;
    }
}

eng::Routine Process::Comp(std::string n) {
  co_await eng::endOfFrame();
  // The busy test is made live, so a motion started earlier in this frame counts at once;
  // before the level UI runs (during the start-up) nothing counts as busy.
  while (level::Busy()) co_await eng::nextFrame();
  ForceCompleteTask(n);
}

void Process::ForceCompleteTask(const std::string& n) {
  for (auto& t : Tasks)
    if (t.key == n) {
      // A task already done keeps the time it was first done at.
      if (!t.value) cmp.push_back(n);
      t.value = true;
      eng::logInfo("task completed: " + n);
      return;
    }
}

// --- triggers ---

void Process::SetTrigger(const std::string& name) {
  if (std::find(Triggers.begin(), Triggers.end(), name) == Triggers.end()) {
    Triggers.push_back(name);
    eng::logInfo("trigger set: " + name);
  }
  ProcessTrigger(name, 1);
}

bool Process::GetTrigger(const std::string& name) const {
  return std::find(Triggers.begin(), Triggers.end(), name) != Triggers.end();
}

void Process::RemoveTriggerCon(const std::string& name) {
  auto it = std::find_if(Triggers.begin(), Triggers.end(),
                         [&](const std::string& t) { return startsWith(t, name); });
  if (it != Triggers.end()) Triggers.erase(it);
}

void Process::SetTriggerBool(const std::string& name, bool b) {
  RemoveTriggerCon(name);
  SetTrigger(name + (b ? "True" : "False"));
}

bool Process::GetTriggerBool(const std::string& name) const {
  for (auto& t : Triggers)
    if (startsWith(t, name)) return endsWith(t, "True");
  return false;
}

bool Process::GetLocalTriggerBool(const std::string& s) { return endsWith(s, "True"); }

void Process::SetTriggerFloat(const std::string& name, float v) {
  RemoveTriggerCon(name);
  SetTrigger(name + "#" + NumberText(v));
}

void Process::SetTriggerInt2(const std::string& name, float v) { SetTriggerFloat(name, v); }

namespace {
// The text after "#" of the first trigger starting with name; empty when there is none.
std::string valueText(const std::vector<std::string>& triggers, const std::string& name) {
  for (auto& t : triggers)
    if (startsWith(t, name)) {
      size_t h = t.find('#');
      if (h == std::string::npos) return "";
      size_t e = t.find('#', h + 1);
      return t.substr(h + 1, e == std::string::npos ? std::string::npos : e - h - 1);
    }
  return "";
}
}  // namespace

float Process::GetTriggerFloat(const std::string& name) const {
  return ParseFloatText(valueText(Triggers, name));
}

int Process::GetTriggerInt2(const std::string& name) const {
  return ParseIntText(valueText(Triggers, name));
}

int Process::GetTriggerIt(const std::string& name, int max) const {
  for (int i = 0; i < max; ++i)
    if (!GetTrigger(name + std::to_string(i))) return i;
  return 0;
}

void Process::ProcessTriggers(float speed) {
  // A level's ProcessTrigger must not change the list; walk a copy all the same.
  std::vector<std::string> list = Triggers;
  for (auto& t : list) ProcessTrigger(t, speed);
}

// --- shards ---

int Process::CountShards() { return levels::ShardsFoundAll(); }

bool Process::AllShards() { return CountShards() == levels::ShardsHidden(); }

}  // namespace game
