#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class AudioClip;
class AudioSource;

// Captions what its audio source plays while the listener is within `range`: one of the game's
// sounds by name ("monsterSteps", "monsterVoice", "door", "itemDrop", "kidVoice", "keypad" ...)
// in the player's language, with a hint of the direction it came from. A source playing several
// sounds names some apart: `clips[i]` is captioned `clipCaptions[i]` (a keypad's right and
// wrong code); the rest are `caption`.
class CaptionSource : public Behaviour {
  AH_COMPONENT(CaptionSource, Behaviour)

 public:
  std::string caption;
  Ref<AudioSource> source;  // empty: the one on this object, else one its children make (doors)
  float range = 15.0f;
  // The least time between two captions of this source (steps come many a second); another
  // sound's caption is not held back.
  float repeatSeconds = 4.0f;
  std::vector<std::shared_ptr<AudioClip>> clips;
  std::vector<std::string> clipCaptions;

  void update() override;

  // Names one more of the source's clips apart (a door names its rattle and its unlocking).
  void captionClip(const std::shared_ptr<AudioClip>& clip, std::string name);

  // A sound made here without a source of ours (a one-shot at a point, like an item landing).
  void heard();

  // The names known, for content checks.
  static bool known(std::string_view caption);

 private:
  uint64_t seen_ = 0;
  double lastShown_ = -1e9;
  std::string lastCaption_;
  std::vector<std::string> warned_;  // unknown names, told once
  void show(const std::string& name, Vec3 from);
};

}  // namespace ah
