#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/input/Key.h"

namespace ah {

class Animation;

// Swings a door on its hinge by playing one animation state forwards (open) and backwards
// (close). A swing reversed halfway turns back from where the door is. Each swing creaks
// through an AudioSource on this object. Driven by a key, by the Open/Close/Toggle operations
// (buttons, messages), or by a timed loop for showing the room off.
class DoorSwing : public Behaviour {
  AH_COMPONENT(DoorSwing, Behaviour)

 public:
  Ref<Animation> animation;               // empty: the Animation on this object
  std::string state = "classroom_door_open";  // the opening state; closing plays it backwards
  std::shared_ptr<AudioClip> creak;
  std::string toggleKey;  // a key name; empty: no key
  // Above 0 the door opens and closes by itself, resting this long at each end.
  float loopSeconds = 0.0f;

  // Where the door is heading (or resting): true once told to open, until told to close.
  bool isOpen() const { return open_; }
  bool isSwinging();
  void open();
  void close();
  void toggle();

  void start() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  Animation* target() const;
  void swing(bool open);
  Sequence loop();

  std::optional<Key> key_;
  bool open_ = false;
};

}  // namespace ah
