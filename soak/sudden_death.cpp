// Sudden death: the game is killed (SIGKILL) at random moments while it writes its level
// snapshot and its preferences, over and over. After each kill the files on disk must be the
// old or the new complete version, and the next start must use them.
//
//   papershards_sudden_death --trials 30 --seed 1      (the driver)
//   papershards_sudden_death --writer DIR              (the game being killed; run by the driver)
//
// The writer starts Level 0 in DIR (restoring its snapshot as the game does), reports which
// generation it found, then saves generation after generation: a trigger "soakgen<N>" in the
// snapshot, "gen" = N and a hundred more entries in the preferences. Before and after each
// write it tells the driver on its standard output.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files.hpp"
#include "engine/json_record.hpp"
#include "engine/prefs.hpp"
#include "runtime/global.hpp"
#include "runtime/process.hpp"
#include "soak/headless_game.hpp"
#include "state/level_saver.hpp"

namespace {

// Names the scene to start, the snapshot to save and the file diskSnapshot() reads, so the three
// stay in step.
constexpr const char* kLevel = "Level0";
// The writer and diskPrefs() must agree on this count: one writes k0 to k99, the other checks
// them.
constexpr int kExtraPrefs = 100;

// Writes straight to the descriptor: a line left in a stdio buffer would die with the process, and
// the driver would miss a write that had begun.
void say(const std::string& line) {
  std::string l = line + "\n";
  (void)!::write(1, l.data(), l.size());
}

// "soakgen12" gives 12; without such a trigger the result is -1, the same value that stands for a
// missing file.
int snapshotGeneration(const std::vector<std::string>& triggers) {
  int gen = -1;
  for (const std::string& t : triggers)
    if (t.rfind("soakgen", 0) == 0) gen = std::stoi(t.substr(7));
  return gen;
}

// Returns only on failure; otherwise it saves until it is killed. Whatever it says besides start,
// begin and done lines ends up in Seen::odd and fails the trial.
int writer(const std::string& dir) {
  soak::HeadlessGame g(dir, true);
  eng::removeWriteLeftovers(dir);  // as the game's start does
  if (!g.start(kLevel)) return say("broken the level does not start"), 1;
  for (int i = 0; i < 2; ++i) g.world().tick(0);
  for (const std::string& p : g.takeProblems())
    if (p.find("save:") != std::string::npos) say("refused " + p);
  game::Process* process = game::Global::Process.get();
  if (!process || !game::Global::LevelSaver) return say("broken no level state"), 1;
  int snap = snapshotGeneration(process->Triggers);
  int pref = eng::prefs().getInt("gen", -1);
  say("start " + std::to_string(snap) + " " + std::to_string(pref));
  // Continues above the higher of the two. A kill between the two writes can leave snapshot 8
  // beside preferences 7; the next generation is then 9, a number neither file has held.
  for (int gen = std::max(snap, pref) + 1;; ++gen) {
    auto& t = process->Triggers;
    // Drops the restored or previous marker, so the trigger list does not grow with the
    // generations.
    t.erase(std::remove_if(t.begin(), t.end(), [](const std::string& s) {
              return s.rfind("soakgen", 0) == 0;
            }),
            t.end());
    t.push_back("soakgen" + std::to_string(gen));
    // Told before the write starts, and "done" after it returns: the driver relies on this order
    // to know which two generations the file may hold.
    say("begin snap " + std::to_string(gen));
    if (!game::Global::LevelSaver->Save(kLevel)) return say("broken save failed"), 1;
    say("done snap " + std::to_string(gen));
    say("begin prefs " + std::to_string(gen));
    eng::prefs().setInt("gen", gen);
    // Each value depends on the generation, so entries left from another one show up in
    // diskPrefs().
    for (int k = 0; k < kExtraPrefs; ++k) eng::prefs().setInt("k" + std::to_string(k), gen + k);
    if (!eng::prefs().save()) return say("broken prefs save failed"), 1;
    say("done prefs " + std::to_string(gen));
  }
}

// What the driver knows of one writer's writes.
struct Seen {
  // -2 means nothing reported yet; -1 is a real answer, given when the writer found no earlier
  // generation.
  int start = -2, startPrefs = -2;
  int beginSnap = -1, doneSnap = -1, beginPrefs = -1, donePrefs = -1;
  std::vector<std::string> odd;  // refused or broken lines
  // The unfinished last line, kept until a later read brings its newline. A line cut off by the
  // kill stays here and is not counted.
  std::string pending;
  void take(const char* data, size_t n) {
    pending.append(data, n);
    for (size_t e; (e = pending.find('\n')) != std::string::npos; pending.erase(0, e + 1)) {
      std::istringstream l(pending.substr(0, e));
      std::string w, what;
      int v = -1;
      l >> w;
      if (w == "start") l >> start >> startPrefs;
      else if (w == "begin" && (l >> what >> v)) (what == "snap" ? beginSnap : beginPrefs) = v;
      else if (w == "done" && (l >> what >> v)) (what == "snap" ? doneSnap : donePrefs) = v;
      else odd.push_back(pending.substr(0, e));
    }
  }
};

// False on a timeout, an error or the end of the pipe alike, so a caller that needs to tell them
// apart cannot do it from the result.
bool readSome(int fd, Seen& seen, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return false;
  char buf[4096];
  ssize_t n = ::read(fd, buf, sizeof buf);
  if (n <= 0) return false;
  seen.take(buf, static_cast<size_t>(n));
  return true;
}

// The generation of the files on disk; -1 for a file that is not there; throws when a file is
// there but not whole.
int diskSnapshot(const std::string& dir) {
  auto text = eng::readFile(dir + "/" + kLevel + ".json");
  if (!text) return -1;
  auto data = eng::parseRecord<game::LevelSaver::AllData>(*text);
  return snapshotGeneration(data.triggers);
}
int diskPrefs(const std::string& dir) {
  auto text = eng::readFile(dir + "/prefs.json");
  if (!text) return -1;
  auto j = eng::RecordJson::parse(*text);
  // at() throws when the key is missing, so a file that parses but lacks entries also counts as
  // not whole.
  int gen = j.at("gen").get<int>();
  // With gen 7, k3 must be 10; a 9 there would come from generation 6.
  for (int k = 0; k < kExtraPrefs; ++k)
    if (j.at("k" + std::to_string(k)).get<int>() != gen + k)
      throw std::runtime_error("prefs.json mixes generations");
  return gen;
}

// Each trial starts a writer on the files the last one left, kills it, and checks both what it
// restored and what it left behind. The first failing trial ends the run, as later ones would
// build on a state already wrong.
int driver(const char* self, int trials, unsigned seed, int maxDelayMs) {
  // The seed fixes the sequence of delays, not how far a writer gets within them.
  std::mt19937 rng(seed);
  auto dir = (std::filesystem::temp_directory_path() /
              ("papershards-death-" + std::to_string(::getpid()))).string();
  std::filesystem::remove_all(dir);
  eng::makeDirs(dir);
  // The folder starts empty, so the first writer is expected to report -1 for both files.
  int snapOnDisk = -1, prefsOnDisk = -1, failures = 0, midWrite = 0, kills = 0;
  for (int trial = 0; trial < trials && failures == 0; ++trial) {
    int out[2];
    if (::pipe(out) != 0) return std::perror("pipe"), 1;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::execl(self, self, "--writer", dir.c_str(), static_cast<char*>(nullptr));
      // Reached when exec fails. _Exit skips the exit handlers and stdio buffers copied from the
      // driver.
      std::_Exit(127);
    }
    ::close(out[1]);
    Seen seen;
    auto fail = [&](const std::string& why) {
      std::fprintf(stderr, "sudden death, trial %d: %s\n", trial, why.c_str());
      ++failures;
    };
    // The start, then a random moment into the writes.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The delay below counts from the start report, so that the kill lands among the writes and
    // not in the loading of the level.
    while (seen.start == -2 && seen.odd.empty() && std::chrono::steady_clock::now() < until)
      readSome(out[0], seen, 100);
    const int delay = std::uniform_int_distribution<int>(0, maxDelayMs)(rng);
    auto killAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay);
    // Keeps reading while it waits, since a full pipe would block the writer in say(). The timeout
    // is held at 1 ms or more: poll() takes a negative one as wait without end.
    while (std::chrono::steady_clock::now() < killAt)
      readSome(out[0], seen, static_cast<int>(std::max<long>(
                                 1, std::chrono::duration_cast<std::chrono::milliseconds>(
                                        killAt - std::chrono::steady_clock::now()).count())));
    ::kill(pid, SIGKILL);
    ++kills;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Lines sent just before the kill are still in the pipe. Without them a file of generation 8
    // could be judged against a last known begin of 7.
    while (readSome(out[0], seen, 0)) {
    }
    ::close(out[0]);

    for (auto& l : seen.odd) fail("the writer says: " + l);
    if (seen.start == -2) {
      fail("the writer never started");
      break;
    }
    if (seen.start != snapOnDisk)
      fail("the start restored snapshot generation " + std::to_string(seen.start) +
           ", the file held " + std::to_string(snapOnDisk));
    if (seen.startPrefs != prefsOnDisk)
      fail("the start read preferences generation " + std::to_string(seen.startPrefs) +
           ", the file held " + std::to_string(prefsOnDisk));
    try {
      int s = diskSnapshot(dir), p = diskPrefs(dir);
      // If this writer finished no write, the old version is the one from before it started. With
      // 7 on disk and "begin snap 8" but no "done", 7 and 8 both pass; after "done snap 8", 7 no
      // longer does.
      const int oldSnap = seen.doneSnap >= 0 ? seen.doneSnap : snapOnDisk;
      const int oldPrefs = seen.donePrefs >= 0 ? seen.donePrefs : prefsOnDisk;
      if (s != oldSnap && s != seen.beginSnap)
        fail("the snapshot on disk is generation " + std::to_string(s) + ", neither the old " +
             std::to_string(oldSnap) + " nor the new " + std::to_string(seen.beginSnap));
      if (p != oldPrefs && p != seen.beginPrefs)
        fail("the preferences on disk are generation " + std::to_string(p) + ", neither the old " +
             std::to_string(oldPrefs) + " nor the new " + std::to_string(seen.beginPrefs));
      // A begin without its done: the kill fell between the two reports. Counted for the summary,
      // at most once a trial.
      if (seen.beginSnap > seen.doneSnap || seen.beginPrefs > seen.donePrefs) ++midWrite;
      // What is on disk now is what the next writer must report at its start.
      snapOnDisk = s;
      prefsOnDisk = p;
    } catch (const std::exception& e) {
      fail(std::string("a file on disk is not whole: ") + e.what());
    }
    for (auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().find(".bad-") != std::string::npos)
        fail("a file was kept aside as damaged: " + e.path().filename().string());
  }
  std::filesystem::remove_all(dir);
  std::printf("sudden death: %d kills, %d during a write, snapshot generation %d and preferences "
              "generation %d at the end, %s\n",
              kills, midWrite, snapOnDisk, prefsOnDisk,
              failures ? "FAILED" : "every file old or new and whole, every start used it");
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--writer") return writer(argv[2]);
  int trials = 30, delay = 400;
  unsigned seed = 1;
  // Options come in pairs; a last argument without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--trials") trials = std::stoi(argv[i + 1]);
    else if (a == "--seed") seed = static_cast<unsigned>(std::stoul(argv[i + 1]));
    else if (a == "--max-delay-ms") delay = std::stoi(argv[i + 1]);
    else {
      std::fprintf(stderr, "usage: %s [--trials N] [--seed N] [--max-delay-ms N]\n", argv[0]);
      return 2;
    }
  }
  // Linux's link to the running binary, which makes exec independent of the working directory and
  // of how the program was called.
  return driver("/proc/self/exe", trials, seed, delay);
}
