#pragma once
// The translation table of the run: key -> text in the player's language, read once from the
// packaged text resource "Text/" + language code.
//
// Table text: `key "value"` entries. Keys lose every space and line break; values stay exactly
// as written between the quotes (line breaks included) and cannot hold a quote. A later entry
// replaces an earlier one with the same key.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace game {

class Locale {
 public:
  std::unordered_map<std::string, std::string> items;

  // The table, built on the first call.
  static Locale& Instance();
  // "ru" or "en": the language set by SetLanguage, else the system's first preferred one.
  static std::string Code();
  // "ru" for Belarusian, Russian and Ukrainian, "en" for everything else.
  static std::string CodeFor(const std::string& systemLanguage);
  // The text for key s, or "null" when the table has none.
  std::string Get(const std::string& s) const;

  // The language chosen on the command line; the table is (re)built in it on next use.
  static void SetLanguage(const std::string& code);
  // Forgets the table and the chosen language.
  static void Reset();
  // Where table texts come from (by resource name); null: the packaged resources.
  using Source = std::function<std::optional<std::string>(const std::string& name)>;
  static void SetSource(Source s);

  // Adds the entries of a table text to `items`. Returns one message per malformed spot,
  // "<source>:<line>: what is wrong"; what can be read still is.
  std::vector<std::string> Parse(std::string_view text, const std::string& source);

  // Upper case of UTF-8 text: Latin, Latin-1, Latin Extended-A, Greek and Cyrillic letters;
  // everything else is kept as it is.
  static std::string Upper(std::string_view utf8);

 private:
  static std::optional<Locale>& slot();
};

}  // namespace game
