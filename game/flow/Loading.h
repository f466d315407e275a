#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// The template's map loader: a second after it starts, the stored map's level (or the map
// menu when the flow returns to it).
class Loading final : public Behaviour {
  AH_COMPONENT(Loading, Behaviour)

 public:
  void start() override;
  void Begin();

 private:
  Sequence run();
};

}  // namespace ah
