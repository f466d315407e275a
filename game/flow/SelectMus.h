#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace ah {

class GameObject;

// The menu's music button: three tracks and silence, the choice kept in "MusicTrack".
// An active track object plays (its audio source plays on awake and loops).
class SelectMus final : public Behaviour {
  AH_COMPONENT(SelectMus, Behaviour)

 public:
  std::vector<Ref<GameObject>> Tracks;
  Ref<GameObject> noaudio;  // the "music off" icon

  void start() override;
  // Bound to the music button.
  void SelectTrack();
  void UpdateTrack();
};

}  // namespace ah
