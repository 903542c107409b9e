#pragma once
// Files on disk: atomic writes, whole-file reads, the user's data folder and path joins that
// refuse names escaping a base folder.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace eng {

// A failed file operation; the message names the path and the system's reason.
class FileError : public std::runtime_error {
 public:
  FileError(std::string path, int err, const std::string& what);
  const std::string& path() const { return path_; }
  int error() const { return err_; }  // errno, 0 when not from the system
 private:
  std::string path_;
  int err_;
};

// Writes data to a temporary file in the same folder (path + ".tmp-<pid>-<n>"), flushes it to
// disk and renames it over path, so a reader sees either the old file or the whole new one. On
// failure the old file is untouched, the temporary file is removed and FileError is thrown. The
// folder must exist.
void writeFileAtomic(const std::string& path, std::string_view data);
// Removes the temporary files that writes killed half-way left in dir (not below it): those of
// writeFileAtomic's naming whose process is gone, or is this one, or that are over an hour old.
// Returns how many went; failures are logged.
int removeWriteLeftovers(const std::string& dir);

// Largest file readFile takes unless told otherwise.
constexpr size_t kMaxReadBytes = size_t(256) << 20;

// The whole file; nothing when it does not exist. Only a regular file is read (a link is
// followed): a FIFO, a device or a folder throws FileError without blocking, as does a file of
// more than maxBytes or any other failure (no permission).
std::optional<std::string> readFile(const std::string& path, size_t maxBytes = kMaxReadBytes);

bool isRegularFile(const std::string& path);
// Creates the folder and any missing parents; throws FileError.
void makeDirs(const std::string& path);
// Removes a file; false when there was none. Other failures throw FileError.
bool removeFile(const std::string& path);
// Renames (same file system); throws FileError.
void renameFile(const std::string& from, const std::string& to);

// Moves a damaged file out of the way for inspection, as path + ".bad-<UTC time>" (with "-N"
// added when that name is taken). Returns the new path; throws FileError.
std::string keepAside(const std::string& path);

// The folder part of a path ("a/b/c.json" -> "a/b"; "c.json" -> "").
std::string parentPath(const std::string& path);
// Executable's folder (SDL_GetBasePath, else /proc/self/exe), with a trailing "/".
std::string executableDir();

// Where preferences and snapshots live: the platform's per-user folder for the game unless
// set (--data-dir). Never empty; has no trailing "/".
const std::string& dataDir();
void setDataDir(std::string dir);

// base + "/" + name, or nothing when name could leave base: empty, absolute, a "." or ".."
// segment, an empty segment, a backslash or a NUL. name uses "/" separators.
std::optional<std::string> safeJoin(const std::string& base, std::string_view name);

}  // namespace eng
