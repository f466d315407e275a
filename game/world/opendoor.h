#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class AudioClip;

// A simple animated door on its own legacy animation ("ZAM_Door_Open" / "ZAM_Door_Close"):
// used, it opens or closes; locked by a key or a code (set in the scene, never cleared) it
// only rattles. NPCs never open it.
class opendoor : public Behaviour {
  AH_COMPONENT(opendoor, Behaviour)

 public:
  Ref<Transform> myTransform;
  bool open = false;
  bool key = false;
  bool code = false;
  std::shared_ptr<AudioClip> openSound, closeSound, closedSound;

  void PickUpItem();
  void start() override;

 private:
  Sequence retard();
};

}  // namespace ah
