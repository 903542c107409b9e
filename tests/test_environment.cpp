// Every test run gets its own data folder, so no test reads or writes the player's files, and
// every test starts from a fresh run's state.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/files.hpp"
#include "engine/prefs.hpp"
#include "startup/run_state.hpp"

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

// Every test starts from a fresh run's state, whatever the one before it left behind.
class FreshRun : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { game::ResetRunState(); }
};
const bool g_fresh = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRun);
  return true;
}();
}  // namespace
