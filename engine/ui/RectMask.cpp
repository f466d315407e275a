/*
 * Registers a component that has no reflected fields to describe.
 */
#include "engine/ui/RectMask.h"

namespace ah {

void RectMask::reflect(TypeBuilder<RectMask>&) {}
AH_REGISTER_COMPONENT(RectMask);

}  // namespace ah
