#include "tests/engine/physics/PhysicsTestSupport.h"

namespace ah::test {

}  // namespace ah::test
