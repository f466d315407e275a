#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class OverlayText;

// One number of the player's displays (health, hunger or thirst): writes its shown value,
// rounded halves to even, into the overlay text on its object. The player tints that text;
// the label sets the colour only once, at its start, so the tint stays.
class VitalLabel final : public Behaviour {
  AH_COMPONENT(VitalLabel, Behaviour)

 public:
  // The tint the player uses in the normal range.
  Color textColor = Color::white();

  float shownValue() const { return shownValue_; }
  void setShownValue(float value);

  void awake() override;

 private:
  void write();
  float shownValue_ = 0;
};

}  // namespace ah
