/*
 * Holds the registry of track types and builds a TimelineAsset from JSON. Reading goes from
 * timeline to tracks to clips, and each track looks up its type by name, which decides the extra
 * fields allowed and may read them through its own hooks. Types must therefore be registered
 * before a timeline that uses them is read. Bad input throws FieldError with the path to the
 * field, so no partly read asset is returned.
 */
#include "engine/timeline.hpp"

#include <algorithm>

namespace eng {

TrackRegistry& TrackRegistry::instance() {
  // Built on first use, so static registrars in other source files can add types in whatever order
  // they are initialised.
  static TrackRegistry r;
  return r;
}

// Adding a name again replaces the earlier type.
void TrackRegistry::add(const std::string& name, TrackType type) { types_[name] = std::move(type); }

// The pointer refers into the map and stays valid while other types are added.
const TrackType* TrackRegistry::find(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

std::vector<std::string> TrackRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [n, t] : types_) out.push_back(n);
  return out;
}

namespace {

std::vector<std::string> withCommon(std::vector<std::string> common, const std::vector<std::string>& own) {
  common.insert(common.end(), own.begin(), own.end());
  return common;
}

TimelineClip readTimelineClip(const Json& j, const TrackType& type) {
  expectObject(j);
  rejectUnknownFields(j, withCommon({"name", "start", "duration"}, type.clipFields));
  TimelineClip c;
  c.data = j;
  c.name = readStringField(j, "name", "");
  // A wrongly typed start is reported first, then a missing one, then a negative one.
  withinField("start", [&] { c.start = readNumberField(j, "start", -1); });
  if (!j.contains("start")) throw FieldError("missing \"start\"");
  if (c.start < 0) throw FieldError("start: " + numberText(c.start) + " is negative");
  // The -1 stands for a missing duration. It is checked only after readClip, which may fill in a
  // length of its own.
  c.duration = readNumberField(j, "duration", -1);
  if (type.readClip) type.readClip(c);
  if (c.duration < 0) {
    if (!j.contains("duration")) throw FieldError("missing \"duration\"");
    throw FieldError("duration: " + numberText(c.duration) + " is negative");
  }
  return c;
}

TimelineTrack readTimelineTrack(const Json& j) {
  expectObject(j);
  TimelineTrack t;
  t.data = j;
  const Json& v = requireField(j, "type");
  withinField("type", [&] {
    if (!v.is_string()) throw FieldError("expected a string, got " + jsonTypeName(v));
    t.type = v.get<std::string>();
  });
  const TrackType* type = TrackRegistry::instance().find(t.type);
  // Unknown types fail at load, and the message lists the registered names.
  if (!type) {
    std::string all;
    for (auto& n : TrackRegistry::instance().names()) all += (all.empty() ? "" : ", ") + n;
    throw FieldError("type: unknown track type '" + t.type + "' (known: " + all + ")");
  }
  rejectUnknownFields(j, withCommon({"type", "name", "binding", "muted", "clips"}, type->trackFields));
  t.name = readStringField(j, "name", t.type);
  t.binding = readStringField(j, "binding", "");
  t.muted = readBoolField(j, "muted", false);
  if (type->readTrack) type->readTrack(t);
  if (const Json* cs = optionalField(j, "clips")) {
    if (!cs->is_array()) throw FieldError("clips: expected an array, got " + jsonTypeName(*cs));
    for (size_t i = 0; i < cs->size(); ++i)
      withinField("clips[" + std::to_string(i) + "]",
                  [&] { t.clips.push_back(readTimelineClip((*cs)[i], *type)); });
  }
  // Sorting comes after reading, so the indices in error messages match the file. Clips with equal
  // starts keep their file order.
  std::stable_sort(t.clips.begin(), t.clips.end(),
                   [](const TimelineClip& a, const TimelineClip& b) { return a.start < b.start; });
  return t;
}

}  // namespace

std::shared_ptr<const TimelineAsset> TimelineAsset::fromJson(const Json& j) {
  if (!j.is_object()) throw FieldError("expected a timeline object, got " + jsonTypeName(j));
  rejectUnknownFields(j, {"name", "duration", "loop", "tracks"});
  auto a = std::make_shared<TimelineAsset>();
  a->source = j;
  const Json& n = requireField(j, "name");
  withinField("name", [&] {
    if (!n.is_string() || n.get<std::string>().empty())
      throw FieldError("expected a non-empty string, got " + n.dump());
    a->name = n.get<std::string>();
  });
  a->loop = readBoolField(j, "loop", false);
  if (const Json* ts = optionalField(j, "tracks")) {
    if (!ts->is_array()) throw FieldError("tracks: expected an array, got " + jsonTypeName(*ts));
    for (size_t i = 0; i < ts->size(); ++i)
      withinField("tracks[" + std::to_string(i) + "]",
                  [&] { a->tracks.push_back(readTimelineTrack((*ts)[i])); });
  }
  // The default length is the latest clip end: clips at 0 for 2 and at 1.5 for 1 give 2.5. A
  // duration in the file wins, even if it is shorter.
  double last = 0;
  for (auto& t : a->tracks)
    for (auto& c : t.clips) last = std::max(last, c.end());
  a->duration = readNumberField(j, "duration", last);
  if (a->duration < 0) throw FieldError("duration: " + numberText(a->duration) + " is negative");
  // The player wraps its time by this length, so a looping timeline cannot have a length of zero.
  if (a->loop && a->duration <= 0) throw FieldError("loop: a looping timeline needs a duration above 0");
  return a;
}

}  // namespace eng
