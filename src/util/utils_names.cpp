/*
 * Reads and edits node names, and walks node trees by name. The search helpers accept a null start
 * node and return null for it, so their calls can be chained.
 */
#include <charconv>
#include <stdexcept>

#include "util/utils.hpp"

#include "engine/content.hpp"

// Joins the digits and minus signs found anywhere in s, then parses them as one number: "a1b2"
// gives 12. No such character gives 0.
int Utils::GetNums(const std::string& s) {
  std::string kept;
  for (char ch : s)
    if (ch == '-' || (ch >= '0' && ch <= '9')) kept += ch;
  if (kept.empty()) return 0;
  int value = 0;
  auto [end, ec] = std::from_chars(kept.data(), kept.data() + kept.size(), value);
  if (ec == std::errc::result_out_of_range)
    throw std::out_of_range("number in \"" + s + "\" does not fit 32 bits: " + kept);
  // Parsing must use up the whole text: "1-2" stops at the second sign and throws, as does a lone
  // "-".
  if (ec != std::errc() || end != kept.data() + kept.size())
    throw std::invalid_argument("no number in \"" + s + "\": \"" + kept + "\"");
  return value;
}

// Strips digits from the end only: "door12" becomes "door", "a1b" stays, and a name of digits
// alone becomes empty.
std::string Utils::ClearNums(const std::string& s) {
  size_t end = s.find_last_not_of("0123456789");
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

eng::Node* Utils::FindChild(eng::Node* current, const std::string& name) {
  return current ? current->findChild(name) : nullptr;
}

eng::Node* Utils::FindChildCon(eng::Node* current, const std::string& name) {
  return current ? current->findChildContaining(name) : nullptr;
}

eng::Node* Utils::FindParentCon(eng::Node* current, const std::string& name) {
  return current ? current->findParentContaining(name) : nullptr;
}

// Depth first, testing the start node itself before its children; an inactive node ends the search
// of its branch.
eng::Node* Utils::FindActiveChild(eng::Node* current, const std::string& name) {
  if (!current || !current->activeInHierarchy()) return nullptr;
  if (current->name == name) return current;
  for (const auto& c : current->children())
    if (eng::Node* n = FindActiveChild(c.get(), name)) return n;
  return nullptr;
}

void Utils::SetLayerAll(eng::Node* n, const std::string& layer) {
  int l = eng::layerByName(layer);
  if (!n || l < 0) return;
  n->visit([l](eng::Node& x) { x.layer = l; });
}

void Utils::Instprefix(eng::Node* t, const std::string& p) {
  if (!t) return;
  std::string& n = t->name;
  // Searches from the start after each erase, so repeated markers all go.
  for (size_t at; (at = n.find("(Clone)")) != std::string::npos;) n.erase(at, 7);
  const char* blanks = " \t\r\n";
  size_t first = n.find_first_not_of(blanks);
  n = first == std::string::npos ? std::string() : n.substr(first, n.find_last_not_of(blanks) - first + 1);
  // Runs after the clean-up, so blanks or markers inside p survive; only t's own name was cleaned.
  t->visit([&](eng::Node& node) { node.name += p; });
}
