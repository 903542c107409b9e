/*
 * Runs levels for real, without a window, and turns what goes wrong into faults. For a scene with
 * a level script and no earlier faults, checkStartedLevel() swaps in a temporary data folder and
 * has a LevelRun load the scene into its own world. With a walkthrough, the autoplayer plays it
 * while beforeStep() judges the coming press; without one, the level is ticked until idle and then
 * judged. The runs share the game's globals, log sink and preferences, so they must go one after
 * another.
 */
#include "app/live_check.hpp"

#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/content_setup.hpp"
#include "app/platform.hpp"
#include "autoplay/autoplayer.hpp"
#include "autoplay/game_reads.hpp"
#include "autoplay/reach.hpp"
#include "autoplay/walkthrough.hpp"
#include "camera/camera_controller.hpp"
#include "camera/pov.hpp"
#include "engine/content.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/node.hpp"
#include "engine/prefs.hpp"
#include "engine/world.hpp"
#include "levels/level_needs.hpp"
#include "objects/dragable_simple.hpp"
#include "runtime/global.hpp"
#include "runtime/level_scripts.hpp"
#include "runtime/templates.hpp"

namespace app {

namespace {

// Frames a level may take to become idle after it loads (its opening cutscene included).
constexpr int kStartFrames = 60 * 120;
// Frames a walkthrough may take in all; each step has its own budget besides.
constexpr long kPlayFrames = 60L * 60 * 30;

// A data folder and preference store of the check's own, so no player's progress shows and
// nothing is written where the player's files are; the previous ones come back afterwards.
class ScratchData {
 public:
  ScratchData() : old_(eng::dataDir()) {
    std::error_code ec;
    std::string tmpl =
        (std::filesystem::temp_directory_path(ec) / "papershards-check-XXXXXX").string();
    // mkdtemp() replaces the X's in place, so it needs the string's own buffer; path_ stays empty
    // when it fails.
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
    eng::setDataDir(path_.empty() ? old_ : path_);
    eng::openPrefs(eng::dataDir());
  }
  // The old folder and store come back first, so the store no longer points into the folder being
  // removed.
  ~ScratchData() {
    eng::setDataDir(old_);
    eng::openPrefs(old_);
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // A copy would restore the old folder and delete the temporary one a second time.
  ScratchData(const ScratchData&) = delete;
  ScratchData& operator=(const ScratchData&) = delete;

 private:
  std::string old_, path_;
};

bool hasFaults(const eng::ContentErrors& errors, const std::string& file) {
  for (const eng::ContentError& e : errors.list())
    if (e.file == file) return true;
  return false;
}

// One run of one scene: run() is meant to be called once, as the world, judged_ and seenStart_
// carry over what happened.
class LevelRun {
 public:
  LevelRun(const std::shared_ptr<eng::ContentLibrary>& lib, eng::ContentErrors& errors,
           std::string scene)
      : lib_(lib), errors_(errors), scene_(std::move(scene)),
        file_(lib->shown(eng::ContentLibrary::sceneFile(scene_))) {}

  void run() {
    // These globals outlive a run, so values left by the previous level are cleared before this
    // one loads.
    game::Global::curlevel = 0;
    game::Global::gotolevel = false;
    installGameContent(w_, lib_);
    // The loader is global and holds the library; a destructor clears it however run() is left.
    struct ForgetTemplates {
      ~ForgetTemplates() { game::Templates::SetLoader(nullptr); }
    } forget;
    std::vector<std::string> logged;
    // The sink refers to the local `logged`, so the old one must be back before run() returns.
    eng::LogSink old = eng::setLogSink([&](eng::LogLevel level, const std::string& line) {
      if (level == eng::LogLevel::Error) logged.push_back(line);
    });
    std::string why;
    std::unique_ptr<Platform> platform = makeNullPlatform();
    if (platform->init(w_, why)) {
      w_.fixedDeltaTime = 1.0 / 60.0;
      if (!w_.loadSceneNow(scene_))
        fault(file_, 0, "the level does not load");
      else if (!play() && idle())
        startedLevel();
    }
    eng::setLogSink(old);
    for (const std::string& line : logged) fault(file_, 0, "while the level ran, it logged: " + line);
    game::Global::gotolevel = false;
  }

 private:
  void fault(const std::string& file, int line, const std::string& message) {
    errors_.add(file, line, message);
  }

  // Ticks until three frames in a row are idle; one busy frame sets the count back to 0, so a
  // short gap between two actions does not pass for rest. False, with a fault, after 7200 frames
  // (120 s of game time).
  bool idle() {
    std::string why;
    for (int n = 0, quiet = 0; quiet < 3; ++n) {
      if (n >= kStartFrames) {
        fault(file_, 0, "the level is still busy " + std::to_string(kStartFrames / 60) +
                            " s after it loaded: " + why);
        return false;
      }
      w_.tick(1.0 / 60.0);
      why = autoplay::reads::busyReason(w_);
      quiet = why.empty() ? quiet + 1 : 0;
    }
    return true;
  }

  // The level as the player first finds it; once, and not when it has already ended.
  void startedLevel() {
    // Called before each walkthrough step, so it has to end at once when the start was already
    // judged or the level has moved on.
    if (seenStart_ || w_.sceneName() != scene_ || autoplay::reads::levelEnding()) return;
    seenStart_ = true;
    game::CheckStartedLevel(eng::SceneCheck{scene_, file_, w_.roots(), errors_, *lib_});
    // What the player can move from the first moment.
    if (game::Global::Level)
      for (game::DragableSimple* d : game::Global::Level->getAllInChildren<game::DragableSimple>())
        if (autoplay::reach::movableNow(*d->node())) snapStates(*d->node());
  }

  // Each state is judged once: the first time the object is seen movable.
  void snapStates(eng::Node& n) {
    for (const std::string& line : autoplay::reach::snapStateFaults(w_, n)) {
      // The text before the phrase names the state, so the same state failing later for another
      // reason is not reported again. Without the phrase the whole line is the key.
      std::string state = line.substr(0, line.find(" cannot be pressed"));
      if (judged_.insert(state).second) fault(file_, 0, line);
    }
  }

  // False when the level has no walkthrough to play.
  bool play() {
    const std::string file = "Walkthroughs/" + scene_ + ".jsonc";
    if (!lib_->exists(file)) return false;
    eng::ContentErrors parseFaults;  // reported where the walkthrough itself is checked
    auto walkthrough = autoplay::loadWalkthrough(*lib_, scene_, parseFaults);
    if (!walkthrough) return false;
    // The autoplayer may go away during a tick, hence a Ref that is tested before each use.
    eng::Ref<autoplay::Autoplayer> player(autoplay::Autoplayer::Start(w_, walkthrough));
    // The callback holds the walkthrough, so the steps it is given stay valid as long as it can be
    // called.
    player->beforeStep = [this, walkthrough](const autoplay::Step& s, int number) {
      beforeStep(*walkthrough, s, number);
    };
    for (long i = 0; player && player->running(); ++i) {
      if (i >= kPlayFrames) player->stop("stopped after " + std::to_string(kPlayFrames) + " frames");
      w_.tick(1.0 / 60.0);
    }
    if (player && player->result() == autoplay::Autoplayer::Result::Failed)
      fault(walkthrough->file, 0,
            "the walkthrough does not play to the level's end: " + player->failure());
    // True even after a failed walkthrough: it tells run() that the level was played, so the idle
    // check is not run on top.
    return true;
  }

  void beforeStep(const autoplay::Walkthrough& wt, const autoplay::Step& s, int number) {
    using autoplay::StepKind;
    startedLevel();
    if (w_.sceneName() != scene_) return;
    std::string pressed;
    // Picks the node the step presses: a Use presses what the item is used on, not the item. Other
    // kinds of step are not judged.
    switch (s.kind) {
      case StepKind::Tap:
      case StepKind::Turn:
      case StepKind::Slide: pressed = s.target; break;
      case StepKind::Use: pressed = s.on; break;
      default: return;
    }
    eng::Node* n = autoplay::reads::sceneNode(w_, pressed);
    eng::Node* here = game::Global::CC ? game::Global::CC->target.get() : nullptr;
    // Reach is judged from the camera's present target, for draggable objects and POVs; without a
    // node or a target there is nothing to judge.
    if (!n || !here || (!n->get<game::DragableSimple>() && !n->get<game::POV>())) return;
    std::string why = autoplay::reach::pressFrom(w_, *n, *here);
    if (!why.empty())
      fault(wt.file, s.line, "step " + std::to_string(number) + " (" + s.describe() + "): " + why);
    // Turned and slid objects are movable by now, so their snap states are judged here if the
    // start did not cover them.
    if (s.kind == StepKind::Turn || s.kind == StepKind::Slide) snapStates(*n);
  }

  std::shared_ptr<eng::ContentLibrary> lib_;
  eng::ContentErrors& errors_;
  // scene_ must stay ahead of file_, whose initializer reads it.
  std::string scene_, file_;
  // Declared after lib_, so the world is destroyed while the library is still held.
  eng::World w_;
  std::set<std::string> judged_;
  bool seenStart_ = false;
};

}  // namespace

// A scene counts as a level when a level script can be made for it.
std::vector<std::string> levelScenes(const eng::ContentLibrary& lib) {
  std::vector<std::string> out;
  for (const std::string& scene : lib.scenes())
    if (game::MakeLevelScript(scene)) out.push_back(scene);
  return out;
}

void checkStartedLevel(const std::shared_ptr<eng::ContentLibrary>& lib, eng::ContentErrors& errors,
                       const std::string& scene) {
  if (!game::MakeLevelScript(scene)) return;
  const std::string walkthrough = lib->shown("Walkthroughs/" + scene + ".jsonc");
  // A scene already known to be faulty is not run, which spares the list faults that merely follow
  // from the first.
  if (hasFaults(errors, lib->shown(eng::ContentLibrary::sceneFile(scene))) ||
      hasFaults(errors, walkthrough))
    return;
  // Must outlive the run: the LevelRun and its world are gone at the end of the next statement,
  // before the old data folder returns.
  ScratchData data;
  LevelRun(lib, errors, scene).run();
}

void checkStartedLevels(const std::shared_ptr<eng::ContentLibrary>& lib, eng::ContentErrors& errors) {
  for (const std::string& scene : levelScenes(*lib)) checkStartedLevel(lib, errors, scene);
}

}  // namespace app
