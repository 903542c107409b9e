/*
 * Collects distinct faults up to a limit, formats them as lines, and suggests a known name for a
 * misspelled one. ContentErrors::add takes a fault's formatted text as its identity, so the same
 * message at two places counts as two faults. didYouMean words the result of closestName, which
 * compares lower-cased names by edit distance.
 */
#include "engine/content_errors.hpp"

#include <algorithm>
#include <cctype>

namespace eng {

std::string ContentError::text() const {
  std::string s = file;
  // A line means nothing without its file, nor a column without its line, so each is shown only
  // when the one before it is.
  if (!file.empty() && line > 0) {
    s += ":" + std::to_string(line);
    if (column > 0) s += ":" + std::to_string(column);
  }
  return s.empty() ? message : s + ": " + message;
}

void ContentErrors::add(ContentError e) {
  ++reported_;
  std::string key = e.text();
  // Faults past the limit are remembered here too, so a repeat of one does not raise dropped_
  // again.
  if (!seen_.insert(key).second) return;
  if (kept_.size() >= limit_) {
    ++dropped_;
    return;
  }
  kept_.push_back(std::move(e));
}

std::vector<std::string> ContentErrors::lines() const {
  std::vector<std::string> out;
  for (auto& e : kept_) out.push_back(e.text());
  if (dropped_ > 0)
    out.push_back("... and " + std::to_string(dropped_) + " more fault" + (dropped_ == 1 ? "" : "s"));
  return out;
}

namespace {
std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

size_t editDistance(const std::string& a, const std::string& b) {
  // Two rows are enough: prev holds the distances from the first i - 1 characters of a to each
  // prefix of b. "cat" to "cart" gives 1.
  std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t sub = prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, sub});
    }
    // The finished row becomes prev, which is why the result is read from there, also when a is
    // empty.
    std::swap(prev, cur);
  }
  return prev[b.size()];
}
}  // namespace

std::string closestName(const std::string& word, const std::vector<std::string>& candidates) {
  if (word.empty()) return {};
  std::string lw = lower(word);
  std::string best;
  size_t bestD = std::string::npos;
  for (auto& c : candidates) {
    if (c == word) continue;
    // Case-only differences count as the closest: names are case-sensitive.
    size_t d = lower(c) == lw ? 0 : editDistance(lw, lower(c));
    if (d < bestD) {
      bestD = d;
      best = c;
    }
  }
  // A third of the word's length, held between 1 and 3: five letters allow 1 edit, six allow 2,
  // twelve or more stop at 3. With no candidates bestD is still npos, so the result is empty.
  size_t allowed = std::max<size_t>(1, std::min<size_t>(3, word.size() / 3));
  return bestD <= allowed ? best : std::string();
}

std::string didYouMean(const std::string& word, const std::vector<std::string>& candidates) {
  std::string c = closestName(word, candidates);
  return c.empty() ? std::string() : " (did you mean '" + c + "'?)";
}

}  // namespace eng
