// Integer preferences: values, persistence, damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/prefs.hpp"
#include "temp_dir.hpp"

using namespace eng;

namespace {
// Finds the copies set aside by their name. Calling rfind with position 0 matches only at the
// start of a name, so prefs.json itself is not counted.
std::vector<std::string> badCopies(const TempDir& d) {
  std::vector<std::string> out;
  for (auto& n : d.names())
    if (n.rfind("prefs.json.bad-", 0) == 0) out.push_back(n);
  return out;
}
}  // namespace

TEST(Prefs, ValuesSurviveSaveAndReopen) {
  TempDir d;
  {
    Prefs p(d / "prefs.json");
    EXPECT_EQ(p.getInt("sound", 1), 1);
    p.setInt("sound", 0);
    p.setInt("Level3.shard2", 1);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating that literal would not be an int expression.
    p.setInt("big", -2147483647 - 1);
    EXPECT_TRUE(p.hasKey("sound"));
    EXPECT_TRUE(p.save());
  }
  Prefs p(d / "prefs.json");
  EXPECT_EQ(p.getInt("sound", 1), 0);
  EXPECT_EQ(p.getInt("Level3.shard2"), 1);
  EXPECT_EQ(p.getInt("big"), -2147483647 - 1);
  // Level3.shard2 is stored, but a lookup matches neither part of a key nor another letter case.
  EXPECT_FALSE(p.hasKey("level"));
}

TEST(Prefs, DeletesArePersisted) {
  TempDir d;
  Prefs p(d / "prefs.json");
  p.setInt("a", 1);
  p.setInt("b", 2);
  p.save();
  p.deleteKey("a");
  p.save();
  // A temporary store loads the file afresh, so this counts what is on disk and not what p holds
  // in memory.
  EXPECT_EQ(Prefs(d / "prefs.json").values().size(), 1u);
  p.deleteAll();
  p.save();
  EXPECT_TRUE(Prefs(d / "prefs.json").values().empty());
}

TEST(Prefs, UnsavedChangesAreNotWritten) {
  TempDir d;
  Prefs p(d / "prefs.json");
  p.setInt("a", 1);
  // p is still alive here, so this shows that setInt alone writes nothing.
  EXPECT_FALSE(Prefs(d / "prefs.json").hasKey("a"));
}

TEST(Prefs, DamagedFilesAreKeptAsideAndTheStoreStarts) {
  struct Case {
    const char* text;
    size_t kept;
  } cases[] = {
      {"{\"sound\": 1, ", 1},                       // cut short: what came before stays
      {"[1, 2]", 0},                                // not an object
      {"\x00\x01garbage", 0},                       // not text
      {"{\"a\": 1, \"b\": \"x\", \"c\": 2.5}", 1},  // bad entries dropped, good kept
      {"{\"a\": 1, \"huge\": 99999999999}", 1},
  };
  for (auto& c : cases) {
    TempDir d;
    d.write("prefs.json", c.text);
    // The capture has to exist before the store, since damage is found and logged while the
    // constructor loads the file.
    LogCapture log;
    Prefs p(d / "prefs.json");
    EXPECT_EQ(p.values().size(), c.kept) << c.text;
    auto bad = badCopies(d);
    ASSERT_EQ(bad.size(), 1u) << c.text;
    EXPECT_EQ(readFile(d / bad[0]).value(), c.text);
    EXPECT_TRUE(log.contains("kept as")) << c.text;
    // Saving afterwards never touches the kept copy.
    p.setInt("z", 5);
    EXPECT_TRUE(p.save());
    EXPECT_EQ(readFile(d / bad[0]).value(), c.text);
    EXPECT_EQ(Prefs(d / "prefs.json").getInt("z"), 5);
  }
}

// The good entries of a damaged file become the live file at once: a session that saves
// nothing (open the title, quit) must not lose them at the next start.
TEST(Prefs, GoodEntriesOfADamagedFileSurviveTwoStarts) {
  struct Case {
    const char* what;
    // A std::string with an explicit length where needed, because one text holds a NUL at which a
    // plain C string would end.
    std::string text;
    std::map<std::string, int> kept;
  } cases[] = {
      {"a bad value", R"({"level": 5, "music": 0, "Level0.shard1": 1, "sound": "x"})",
       {{"level", 5}, {"music", 0}, {"Level0.shard1", 1}}},
      {"cut short", R"({"level": 5, "music": 0, "Level0.sh)", {{"level", 5}, {"music", 0}}},
      {"a NUL and more after it", std::string("{\"level\": 3}\0{\"level\": 9}", 26),
       {{"level", 3}}},
      {"nested too deep", "{\"level\": 2, \"x\": " + std::string(100000, '[') + "}",
       {{"level", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    d.write("prefs.json", c.text);
    LogCapture log;
    { Prefs first(d / "prefs.json"); }  // saves nothing
    // Had the first start only moved the damaged file aside, this one would find no entries. Had
    // it left the file in place, there would be a second bad copy.
    Prefs second(d / "prefs.json");
    EXPECT_EQ(second.values(), c.kept);
    auto bad = badCopies(d);
    ASSERT_EQ(bad.size(), 1u) << "the second start finds a sound file";
    EXPECT_EQ(readFile(d / bad[0]).value(), c.text);
  }
}

TEST(Prefs, TwoDamagedLoadsInOneSecondKeepBothFiles) {
  TempDir d;
  LogCapture log;
  d.write("prefs.json", "broken one");
  Prefs first(d / "prefs.json");
  // Overwrites whatever the first store left, so the second load has damage of its own to set
  // aside. A copy name built from the second alone would clash here.
  d.write("prefs.json", "broken two");
  Prefs second(d / "prefs.json");
  EXPECT_EQ(badCopies(d).size(), 2u);
}

TEST(Prefs, FailedSaveReportsAndKeepsValues) {
  TempDir d;
  d.write("blocked", "a file where the folder should be");
  LogCapture log;
  // The parent of this path is a plain file, so the save can't create prefs.json. The store still
  // opens and works in memory.
  Prefs p(d / "blocked/prefs.json");
  p.setInt("a", 3);
  EXPECT_FALSE(p.save());
  EXPECT_EQ(p.getInt("a"), 3);
  EXPECT_TRUE(log.contains("not saved"));
}

TEST(Prefs, UnreadableFileIsKeptAsideNotReplaced) {
  TempDir d;
  d.write("prefs.json/inner", "1");  // a folder where the file should be
  LogCapture log;
  Prefs p(d / "prefs.json");
  p.setInt("a", 3);
  // The folder has been renamed with its contents, which frees the name prefs.json for a real
  // file.
  EXPECT_TRUE(p.save());
  ASSERT_EQ(badCopies(d).size(), 1u);
  EXPECT_EQ(readFile(d / (badCopies(d)[0] + "/inner")).value(), "1");
  EXPECT_TRUE(log.contains("kept as"));
}

TEST(Prefs, ProcessStoreOpensInTheGivenFolder) {
  TempDir d;
  // The value set through this reference is saved through prefs(), so both must refer to one store
  // for the process. The last line opens the folder again and reads the value back.
  openPrefs(d.path).setInt("x", 7);
  prefs().save();
  EXPECT_EQ(prefs().filePath(), d / "prefs.json");
  EXPECT_EQ(openPrefs(d.path).getInt("x"), 7);
}
