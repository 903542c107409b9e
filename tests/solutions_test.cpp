// The shipped recorded solutions are what recording each level's walkthrough gives today.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

TEST(Solutions, ShippedSolutionsMatchARecordingOfTheWalkthrough) {
  fs::path content = fs::path(PAPER_SOURCE_DIR) / "content";
  fs::path tmp = fs::temp_directory_path() / ("solutions_test_" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp / "data");
  int checked = 0;
  for (const auto& e : fs::directory_iterator(content / "Walkthroughs")) {
    std::string name = e.path().stem().string();
    bool numbered = name.size() > 5 && name.rfind("Level", 0) == 0 &&
                    name.find_first_not_of("0123456789", 5) == std::string::npos;
    // The fixture levels whose hints are tested are recorded too (tools/record-solutions.sh).
    if (!numbered && name != "LevelOrigami") continue;
    SCOPED_TRACE(name);
    std::string cmd = std::string("'") + PAPER_BINARY + "' --headless --autoplay --record --scene " +
                      name + " --data-dir '" + (tmp / "data" / name).string() +
                      "' --authoring-dir '" + (tmp / "out").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    fs::path shipped = content / name / "track.json";
    ASSERT_TRUE(fs::exists(shipped)) << "no shipped solution: run tools/record-solutions.sh";
    EXPECT_TRUE(slurp(tmp / "out" / name / "track.json") == slurp(shipped))
        << "the shipped solution is stale: run tools/record-solutions.sh";
    ++checked;
  }
  EXPECT_GT(checked, 0);
  fs::remove_all(tmp);
}
