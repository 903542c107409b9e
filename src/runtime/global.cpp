#include "runtime/global.hpp"

#include "camera/camera_controller.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"
#include "frontend/level_ui.hpp"
#include "frontend/sound.hpp"
#include "objects/inventory.hpp"
#include "runtime/container.hpp"
#include "runtime/process.hpp"
#include "runtime/templates.hpp"
#include "state/level_saver.hpp"
#include "state/recorder.hpp"
#include "util/utils.hpp"

namespace game {

const std::array<int, 11> Global::osk{1, 2, 2, 3, 3, 4, 3, 3, 4, 1, 2};
eng::Ref<game::Process> Global::Process;
eng::Ref<game::CameraController> Global::CC;
eng::Ref<eng::Camera> Global::Camera;
eng::Ref<eng::Camera> Global::FXAA;
eng::Ref<eng::Node> Global::Level;
eng::Ref<eng::Node> Global::UI;
eng::Ref<eng::Node> Global::Effects;
eng::Ref<game::LevelUI> Global::LevelUI;
eng::Ref<game::Container> Global::Container;
eng::Ref<eng::Node> Global::Points;
eng::Ref<game::Inventory> Global::Inventory;
eng::Ref<eng::Animation> Global::Animator;
eng::Ref<game::Recorder> Global::Recorder;
eng::Ref<eng::Node> Global::Subs;
eng::Ref<game::LevelSaver> Global::LevelSaver;
eng::Ref<game::Sound> Global::Sound;
bool Global::gotolevel = false;
int32_t Global::curlevel = 0;

eng::Node* Global::ActiveRoot(const eng::World& w, const std::string& name) {
  for (eng::Node* r : w.roots())
    if (r->name == name && r->activeInHierarchy()) return r;
  return nullptr;
}

void Global::PreInit(eng::Node& mainCamera) { Container = mainCamera.get<game::Container>(); }

void Global::SoundInit(eng::World& w) {
  if (Sound) return;
  std::unique_ptr<eng::Node> t = Templates::Load("prefabs/Sound");
  if (!t) {
    eng::logError("content: the template 'prefabs/Sound' is missing; the game runs silent");
    return;
  }
  t->name = "Sound";
  w.adopt(std::move(t));
  // A manager left from elsewhere wins; the new copy has then removed itself.
  for (game::Sound* s : w.findAll<game::Sound>(true))
    if (!s->node()->pendingDestroy()) {
      Sound = s;
      return;
    }
  eng::logError("content: the template 'prefabs/Sound' carries no Sound");
}

void Global::Init(eng::World& w) {
  eng::Camera* cam = eng::Camera::main(w);
  Camera = cam;
  eng::Node* camNode = cam ? cam->node() : nullptr;
  Process = camNode ? camNode->get<game::Process>() : nullptr;
  CC = camNode ? camNode->get<CameraController>() : nullptr;
  FXAA = cam;
  Effects = ActiveRoot(w, "Effects");
  Level = ActiveRoot(w, "Level");
  eng::Node* ui = ActiveRoot(w, "CameraUI");
  LevelUI = ui ? ui->get<game::LevelUI>() : nullptr;
  UI = Utils::FindChild(ui, "UI");
  Points = ActiveRoot(w, "Points");
  eng::Node* inv = Utils::FindChild(ui, "Inventory");
  Inventory = inv ? inv->get<game::Inventory>() : nullptr;
  Animator = Level ? Level->get<eng::Animation>() : nullptr;
  Subs = ActiveRoot(w, "Subs");
  Recorder = camNode ? camNode->get<game::Recorder>() : nullptr;
  LevelSaver = camNode ? camNode->get<game::LevelSaver>() : nullptr;

  // Every one of these is required content; name what is missing so the scene can be fixed.
  std::string missing;
  auto need = [&](bool ok, const char* what) {
    if (!ok) missing += std::string(missing.empty() ? "" : ", ") + what;
  };
  need(Camera, "main camera");
  need(Process, "level script");
  need(CC, "CameraController");
  need(Effects, "Effects");
  need(Level, "Level");
  need(LevelUI, "CameraUI with LevelUI");
  need(UI, "UI");
  need(Points, "Points");
  need(Inventory, "Inventory");
  need(Animator, "animation player on Level");
  need(Subs, "Subs");
  need(Recorder, "Recorder");
  need(LevelSaver, "LevelSaver");
  if (!missing.empty())
    eng::logError("content: scene '" + w.sceneName() + "' lacks " + missing);
}

}  // namespace game
