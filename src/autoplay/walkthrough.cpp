/*
 * Turns a walkthrough's JSON into checked steps and registers that parser with the content
 * library. parseWalkthrough checks the top-level fields and hands each list entry to its own
 * StepReader, which settles the kind first, then the kind's value, then stray fields, then the
 * fields that kind takes. Reading goes on after a fault where it can, so one run can report
 * several, but a single fault makes the whole result null. The registered loader adds the file
 * name and line numbers, which parsing alone does not know.
 */
#include "autoplay/walkthrough.hpp"

#include <cmath>

#include "engine/content.hpp"
#include "engine/content_document.hpp"
#include "engine/json_fields.hpp"

namespace autoplay {

namespace {

// One row of the key table. kindKey, the search for a step's action and the spelling hints read
// it, so a new kind needs a row; the message in StepReader::read that lists the actions is written
// out by hand and needs the same addition.
struct KindName {
  const char* key;
  StepKind kind;
};
// The key that names a step's kind; its value is the step's target.
constexpr KindName kKinds[] = {
    {"tap", StepKind::Tap},
    {"button", StepKind::Button},
    {"turn", StepKind::Turn},
    {"slide", StepKind::Slide},
    {"fold", StepKind::Fold},
    {"orbit", StepKind::Orbit},
    {"use", StepKind::Use},
    {"wait", StepKind::Wait},
    {"quiet", StepKind::Quiet},
    {"expectTask", StepKind::ExpectTask},
    {"expectTrigger", StepKind::ExpectTrigger},
    {"expectActive", StepKind::ExpectActive},
    {"expectInactive", StepKind::ExpectInactive},
};

}  // namespace

const char* kindKey(StepKind k) {
  for (auto& kn : kKinds)
    if (kn.kind == k) return kn.key;
  return "?";
}

namespace {

// Fields a step of each kind may carry besides its kind key.
std::vector<std::string> extraFields(StepKind k) {
  // These names are both what a step may carry and what a misspelt field is matched against. Kinds
  // without extras of their own still take "frames".
  switch (k) {
    case StepKind::Turn:
      return {"index", "angle", "tolerance", "frames"};
    case StepKind::Slide:
      return {"index", "fraction", "to", "frames"};
    case StepKind::Use:
      return {"on", "frames"};
    case StepKind::Fold:
      return {"refused", "frames"};
    default:
      return {"frames"};
  }
}

std::string number(double v) { return eng::numberText(v); }

// Reads one entry of the list. step_ fills up as fields pass their checks, and failed_ stays set
// from the first fault on. The JSON is held by reference, so it must outlive the reader.
class StepReader {
 public:
  // The pointer counts from 0 and the spoken number from 1: the entry at i = 3 is "/steps/3" and
  // "step 4".
  StepReader(const eng::Json& j, size_t i, FaultSink fault)
      : j_(j), pointer_("/steps/" + std::to_string(i)), number_(i + 1), fault_(std::move(fault)) {}

  std::optional<Step> read() {
    if (!j_.is_object()) {
      fail("", "must be an object such as {\"tap\": \"Chest\"}");
      return std::nullopt;
    }
    std::vector<const KindName*> found;
    for (auto& kn : kKinds)
      if (j_.contains(kn.key)) found.push_back(&kn);
    // The kind decides which other fields are allowed, so without exactly one of them nothing
    // further can be checked and reading stops here.
    if (found.size() != 1) {
      std::vector<std::string> keys;
      for (auto& kn : kKinds) keys.push_back(kn.key);
      std::string first = j_.empty() ? std::string() : j_.begin().key();
      fail("", found.empty() ? "names no action; give one of tap, button, turn, slide, fold, orbit, use, "
                               "wait, quiet, expectTask, expectTrigger, expectActive, "
                               "expectInactive" + eng::didYouMean(first, keys)
                             : "names two actions ('" + std::string(found[0]->key) + "' and '" +
                                   found[1]->key + "'); split it into two steps");
      return std::nullopt;
    }
    step_.kind = found[0]->kind;
    const char* key = found[0]->key;
    const eng::Json& v = j_[key];
    switch (step_.kind) {
      case StepKind::Orbit:
        // A string is a node to turn to and lands in target; an array of two numbers lands in
        // pixels. describe tells the two forms apart by whether target is empty.
        if (v.is_string() && !v.get<std::string>().empty())
          step_.target = v.get<std::string>();
        else if (!v.is_array() || v.size() != 2 || !eng::fitsFloat(v[0]) || !eng::fitsFloat(v[1]))
          fail(key, "'orbit' must be the pointer travel in pixels, [x, y], or a node to turn to");
        else
          step_.pixels = {v[0].get<float>(), v[1].get<float>()};
        break;
      case StepKind::Wait:
        if (!v.is_number() || v.get<double>() < 0 || !std::isfinite(v.get<double>()))
          fail(key, "'wait' must be a number of seconds, 0 or more");
        else
          step_.seconds = v.get<double>();
        break;
      case StepKind::Quiet:
        if (v != true) fail(key, "'quiet' takes the value true");
        break;
      default:
        if (!v.is_string() || v.get<std::string>().empty())
          fail(key, std::string("'") + key + "' must name " +
                        (step_.kind == StepKind::ExpectTask      ? "a task"
                         : step_.kind == StepKind::ExpectTrigger ? "a trigger"
                         : step_.kind == StepKind::Button        ? "a UI button"
                         : step_.kind == StepKind::Use           ? "an inventory item"
                                                                 : "a scene object"));
        else
          step_.target = v.get<std::string>();
    }
    std::vector<std::string> known = extraFields(step_.kind);
    // A bad value above does not stop this pass, so a wrong target and a misspelt field in the
    // same step are both reported.
    for (auto it = j_.begin(); it != j_.end(); ++it) {
      if (it.key() == key) continue;
      bool ok = false;
      for (auto& k : known) ok = ok || k == it.key();
      if (!ok) {
        bool isKind = false;
        for (auto& kn : kKinds) isKind = isKind || it.key() == kn.key;
        if (!isKind)
          fail(it.key(), "'" + it.key() + "' is not a field of a " + key + " step" +
                             eng::didYouMean(it.key(), known));
      }
    }
    readFrames();
    switch (step_.kind) {
      case StepKind::Turn:
        readTarget("angle", step_.angle);
        if (j_.contains("tolerance")) {
          const eng::Json& t = j_["tolerance"];
          if (!t.is_number() || !(t.get<double>() > 0) || t.get<double>() >= 180)
            fail("tolerance", "'tolerance' must be degrees above 0 and below 180");
          else
            step_.tolerance = t.get<float>();
          // A turn to a snap index has no angle to be near, so a tolerance there is refused, not
          // ignored.
          if (!j_.contains("angle")) fail("tolerance", "'tolerance' goes with 'angle'");
        }
        break;
      case StepKind::Slide:
        if (j_.contains("to")) {
          const eng::Json& to = j_["to"];
          if (j_.contains("index") || j_.contains("fraction"))
            fail("to", "give one of 'index', 'fraction' or 'to'");
          else if (!to.is_string() || to.get<std::string>().empty())
            fail("to", "'to' must name a node");
          else
            step_.to = to.get<std::string>();
          // Leaves before readTarget, which would otherwise demand an index or a fraction that a
          // slide over a node does not have.
          break;
        }
        readTarget("fraction", step_.fraction);
        // fraction is empty when the step gave an index or readTarget found a fault, so it is
        // tested before it is read. Both ends, 0 and 1, are allowed.
        if (step_.fraction && (*step_.fraction < 0 || *step_.fraction > 1))
          fail("fraction", "'fraction' must lie from 0 to 1");
        break;
      case StepKind::Fold:
        if (j_.contains("refused")) {
          if (!j_["refused"].is_boolean())
            fail("refused", "'refused' must be true or false");
          else
            step_.refused = j_["refused"].get<bool>();
        }
        break;
      case StepKind::Use:
        // A missing field has no place to point at, so that fault goes on the step; a bad value
        // goes on 'on' itself.
        if (!j_.contains("on"))
          fail("", "'on' is missing: the trigger to use '" + step_.target + "' on");
        else if (!j_["on"].is_string() || j_["on"].get<std::string>().empty())
          fail("on", "'on' must name a scene object");
        else
          step_.on = j_["on"].get<std::string>();
        break;
      default:
        break;
    }
    if (failed_) return std::nullopt;
    return step_;
  }

 private:
  // The head uses what has been read so far: "step 2 (use Key)" once target is set, just "step 2"
  // before that. An empty field name puts the fault on the step itself.
  void fail(const std::string& field, const std::string& message) {
    failed_ = true;
    std::string what = step_.target.empty() ? std::string() : step_.describe();
    std::string head = "step " + std::to_string(number_);
    if (!what.empty()) head += " (" + what + ")";
    fault_(field.empty() ? pointer_ : eng::pointerAppend(pointer_, field), head + ": " + message);
  }

  void readFrames() {
    if (!j_.contains("frames")) return;
    const eng::Json& f = j_["frames"];
    // The bounds are checked as long long, so a number too big for int is refused before it is
    // narrowed.
    if (!f.is_number_integer() || f.get<long long>() < 1 || f.get<long long>() > 10000000)
      fail("frames", "'frames' must be a whole number of frames, 1 or more");
    else
      step_.frames = f.get<int>();
  }

  // Either "index" or the given alternative (angle, fraction), exactly one of them.
  void readTarget(const char* alt, std::optional<float>& out) {
    bool hasIndex = j_.contains("index"), hasAlt = j_.contains(alt);
    // Equal means both or neither. With both, the fault goes on 'index'; with neither, on the
    // step.
    if (hasIndex == hasAlt) {
      fail(hasIndex ? "index" : "", std::string("give either 'index' or '") + alt + "'" +
                                        (hasIndex ? ", not both" : ""));
      return;
    }
    // The side not given keeps its unset value, -1 for index and empty for the other, which is how
    // describe knows which was chosen.
    if (hasIndex) {
      const eng::Json& i = j_["index"];
      if (!i.is_number_integer() || i.get<long long>() < 0 || i.get<long long>() > 100000)
        fail("index", "'index' must be a whole number of 0 or more");
      else
        step_.index = i.get<int>();
    } else {
      const eng::Json& a = j_[alt];
      if (!eng::fitsFloat(a))
        fail(alt, std::string("'") + alt + "' must be a number");
      else
        out = a.get<float>();
    }
  }

  const eng::Json& j_;
  std::string pointer_;
  size_t number_;
  FaultSink fault_;
  Step step_;
  bool failed_ = false;
};

}  // namespace

std::string Step::describe() const {
  std::string s = kindKey(kind);
  switch (kind) {
    case StepKind::Orbit:
      if (!target.empty()) return s + " to " + target;
      return s + " " + number(pixels.x) + " " + number(pixels.y);
    case StepKind::Wait:
      return s + " " + number(seconds) + " s";
    case StepKind::Quiet:
      return s;
    case StepKind::Turn:
    case StepKind::Slide:
      // A step that parsed has just one of these four set. The bare form at the end serves fault
      // messages raised before any of them was read.
      if (index >= 0) return s + " " + target + " to index " + std::to_string(index);
      if (angle) return s + " " + target + " to " + number(*angle) + " degrees";
      if (fraction) return s + " " + target + " to " + number(*fraction) + " of its track";
      if (!to.empty()) return s + " " + target + " over " + to;
      return s + " " + target;
    case StepKind::Use:
      return on.empty() ? s + " " + target : s + " " + target + " on " + on;
    case StepKind::Fold:
      return s + " " + target + (refused ? " (refused)" : "");
    default:
      return s + " " + target;
  }
}

std::shared_ptr<const Walkthrough> parseWalkthrough(const eng::Json& j, const FaultSink& fault) {
  bool ok = true;
  // Wraps the caller's sink to remember that something went wrong. Each StepReader gets it too, so
  // a fault inside a step also clears ok.
  auto fail = [&](const std::string& pointer, const std::string& message) {
    ok = false;
    fault(pointer, message);
  };
  if (!j.is_object()) {
    fail("", "a walkthrough is an object with a list of \"steps\"");
    return nullptr;
  }
  auto w = std::make_shared<Walkthrough>();
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "steps" && it.key() != "frames")
      fail("/" + it.key(), "'" + it.key() + "' is not a walkthrough field" +
                               eng::didYouMean(it.key(), {"steps", "frames"}));
  if (j.contains("frames")) {
    const eng::Json& f = j["frames"];
    if (!f.is_number_integer() || f.get<long long>() < 1 || f.get<long long>() > 10000000)
      fail("/frames", "'frames' must be a whole number of frames, 1 or more");
    else
      w->frames = f.get<int>();
  }
  if (!j.contains("steps") || !j["steps"].is_array()) {
    fail(j.contains("steps") ? "/steps" : "", "'steps' must be a list of steps");
    return nullptr;
  }
  const eng::Json& steps = j["steps"];
  // An empty list passes and gives a walkthrough with no steps. A faulty step is left out while i
  // keeps counting, so later faults still name the right entry.
  for (size_t i = 0; i < steps.size(); ++i) {
    StepReader r(steps[i], i, fail);
    if (auto s = r.read()) w->steps.push_back(*s);
  }
  // After a fault w may lack steps, and playing the rest would skip actions the level needs, so it
  // is not handed out.
  if (!ok) return nullptr;
  return w;
}

namespace {
// The bool is there only for its initialiser, which registers the asset kind while the program's
// statics are set up.
const bool g_registered = [] {
  // After clips and timelines; nothing else names walkthroughs.
  eng::registerAssetKind<Walkthrough>(
      "Walkthroughs",
      [](const eng::Json& j, eng::AssetContext& ctx) -> std::shared_ptr<const Walkthrough> {
        auto w = parseWalkthrough(j, [&](const std::string& p, const std::string& m) {
          ctx.error(p, m);
        });
        if (!w) return nullptr;
        // The parsed result is const, so the file name and lines go into a copy. Step i of it is
        // entry i of the list, because a walkthrough with a step left out came back null; that
        // makes "/steps/i" the right pointer.
        auto lined = std::make_shared<Walkthrough>(*w);
        lined->file = ctx.document().file;
        for (size_t i = 0; i < lined->steps.size(); ++i)
          lined->steps[i].line = ctx.document().line("/steps/" + std::to_string(i));
        return lined;
      },
      10);
  return true;
}();
}  // namespace

std::shared_ptr<const Walkthrough> loadWalkthrough(eng::ContentLibrary& lib,
                                                   const std::string& scene,
                                                   eng::ContentErrors& errors) {
  return lib.asset<Walkthrough>("Walkthroughs/" + scene, errors);
}

}  // namespace autoplay
