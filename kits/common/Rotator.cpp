/*
 * Scales the turn by the frame's time, so the speed holds at any frame rate.
 */
#include "kits/common/Rotator.h"

#include "engine/core/Time.h"

namespace ah {

AH_REFLECT(Rotator) {
  t.field(AH_FIELD(degreesPerSecond));
  t.field(AH_FIELD(worldSpace));
}

void Rotator::update() { transform().rotate(degreesPerSecond * Time::deltaTime(), worldSpace); }

}  // namespace ah
