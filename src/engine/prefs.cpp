#include "engine/prefs.hpp"

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/files.hpp"
#include "engine/json_limits.hpp"
#include "engine/log.hpp"

namespace eng {

namespace {

std::unique_ptr<Prefs>& slot() {
  static std::unique_ptr<Prefs> p;
  return p;
}

}  // namespace

Prefs::Prefs(std::string filePath) : path_(std::move(filePath)) { load(); }

namespace {

// Collects the top-level entries that are integers as the parser meets them, so that a file
// damaged anywhere still gives every entry read before the damage, and names what it drops.
class EntryReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit EntryReader(std::map<std::string, int>& out) : out_(out) {}
  std::string dropped;
  bool object = false;  // the text starts as an object

  bool null() override { return other(); }
  bool boolean(bool) override { return other(); }
  bool number_integer(number_integer_t v) override { return integer(v); }
  bool number_unsigned(number_unsigned_t v) override {
    return v <= uint64_t(std::numeric_limits<int>::max()) ? integer(int64_t(v)) : other();
  }
  bool number_float(number_float_t, const string_t&) override { return other(); }
  bool string(string_t&) override { return other(); }
  bool binary(binary_t&) override { return other(); }
  bool start_object(std::size_t) override {
    if (depth_ == 0) object = true;
    return open();
  }
  bool start_array(std::size_t) override { return open(); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    if (depth_ == 1) key_ = k;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool integer(int64_t v) {
    if (depth_ != 1 || !object) return true;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return other();
    out_[key_] = static_cast<int>(v);
    return true;
  }
  bool other() {
    if (depth_ == 1 && object) drop();
    return true;
  }
  bool open() {
    if (depth_ == 1 && object) drop();
    if (++depth_ > kMaxJsonDepth) return false;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }
  void drop() {
    out_.erase(key_);  // a later, bad value of the same key wins, as a document's would
    dropped += dropped.empty() ? key_ : ", " + key_;
  }

  std::map<std::string, int>& out_;
  std::string key_;
  int depth_ = 0;
};

}  // namespace

void Prefs::load() {
  values_.clear();
  dirty_ = false;
  std::optional<std::string> text;
  try {
    text = readFile(path_, kMaxPrefsBytes);
  } catch (const FileError& e) {
    // Unreadable now may be readable later: keep it from being replaced by the next save.
    moveAside(e.what());
    return;
  }
  if (!text) return;
  EntryReader reader(values_);
  std::string why;
  if (auto fault = checkJsonLimits(*text, false)) {
    why = fault->what + " at line " + std::to_string(fault->line);
    // Entries before the fault are as good as any: read up to it.
    text->resize(fault->offset);
  }
  bool parsed = nlohmann::json::sax_parse(*text, &reader);
  if (why.empty() && !parsed) why = "not valid JSON";
  if (why.empty() && !reader.object) why = "not a JSON object";
  if (!reader.dropped.empty())
    why += (why.empty() ? "" : "; ") + std::string("values that are not integers: ") +
           reader.dropped;
  if (why.empty()) return;
  // The original is kept for inspection, and what could be read becomes the live file at once,
  // so that a session which saves nothing does not lose it.
  if (moveAside(why)) {
    dirty_ = true;
    save();
  }
}

bool Prefs::moveAside(const std::string& why) {
  try {
    std::string aside = keepAside(path_);
    logError("preferences " + path_ + " damaged (" + why + "), kept as " + aside);
    return true;
  } catch (const FileError& e) {
    logError("preferences " + path_ + " damaged (" + why + "), " + e.what());
    return false;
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
