#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace ah {

class Toggle;

// At most one of its toggles is on; with allowSwitchOff off, clicking the one that is on
// leaves it on.
class ToggleGroup final : public Behaviour {
  AH_COMPONENT(ToggleGroup, Behaviour)

 public:
  bool allowSwitchOff = false;

  // A member turned on: every other member goes off.
  void toggleTurnedOn(Toggle& on);
  bool anyOn() const;
  std::vector<Toggle*> members() const;

 private:
  friend class Toggle;
  void add(Toggle& t);
  void remove(Toggle& t);
  std::vector<Ref<Toggle>> members_;
};

}  // namespace ah
