#pragma once
// Timelines: tracks of timed clips, played by a TimelinePlayer.
//
// Track types are named and registered (TrackRegistry), so the game adds its own next to the
// built-in "Animation" (plays an animation clip on the bound node) and "Activation" (the bound
// node is active while a clip runs). A track type reads its clips' own fields at load time and
// makes a TrackPlayback per run, which gets the clip callbacks.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset_library.hpp"
#include "engine/object.hpp"
#include "engine/json_fields.hpp"
#include "engine/types.hpp"

namespace eng {

class Node;
class TimelinePlayer;

struct TimelineClip {
  std::string name;
  double start = 0;
  double duration = 0;
  Json data;       // the clip object as written, for the track type to read
  std::any value;  // what the track type made of it
  double end() const { return start + duration; }
};

struct TimelineTrack {
  std::string type;
  std::string name;
  std::string binding;  // node the track acts on (see TimelinePlayer::resolveBinding)
  bool muted = false;
  Json data;
  std::any value;
  std::vector<TimelineClip> clips;  // by start time
};

// One track's part in one run of a timeline. Per frame, over all tracks: clips that ended get
// onEnd (after a last process at their end), then clips that began get onBegin, then every
// running clip gets process with its local time. A clip crossed within one frame gets all three.
// Stopping early ends every running clip, then calls onStop.
class TrackPlayback {
 public:
  TrackPlayback(const TimelineTrack& track, TimelinePlayer& player)
      : track_(track), player_(player) {}
  virtual ~TrackPlayback() = default;

  // Once the run has started and the binding is resolved, before the first evaluation.
  virtual void onPlay() {}
  virtual void onBegin(const TimelineClip&) {}
  virtual void process(const TimelineClip&, double /*localTime*/) {}
  virtual void onEnd(const TimelineClip&) {}
  // After the last onEnd of a run, whether it reached its end or was stopped.
  virtual void onStop() {}
  // The run was paused or resumed; running clips stay running.
  virtual void onPause() {}
  virtual void onResume() {}

  const TimelineTrack& track() const { return track_; }
  TimelinePlayer& player() const { return player_; }
  // The bound node, resolved when the run started; null when the binding names nothing.
  Node* bound() const { return bound_.get(); }

 private:
  friend class TimelinePlayer;
  const TimelineTrack& track_;
  TimelinePlayer& player_;
  Ref<Node> bound_;
};

struct TrackType {
  // Reads a clip's own fields from clip.data into clip.value (and may set its duration when the
  // file leaves it out); throws FieldError.
  std::function<void(TimelineClip&)> readClip;
  // Same for the track's own fields.
  std::function<void(TimelineTrack&)> readTrack;
  std::function<std::unique_ptr<TrackPlayback>(const TimelineTrack&, TimelinePlayer&)> create;
  // Fields a clip or track of this type may carry besides the common ones; others are errors.
  std::vector<std::string> clipFields, trackFields;

  // Playback of a given class, constructed from (track, player).
  template <class P>
  static TrackType of() {
    TrackType t;
    t.create = [](const TimelineTrack& tr, TimelinePlayer& p) -> std::unique_ptr<TrackPlayback> {
      return std::make_unique<P>(tr, p);
    };
    return t;
  }
};

class TrackRegistry {
 public:
  static TrackRegistry& instance();
  void add(const std::string& name, TrackType type);
  const TrackType* find(const std::string& name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, TrackType> types_;
};

// For static registration: `static eng::TrackRegistrar reg("DialogueTrack", TrackType::of<P>());`
struct TrackRegistrar {
  TrackRegistrar(const std::string& name, TrackType type) {
    TrackRegistry::instance().add(name, std::move(type));
  }
};

class TimelineAsset {
 public:
  std::string name;
  double duration = 0;  // the latest clip end unless the file sets it
  bool loop = false;
  std::vector<TimelineTrack> tracks;
  Json source;  // as read, for writing back
  Json toJson() const { return source; }

  // Throws FieldError naming the place, e.g. "tracks[1].clips[0]: missing \"start\"".
  static std::shared_ptr<const TimelineAsset> fromJson(const Json& j);
};

using TimelinePtr = std::shared_ptr<const TimelineAsset>;
using TimelineLibrary = AssetLibrary<TimelineAsset>;

inline constexpr char kTimelineWhat[] = "timeline";
// An inline timeline object, or the name of a library timeline.
template <>
struct Codec<TimelinePtr> : AssetCodec<TimelineAsset, kTimelineWhat> {};

}  // namespace eng
