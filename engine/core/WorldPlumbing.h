#pragma once

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace ah {

// The world's staging calls, for the scene loader. Core files only (the layer check refuses it
// elsewhere): the rest of the game sees finished loads and copies, never a staged object.
struct WorldPlumbing {
  static GameObject& createStagedObject(World& w, std::string name, Transform* parent) {
    return w.createStagedObject(std::move(name), parent);
  }
  static void commitStaged(World& w, const std::vector<GameObject*>& roots) { w.commitStaged(roots); }
  static void discardStaged(World& w, const std::vector<GameObject*>& roots) { w.discardStaged(roots); }
};

}  // namespace ah
