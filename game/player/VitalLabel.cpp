/*
 * Shows a number as whole-number text, rewritten on waking and whenever the value is set.
 */
#include "game/player/VitalLabel.h"

#include <fmt/format.h>

#include "engine/core/Math.h"
#include "engine/ui/OverlayText.h"

namespace ah {

AH_REFLECT(VitalLabel) {
  t.field(AH_FIELD(textColor));
  t.property("shownValue", &VitalLabel::shownValue, &VitalLabel::setShownValue);
}

void VitalLabel::awake() {
  if (auto* text = getComponent<OverlayText>()) text->color = textColor;
  write();
}

void VitalLabel::setShownValue(float value) {
  shownValue_ = value;
  write();
}

void VitalLabel::write() {
  if (auto* text = getComponent<OverlayText>()) {
    // Ties go to the even neighbour: 2.5 shows as 2, 3.5 as 4.
    text->text = fmt::format("{}", roundHalfEven(shownValue_));
  }
}

}  // namespace ah
