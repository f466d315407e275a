#include "kits/common/Rotator.h"

#include "engine/core/Time.h"

namespace ah {

void Rotator::reflect(TypeBuilder<Rotator>& t) {
  t.field("degreesPerSecond", &Rotator::degreesPerSecond);
  t.field("worldSpace", &Rotator::worldSpace);
}
AH_REGISTER_COMPONENT(Rotator);

void Rotator::update() { transform().rotate(degreesPerSecond * Time::deltaTime(), worldSpace); }

}  // namespace ah
