#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace ah {

class AudioSource;
class GameObject;

// The menu's music button: three tracks and silence, the choice kept in "MusicTrack".
// An active track object plays (its audio source plays on awake and loops).
//
// The persistent menu music (the object "music") would play under the chosen track, so while
// this button's scene runs its audio source is held muted, and given back when the scene goes.
class SelectMus final : public Behaviour {
  AH_COMPONENT(SelectMus, Behaviour)

 public:
  std::vector<Ref<GameObject>> Tracks;
  Ref<GameObject> noaudio;  // the "music off" icon
  bool quietMenuMusic = true;

  void start() override;
  void onDisable() override;
  // Bound to the music button.
  void SelectTrack();
  void UpdateTrack();

 private:
  Ref<AudioSource> muted_;
};

}  // namespace ah
