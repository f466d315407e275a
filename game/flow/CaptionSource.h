#pragma once

#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class AudioSource;

// Captions what its audio source plays while the listener is within `range`: one of the game's
// sounds by name ("monsterSteps", "monsterVoice", "door", "itemDrop", "kidVoice", "keypad" ...)
// in the player's language, with a hint of the direction it came from.
class CaptionSource : public Behaviour {
  AH_COMPONENT(CaptionSource, Behaviour)

 public:
  std::string caption;
  Ref<AudioSource> source;  // empty: the one on this object, else one its children make (doors)
  float range = 15.0f;
  // The least time between two captions of this source (steps come many a second).
  float repeatSeconds = 4.0f;

  void update() override;

  // A sound made here without a source of ours (a one-shot at a point, like an item landing).
  void heard();

  // The names known, for content checks.
  static bool known(std::string_view caption);

 private:
  uint64_t seen_ = 0;
  double lastShown_ = -1e9;
  void show(Vec3 from);
};

}  // namespace ah
