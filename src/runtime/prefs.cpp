#include "runtime/prefs.hpp"

#include <map>

namespace game {

namespace {
std::map<std::string, int>& store() {
  static std::map<std::string, int> m;
  return m;
}
int saves = 0;
}  // namespace

int Prefs::GetInt(const std::string& key, int def) {
  auto it = store().find(key);
  return it == store().end() ? def : it->second;
}
void Prefs::SetInt(const std::string& key, int value) { store()[key] = value; }
bool Prefs::HasKey(const std::string& key) { return store().count(key) != 0; }
void Prefs::DeleteKey(const std::string& key) { store().erase(key); }
void Prefs::DeleteAll() { store().clear(); }
void Prefs::Save() { ++saves; }
int Prefs::Saves() { return saves; }

}  // namespace game
