// The shipped recorded solutions are what recording each level's walkthrough gives today.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

namespace {
// The levels with a recorded solution: the numbered ones, and the fixture levels whose hints are
// tested (tools/record-solutions.sh).
std::vector<std::string> recordedLevels() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(fs::path(PAPER_SOURCE_DIR) / "content" / "Walkthroughs")) {
    std::string name = e.path().stem().string();
    bool numbered = name.size() > 5 && name.rfind("Level", 0) == 0 &&
                    name.find_first_not_of("0123456789", 5) == std::string::npos;
    if (numbered || name == "LevelOrigami") out.push_back(name);
  }
  return out;
}
}  // namespace

// One case per level, so that the levels are recorded side by side.
class ShippedSolution : public testing::TestWithParam<std::string> {};

TEST_P(ShippedSolution, MatchesARecordingOfTheWalkthrough) {
  const std::string name = GetParam();
  fs::path content = fs::path(PAPER_SOURCE_DIR) / "content";
  fs::path tmp = fs::temp_directory_path() / ("solutions_test_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp / "data");
  std::string cmd = std::string("'") + PAPER_BINARY + "' --headless --autoplay --record --scene " +
                    name + " --data-dir '" + (tmp / "data" / name).string() +
                    "' --authoring-dir '" + (tmp / "out").string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  fs::path shipped = content / name / "track.json";
  ASSERT_TRUE(fs::exists(shipped)) << "no shipped solution: run tools/record-solutions.sh";
  EXPECT_TRUE(slurp(tmp / "out" / name / "track.json") == slurp(shipped))
      << "the shipped solution is stale: run tools/record-solutions.sh";
  fs::remove_all(tmp);
}

INSTANTIATE_TEST_SUITE_P(Solutions, ShippedSolution, testing::ValuesIn(recordedLevels()),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(Solutions, SomeLevelsAreRecorded) { EXPECT_FALSE(recordedLevels().empty()); }
