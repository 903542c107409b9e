/*
 * Stores strings under the data directory and resources under the authoring directory, and probes
 * files for locks. Names are joined to their root before any file access, and writes go through
 * one helper that makes the directories first. Resource writers also tell the resource system to
 * forget the name they replaced.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "engine/files.hpp"
#include "engine/resources.hpp"
#include "util/utils.hpp"

namespace {

// root + "/" + name, refusing names that would leave root.
std::string pathIn(const std::string& root, const std::string& name) {
  auto path = eng::safeJoin(root, name);
  if (!path) throw std::invalid_argument("file name refused: \"" + name + "\"");
  return *path;
}

void writeCreatingDirs(const std::string& path, std::string_view data) {
  // The parent must exist before the write, as name may contain subdirectories.
  eng::makeDirs(eng::parentPath(path));
  eng::writeFileAtomic(path, data);
}

}  // namespace

void Utils::SaveString(const std::string& what, const std::string& name) {
  writeCreatingDirs(pathIn(eng::dataDir(), name + ".json"), what);
}

std::optional<std::string> Utils::LoadString(const std::string& name) {
  auto path = eng::safeJoin(eng::dataDir(), name + ".json");
  // A refused name reads as nothing saved, whereas SaveString and DeleteSaved throw for it.
  if (!path) return std::nullopt;
  return eng::readFile(*path, kMaxSavedBytes);
}

bool Utils::DeleteSaved(const std::string& name) {
  return eng::removeFile(pathIn(eng::dataDir(), name + ".json"));
}

void Utils::SaveStringRes(const std::string& what, const std::string& name) {
  writeCreatingDirs(pathIn(eng::authoringDir(), name + ".json"), what);
  // Comes after the write, so nothing loaded earlier under this name outlives the new content; the
  // name goes without ".json".
  eng::forgetResource(name);
}

void Utils::SaveBinaryRes(const std::vector<uint8_t>& what, const std::string& name) {
  writeCreatingDirs(pathIn(eng::authoringDir(), name),
                    std::string_view(reinterpret_cast<const char*>(what.data()), what.size()));
  eng::forgetResource(name);
}

std::optional<std::string> Utils::LoadBytesRes(const std::string& fileName) {
  return eng::readFile(pathIn(eng::authoringDir(), fileName));
}

std::string Utils::LoadStringRes(const std::string& name) {
  auto text = eng::loadResourceText(name);
  if (!text) throw eng::ResourceError("missing resource \"" + name + "\"");
  return *text;
}

// Tries an exclusive lock without waiting and drops it at once, so the answer describes only that
// moment. A shared lock held through another open of the file also counts as locked.
bool Utils::IsFileLocked(const std::string& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EIO) return true;
    throw eng::FileError(file, errno, "cannot open " + file + ": " + std::strerror(errno));
  }
  bool locked = false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved before close, which may overwrite errno.
    int err = errno;
    if (err != EWOULDBLOCK) {
      ::close(fd);
      throw eng::FileError(file, err, "cannot lock " + file + ": " + std::strerror(err));
    }
    locked = true;
  } else {
    ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return locked;
}
