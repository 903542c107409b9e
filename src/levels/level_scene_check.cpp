// The content check of level scenes: what the level start-up needs of every level scene, and
// what each level script declared it needs of its own.
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

#include "camera/camera_controller.hpp"
#include "engine/animation.hpp"
#include "engine/camera.hpp"
#include "engine/content.hpp"
#include "engine/node.hpp"
#include "engine/timeline_player.hpp"
#include "engine/ui_widgets.hpp"
#include "frontend/cutscene.hpp"
#include "frontend/level_ui.hpp"
#include "frontend/localize.hpp"
#include "frontend/sound.hpp"
#include "levels/level_needs.hpp"
#include "objects/inventory.hpp"
#include "runtime/container.hpp"
#include "runtime/level_scripts.hpp"
#include "state/level_saver.hpp"
#include "state/recorder.hpp"

namespace game {

namespace {

using eng::Node;

// Each instance is a plain function, so the tables below can hold it as a pointer in UIComponent.
template <class T>
bool has(Node& n) {
  return n.get<T>() != nullptr;
}

// The subtitle line reads over bright sand and dark water alike only on its backdrop box.
bool hasBackdrop(Node& n) {
  auto* t = n.get<eng::Text>();
  // A backdrop with zero alpha draws nothing, so it counts as missing.
  return t && t->backdrop.a > 0.f;
}

// `type` is only the wording for the fault line; `has` alone decides. The two must be kept in step
// by hand.
struct UIComponent {
  const char* type;
  bool (*has)(Node&);
};
// With no `parts` the node only has to exist.
struct UINode {
  const char* path;  // "" for the root itself
  std::vector<UIComponent> parts;
};

// What the level UI, the hint playback and the inventory look up in the template "CameraUI".
const std::vector<UINode>& LevelUINodes() {
  static const std::vector<UINode> v = {
      {"", {{"LevelUI", has<LevelUI>}}},
      {"UI", {{"CanvasGroup", has<eng::CanvasGroup>}}},
      {"UI/BackButton", {{"Button", has<eng::Button>}}},
      {"UI/TextSound", {}},
      {"UI/TextMusic", {}},
      {"UI/TextShadows", {{"Text", has<eng::Text>}}},
      {"UI/HelpDone", {{"CanvasGroup", has<eng::CanvasGroup>}}},
      {"UI/PauseMenu", {{"CanvasGroup", has<eng::CanvasGroup>}}},
      {"UI/ConfirmExitMenu", {{"CanvasGroup", has<eng::CanvasGroup>}}},
      {"UI/ConfirmRestart", {{"CanvasGroup", has<eng::CanvasGroup>}}},
      {"Inventory", {{"Inventory", has<Inventory>}}},
      {"Oldfilm", {{"Image", has<eng::Image>}}},
      {"BreakButton", {{"Button", has<eng::Button>}}},
      {"Fade", {{"Image", has<eng::Image>}}},
  };
  return v;
}

// What cutscenes, dialogue tracks and the shard viewer look up under a level scene's "Subs":
// the subtitle line and the old-film overlay, faded through its panel group.
const std::vector<UINode>& SubsNodes() {
  static const std::vector<UINode> v = {
      {"Sub", {{"Text with a backdrop", hasBackdrop}, {"Localize", has<Localize>}}},
      {"oldfilm", {{"CanvasGroup", has<eng::CanvasGroup>}, {"Image", has<eng::Image>}}},
  };
  return v;
}

// Runs the checks over one scene. Each check reports through fault() and carries on, so one run
// lists many faults at once. It only refers to the SceneCheck, which must outlive it.
struct Checker {
  const eng::SceneCheck& c;

  void fault(const std::string& message) const { c.errors.add(c.file, 0, message); }

  // The first root of that name wins; null when there is none, which callers must handle.
  Node* root(const std::string& name) const {
    for (Node* r : c.roots)
      if (r->name == name) return r;
    return nullptr;
  }

  // The candidates for a "did you mean" hint. The node itself is left out, and a null node gives
  // an empty list.
  static std::vector<std::string> namesUnder(Node* n) {
    std::vector<std::string> v;
    if (n) n->visit([&](Node& x) {
      if (&x != n) v.push_back(x.name);
    });
    return v;
  }

  // Searches root by root for things that may sit anywhere in the scene, such as cutscenes. Unlike
  // findPath, it does not rule out the node the search began from.
  Node* find(const std::string& name) const {
    for (Node* r : c.roots)
      if (Node* n = r->findChild(name)) return n;
    return nullptr;
  }

  Node* mainCamera() const {
    Node* found = nullptr;
    for (Node* r : c.roots)
      r->visit([&](Node& n) {
        // The visit goes on after a match, so `!found` keeps the first one. The tag alone is not
        // enough: a tagged node without a Camera is passed over.
        if (!found && n.tag == "MainCamera" && n.get<eng::Camera>()) found = &n;
      });
    return found;
  }

  // --- what every level scene holds ---

  void common() const {
    for (const char* name : {"Level", "Points", "Effects", "Subs"}) {
      Node* r = root(name);
      if (!r)
        fault(std::string("a level scene needs a root object '") + name + "'");
      else if (!r->activeSelf())
        fault(std::string("a level scene needs its root object '") + name + "' active");
    }
    // Silent when 'Level' itself is missing, as the loop above has reported that.
    if (Node* level = root("Level"); level && !level->get<eng::Animation>())
      fault("a level scene needs an animation player on its root object 'Level'");
    Node* cam = mainCamera();
    if (!cam) {
      fault("a level scene needs a main camera (an object tagged 'MainCamera' with a Camera)");
    } else {
      // Takes the component pointer as a bool, so each absent component gets a fault of its own.
      auto need = [&](bool has, const char* what) {
        if (!has) fault(std::string("the main camera of a level scene needs a ") + what);
      };
      need(cam->get<CameraController>(), "CameraController");
      need(cam->get<Recorder>(), "Recorder");
      need(cam->get<LevelSaver>(), "LevelSaver");
      need(cam->get<Container>(), "Container");
    }
    // Outside the camera branch, so a scene without a camera still has its templates checked.
    templates();
  }

  // The template's own faults are the prefab check's to report; here only what the start-up
  // reads from it.
  std::unique_ptr<Node> build(const std::string& prefab) const {
    eng::ContentLibrary& lib = c.library;
    std::string file = eng::ContentLibrary::prefabFile(prefab);
    // Tested first so that a missing file gets a fault that names it. Null then tells the caller
    // to skip its own test, which would only repeat the fault.
    if (!lib.exists(file)) {
      fault("a level scene needs the template '" + prefab + "' (" + lib.shown(file) + ")");
      return nullptr;
    }
    eng::ContentErrors ignored;
    return lib.buildPrefab(prefab, nullptr, ignored);
  }

  void templates() const {
    // Each built template is owned by its `if` and destroyed at the end of it, so no pointer into
    // it may be kept.
    if (auto ui = build("CameraUI"))
      uiNodes(*ui, LevelUINodes(), "the template 'CameraUI' of a level scene needs ");
    if (Node* subs = root("Subs")) uiNodes(*subs, SubsNodes(), "a level scene needs under 'Subs' ");
    if (auto waiter = build("Waiter"); waiter && waiter->tag != "Waiter")
      fault("the template 'Waiter' of a level scene needs the tag 'Waiter'");
    if (auto sound = build("prefabs/Sound"); sound && !sound->get<Sound>())
      fault("the template 'prefabs/Sound' of a level scene needs a Sound");
  }

  // Checks a list of nodes below `top` and gives at most one fault per node, naming every part it
  // lacks. `who` is the start of the sentence and must end in a space.
  void uiNodes(Node& top, const std::vector<UINode>& list, const std::string& who) const {
    for (const UINode& need : list) {
      Node* n = need.path[0] ? findPath(top, need.path) : &top;
      std::string lacks;
      // A missing node lacks all its parts. For "oldfilm" this builds " with a CanvasGroup and an
      // Image".
      for (const UIComponent& part : need.parts)
        if (!n || !part.has(*n)) lacks += std::string(lacks.empty() ? " with " : " and ") + article(part.type) + part.type;
      if (n && lacks.empty()) continue;
      // For a node that exists, substr(5) cuts the leading " with": " with an Image" becomes " to
      // have an Image". The cut is within range because `lacks` cannot be empty when `n` is set
      // here.
      fault(who + (need.path[0] ? "a node '" + std::string(need.path) + "'" : std::string("its root")) +
            (n ? " to have" + lacks.substr(5) : lacks));
    }
  }

  // "UI/HelpDone": each part found below the one before it.
  static Node* findPath(Node& top, const std::string& path) {
    Node* n = &top;
    // For "UI/HelpDone" the first pass takes "UI" and moves `at` to 3; the second takes "HelpDone"
    // and moves it to 12, past the length of 11, which ends the loop. A part not found ends it
    // early with null.
    for (size_t at = 0; n && at <= path.size();) {
      size_t slash = path.find('/', at);
      if (slash == std::string::npos) slash = path.size();
      Node* next = n->findChild(path.substr(at, slash - at));
      // A search that comes back with the starting node has found nothing below it, so it counts
      // as a miss.
      n = next == n ? nullptr : next;
      at = slash + 1;
    }
    return n;
  }

  static std::string article(const char* type) {
    // Only capitals are listed, so a type in the tables must begin with one to get the right
    // article.
    return std::string("AEIOU").find(type[0]) != std::string::npos ? "an " : "a ";
  }

  // --- what the level script declared ---

  // `started`: the level has started, so the names its start-up makes are looked for too.
  void needs(const std::string& script, const LevelNeeds& n, bool started) const {
    // Runs once on the scene as stored and once after start-up. Missing nodes are reported in both
    // runs, wrong kinds only where the start-up could not have changed them.
    std::string who = "the level script " + script + " needs ";
    auto under = [&](const char* rootName, const std::vector<NodeNeed>& list) {
      Node* r = root(rootName);
      if (!r) return;  // reported as a missing root
      std::vector<std::string> names;
      for (const NodeNeed& need : list) {
        if (need.madeAtStart && !started) continue;
        std::string kind = DescribeNeed(need.kind, need.snaps);
        // Entries from `points` are worded as "a point of view 'x'", so the kind is not repeated
        // in brackets.
        bool point = need.kind == NeedKind::PointOfView && r->name == "Points";
        std::vector<std::string> missing;
        for (const std::string& name : NeedNames(need)) {
          Node* node = r->findChild(name);
          // Absent names are gathered and reported together below, while a node of the wrong kind
          // gets its own fault at once.
          if (!node || node == r)
            missing.push_back(name);
          // Kinds are the scene's to get right; the script may switch them at start.
          else if (std::string wrong = KindMismatch(*node, need.kind, need.snaps);
                   !wrong.empty() && (!started || need.madeAtStart))
            fault(who + "the node '" + name + "' under '" + rootName + "' to be " + kind + "; " +
                  wrong);
        }
        if (missing.empty()) continue;
        std::string what = point ? "a point of view '" : "a node '";
        // A family gives one fault for the whole range. If 3 and 7 of Family("Jbutton", 1, 24,
        // NeedKind::Button) are absent, it reads "the nodes 'Jbutton1' to 'Jbutton24' under
        // 'Level' (a button); missing: 'Jbutton3', 'Jbutton7'".
        if (need.last >= need.first)
          what = "the nodes '" + NeedNames(need).front() + "' to '" + NeedNames(need).back() + "'";
        else
          what += need.name + "'";
        std::string line = who + what + " under '" + rootName + "'" +
                           (kind.empty() || point ? "" : " (" + kind + ")");
        if (need.last >= need.first) {
          line += "; missing:";
          for (size_t i = 0; i < missing.size(); ++i) line += (i ? ", '" : " '") + missing[i] + "'";
        } else {
          // Collected only when a single name is missing, then reused for later ones under the
          // same root.
          if (names.empty()) names = namesUnder(r);
          line += eng::didYouMean(need.name, names);
        }
        fault(line);
      }
    };
    // Turns a bare name list into needs with no snaps, no family and `madeAtStart` false, so these
    // names are looked for before the start as well.
    auto plain = [](const std::vector<std::string>& names, NeedKind kind) {
      std::vector<NodeNeed> v;
      for (auto& name : names) v.push_back({name, kind});
      return v;
    };
    under("Level", n.level);
    under("Points", plain(n.points, NeedKind::PointOfView));
    under("Effects", plain(n.effects, NeedKind::Any));
    under("Subs", plain(n.subs, NeedKind::Any));

    Node* level = root("Level");
    // Without the root or its player no clip is reported; common() has faults for both.
    if (auto* anim = level ? level->get<eng::Animation>() : nullptr) {
      std::vector<std::string> have;
      for (auto& clip : anim->clips)
        if (clip) have.push_back(clip->name);
      for (auto& clip : n.clips)
        if (std::find(have.begin(), have.end(), clip) == have.end())
          fault(who + "an animation clip '" + clip + "' on the animation player of 'Level'" +
                eng::didYouMean(clip, have));
    }

    // The tests are chained, so each cutscene gets one fault at most, for the first thing wrong.
    for (auto& name : n.cutscenes) {
      Node* node = find(name);
      if (!node)
        fault(who + "a cutscene '" + name + "' (an object with a Cutscene and a timeline player)");
      else if (!node->get<Cutscene>())
        fault(who + "the node '" + name + "' to be a cutscene; it has no Cutscene");
      else if (!node->get<eng::TimelinePlayer>())
        fault(who + "the node '" + name + "' to be a cutscene; it has no timeline player");
    }

    for (auto& name : n.sounds)
      if (missingSound(name)) fault(who + soundNeed(name));
  }

  // Names under "Level" are how scripts, snapshots and recordings find things: each once.
  void uniqueNames() const {
    Node* level = root("Level");
    if (!level) return;
    std::map<std::string, int> count;
    std::vector<std::string> order;
    level->visit([&](Node& n) {
      if (&n == level) return;
      // The old count is 1 only at the second use, so a name enters `order` once. Three nodes of
      // one name give a single fault that says 3.
      if (count[n.name]++ == 1) order.push_back(n.name);
    });
    for (auto& name : order)
      fault("the name '" + name + "' is used by " + std::to_string(count[name]) +
            " nodes under 'Level'; each name there is used once");
  }

  // Clips are made by the build into the packaged resources; a bare source folder cannot say.
  bool missingSound(const std::string& name) const {
    // Answers false when there is no file under "Audio/" at all, so a source folder does not
    // report every sound as missing.
    eng::ContentLibrary& lib = c.library;
    bool hasAudio = false;
    for (auto& f : lib.files()) hasAudio = hasAudio || f.rfind("Audio/", 0) == 0;
    return hasAudio && !lib.exists("Audio/" + name + ".wav");
  }
  std::string soundNeed(const std::string& name) const {
    return "a sound '" + name + "' (" + c.library.shown("Audio/" + name + ".wav") + ")";
  }

  // The start-up plays one of three music loops and the scene's own ambience.
  void sounds(bool numbered) const {
    for (const char* bgm : {"bgm1", "bgm2", "bgm3"})
      if (missingSound(bgm)) fault("a level scene needs " + soundNeed(bgm));
    if (!numbered) return;
    // The ambience file is named after the scene in lower case: "Level4" asks for
    // "Audio/level4.wav". Scenes without a number have returned above.
    std::string ambience = c.scene;
    // The cast to unsigned char is required, as std::tolower is undefined for negative values.
    for (char& ch : ambience) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (missingSound(ambience)) fault("the level scene needs its ambience, " + soundNeed(ambience));
  }
};

// True for "Level" followed by digits only: "Level10" passes, while "Level" and "LevelSandbox" do
// not.
bool numberedLevel(const std::string& scene) {
  if (scene.size() <= 5 || scene.compare(0, 5, "Level") != 0) return false;
  for (size_t i = 5; i < scene.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(scene[i]))) return false;
  return true;
}

void checkLevelScene(const eng::SceneCheck& c) {
  // The script is made only to learn whether one goes by the scene's name. A scene with neither a
  // script nor a numbered name is no level, and is left alone.
  bool scripted = MakeLevelScript(c.scene) != nullptr;
  if (!scripted && !numberedLevel(c.scene)) return;
  Checker k{c};
  k.common();
  k.sounds(numberedLevel(c.scene));
  k.uniqueNames();
  // Needs are declared by the script, so without one the check ends here, after the general faults
  // are in.
  if (!scripted) {
    k.fault("a level scene needs a level script named '" + c.scene + "'; none is registered");
    return;
  }
  const LevelNeeds* needs = FindLevelNeeds(c.scene);
  if (!needs) {
    k.fault("the level script " + c.scene + " declares nothing it needs of its scene");
    return;
  }
  // `false`: nothing has started yet, so needs marked `madeAtStart` are skipped.
  k.needs(c.scene, *needs, false);
}

}  // namespace

std::vector<std::string> LevelUINodePaths() {
  std::vector<std::string> v;
  for (const UINode& n : LevelUINodes()) v.push_back(n.path);
  return v;
}

std::vector<std::string> SubsNodePaths() {
  std::vector<std::string> v;
  for (const UINode& n : SubsNodes()) v.push_back(n.path);
  return v;
}

void CheckStartedLevel(const eng::SceneCheck& c) {
  Checker k{c};
  // A script that declared nothing is passed over quietly, since checkLevelScene reports it.
  if (const LevelNeeds* needs = FindLevelNeeds(c.scene)) k.needs(c.scene, *needs, true);
  // Checked again because the start-up can add nodes whose names clash with the scene's.
  k.uniqueNames();
}

namespace {

// Its initialiser hooks checkLevelScene into the content check. CheckStartedLevel is not
// registered here: it needs a started level, so whoever starts one has to call it.
const bool kRegistered = [] {
  eng::registerSceneCheck("level scenes", checkLevelScene);
  return true;
}();

}  // namespace

}  // namespace game
