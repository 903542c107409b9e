#pragma once
// The game's view of the integer preference store ("level", "sound", shard keys ...).
// Backed by the persistent store in the data folder.
#include <string>

namespace game {

class Prefs {
 public:
  static int GetInt(const std::string& key, int def = 0);
  static void SetInt(const std::string& key, int value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Writes the store out; how many times it was asked to is kept for callers that must save.
  static void Save();
  static int Saves();
};

}  // namespace game
