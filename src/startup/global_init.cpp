// Global's level members, found in the loaded level scene.
#include "camera/camera_controller.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"
#include "frontend/level_ui.hpp"
#include "objects/inventory.hpp"
#include "runtime/global.hpp"
#include "runtime/process.hpp"
#include "startup/level_startup.hpp"
#include "state/level_saver.hpp"
#include "state/recorder.hpp"
#include "util/utils.hpp"

namespace game {

// Must run after the level script and the level UI have joined the scene, as StartLevel does, or
// their members stay null. Each member is assigned whether or not its object was found, so nothing
// from an earlier level remains.
void InitGlobal(eng::World& w) {
  eng::Camera* cam = eng::Camera::main(w);
  Global::Camera = cam;
  eng::Node* camNode = cam ? cam->node() : nullptr;
  // The script, the camera controller, the recorder and the saver are all looked up on the main
  // camera's node; without a main camera all four are null.
  Global::Process = camNode ? camNode->get<game::Process>() : nullptr;
  Global::CC = camNode ? camNode->get<CameraController>() : nullptr;
  Global::FXAA = cam;
  Global::Effects = Global::ActiveRoot(w, "Effects");
  Global::Level = Global::ActiveRoot(w, "Level");
  eng::Node* ui = Global::ActiveRoot(w, "CameraUI");
  Global::LevelUI = ui ? ui->get<game::LevelUI>() : nullptr;
  Global::UI = Utils::FindChild(ui, "UI");
  Global::Points = Global::ActiveRoot(w, "Points");
  eng::Node* inv = Utils::FindChild(ui, "Inventory");
  Global::Inventory = inv ? inv->get<game::Inventory>() : nullptr;
  // Taken from the Level root, so it has to follow that lookup.
  Global::Animator = Global::Level ? Global::Level->get<eng::Animation>() : nullptr;
  Global::Subs = Global::ActiveRoot(w, "Subs");
  Global::Recorder = camNode ? camNode->get<game::Recorder>() : nullptr;
  Global::LevelSaver = camNode ? camNode->get<game::LevelSaver>() : nullptr;

  // Every one of these is required content; name what is missing so the scene can be fixed.
  std::string missing;
  // Joins the names with commas: lacking Effects and Subs gives "Effects, Subs".
  auto need = [&](bool ok, const char* what) {
    if (!ok) missing += std::string(missing.empty() ? "" : ", ") + what;
  };
  need(Global::Camera, "main camera");
  need(Global::Process, "level script");
  need(Global::CC, "CameraController");
  need(Global::Effects, "Effects");
  need(Global::Level, "Level");
  // Fails both when the CameraUI root is absent and when it carries no LevelUI.
  need(Global::LevelUI, "CameraUI with LevelUI");
  need(Global::UI, "UI");
  need(Global::Points, "Points");
  need(Global::Inventory, "Inventory");
  need(Global::Animator, "animation player on Level");
  need(Global::Subs, "Subs");
  need(Global::Recorder, "Recorder");
  need(Global::LevelSaver, "LevelSaver");
  // A gap is only logged and the start-up goes on, so users of these members must test them for
  // null.
  if (!missing.empty())
    eng::logError("content: scene '" + w.sceneName() + "' lacks " + missing);
}

}  // namespace game
