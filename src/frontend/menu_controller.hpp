#pragma once
// The main menu on the "Title" scene's camera: the title view, the flight to the level cards,
// opening a level, settings, the progress reset and the store links.
#include <string>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/routine.hpp"
#include "engine/ui.hpp"
#include "runtime/level_facts.hpp"

namespace game {

class MenuController : public eng::BehaviourT<MenuController> {
 public:
  eng::Ref<eng::CanvasGroup> cgLv, cgSet, cgRes;
  eng::Ref<eng::Node> butPlay;
  eng::Ref<eng::Node> snd, mus;
  eng::Ref<eng::Text> shadowLabel;
  void showShadows();
  eng::Ref<eng::Node> bottle;  // set in the scene
  eng::Ref<eng::Node> effects;
  float tm = 0;
  float d = 0;
  bool infly = false;
  bool go = false;
  eng::Vec3 r{0.f};
  eng::Vec3 br{0.f}, bp{0.f};
  bool loaded = false;
  eng::Quat irot{1.f, 0.f, 0.f, 0.f};
  eng::Vec3 ipos{0.f};
  int maxlevels = levels::Count() - 1;  // the highest level whose saved data the reset clears

  void awake() override;
  void start() override;
  void update() override;

  void ButtonPlay();
  void ButtonBack();
  void ButtonLevel();
  void ButtonSettings();
  void ButtonSettingsClose();
  void ButtonReset();
  void ButtonCloseReset();
  void ButtonDoReset();
  void ButtonSound();
  void ButtonMusic();
  // Steps the sun's shadows high, low, off and round again; remembered in the preferences.
  void ButtonShadows();
  void ButtonRate();
  void ButtonMore();
  void CenterToItem(eng::Node* objt);
  // Closes the panel that shows a finished level before the level list.
  void ButtonDoneOk();
  static constexpr float kLevelDoneSeconds = 3.f;
  // The system back key closes the top-most panel, or leaves the level list.
  void OnBackKey();

  eng::Routine Fly(eng::Vec3 tposition, eng::Quat trotation, float camSpeed);
  eng::Routine GoBack();
  eng::Routine FocusOn(eng::Node* objt);
  eng::Routine Go(std::string name);
  eng::Routine Blev(std::string name);
  // The finished level's panel ("LevelDone"): its name and shards, then the level list.
  eng::Routine LevelDone(eng::Ref<eng::Node> panel, int level);

  // Builds the level cards from the preview pictures; once per visit.
  void PreloadPreview();
  // Shards found in level i (keys "Level" i ".shard" 1..10).
  static int GetShards(int level);
  // The camera distance at which the level menu just fills the screen.
  static float MenuDistance(eng::Vec2 canvasSize, eng::Vec2 canvasScale, float aspect,
                            float fovDeg);
  // How much a world-space title `width` wide, `depth` in front of the camera, must shrink (at
  // most 1) to stay inside a view of that aspect while the camera sways.
  static float TitleFit(float width, float depth, float aspect, float fovDeg);
  // Spherical interpolation of two positions about the world origin, lengths linear.
  static eng::Vec3 SlerpPosition(const eng::Vec3& a, const eng::Vec3& b, float t);

 private:
  bool doneClosed_ = false;
  eng::Ref<eng::Node> title_;  // the heading's world-space canvas
  eng::Vec3 titleScale_{1.f};  // its authored scale, the largest it is shown at
  eng::Vec2 titleFor_{0.f};    // the screen it was last fitted to
  void fitTitle();
  eng::RoutineHandle fading;  // the running fade of "Fade"
  eng::Node* find(const std::string& name) const;
  void toggle(eng::Ref<eng::Node>& text, bool music);
  std::string link(const std::string& key) const;
};

}  // namespace game
