#pragma once
// The registry through which every part reaches the current level's singletons, plus the
// values that live for the whole run. It owns nothing: level members point into the scene
// and read as null once it is gone.
#include <array>
#include <cstdint>

#include "engine/animation.hpp"
#include "engine/camera.hpp"
#include "engine/node.hpp"
#include "engine/object.hpp"

namespace eng {
class World;
}

namespace game {

class Process;
class CameraController;
class LevelUI;
class Container;
class Inventory;
class Recorder;
class LevelSaver;
class Sound;

struct Global {
  static eng::Ref<game::Process> Process;
  static eng::Ref<game::CameraController> CC;
  static eng::Ref<eng::Camera> Camera;
  // The main camera, whose anti-aliasing switch is the effect.
  static eng::Ref<eng::Camera> FXAA;
  static eng::Ref<eng::Node> Level;
  static eng::Ref<eng::Node> UI;
  static eng::Ref<eng::Node> Effects;
  static eng::Ref<game::LevelUI> LevelUI;
  static eng::Ref<game::Container> Container;
  static eng::Ref<eng::Node> Points;
  static eng::Ref<game::Inventory> Inventory;
  // The animation player on Level; level scripts play named clips on it.
  static eng::Ref<eng::Animation> Animator;
  static eng::Ref<game::Recorder> Recorder;
  static eng::Ref<eng::Node> Subs;
  static eng::Ref<game::LevelSaver> LevelSaver;

  // Run-wide.
  static eng::Ref<game::Sound> Sound;
  static bool gotolevel;
  static int32_t curlevel;
  // The level whose end brought the menu up (its number), for the menu's closing panel; -1 none.
  static int32_t donelevel;
  // A developer's shortcut (--quick): levels that read it take an origami figure as folded
  // without testing its shape. Not reset with the rest: it belongs to the command line.
  static bool quick;

  // Container = the one on the main camera. The level members are filled by the level
  // start-up (InitGlobal), the sound manager by Sound::SoundInit.
  static void PreInit(eng::Node& mainCamera);
  // Every member back to how a run starts: the level members empty, no sound manager,
  // `curlevel` 0, `gotolevel` false.
  static void Reset();

  // Root node of the scene, active, named exactly so.
  static eng::Node* ActiveRoot(const eng::World& w, const std::string& name);
};

}  // namespace game
