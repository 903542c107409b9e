#include "engine/prefs.hpp"

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/files.hpp"
#include "engine/log.hpp"

namespace eng {

namespace {

std::unique_ptr<Prefs>& slot() {
  static std::unique_ptr<Prefs> p;
  return p;
}

}  // namespace

Prefs::Prefs(std::string filePath) : path_(std::move(filePath)) { load(); }

void Prefs::load() {
  values_.clear();
  dirty_ = false;
  std::optional<std::string> text;
  try {
    text = readFile(path_);
  } catch (const FileError& e) {
    // Unreadable now may be readable later: keep it from being replaced by the next save.
    moveAside(e.what());
    return;
  }
  if (!text) return;
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    moveAside(j.is_discarded() ? "not valid JSON" : "not a JSON object");
    return;
  }
  std::string dropped;
  for (auto& [key, v] : j.items()) {
    bool fits = false;
    if (v.is_number_unsigned()) {
      fits = v.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max());
    } else if (v.is_number_integer()) {
      int64_t s = v.get<int64_t>();
      fits = s >= std::numeric_limits<int>::min() && s <= std::numeric_limits<int>::max();
    }
    if (fits) {
      values_[key] = static_cast<int>(v.get<int64_t>());
    } else {
      dropped += dropped.empty() ? key : ", " + key;
    }
  }
  // Keep the good entries but the original too, since the next save rewrites the file.
  if (!dropped.empty()) {
    moveAside("values that are not integers: " + dropped);
    dirty_ = true;
  }
}

void Prefs::moveAside(const std::string& why) {
  try {
    std::string aside = keepAside(path_);
    logError("preferences " + path_ + " damaged (" + why + "), kept as " + aside);
  } catch (const FileError& e) {
    logError("preferences " + path_ + " damaged (" + why + "), " + e.what());
  }
}

int Prefs::getInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  return it == values_.end() ? def : it->second;
}

void Prefs::setInt(const std::string& key, int value) {
  auto [it, added] = values_.try_emplace(key, value);
  if (added || it->second != value) dirty_ = true;
  it->second = value;
}

bool Prefs::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void Prefs::deleteKey(const std::string& key) {
  if (values_.erase(key)) dirty_ = true;
}

void Prefs::deleteAll() {
  if (!values_.empty()) dirty_ = true;
  values_.clear();
}

bool Prefs::save() {
  if (!dirty_) return true;
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  try {
    makeDirs(parentPath(path_));
    writeFileAtomic(path_, j.dump(1, '\t') + "\n");
  } catch (const FileError& e) {
    logError(std::string("preferences not saved: ") + e.what());
    return false;
  }
  dirty_ = false;
  return true;
}

Prefs& prefs() {
  if (!slot()) slot() = std::make_unique<Prefs>(dataDir() + "/prefs.json");
  return *slot();
}

Prefs& openPrefs(const std::string& dir) {
  slot() = std::make_unique<Prefs>(dir + "/prefs.json");
  return *slot();
}

}  // namespace eng
