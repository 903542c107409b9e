#pragma once
// Integer preferences kept across runs (shards found, levels unlocked, sound switches).
//
// The store is a JSON object of integers, "prefs.json" in the data folder, rewritten atomically
// by save(). A file that cannot be read as such is moved aside as "prefs.json.bad-<UTC time>"
// with a log line, and every entry that could be read (each integer entry before any damage in
// the text) is written back at once as the live file, so a damaged file neither stops the game
// nor costs the good entries, even in a session that saves nothing.
#include <map>
#include <string>

namespace eng {

class Prefs {
 public:
  // Loads the store from the file (a missing file gives an empty store).
  explicit Prefs(std::string filePath);

  int getInt(const std::string& key, int def = 0) const;
  void setInt(const std::string& key, int value);
  bool hasKey(const std::string& key) const;
  void deleteKey(const std::string& key);
  void deleteAll();
  // Writes the file if anything changed since the last save or load. A failure is logged and
  // returns false; the values stay in memory and the next save tries again.
  bool save();

  const std::string& filePath() const { return path_; }
  const std::map<std::string, int>& values() const { return values_; }

 private:
  // A store of a few hundred keys is a few kB.
  static constexpr size_t kMaxPrefsBytes = size_t(1) << 20;

  void load();
  bool moveAside(const std::string& why);

  std::string path_;
  std::map<std::string, int> values_;
  bool dirty_ = false;
};

// The process's store. openPrefs() (re)opens it in a folder; the first prefs() call without
// one opens it in dataDir(). The app opens it after reading the command line.
Prefs& prefs();
Prefs& openPrefs(const std::string& dir);

}  // namespace eng
