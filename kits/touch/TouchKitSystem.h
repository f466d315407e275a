#pragma once

#include <vector>

#include "engine/core/World.h"

namespace ah {

class VirtualButtons;

// Polls every enabled VirtualButtons at the start of the frame, right after the input system
// has read the frame's events, so every update of the frame sees the same button states.
class TouchKitSystem final : public System {
 public:
  explicit TouchKitSystem(World& world);

  void add(VirtualButtons& buttons);
  void remove(VirtualButtons& buttons);
  // The first one enabled, in the order they were enabled.
  VirtualButtons* first() const;

  void beginFrame() override;

 private:
  World& world_;
  std::vector<Ref<VirtualButtons>> buttons_;
};

}  // namespace ah
