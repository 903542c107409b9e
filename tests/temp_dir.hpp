/*
 * Two scoped helpers for tests: each takes something over in its constructor, a folder on disk or
 * the engine's log sink, and gives it back in its destructor.
 */
#pragma once
// A fresh folder per test, removed afterwards, and a capture of log lines.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files.hpp"
#include "engine/log.hpp"

struct TempDir {
  std::string path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "paper-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    // Adding the owner's rights first lets the delete work on a folder a test made read-only; ec
    // keeps the destructor from throwing.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  void write(const std::string& name, const std::string& text) const {
    // The name may hold subfolders: "a/b.txt" needs folder a first.
    eng::makeDirs(eng::parentPath(*this / name));
    eng::writeFileAtomic(*this / name, text);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(path)) out.push_back(e.path().filename());
    return out;
  }
};

struct LogCapture {
  std::vector<std::string> lines;
  eng::LogSink old;
  LogCapture() {
    // The sink holds this, so a capture must stay where it was built, and nested captures must end
    // in reverse order.
    old = eng::setLogSink([this](eng::LogLevel, const std::string& t) { lines.push_back(t); });
  }
  ~LogCapture() { eng::setLogSink(old); }
  bool contains(const std::string& part) const {
    for (auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};
