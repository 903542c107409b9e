#pragma once
// A level's walkthrough: the player actions that solve it, by object name, read from
// content/Walkthroughs/<Scene>.jsonc (docs/walkthrough-format.md).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/json.hpp"
#include "engine/math.hpp"

namespace eng {
class ContentLibrary;
class ContentErrors;
}  // namespace eng

namespace autoplay {

enum class StepKind {
  Tap,             // an object or point of view in the scene
  Button,          // a UI button
  Turn,            // a turnable object to an angle or snap index
  Slide,           // a slider to a snap index, a fraction of its track or over a node
  Fold,            // an origami piece turned over by a drag across its hinge
  Orbit,           // the camera, by a drag of some pixels
  Use,             // an inventory item on a trigger
  Wait,            // seconds of game time
  Quiet,           // until the level is idle
  ExpectTask,      // a task is complete
  ExpectTrigger,   // a trigger is set
  ExpectActive,    // a node is active in the hierarchy
  ExpectInactive,  // a node is not
};

struct Step {
  StepKind kind = StepKind::Quiet;
  std::string target;  // node, task or trigger name
  std::string on;      // Use: the trigger object
  int index = -1;      // Turn, Slide: snap index (>= 0 when given)
  std::optional<float> angle;     // Turn: degrees
  std::optional<float> fraction;  // Slide: 0 at boundsMin .. 1 at boundsMax
  std::string to;                 // Slide: a node to bring the slider over
  float tolerance = 1.f;          // Turn by angle: degrees
  bool refused = false;           // Fold: the fold must be refused
  eng::Vec2 pixels{0.f};          // Orbit: pointer travel, x right, y up
  double seconds = 0;             // Wait
  int frames = 0;                 // frame budget; 0: the walkthrough's
  int line = 0;                   // in the file, for messages

  // "tap Oar", "turn Dial to index 2", "use Key on Lock".
  std::string describe() const;
};

// The key that names a kind in the file: "tap", "expectTask".
const char* kindKey(StepKind k);

struct Walkthrough {
  std::string file;  // shown name
  int frames = 1200;  // default frame budget of a step
  std::vector<Step> steps;
};

// Reports one fault at a JSON pointer ("/steps/3/index").
using FaultSink = std::function<void(const std::string& pointer, const std::string& message)>;

// Null when anything is wrong; every fault goes to `fault`, naming the step and the field.
std::shared_ptr<const Walkthrough> parseWalkthrough(const eng::Json& j, const FaultSink& fault);

// "Walkthroughs/<scene>" through the content library (faults with file and line).
std::shared_ptr<const Walkthrough> loadWalkthrough(eng::ContentLibrary& lib,
                                                   const std::string& scene,
                                                   eng::ContentErrors& errors);

}  // namespace autoplay
