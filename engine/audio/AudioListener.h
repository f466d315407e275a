#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace ah {

class AudioSystem;

// The ears of the scene, usually on the main camera: its transform is where sounds are heard
// from. With no listener enabled nothing is heard (voices still run, so they end on time).
// Only one should be enabled at a time; with more, the first one enabled wins.
class AudioListener final : public Behaviour {
  AH_COMPONENT(AudioListener, Behaviour)

 public:
  AudioListener() = default;
  ~AudioListener() override;

  void onEnable() override;
  void onDisable() override;

 private:
  friend class AudioSystem;
  AudioSystem* system_ = nullptr;
};

}  // namespace ah
