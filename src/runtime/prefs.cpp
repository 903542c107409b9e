/*
 * Passes reads, writes and deletions of integer settings to the engine's store, and counts the
 * save requests in this run.
 */
#include "runtime/prefs.hpp"

#include "engine/prefs.hpp"

namespace game {

namespace {
int saves = 0;
}  // namespace

int Prefs::GetInt(const std::string& key, int def) { return eng::prefs().getInt(key, def); }
void Prefs::SetInt(const std::string& key, int value) { eng::prefs().setInt(key, value); }
bool Prefs::HasKey(const std::string& key) { return eng::prefs().hasKey(key); }
void Prefs::DeleteKey(const std::string& key) { eng::prefs().deleteKey(key); }
void Prefs::DeleteAll() { eng::prefs().deleteAll(); }
void Prefs::Save() {
  // Counted before the write, so the number tells of requests, not of finished writes.
  ++saves;
  eng::prefs().save();
}
int Prefs::Saves() { return saves; }

}  // namespace game
