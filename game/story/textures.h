#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class FPSPlayer;
class Texture;

// Dresses the monster's model in the skin the player chose (1 to 10), and follows a later choice.
class textures : public Behaviour {
  AH_COMPONENT(textures, Behaviour)

 public:
  Ref<GameObject> playerObj;  // found through the main camera's rig when empty
  Ref<FPSPlayer> fps;         // found
  int selected = 0;           // the skin last applied (or seen)
  std::shared_ptr<Texture> texture1, texture2, texture3, texture4, texture5, texture6, texture7,
      texture8, texture9, texture10;

  void onEnable() override;
  void update() override;

 private:
  void apply(int skin);
};

}  // namespace ah
