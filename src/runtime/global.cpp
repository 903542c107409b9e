/*
 * Holds the shared references and run values in static storage, puts them back to their starting
 * state and finds a root node by name.
 */
#include "runtime/global.hpp"

#include "engine/world.hpp"
#include "runtime/container.hpp"

namespace game {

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
bool Global::quick = false;
// Level numbers start at 0, so "none" needs a value below that.
int32_t Global::donelevel = -1;

// An inactive root of the same name is passed over; among several active ones the first in the
// world's order wins, and null means there is none.
eng::Node* Global::ActiveRoot(const eng::World& w, const std::string& name) {
  for (eng::Node* r : w.roots())
    if (r->name == name && r->activeInHierarchy()) return r;
  return nullptr;
}

// Drops the references without destroying what they point to.
void Global::Reset() {
  Process = nullptr;
  CC = nullptr;
  Camera = nullptr;
  FXAA = nullptr;
  Level = nullptr;
  UI = nullptr;
  Effects = nullptr;
  LevelUI = nullptr;
  Container = nullptr;
  Points = nullptr;
  Inventory = nullptr;
  Animator = nullptr;
  Recorder = nullptr;
  Subs = nullptr;
  LevelSaver = nullptr;
  Sound = nullptr;
  gotolevel = false;
  curlevel = 0;
  donelevel = -1;
}

// Resetting afterwards would empty the container reference again, so a reset has to come before
// this call.
void Global::PreInit(eng::Node& mainCamera) { Container = mainCamera.get<game::Container>(); }

}  // namespace game
