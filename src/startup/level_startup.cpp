// The level start-up: from a freshly loaded level scene to a playable level.
#include "startup/level_startup.hpp"

#include "camera/camera_controller.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/ui_widgets.hpp"
#include "engine/world.hpp"
#include "frontend/level_ui.hpp"
#include "frontend/sound.hpp"
#include "levels/level_script.hpp"
#include "objects/dragable_simple.hpp"
#include "origami/origami.hpp"
#include "runtime/container.hpp"
#include "runtime/cp.hpp"
#include "runtime/global.hpp"
#include "runtime/level_scripts.hpp"
#include "runtime/process.hpp"
#include "runtime/templates.hpp"
#include "state/level_saver.hpp"
#include "state/recorder.hpp"
#include "util/utils.hpp"

namespace game {

eng::Routine StartLevel(CameraController& cc) {
  eng::World& w = *cc.world();
  const std::string scene = w.sceneName();

  // Everything up to the wait runs in this first frame.
  if (w.findWithTag("Waiter").empty()) {
    if (auto waiter = Templates::Load("Prefabs/Waiter"))
      w.adopt(std::move(waiter));
    else
      eng::logError("content: the template 'Prefabs/Waiter' is missing");
  }
  w.targetFrameRate = 60;
  Sound::SoundInit(w);
  Global::PreInit(*cc.node());

  const eng::Node* uiTemplate = Global::Container ? Global::Container->Get("CameraUI") : nullptr;
  if (uiTemplate) {
    auto ui = uiTemplate->cloneTree();
    ui->name = "CameraUI";
    w.adopt(std::move(ui));
  } else {
    eng::logError("content: the level UI template 'Prefabs/CameraUI' is missing");
  }

  std::unique_ptr<Process> script = MakeLevelScript(scene);
  if (!script) {
    // The level still starts, with no rules of its own.
    eng::logError("content: scene '" + scene + "' has no level script of that name");
    script = std::make_unique<LevelScript>();
  }
  cc.node()->addComponent(std::move(script));

  InitGlobal(w);
  cc.BeginLevel();

  DragableSimple::Init(w);
  Origami::Init(w);
  if (Global::Process) Global::Process->Init();

  // The fade image covers the screen and takes every press until the level UI lets go.
  eng::Node* fade = Global::LevelUI ? Global::LevelUI->node()->findChild("Fade") : nullptr;
  if (fade) {
    fade->setActive(true);
    if (auto* img = fade->get<eng::Image>()) img->raycastTarget = true;
  }
  co_await eng::waitUntil([] { return CP::CheckCoroutines(); });

  // The recorder copies the level before a snapshot is applied; DoFirst sees restored triggers.
  if (Global::Recorder) Global::Recorder->Init();
  if (Global::LevelSaver) Global::LevelSaver->Init();
  if (Global::Process) Global::Process->DoFirst();
  if (Global::LevelUI) Global::LevelUI->Init();
  if (Global::Sound) {
    Global::Sound->StopLoopAll();
    const int digit = w.ensureService<eng::Random>().range(1, 3);
    Global::Sound->Play(CameraController::MusicClip(digit), true, false, 1);
    Global::Sound->Play(CameraController::AmbientClip(scene), true, false, 1);
  }
  Utils::setFXAA2();
  for (eng::Node* n : w.findWithTag("Waiter")) w.destroy(n);
  eng::logInfo("level started: " + scene);
  co_await eng::nextFrame();
}

}  // namespace game
