#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// A canvas button's way to a scene of the build, by name or else by its index, for menus that lay
// their buttons out with anchors rather than drawing them at fixed pixels.
class SceneLink final : public Behaviour {
  AH_COMPONENT(SceneLink, Behaviour)

 public:
  int buildIndex = 0;
  std::string scene;  // when set, the scene of this name (indices move as scenes are added)

  // An index outside the build is reported by the world and loads nothing.
  void Open();
};

}  // namespace ah
