#pragma once
// Sits on a UI text whose content is a translation key and shows the translation instead.
// A pass runs after every frame's updates: whenever the content has changed since the last
// pass, it is looked up again, so code can write a new key at any time. Texts that code fills
// with numbers or names must not carry it (they would read "NULL").
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ui_widgets.hpp"

namespace game {

class Localize : public eng::BehaviourT<Localize> {
 public:
  eng::Ref<eng::Text> t;
  std::string old;  // the content as the last pass left it

  // Takes the text again, forgets the last content and translates at once.
  void Translate();
  // One pass: translates the content if it changed since the last pass.
  void Pass();

  // The title keys keep the table's letter case; every other text is shown in upper case.
  static std::string Shown(const std::string& key);

  // A text that comes into view mid-frame (a panel opened by a tap) is translated at once,
  // before the frame is drawn; its regular passes only start with the next frame.
  void onEnable() override { Pass(); }
  void start() override;
  void lateUpdate() override { Pass(); }
};

}  // namespace game
