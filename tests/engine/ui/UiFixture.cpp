/*
 * Registers UiProbe's methods by name, so scenes and operations can call them.
 */
#include "tests/engine/ui/UiFixture.h"

namespace ah::test {

AH_REFLECT(UiProbe) {
  t.method("Clicked", &UiProbe::Clicked);
  t.method("SetValue", &UiProbe::SetValue);
  t.method("SetFlag", &UiProbe::SetFlag);
}

}  // namespace ah::test
