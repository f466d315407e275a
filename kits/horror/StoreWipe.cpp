/*
 * Empties the preference store in start(), the players' stored key bindings included.
 */
#include "kits/horror/StoreWipe.h"

#include "engine/core/PreferenceStore.h"

namespace ah {

void StoreWipe::start() {
  prefs().deleteAll();
}

}  // namespace ah
