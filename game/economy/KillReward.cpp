/*
 * Watches a character until its hit points run out, then spawns one popup that pays the reward by
 * itself. HeadshotMark remembers when the head was last hit, and KillReward asks it at death which
 * popup to use.
 */
#include "game/economy/KillReward.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/opponents/CharacterDamage.h"

namespace ah {

AH_REFLECT(HeadshotMark) { t.method("hitbrian", &HeadshotMark::hitbrian); }

void HeadshotMark::hitbrian() {
  lastHitFrame_ = Time::frameCount();
  hit_ = true;
}

// A hit in frame 100 counts in frames 100 and 101, not in 102. hit_ is needed because the initial
// frame 0 would otherwise pass for a hit during the first frames.
bool HeadshotMark::struckJustNow() const { return hit_ && lastHitFrame_ + 1 >= Time::frameCount(); }

AH_REFLECT(KillReward) {
  t.field(AH_FIELD(popup));
  t.field(AH_FIELD(headshotPopup));
  t.field(AH_FIELD(head));
  t.field(AH_FIELD(height));
  t.field(AH_FIELD(showSeconds));
  t.field(AH_FIELD(paid));
}

void KillReward::update() {
  if (paid) return;
  if (!character_) character_ = getComponent<CharacterDamage>();
  if (!character_ || character_->hitPoints > 0.0f) return;
  // Set before the popup is made, so a missing template warns once rather than every frame.
  paid = true;
  // Without a headshot template the ordinary popup is used, so the kill still pays.
  const bool headshot = head && head->struckJustNow() && headshotPopup;
  GameObject* templ = headshot ? headshotPopup.get() : popup.get();
  if (!templ) {
    Log::warningf("{}: no kill popup to show", gameObject().name());
    return;
  }
  const Vec3 at = transform().position() + kUp * height;
  GameObject* shown = world().instantiate(*templ, at, transform().rotation());
  if (!shown) return;
  // The copy of an inactive template is already in place when it wakes, which its turn towards the
  // camera depends on.
  shown->setActive(true);
  world().destroy(*shown, showSeconds);
}

}  // namespace ah
