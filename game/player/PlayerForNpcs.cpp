/*
 * Answers the characters' questions about the player by passing each one to the FPSPlayer on the
 * same object. The component holds no state of its own: player() looks the component up again on
 * every call, so answers follow the player's current fields. Without an FPSPlayer, flags read
 * false, references read null and setters do nothing.
 */
#include "game/player/PlayerForNpcs.h"

#include "game/player/FPSPlayer.h"
#include "kits/fps/NpcWaypointGroup.h"

namespace ah {

FPSPlayer* PlayerForNpcs::player() const { return getComponent<FPSPlayer>(); }

// Without a player component beside it the character sees nobody special.
bool PlayerForNpcs::hidden() const { return player() && player()->hidden; }
bool PlayerForNpcs::masked() const { return player() && player()->masked; }
bool PlayerForNpcs::regenerateHealth() const { return player() && player()->regenerateHealth; }
bool PlayerForNpcs::outschool() const { return player() && player()->outschool; }
GameObject* PlayerForNpcs::noiseTarget() const { return player() ? player()->target.get() : nullptr; }
// Writes straight into the player's own target field, so noiseTarget() returns the new marker on
// its next call.
void PlayerForNpcs::setNoiseTarget(GameObject* marker) {
  if (FPSPlayer* p = player()) p->target = Ref<GameObject>(marker);
}
bool PlayerForNpcs::touchkey() const { return player() && player()->touchkey; }
void PlayerForNpcs::setTouchKey(bool on) {
  if (FPSPlayer* p = player()) p->touchkey = on;
}
bool PlayerForNpcs::reset1vorrick() const { return player() && player()->reset1vorrick; }
bool PlayerForNpcs::reset2vorrick() const { return player() && player()->reset2vorrick; }
// Both requests drop together, so a caller must read reset1vorrick() and reset2vorrick() before
// clearing, or the second request is lost.
void PlayerForNpcs::clearResetRequests() {
  if (FPSPlayer* p = player()) p->reset1vorrick = p->reset2vorrick = false;
}
Transform* PlayerForNpcs::resetpos1() const { return player() ? player()->resetpos1.get() : nullptr; }
Transform* PlayerForNpcs::resetpos2() const { return player() ? player()->resetpos2.get() : nullptr; }
NpcWaypointGroup* PlayerForNpcs::waypointGroup1() const {
  return player() ? player()->waypointGroup1.get() : nullptr;
}
NpcWaypointGroup* PlayerForNpcs::waypointGroup2() const {
  return player() ? player()->waypointGroup2.get() : nullptr;
}
GameObject* PlayerForNpcs::weaponCameraObj() const {
  return player() ? player()->weaponCameraObj.get() : nullptr;
}
GameObject* PlayerForNpcs::lose() const { return player() ? player()->lose.get() : nullptr; }

}  // namespace ah
