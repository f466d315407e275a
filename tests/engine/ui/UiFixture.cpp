#include "tests/engine/ui/UiFixture.h"

namespace ah::test {

void UiProbe::reflect(TypeBuilder<UiProbe>& t) {
  t.method("Clicked", &UiProbe::Clicked);
  t.method("SetValue", &UiProbe::SetValue);
  t.method("SetFlag", &UiProbe::SetFlag);
}

AH_REGISTER_COMPONENT(UiProbe);

}  // namespace ah::test
