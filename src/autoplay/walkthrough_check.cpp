// The content check of walkthroughs against their scenes: every object a step names is in the
// scene (or, for UI steps, in the level UI), so a renamed object fails the check, not a late
// step of an autoplay run.
#include "autoplay/walkthrough.hpp"
#include "engine/content.hpp"
#include "engine/node.hpp"
#include "origami/origami.hpp"

namespace autoplay {

namespace {

using eng::Node;

bool holds(const std::vector<Node*>& roots, const std::string& name) {
  for (Node* r : roots)
    if (r->findPath(name)) return true;
  return false;
}

// The close-up points and board obstacles that each origami figure makes when the level starts.
bool madeAtStart(const std::vector<Node*>& roots, const std::string& name) {
  bool found = false;
  for (Node* r : roots)
    r->visit([&](Node& n) {
      if (!found && n.get<game::Origami>() && n.name.find("origamiFigure") != std::string::npos)
        for (const std::string& made : game::Origami::NamesMadeAtStart(n.name))
          found = found || made == name;
    });
  return found;
}

void checkWalkthrough(const eng::SceneCheck& c) {
  eng::ContentLibrary& lib = c.library;
  if (!lib.exists("Walkthroughs/" + c.scene + ".jsonc")) return;
  eng::ContentErrors parseFaults;  // reported where the walkthrough itself is checked
  auto w = lib.asset<Walkthrough>("Walkthroughs/" + c.scene, parseFaults);
  if (!w) return;

  std::unique_ptr<Node> levelUI;
  if (lib.exists(eng::ContentLibrary::prefabFile("CameraUI"))) {
    eng::ContentErrors ignored;
    levelUI = lib.buildPrefab("CameraUI", nullptr, ignored);
  }
  std::vector<Node*> withUI = c.roots;
  if (levelUI) withUI.push_back(levelUI.get());

  for (size_t i = 0; i < w->steps.size(); ++i) {
    const Step& s = w->steps[i];
    auto need = [&](const std::string& name, bool ui) {
      if (name.empty() || holds(ui ? withUI : c.roots, name) || madeAtStart(c.roots, name)) return;
      c.errors.add(w->file, s.line,
                   "step " + std::to_string(i + 1) + " (" + s.describe() + "): the scene " + c.scene +
                       (ui && levelUI ? " and its level UI have" : " has") + " no node '" + name + "'");
    };
    switch (s.kind) {
      case StepKind::Tap:
      case StepKind::Orbit:
      case StepKind::Turn:
      case StepKind::Fold: need(s.target, false); break;
      case StepKind::Slide:
        need(s.target, false);
        need(s.to, false);
        break;
      case StepKind::Use:
        need(s.target, false);
        need(s.on, false);
        break;
      case StepKind::Button:
      case StepKind::ExpectActive:
      case StepKind::ExpectInactive: need(s.target, true); break;
      default: break;  // tasks, triggers and timing name nothing in the scene
    }
  }
}

const bool kRegistered = [] {
  eng::registerSceneCheck("walkthrough steps", checkWalkthrough);
  return true;
}();

}  // namespace

}  // namespace autoplay
