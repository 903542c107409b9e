// The driver of a fuzz target where libFuzzer is not linked (the g++ test build): every seed
// file given, then seeded random mutations of them for a while. It takes libFuzzer's flags for
// these two things, so one command line serves both builds:
//   target -max_total_time=SECONDS -seed=N [-runs=N] DIR_OR_FILE...
// Crashes and sanitizer reports end the process as under libFuzzer; the input being run is in
// ./replay-crash-<target> first.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_target.hpp"

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int*, char***) { return 0; }

namespace {

using Bytes = std::string;

// Tokens that matter to the readers: JSON structure, numbers at the edge of what a float, an int
// or a range check takes, and the names files use.
const char* const kTokens[] = {
    "{", "}", "[", "]", "\"", ":", ",", "null", "true", "false", "-1", "0", "1e300", "-1e39",
    "3.4e38", "2147483648", "-2147483649", "1e-45", "NaN", "100000000", "360", "1e6", "//",
    "/*", "*/", "\\u0000", "\\ud800", "\"name\"", "\"pos\"", "\"rot\"", "\"scale\"", "\"ds\"",
    "1e400", "\"snap\"", "\"tasks\"", "\"level\"", "\"t\"", "\"tm\"", "\"key\"", "\"value\"", "RIFF",
    "WAVE", "fmt ", "data", "\x89PNG\r\n\x1a\n", "IHDR", "IDAT", "\n", " \"x\" "};

class Mutator {
 public:
  explicit Mutator(unsigned seed) : rng_(seed) {}
  size_t below(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng_) : 0; }

  void mutate(Bytes& b, const std::vector<Bytes>& corpus) {
    int steps = 1 + static_cast<int>(below(4));
    for (int i = 0; i < steps; ++i) once(b, corpus);
    if (b.size() > kMaxSize) b.resize(kMaxSize);
  }

 private:
  static constexpr size_t kMaxSize = 1 << 20;
  void once(Bytes& b, const std::vector<Bytes>& corpus) {
    size_t at = below(b.size() + 1);
    switch (below(9)) {
      case 0:  // flip a bit
        if (!b.empty()) b[below(b.size())] ^= static_cast<char>(1u << below(8));
        break;
      case 1:  // a random byte
        if (!b.empty()) b[below(b.size())] = static_cast<char>(below(256));
        break;
      case 2:  // insert a byte
        b.insert(b.begin() + static_cast<long>(at), static_cast<char>(below(256)));
        break;
      case 3: {  // cut a range
        size_t n = below(std::min<size_t>(b.size() - std::min(at, b.size()), 64) + 1);
        b.erase(std::min(at, b.size()), n);
        break;
      }
      case 4: {  // repeat a range
        if (b.empty()) break;
        size_t from = below(b.size()), n = 1 + below(std::min<size_t>(b.size() - from, 256));
        b.insert(at, b.substr(from, n));
        break;
      }
      case 5:  // insert a token
        b.insert(at, kTokens[below(sizeof kTokens / sizeof *kTokens)]);
        break;
      case 6: {  // overwrite a number with a token
        size_t d = b.find_first_of("0123456789", at);
        if (d == Bytes::npos) break;
        size_t e = b.find_first_not_of("0123456789.eE-+", d);
        b.replace(d, (e == Bytes::npos ? b.size() : e) - d,
                  kTokens[below(sizeof kTokens / sizeof *kTokens)]);
        break;
      }
      case 7: {  // splice with another seed
        if (corpus.empty()) break;
        const Bytes& o = corpus[below(corpus.size())];
        size_t from = below(o.size() + 1);
        b = b.substr(0, at) + o.substr(from, below(o.size() - from + 1));
        break;
      }
      case 8:  // cut short
        b.resize(at);
        break;
    }
  }
  std::mt19937 rng_;
};

bool flag(const std::string& arg, const char* name, long& value) {
  std::string prefix = std::string("-") + name + "=";
  if (arg.rfind(prefix, 0) != 0) return false;
  value = std::stol(arg.substr(prefix.size()));
  return true;
}

Bytes readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string g_crashFile;

void run(const Bytes& b) {
  {
    std::ofstream out(g_crashFile, std::ios::binary | std::ios::trunc);
    out << b;
  }
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(b.data()), b.size());
}

}  // namespace

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  long seconds = 0, seed = 1, runs = -1;
  std::vector<Bytes> corpus;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (flag(a, "max_total_time", seconds) || flag(a, "seed", seed) || flag(a, "runs", runs))
      continue;
    if (a.rfind("-", 0) == 0) continue;  // other libFuzzer flags mean nothing here
    std::filesystem::path p(a);
    if (std::filesystem::is_directory(p)) {
      std::vector<std::filesystem::path> files;
      for (auto& e : std::filesystem::recursive_directory_iterator(p))
        if (e.is_regular_file()) files.push_back(e.path());
      std::sort(files.begin(), files.end());
      for (auto& f : files) corpus.push_back(readAll(f));
    } else if (std::filesystem::is_regular_file(p)) {
      corpus.push_back(readAll(p));
    }
  }
  g_crashFile = "replay-crash-" + std::filesystem::path(argv[0]).filename().string();
  long executed = 0;
  for (const Bytes& b : corpus) run(b), ++executed;
  if (corpus.empty()) corpus.push_back("");
  Mutator m(static_cast<unsigned>(seed));
  // The time budget only bounds the run; nothing is judged by how long an input took.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while ((runs < 0 || executed < runs) && (runs >= 0 || std::chrono::steady_clock::now() < end)) {
    Bytes b = corpus[m.below(corpus.size())];
    m.mutate(b, corpus);
    run(b);
    ++executed;
  }
  std::filesystem::remove(g_crashFile);
  std::cout << "replay: " << executed << " inputs (" << corpus.size() << " seeds), no fault\n";
  return 0;
}
