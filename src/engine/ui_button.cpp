/*
 * Turns click bindings from content into calls on components, and works out whether a button
 * reacts and in which colour. A binding is read from JSON, resolved to a component by
 * bindingTarget, and called by name through the TypeRegistry. bindingProblems runs the same
 * resolution without calling anything, so it reports what invokeClick would log. invokeClick runs
 * the content bindings first, then the listeners added from code.
 */
#include "engine/log.hpp"
#include "engine/node.hpp"
#include "engine/ui_widgets.hpp"

namespace eng {

void Codec<ClickBinding>::read(ClickBinding& out, const Json& j, Node* self, RefResolver* r) {
  if (!j.is_object())
    throw FieldError("expected an object with \"method\", got " + jsonTypeName(j));
  // Unknown keys are refused so that a misspelt optional key becomes an error instead of being
  // ignored.
  for (auto& [k, v] : j.items())
    if (k != "target" && k != "component" && k != "method" && k != "arg")
      throw FieldError("unknown key '" + k + "' (expected target, component, method, arg)");
  auto m = j.find("method");
  if (m == j.end() || !m->is_string() || m->get<std::string>().empty())
    throw FieldError("\"method\" must be the name of an operation");
  out.method = m->get<std::string>();
  out.component.clear();
  if (auto c = j.find("component"); c != j.end()) {
    if (!c->is_string()) throw FieldError("\"component\" must be a type name, got " + jsonTypeName(*c));
    out.component = c->get<std::string>();
  }
  out.arg = j.value("arg", Json());
  // The resolver keeps the address of out.target and fills it in later, so the binding must not
  // move until references are resolved. Without a resolver, a target is a FieldError.
  if (auto t = j.find("target"); t != j.end()) Codec<Ref<Node>>::read(out.target, *t, self, r);
}

// Optional parts are left out when unset, which read accepts, while method is written even when
// empty.
Json Codec<ClickBinding>::write(const ClickBinding& b) {
  Json o = Json::object();
  if (b.target) o["target"] = Codec<Ref<Node>>::write(b.target);
  if (!b.component.empty()) o["component"] = b.component;
  o["method"] = b.method;
  if (!b.arg.is_null()) o["arg"] = b.arg;
  return o;
}

// Listeners and the pressed state are not copied: a copy starts unpressed by this button's pointer
// and without its code listeners, while the onClick bindings do carry over.
Button::Button(const Button& o)
    : ComponentT<Button, UIPart>(o),
      interactable(o.interactable),
      normalColor(o.normalColor),
      pressedColor(o.pressedColor),
      disabledColor(o.disabledColor),
      targetGraphic(o.targetGraphic),
      onClick(o.onClick) {}

// The returned id is the handle for removeListener. The counter just goes up, so removing a
// listener does not free its id for a later one.
int Button::addListener(Listener f) {
  int id = nextListener_++;
  listeners_.emplace_back(id, std::move(f));
  return id;
}

void Button::removeListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

bool Button::isInteractable() const {
  if (!interactable || !enabled() || !node_) return false;
  // Active state counts only once the node is in a world.
  if (node_->world() && !node_->activeInHierarchy()) return false;
  // Starts at the button's own node and climbs to the root. One enabled CanvasGroup with
  // interactable off is enough to block the button; disabled groups are ignored.
  for (Node* n = node_; n; n = n->parent())
    for (auto& c : n->components())
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled() && !g->interactable)
        return false;
  return true;
}

// An explicit targetGraphic wins; otherwise the Image on the button's own node, which may be null.
Graphic* Button::graphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return node_ ? node_->get<Image>() : nullptr;
}

Color Button::tint() const { return tintFor(isInteractable()); }

// Takes the state as an argument so buildUIDrawList can pass what its element walk already knows
// and spare the climb through the parents.
Color Button::tintFor(bool reacts) const {
  if (!reacts) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

// Returns the component to call, or null with the reason in problem. A binding without a target
// node uses the button's own node.
Component* Button::bindingTarget(const ClickBinding& b, std::string& problem) const {
  Node* n = b.target.get() ? b.target.get() : node_;
  if (!n) {
    problem = "no target node";
    return nullptr;
  }
  auto& reg = TypeRegistry::instance();
  if (!b.component.empty()) {
    const TypeInfo* t = reg.find(b.component);
    if (!t) {
      problem = "no component type '" + b.component + "'";
      return nullptr;
    }
    for (auto& c : n->components()) {
      if (!t->isInstance || !t->isInstance(*c)) continue;
      // The operation is looked up on the component's actual type, so a binding may name a base
      // type and call an operation of the derived one. The first component of the named type
      // decides: if it lacks the operation, later ones are not tried.
      const TypeInfo* actual = reg.typeOf(*c);
      if (!(actual ? actual : t)->method(b.method)) {
        problem = "'" + b.component + "' has no operation '" + b.method + "'";
        return nullptr;
      }
      return c.get();
    }
    problem = "node '" + n->name + "' has no component '" + b.component + "'";
    return nullptr;
  }
  // With no component named, the first one on the node that offers the operation is taken.
  for (auto& c : n->components())
    if (const TypeInfo* t = reg.typeOf(*c); t && t->method(b.method)) return c.get();
  problem = "node '" + n->name + "' has no component with the operation '" + b.method + "'";
  return nullptr;
}

std::vector<std::string> Button::bindingProblems() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < onClick.size(); ++i) {
    std::string problem;
    if (!bindingTarget(onClick[i], problem)) out.push_back("onClick[" + std::to_string(i) + "]: " + problem);
  }
  return out;
}

void Button::invokeClick() {
  // A reaction may destroy this button or change its lists: work on copies and stop when gone.
  Ref<Button> self(this);
  std::string where = "button '" + (node_ ? node_->name : std::string("?")) + "'";
  auto bindings = onClick;
  // Taken before the bindings run: a binding that hides this button disables the behaviours
  // listening to it (the click sound), and the click they answer has still happened.
  auto listeners = listeners_;
  // Each binding is resolved just before its call, so it sees what earlier bindings changed. One
  // that fails to resolve or throws a FieldError is logged and the rest still run.
  for (size_t i = 0; i < bindings.size() && self; ++i) {
    const ClickBinding& b = bindings[i];
    std::string problem;
    Component* c = bindingTarget(b, problem);
    if (!c) {
      logError(where + ": onClick[" + std::to_string(i) + "]: " + problem);
      continue;
    }
    try {
      TypeRegistry::instance().call(*c, b.method, b.arg);
    } catch (const FieldError& e) {
      logError(where + ": onClick[" + std::to_string(i) + "]: bad argument for '" + b.method +
               "': " + e.what());
    }
  }
  for (auto& [id, f] : listeners) {
    if (!self) return;
    if (f) f();
  }
}

}  // namespace eng
