// Translation tables: the table text, upper case, language choice and the two packaged tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/timeline.hpp"
#include "frontend/dialogue.hpp"
#include "frontend/locale.hpp"
#include "temp_dir.hpp"

using game::Locale;

namespace {

// Each test starts without a table and with tables served from memory.
struct LocaleTest : ::testing::Test {
  // Maps a table name to its text. A name left out makes the source return nullopt, which is how a
  // test plays a missing table.
  std::map<std::string, std::string> files;
  // Records each requested name in order, found or not, so a test can count the reads.
  std::vector<std::string> asked;
  void SetUp() override {
    Locale::Reset();
    // The lambda holds this fixture's address, so it must not outlive the test; TearDown replaces
    // it for that reason.
    Locale::SetSource([this](const std::string& name) -> std::optional<std::string> {
      asked.push_back(name);
      auto it = files.find(name);
      if (it == files.end()) return std::nullopt;
      return it->second;
    });
  }
  void TearDown() override {
    Locale::Reset();
    Locale::SetSource(nullptr);
  }
};

// Binary mode keeps carriage returns and byte marks as they are on disk. A file that cannot be
// opened gives an empty string rather than an error, so callers have to notice that themselves.
std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace

TEST(LocaleParse, KeysLoseBlanksValuesStayAsWritten) {
  Locale l;
  // One text covers a byte order mark, CRLF and LF endings, an indented key with a blank inside, a
  // value running over a line break, a repeated key and an empty value.
  auto problems = l.Parse(
      "\xEF\xBB\xBFplay \"Play  now\"\r\n"
      "  main menu \"Main\nmenu\"\n"
      "tab\tkey \"t\"\n"
      "play \"Again\"\n"
      "empty \"\"\n",
      "Text/en");
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(l.Get("play"), "Again");  // the later entry wins
  EXPECT_EQ(l.Get("mainmenu"), "Main\nmenu");
  // Only spaces are dropped from a key; a tab inside it stays part of the name.
  EXPECT_EQ(l.Get("tab\tkey"), "t");
  EXPECT_EQ(l.Get("empty"), "");
  // Get does not strip its argument, so the spelling with a blank misses. A miss gives the word
  // "null", unlike the empty value above.
  EXPECT_EQ(l.Get("main menu"), "null");
  // Five entries were written, but the two for play share one slot.
  EXPECT_EQ(l.items.size(), 4u);
}

TEST(LocaleParse, MalformedLinesNameFileAndLineAndTheRestIsKept) {
  struct Case {
    const char* text;
    std::vector<std::string> problems;
    std::vector<std::pair<std::string, std::string>> kept;
  };
  const Case cases[] = {
      {"a \"1\"\nforgotten\nb \"2\"\n", {"Text/en:2: 'forgotten' has no quoted value"}, {{"a", "1"}, {"b", "2"}}},
      {"a \"1\"\n\"orphan\"\nb \"2\"\n", {"Text/en:2: a quoted value with no key before it"}, {{"a", "1"}, {"b", "2"}}},
      {"a \"1\"\nb \"2\nc \"3\"\n",
       {"Text/en:3: '3' follows a value on the same line (is a quote missing?)",
        "Text/en:3: the value of '3' has no closing quote"},
       {{"a", "1"}}},
      {"a \"1\"\nlast\n", {"Text/en:2: 'last' has no quoted value (or a quote is missing)"}, {{"a", "1"}}},
      {"a \"1\" b \"2\"\n", {"Text/en:1: 'b' follows a value on the same line (is a quote missing?)"},
       {{"a", "1"}, {"b", "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Locale l;
    auto problems = l.Parse(c.text, "Text/en");
    // The whole list is compared, so wording, order and number of problems all count, while kept
    // names only the entries that must survive.
    EXPECT_EQ(problems, c.problems);
    for (auto& [k, v] : c.kept) EXPECT_EQ(l.Get(k), v) << k;
  }
}

TEST(LocaleUpper, LatinCyrillicAndTheRestUntouched) {
  // Letters without a single capital, such as ß, stay; both sigma forms become Σ. Bytes that are
  // not valid UTF-8, like a lone \xFF or a cut-off \xD0, pass through unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"play 2 levels!", "PLAY 2 LEVELS!"},
      {"Играть", "ИГРАТЬ"},
      {"ёжик, щит, ўсё, їжак, ґанок", "ЁЖИК, ЩИТ, ЎСЁ, ЇЖАК, ҐАНОК"},
      {"café ÿ straße", "CAFÉ Ÿ STRAßE"},
      {"ΣΟΦΊΑ σοφία ς", "ΣΟΦΊΑ ΣΟΦΊΑ Σ"},
      {"OK", "OK"},
      {"bad \xFF byte \xD0", "BAD \xFF BYTE \xD0"},
      {"", ""},
  };
  for (auto& [in, out] : cases) EXPECT_EQ(Locale::Upper(in), out) << in;
}

TEST(LocaleCode, EastSlavicLanguagesReadRussianOthersEnglish) {
  for (const char* ru : {"ru", "uk", "be"}) EXPECT_EQ(Locale::CodeFor(ru), "ru") << ru;
  for (const char* en : {"en", "de", "kk", "pl", ""}) EXPECT_EQ(Locale::CodeFor(en), "en") << en;
}

TEST_F(LocaleTest, InstanceReadsTheChosenLanguageOnce) {
  files["Text/ru"] = "play \"Играть\"\n";
  files["Text/en"] = "play \"Play\"\n";
  Locale::SetLanguage("ru");
  EXPECT_EQ(Locale::Code(), "ru");
  EXPECT_EQ(Locale::Instance().Get("play"), "Играть");
  EXPECT_EQ(Locale::Instance().Get("nokey"), "null");
  // Two lookups, one of them a miss, cost a single read, and the miss does not fall back to the
  // English table.
  EXPECT_EQ(asked, std::vector<std::string>{"Text/ru"});
}

TEST_F(LocaleTest, MissingTableOrBadLinesAreLoggedAndEverythingReadsNull) {
  LogCapture log;
  Locale::SetLanguage("en");
  EXPECT_EQ(Locale::Instance().Get("play"), "null");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("Text/en"), std::string::npos);

  files["Text/en"] = "play \"Play\"\nstray\n";
  // Choosing the language again, even the same one, drops the failed table, so the next lookup
  // asks the source anew.
  Locale::SetLanguage("en");
  EXPECT_EQ(Locale::Instance().Get("play"), "Play");
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_NE(log.lines[1].find("Text/en:2:"), std::string::npos);
}

// Both packaged tables parse cleanly and hold exactly the same keys, including the ones the
// code itself writes.
TEST(LocaleTables, PackagedTablesAgree) {
  std::map<std::string, Locale> tables;
  for (const char* code : {"en", "ru"}) {
    std::string name = std::string("content/Text/") + code + ".txt";
    std::string text = readFile(std::string(PAPER_SOURCE_DIR) + "/" + name);
    ASSERT_FALSE(text.empty()) << name;
    auto problems = tables[code].Parse(text, name);
    // The message is only built when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
  auto keys = [](const Locale& l) {
    std::set<std::string> s;
    for (auto& [k, v] : l.items) s.insert(k);
    return s;
  };
  std::set<std::string> en = keys(tables["en"]), ru = keys(tables["ru"]);
  // Each loop sees only the gaps of the other table, so both directions are needed.
  for (auto& k : en) EXPECT_TRUE(ru.count(k)) << "\"" << k << "\" is missing in ru";
  for (auto& k : ru) EXPECT_TRUE(en.count(k)) << "\"" << k << "\" is missing in en";
  for (const char* k : {"gametitle", "subtitle", "places"}) EXPECT_TRUE(en.count(k)) << k;
  for (auto& [code, t] : tables)
    for (auto& [k, v] : t.items) EXPECT_FALSE(v.empty()) << code << ": " << k;
}

// Every subtitle the packaged timelines show has a line in both languages.
TEST(LocaleTables, EverySubtitleKeyOfThePackagedTimelinesIsTranslated) {
  std::map<std::string, Locale> tables;
  for (const char* code : {"en", "ru"})
    tables[code].Parse(readFile(std::string(PAPER_SOURCE_DIR) + "/content/Text/" + code + ".txt"), code);
  // Counts the checked clips so that a folder without any dialogue cannot pass unnoticed.
  int keys = 0;
  for (auto& f : std::filesystem::directory_iterator(std::string(PAPER_SOURCE_DIR) + "/content/Timelines")) {
    SCOPED_TRACE(f.path().string());
    auto asset = eng::TimelineAsset::fromJson(eng::Json::parse(readFile(f.path()), nullptr, true, true));
    for (auto& track : asset->tracks) {
      // The any_cast below throws on another clip type, so other tracks must be skipped first.
      if (track.type != game::DialogueTrack::kType) continue;
      for (auto& clip : track.clips) {
        const std::string& key = std::any_cast<const game::DialogueClip&>(clip.value).template_.text;
        ++keys;
        for (auto& [code, t] : tables) EXPECT_NE(t.Get(key), "null") << code << ": " << key;
      }
    }
  }
  EXPECT_GT(keys, 0);
}
