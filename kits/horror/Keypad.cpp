/*
 * Compares an entered code with the set one and messages the guarded object on a match. PickUpItem
 * and Exit only open and close the close-up, while start replays the opening message if the store
 * says the keypad was solved.
 */
#include "kits/horror/Keypad.h"

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/ui/Text3D.h"

namespace ah {

AH_REFLECT(Keypad) {
  t.field(AH_FIELD(code));
  t.field(AH_FIELD(guarded));
  t.field(AH_FIELD(openMessage));
  t.field(AH_FIELD(view));
  t.field(AH_FIELD(display));
  t.field(AH_FIELD(storeKey));
  t.field(AH_FIELD(solved));
  t.method("PickUpItem", &Keypad::PickUpItem);
  t.method("Exit", &Keypad::Exit);
}

void Keypad::start() {
  if (view) view->setActive(false);
  if (!storeKey.empty() && prefs().getInt(storeKey) == 1) {
    solved = true;
    // What it guards was opened in an earlier run.
    if (guarded) guarded->sendMessage(openMessage);
  }
}

void Keypad::PickUpItem() {
  inUse = true;
  // Digits left from an earlier use would otherwise count toward the new entry.
  if (display) display->text.clear();
  if (view) view->setActive(true);
}

void Keypad::Exit() {
  inUse = false;
  if (view) view->setActive(false);
}

bool Keypad::Check(const std::string& entered) {
  // Compared as text, so leading zeros matter: "0123" and "123" differ.
  if (entered != code) return false;
  solved = true;
  if (!storeKey.empty()) prefs().setInt(storeKey, 1);
  if (guarded) {
    guarded->sendMessage(openMessage);
  } else {
    Log::warningf("{}: the right code opens nothing (no guarded object)", gameObject().path());
  }
  return true;
}

}  // namespace ah
