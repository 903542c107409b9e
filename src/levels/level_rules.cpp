/*
 * Tests a node's name against one pattern of a rule and reads the number in a name; a missing node
 * fits only an open pattern and counts as 0.
 */
#include "levels/level_rules.hpp"

#include <exception>

#include "util/utils.hpp"

namespace game {

bool NameMatch::operator()(const eng::Node* n) const {
  if (how == How::Any) return true;
  if (!n) return false;
  for (const std::string& t : texts) {
    switch (how) {
      case How::Is:
        if (n->name == t) return true;
        break;
      case How::StartsWith:
        if (n->name.compare(0, t.size(), t) == 0) return true;
        break;
      case How::Contains:
        if (n->name.find(t) != std::string::npos) return true;
        break;
      case How::Any: return true;
    }
  }
  // Also the answer for an empty `texts` unless `how` is Any.
  return false;
}

int Hit::numberIn(const eng::Node* n) {
  if (!n) return 0;
  try {
    return Utils::GetNums(n->name);
  } catch (const std::exception&) {
    return 0;  // digits that make no number ("1-2") count as none
  }
}

}  // namespace game
