// Atomic writes, reads, leftovers of killed writes and confined path joins.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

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

// Only regular files are read: opening a FIFO must not wait for a writer, and a link to an
// endless device must not be read until memory runs out.
TEST(Files, ReadsOnlyRegularFilesUpToALimit) {
  TempDir d;
  ASSERT_EQ(::mkfifo((d / "fifo.json").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", (d / "zero.json").c_str()), 0);
  d.write("real.json", "12345");
  ASSERT_EQ(::symlink((d / "real.json").c_str(), (d / "link.json").c_str()), 0);
  for (const char* name : {"fifo.json", "zero.json"}) {
    try {
      readFile(d / name);
      ADD_FAILURE() << name << " was read";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(readFile(d / "link.json").value(), "12345") << "a link to a file is followed";
  EXPECT_EQ(readFile(d / "real.json", 5).value(), "12345");
  EXPECT_THROW(readFile(d / "real.json", 4), FileError);
}

namespace {
// A process id that was in use and is no longer.
pid_t deadPid() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}
}  // namespace

// A write killed between creating its temporary file and the rename leaves the file behind;
// the next start clears those of the game's own naming and nothing else.
TEST(Files, LeftoversOfKilledWritesGoAtTheNextStart) {
  TempDir d;
  std::string dead = std::to_string(deadPid());
  std::string live = std::to_string(::getppid());  // writing now, as far as we can tell
  std::vector<std::string> gone = {"Level0.json.tmp-" + dead + "-0",
                                         "prefs.json.tmp-" + dead + "-17",
                                         "Rec.json.tmp-" + std::to_string(::getpid()) + "-3"};
  const std::vector<std::string> kept = {"Level0.json", "prefs.json", "notes.tmp",
                                         "Level1.json.tmp-" + live + "-0", "x.tmp-12-",
                                         "x.tmp-12-3-4", "x.tmp-ab-1", ".tmp-" + dead + "-0"};
  for (const auto& n : gone) d.write(n, "part");
  for (const auto& n : kept) d.write(n, "keep");
  EXPECT_EQ(removeWriteLeftovers(d.path), 3);
  auto names = d.names();
  std::sort(names.begin(), names.end());
  auto want = kept;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names, want);

  // A start of the game does it in its data folder (this process is alive for it).
  gone.pop_back();
  for (const auto& n : gone) d.write(n, "part");
  std::string cmd = std::string("'") + PAPER_BINARY + "' --headless --scene Title --frames 1 " +
                    "--data-dir '" + d.path + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  for (const auto& n : gone) EXPECT_FALSE(isRegularFile(d / n)) << n;
  EXPECT_TRUE(isRegularFile(d / kept[0]));
}
