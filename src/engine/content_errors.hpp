#pragma once
// Faults found in content files, each with its place, collected rather than thrown so one load
// reports everything wrong with a scene at once.
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace eng {

struct ContentError {
  std::string file;  // as shown to the author, e.g. "content/Scenes/Level0.jsonc"; may be empty
  int line = 0;      // 1-based; 0 when unknown
  int column = 0;    // 1-based; 0 when unknown
  std::string message;
  // "file:line:column: message", leaving out what is unknown.
  std::string text() const;
};

class ContentErrors {
 public:
  explicit ContentErrors(size_t limit = 100) : limit_(limit) {}
  // Identical faults (a bad prefab used many times) are kept once.
  void add(ContentError e);
  void add(std::string file, int line, std::string message) {
    add(ContentError{std::move(file), line, 0, std::move(message)});
  }
  bool empty() const { return kept_.empty(); }
  // Distinct faults, including those past the limit.
  size_t count() const { return kept_.size() + dropped_; }
  // Every add, duplicates too: a caller compares it before and after a step to see whether
  // that step found a fault.
  size_t reported() const { return reported_; }
  const std::vector<ContentError>& list() const { return kept_; }
  // One line per fault, and a last line saying how many were not kept.
  std::vector<std::string> lines() const;

 private:
  size_t limit_;
  size_t dropped_ = 0;
  size_t reported_ = 0;
  std::vector<ContentError> kept_;
  std::set<std::string> seen_;
};

// The candidate closest to `word` by edit distance, when it is close enough to be a likely typo
// (or differs only in case); empty otherwise.
std::string closestName(const std::string& word, const std::vector<std::string>& candidates);
// " (did you mean 'X'?)" or "".
std::string didYouMean(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace eng
