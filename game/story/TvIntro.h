#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Camera;
class RenderTexture;

// What the television intro switches: the player's two cameras (drawn onto the television while
// it runs), the camera that looks at the set, and the rig that waits hidden meanwhile. Shared by
// the component that begins it and the one that ends it.
class TvIntro : public Behaviour {
  AH_COMPONENT(TvIntro, Behaviour)

 public:
  Ref<Camera> Camera1;  // also carries the audio listener
  Ref<Camera> Camera2;
  Ref<GameObject> CameraTV;
  std::shared_ptr<RenderTexture> materialtv;
  Ref<GameObject> Player;
  Ref<GameObject> FpsCamera;
  Ref<GameObject> Weapons;
  Ref<GameObject> touchpanel;

 protected:
  // Both cameras into `target` (null: the screen); the listener on Camera1 on or off.
  void drawCamerasInto(const std::shared_ptr<RenderTexture>& target, bool listening);
};

}  // namespace ah
