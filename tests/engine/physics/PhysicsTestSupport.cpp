#include "tests/engine/physics/PhysicsTestSupport.h"

namespace ah::test {

void ContactLog::reflect(TypeBuilder<ContactLog>&) {}
AH_REGISTER_COMPONENT(ContactLog);
void DestroyOnEnter::reflect(TypeBuilder<DestroyOnEnter>&) {}
AH_REGISTER_COMPONENT(DestroyOnEnter);

}  // namespace ah::test
