#include "frontend/localize.hpp"

#include "engine/node.hpp"
#include "engine/types.hpp"
#include "frontend/locale.hpp"

namespace game {

std::string Localize::Shown(const std::string& key) {
  std::string tr = Locale::Instance().Get(key);
  if (key == "gametitle" || key == "subtitle") return tr;
  return Locale::Upper(tr);
}

void Localize::start() {
  // `old` is not reset here: a pass may already have run for a text shown this frame.
  t = node()->get<eng::Text>();
}

void Localize::Pass() {
  if (!t) t = node() ? node()->get<eng::Text>() : nullptr;
  if (!t) return;
  std::string& content = t->text;
  // An emptied text stays empty rather than reading "NULL".
  if (content != old && !content.empty()) content = Shown(content);
  old = content;
}

void Localize::Translate() {
  t = node()->get<eng::Text>();
  old.clear();
  Pass();
}

PAPER_REGISTER(Localize) { t.method("Translate", &Localize::Translate); }

}  // namespace game
