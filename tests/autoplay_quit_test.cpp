// A walkthrough run (and the demo, which is one per level) stops on SIGTERM or Ctrl-C like the
// game does, instead of playing on until it is killed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "temp_dir.hpp"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Waits up to `seconds` for `pred`, checking every 50 ms.
template <class Pred>
bool waitFor(double seconds, Pred pred) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return pred();
}

}  // namespace

TEST(AutoplayRun, StopsOnATerminationSignal) {
  for (int sig : {SIGTERM, SIGINT}) {
    TempDir d;
    std::string log = d.path + "/run.log";
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      FILE* out = std::freopen(log.c_str(), "w", stderr);
      if (!out) ::_exit(99);
      ::execl(PAPER_BINARY, PAPER_BINARY, "--headless", "--autoplay", "--scene", "Level4",
              "--data-dir", d.path.c_str(), static_cast<char*>(nullptr));
      ::_exit(98);
    }
    // Signalled once it is playing, with most of the level still ahead of it.
    bool playing = waitFor(300, [&] { return slurp(log).find("task completed") != std::string::npos; });
    ::kill(pid, sig);
    int status = 0;
    bool ended = waitFor(120, [&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(playing) << slurp(log);
    ASSERT_TRUE(ended) << "signal " << sig << ": still playing two minutes after it";
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig << " killed it instead of ending the run";
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the level did not end";
    std::string text = slurp(log);
    EXPECT_NE(text.find("the game was closed"), std::string::npos) << text;
    EXPECT_EQ(text.find("level ended: Level4"), std::string::npos);
  }
}
