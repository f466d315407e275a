#pragma once

#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/input/Key.h"

namespace ah {

// Switches one behaviour on its object (an image effect on a camera, say) on and off with a
// key. The behaviour is named by type so this kit need not know it.
class ToggleOnKey : public Behaviour {
  AH_COMPONENT(ToggleOnKey, Behaviour)

 public:
  std::string key;
  std::string component;

  void start() override;
  void update() override;

 private:
  Behaviour* target() const;
  std::optional<Key> key_;
};

}  // namespace ah
