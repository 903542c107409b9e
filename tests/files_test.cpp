// Atomic writes, reads and confined path joins.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/files.hpp"
#include "temp_dir.hpp"

using namespace eng;

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
  TempDir d;
  writeFileAtomic(d / "a.json", "first");
  writeFileAtomic(d / "a.json", "second, longer");
  EXPECT_EQ(readFile(d / "a.json").value(), "second, longer");
  EXPECT_EQ(d.names(), std::vector<std::string>{"a.json"});
}

TEST(Files, FailedWriteKeepsOldFileAndNamesPathAndReason) {
  if (::geteuid() == 0) {
    // Root ignores folder permissions; a missing folder still fails the same way.
    TempDir d;
    std::string path = d / "missing/a.json";
    try {
      writeFileAtomic(path, "x");
      FAIL() << "no error";
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), path);
      EXPECT_EQ(e.error(), ENOENT);
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
      EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos);
    }
    return;
  }
  TempDir d;
  writeFileAtomic(d / "a.json", "old");
  ::chmod(d.path.c_str(), 0500);
  EXPECT_THROW(writeFileAtomic(d / "a.json", "new"), FileError);
  ::chmod(d.path.c_str(), 0700);
  EXPECT_EQ(readFile(d / "a.json").value(), "old");
  EXPECT_EQ(d.names().size(), 1u);
}

TEST(Files, WriteOverFolderFailsAndCleansUp) {
  TempDir d;
  makeDirs(d / "taken/inner");
  EXPECT_THROW(writeFileAtomic(d / "taken", "x"), FileError);
  EXPECT_EQ(d.names(), std::vector<std::string>{"taken"});
}

TEST(Files, ReadMissingIsNothingButReadingAFolderThrows) {
  TempDir d;
  EXPECT_FALSE(readFile(d / "none.json").has_value());
  EXPECT_FALSE(readFile(d / "none/deeper.json").has_value());
  EXPECT_THROW(readFile(d.path), FileError);
  writeFileAtomic(d / "empty", "");
  EXPECT_EQ(readFile(d / "empty").value(), "");
}

TEST(Files, BinaryDataSurvives) {
  TempDir d;
  std::string bytes("a\0b\xff\n", 5);
  writeFileAtomic(d / "b", bytes);
  EXPECT_EQ(readFile(d / "b").value(), bytes);
}

// Files are read in one go from their size; a file whose size says nothing (the system's own
// status files read as zero bytes long) is still read to its end.
TEST(Files, ReadsWholeFilesOfAnySize) {
  TempDir d;
  for (size_t size : {size_t(1), size_t(65535), size_t(65536), size_t(65537), size_t(3u << 20)}) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    writeFileAtomic(d / "f", bytes);
    EXPECT_EQ(readFile(d / "f").value(), bytes) << size;
  }
  std::string status = readFile("/proc/self/status").value();
  EXPECT_NE(status.find("Name:"), std::string::npos);
  EXPECT_EQ(status.back(), '\n');
}

TEST(Files, SafeJoin) {
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {
      {"Level0/track", true},     {"Text/en", true},          {"a.b.c", true},
      {"", false},                {"/etc/passwd", false},     {"../x", false},
      {"a/../../x", false},       {"a/..", false},            {"..", false},
      {"./x", false},             {"a//b", false},            {"a/", false},
      {"a\\..\\x", false},        {std::string("a\0b", 3), false},
  };
  for (auto& c : cases) {
    auto r = safeJoin("/base/", c.name);
    EXPECT_EQ(r.has_value(), c.ok) << "name: " << c.name;
    if (c.ok) {
      EXPECT_EQ(*r, "/base/" + c.name);
    }
  }
}

TEST(Files, DataDirIsSettableAndKeepsNoTrailingSlash) {
  setDataDir("/tmp/somewhere/");
  EXPECT_EQ(dataDir(), "/tmp/somewhere");
  setDataDir("");
}

TEST(Files, RemoveReportsWhetherAFileWasThere) {
  TempDir d;
  d.write("x", "1");
  EXPECT_TRUE(removeFile(d / "x"));
  EXPECT_FALSE(removeFile(d / "x"));
}

TEST(Files, KeepAsideNeverOverwritesAnEarlierCopy) {
  TempDir d;
  d.write("Level3.json", "one");
  std::string first = keepAside(d / "Level3.json");
  d.write("Level3.json", "two");
  std::string second = keepAside(d / "Level3.json");
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind(d / "Level3.json.bad-", 0), 0u);
  EXPECT_EQ(readFile(first).value(), "one");
  EXPECT_EQ(readFile(second).value(), "two");
  EXPECT_FALSE(readFile(d / "Level3.json").has_value());
  EXPECT_THROW(keepAside(d / "Level3.json"), FileError);
}
