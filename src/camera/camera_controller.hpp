#pragma once
// The behaviour on each level's main camera: it runs the level start-up, turns the camera when
// the player drags, flies it between points of view, plays the level scripts' camera shows and
// keeps the history of visited points for the back button.
#include <string>
#include <vector>

#include "engine/camera.hpp"
#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/node.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"
#include "engine/ui_widgets.hpp"

namespace game {

class CameraController : public eng::BehaviourT<CameraController> {
 public:
  eng::Ref<eng::Node> target;  // the point of view the camera is at
  std::vector<eng::Ref<eng::Node>> history;  // visited points, most recent last
  bool infly = false;   // a flight or a show moves the camera; input is ignored
  bool inshow = false;  // a scripted show runs
  bool first = false;   // the next flight jumps without animation
  bool inact = false;   // an interactive object is held: no orbiting, no back
  bool wasdrag = false;  // the current press began while an object was held
  // The frame a button or an item took the press: its release taps nothing behind it.
  uint64_t pressTaken = ~uint64_t(0);
  bool lockrot = false;  // at a close-up point: no turning
  bool moved = false;   // this press left its tap circle
  eng::Vec3 lastPosition{0.f};  // pointer in viewport units at the last reference time
  float xSpeed = 100;  // degrees of yaw per viewport width
  float ySpeed = 50;   // degrees of pitch per viewport height
  float camSpeed = 1;  // seconds per flight
  eng::Ref<eng::Button> gb;  // the back button
  bool back = false;    // a back request is pending
  bool inback = false;  // the flight in progress came from the back button
  float axisX = 0, axisY = 0;  // orbit rates, viewport units per frame
  float velX = 0, velY = 0;    // release damping of the rates
  eng::Vec2 deltaV{0.f};  // drag smoothing velocity
  eng::Vec2 deltaT{0.f};  // smoothed pointer delta of this frame
  eng::Vec3 scp{0.f};
  eng::Quat scr{0.f, 0.f, 0.f, 0.f};
  float yMinLimit = -30, yMaxLimit = 30;  // pitch, degrees

  // A press that stays this close to where it began (viewport units) is a tap.
  static constexpr float kTapRadius = 0.05f;
  // Pointer travel per frame counted towards turning, viewport units.
  static constexpr float kMaxStep = 0.1f;

  // At level start, once the registry is filled: takes the back button, stops any motion and
  // flies, tracked, to the target at once.
  void BeginLevel();
  // Flies the camera to `tar` and makes it the target.
  eng::Routine Fly(eng::Node* tar);
  // Cuts to `from` looking at `to` (or in `from`'s orientation when `to` is null), holds for
  // `sec` seconds or slides `panval` units forward over them; with `bck` returns afterwards.
  eng::Routine Show(eng::Node* from, eng::Node* to, float sec, float panval, bool bck);

  // Keeps the two most recent history entries.
  void HistoryLast();
  // Every active interactive object under the level root is idle.
  bool CheckDragables() const;
  // Some active interactive object under the level root is held.
  bool CheckDragablesDrag() const;
  // Perspective with the level's clip planes.
  void ResetPlane();
  void Reset();
  void SaveCam();
  void LoadCam();
  // Letterboxes or pillarboxes the view to `targetaspect` (width / height).
  void Aspect(float targetaspect);
  void AspectReset();

  // The camera this behaviour drives: the registry's, else the one on this node.
  eng::Camera* cam() const;
  // Pointer position in the camera's viewport units.
  eng::Vec3 pointerViewport() const;

  // The looped music for the start-up: "bgm" followed by 1, 2 or 3.
  static std::string MusicClip(int digit) { return "bgm" + std::to_string(digit); }
  // The level's ambience loop: the scene name in lower case.
  static std::string AmbientClip(const std::string& scene);

  // Runs the level start-up, untracked.
  void start() override;
  void update() override;

 private:
  struct BusyGuard;  // frees the camera when a flight or show is cut off
  bool flying_ = false;  // a flight (not a show) moves the camera
  void orbitInput();
  void backNavigation();
  void setBackButton(bool interactable);
  void stopMotion();
};

// Where a flight to a close-up point (a POV with `orbit`) puts the camera; any other point's own
// pose.
void CloseUpPose(const eng::Node& point, const eng::Camera& cam, eng::Vec3& pos, eng::Quat& rot);

}  // namespace game
