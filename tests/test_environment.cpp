// Every test run gets its own data folder, so no test reads or writes the player's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/files.hpp"
#include "engine/prefs.hpp"

namespace {
class DataDirEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    auto base = std::filesystem::temp_directory_path() / "papershards-tests";
    std::filesystem::create_directories(base);
    std::string tmpl = (base / "run-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data()) ? tmpl : base.string();
    eng::setDataDir(dir_);
    eng::openPrefs(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::string dir_;
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new DataDirEnvironment);
}  // namespace
