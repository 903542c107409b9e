/*
 * Shows subtitle lines from timeline clips on one shared text. Each clip's key is checked and
 * stored when the clip is read; a run then makes fresh state for each clip, in clip order, and the
 * track's callbacks find that state by the clip's position.
 */
#include "frontend/dialogue.hpp"

#include "engine/json_fields.hpp"
#include "engine/node.hpp"
#include "engine/timeline_player.hpp"
#include "engine/world.hpp"
#include "frontend/localize.hpp"
#include "runtime/global.hpp"

namespace game {

const char* const DialogueTrack::kType = "DialogueTrack";

eng::Text* DialogueBehaviour::GetSubs() const {
  eng::Node* subs = Global::Subs.get();
  if (!subs && director && director->world()) subs = director->world()->find("Subs");
  eng::Node* sub = subs ? subs->findChild("Sub") : nullptr;
  return sub ? sub->get<eng::Text>() : nullptr;
}

// The flag is set even when no text node is found, so the search is not repeated each frame.
void DialogueBehaviour::ProcessFrame(float weight) {
  if (clipPlayed || weight <= 0) return;
  if (eng::Text* sub = GetSubs()) {
    sub->node()->setActive(true);
    sub->text = text;
    // The line is translated before this frame is drawn, even when "Sub" was inactive until
    // now and its own pass only joins next frame.
    if (auto* loc = sub->node()->get<Localize>(); loc && loc->enabled()) loc->Pass();
  }
  clipPlayed = true;
}

void DialogueBehaviour::Hide() {
  if (eng::Text* sub = GetSubs()) sub->node()->setActive(false);
  // Cleared so that a clip processed again after a pause shows its line again.
  clipPlayed = false;
}

DialogueBehaviour DialogueClip::CreatePlayable(eng::TimelinePlayer& player) const {
  DialogueBehaviour b = template_;
  b.director = &player;
  return b;
}

void DialogueTrack::onPlay() {
  playables_.clear();
  // The cast throws if a clip holds anything but the DialogueClip that readClip stores.
  for (const eng::TimelineClip& c : track().clips)
    playables_.push_back(std::any_cast<const DialogueClip&>(c.value).CreatePlayable(player()));
}

// The clip must be an element of the track's own array, as its address gives the index: the third
// clip yields 2. The bound check returns null while no playables exist.
DialogueBehaviour* DialogueTrack::of(const eng::TimelineClip& c) {
  const auto& clips = track().clips;
  auto i = static_cast<size_t>(&c - clips.data());
  return i < playables_.size() ? &playables_[i] : nullptr;
}

// A subtitle clip has no blending: its weight is 1 for as long as it runs.
void DialogueTrack::process(const eng::TimelineClip& c, double) {
  if (DialogueBehaviour* b = of(c)) b->ProcessFrame(1.f);
}

void DialogueTrack::onEnd(const eng::TimelineClip& c) {
  if (DialogueBehaviour* b = of(c)) b->Hide();
}

void DialogueTrack::onPause() {
  // Only a showing clip hides the text, so a pause between lines leaves the shared node alone.
  for (DialogueBehaviour& b : playables_)
    if (b.clipPlayed) b.Hide();
}

namespace {

eng::TrackType dialogueTrack() {
  eng::TrackType t = eng::TrackType::of<DialogueTrack>();
  t.readClip = [](eng::TimelineClip& c) {
    DialogueClip clip;
    const eng::Json& j = eng::requireField(c.data, "text");
    if (!j.is_string() || j.get<std::string>().empty())
      throw eng::FieldError("text: expected a translation key, got " + j.dump());
    clip.template_.text = j.get<std::string>();
    c.value = clip;
  };
  t.clipFields = {"text"};
  return t;
}

// Constructing this object at start-up registers the track type under its name.
const eng::TrackRegistrar kDialogueTrack(DialogueTrack::kType, dialogueTrack());

}  // namespace

}  // namespace game
