#include "kits/horror/StoreWipe.h"

#include "engine/core/PreferenceStore.h"

namespace ah {

void StoreWipe::reflect(TypeBuilder<StoreWipe>&) {}
AH_REGISTER_COMPONENT(StoreWipe);

void StoreWipe::start() {
  prefs().deleteAll();
}

}  // namespace ah
