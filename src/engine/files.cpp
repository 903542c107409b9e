/*
 * Wraps POSIX file calls so that a failure becomes a FileError with the path and errno, while an
 * absent file is an ordinary result when reading or removing. A write goes to a temporary file
 * beside its target, is flushed, and is then renamed over it. removeWriteLeftovers recognizes
 * those temporary names to clear up after killed processes, so writeFileAtomic's name format and
 * leftoverWriter must change together. The data folder is one shared string, looked up on first
 * use unless setDataDir has set it.
 */
#include "engine/files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/host.hpp"
#include "engine/log.hpp"

namespace eng {

namespace {

std::string reason(int err) { return std::strerror(err); }

// Being noreturn lets removeFile end in a call to this without returning a value.
[[noreturn]] void fail(const std::string& verb, const std::string& path, int err) {
  throw FileError(path, err, "cannot " + verb + " " + path + ": " + reason(err));
}

// A lone "/" is kept, since stripping it would turn the root into an empty path.
std::string stripSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// Empty means not chosen yet. As a function-local static it is built on first use, so
// initialization order across files does not matter.
std::string& dataDirSlot() {
  static std::string dir;
  return dir;
}

// Flushes a folder so a rename inside it survives a power cut; best effort.
void syncDir(const std::string& dir) {
  // parentPath gives an empty string for a bare file name, which means the current folder.
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileError::FileError(std::string path, int err, const std::string& what)
    : std::runtime_error(what), path_(std::move(path)), err_(err) {}

void writeFileAtomic(const std::string& path, std::string_view data) {
  static std::atomic<unsigned> counter{0};
  // The process id keeps two processes apart and the counter keeps two threads apart. The file
  // sits beside its target because rename cannot cross file systems.
  std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) fail("write", path, errno);
  // err arrives by value, so the cause survives close and unlink, which may change errno.
  auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    fail("write", path, err);
  };
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    // write may take only part of the data, so the loop moves on by what was taken and retries
    // when a signal interrupts it.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon(errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a power cut could leave the final
  // name on an empty or partial file.
  if (::fsync(fd) != 0) abandon(errno);
  // Not sent through abandon, which would close the descriptor again: on Linux it is released even
  // when close reports an error.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    fail("write", path, err);
  }
  // The switch happens in one step: readers see either the whole old file or the whole new one.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    fail("write", path, err);
  }
  syncDir(parentPath(path));
}

namespace {

// The writer's process id when name is of writeFileAtomic's temporary naming, else 0.
pid_t leftoverWriter(const std::string& name) {
  // Takes the last ".tmp-", since the target's own name may contain one. At position 0 there would
  // be no target name, so that is refused.
  size_t at = name.rfind(".tmp-");
  if (at == std::string::npos || at == 0) return 0;
  const char* p = name.c_str() + at + 5;
  auto digits = [&p] {
    const char* s = p;
    while (*p >= '0' && *p <= '9') ++p;
    // Wants 1 to 11 digits and leaves p just after them.
    return p != s && p - s < 12;
  };
  const char* pidStart = p;
  // Runs left to right, each test moving p along: digits, a dash, digits, then the end.
  // "save.json.tmp-412-3" gives 412, while "save.json.tmp-412" gives 0.
  if (!digits() || *p++ != '-' || !digits() || *p != '\0') return 0;
  return static_cast<pid_t>(std::strtol(pidStart, nullptr, 10));
}

// Signal 0 is not delivered and only tests for existence; EPERM means that the process exists but
// belongs to another user.
bool processAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

int removeWriteLeftovers(const std::string& dir) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec), end;
  int removed = 0;
  // Errors go to ec instead of being thrown, so a missing or unreadable folder ends the loop with
  // nothing removed.
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    pid_t pid = leftoverWriter(name);
    if (pid <= 0) continue;
    struct stat st;
    std::string path = it->path().string();
    // lstat does not follow links, so a symbolic link with a matching name is left alone.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // After an hour the age decides, because the id may by then belong to an unrelated process.
    bool old = std::time(nullptr) - st.st_mtime > 3600;
    // A file carrying this process's own id is treated as a leftover at any age, so call this
    // before any write in dir begins.
    if (pid != ::getpid() && processAlive(pid) && !old) continue;  // a write under way
    if (::unlink(path.c_str()) == 0)
      ++removed;
    else
      logWarn("cannot remove the leftover " + path + ": " + reason(errno));
  }
  if (removed > 0)
    logInfo("removed " + std::to_string(removed) + " leftover temporary file(s) of killed writes in " +
            dir);
  return removed;
}

std::optional<std::string> readFile(const std::string& path, size_t maxBytes) {
  // Non-blocking, so that opening a FIFO returns at once; the type is checked on what was
  // opened, not on the name, which could change in between.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // Only absence gives nullopt; other failures, such as missing permission, throw.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    fail("read", path, errno);
  }
  auto abandon = [&](int err, const std::string& why) {
    ::close(fd);
    throw FileError(path, err, "cannot read " + path + ": " + why);
  };
  struct stat st;
  if (::fstat(fd, &st) != 0) abandon(errno, reason(errno));
  if (!S_ISREG(st.st_mode)) abandon(0, "not a regular file");
  if (static_cast<uintmax_t>(st.st_size) > maxBytes)
    abandon(0, "larger than " + std::to_string(maxBytes) + " bytes");
  // Sized from the file, so a whole file comes in one read; one that grows meanwhile is read on
  // to its end, within the limit.
  std::string out(static_cast<size_t>(st.st_size) + 1, '\0');
  size_t used = 0;
  for (;;) {
    // An unchanged file never gets here: the buffer has one spare byte, so the next read returns 0
    // with room left. A file that grew gets at least 65536 bytes, then doubles.
    if (used == out.size()) out.resize(std::max<size_t>(out.size() * 2, 1 << 16));
    ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon(errno, reason(errno));
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
    // Tested again because the file can grow after fstat reported its size.
    if (used > maxBytes) abandon(0, "larger than " + std::to_string(maxBytes) + " bytes");
  }
  ::close(fd);
  out.resize(used);
  return out;
}

bool isRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void makeDirs(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) fail("create folder", path, ec.value());
  // An existing folder is no error, so this makes sure that the path really is a folder and not
  // something else of that name.
  if (!std::filesystem::is_directory(path, ec)) fail("create folder", path, ENOTDIR);
}

bool removeFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  // A file that is already gone counts as nothing to do, not as a failure.
  if (errno == ENOENT) return false;
  fail("remove", path, errno);
}

void renameFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) fail("rename " + from + " to", to, errno);
}

std::string keepAside(const std::string& path) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  std::string base = path + ".bad-" + stamp;
  std::string aside = base;
  struct stat st;
  // rename would replace an existing file, so a second one set aside within the same second gets
  // "-1", the next "-2". lstat also counts a dangling link as taken.
  for (int i = 1; ::lstat(aside.c_str(), &st) == 0; ++i) aside = base + "-" + std::to_string(i);
  renameFile(path, aside);
  return aside;
}

std::string parentPath(const std::string& path) {
  size_t slash = path.rfind('/');
  // "a/b.txt" gives "a", "/b.txt" gives "/", and a bare "b.txt" gives an empty string.
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string executableDir() {
  if (std::string dir = host::executableFolder(); !dir.empty()) return dir;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return exe.parent_path().string() + "/";
  return "./";
}

const std::string& dataDir() {
  std::string& dir = dataDirSlot();
  // The lookup runs once and its result is kept; setDataDir with an empty string makes the next
  // call look again. The returned reference follows later changes.
  if (dir.empty()) {
    std::string error;
    if (std::string pref = host::userDataFolder(error); !pref.empty()) {
      dir = stripSlash(pref);
    } else {
      dir = "data";
      logWarn("no user data folder (" + error + "), using ./data");
    }
  }
  return dir;
}

void setDataDir(std::string dir) { dataDirSlot() = dir.empty() ? std::string() : stripSlash(dir); }

std::optional<std::string> safeJoin(const std::string& base, std::string_view name) {
  if (name.empty() || name.front() == '/') return std::nullopt;
  // C file calls stop at a NUL, so the path opened would differ from the name checked; a backslash
  // separates folders on some systems.
  if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return std::nullopt;
  size_t start = 0;
  for (;;) {
    size_t end = name.find('/', start);
    std::string_view seg = name.substr(start, end == std::string_view::npos ? end : end - start);
    // Refuses "a/../b" and "./a", and through the empty segment also "a//b" and a trailing slash
    // as in "a/".
    if (seg.empty() || seg == "." || seg == "..") return std::nullopt;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  std::string out = stripSlash(base);
  // Base "saves/" and name "a/b" give "saves/a/b". The root keeps its single slash, and an empty
  // base leaves the name relative.
  if (!out.empty() && out.back() != '/') out += '/';
  out.append(name);
  return out;
}

}  // namespace eng
