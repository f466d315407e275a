#include "game/economy/KillReward.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/opponents/CharacterDamage.h"

namespace ah {

void HeadshotMark::reflect(TypeBuilder<HeadshotMark>& t) { t.method("hitbrian", &HeadshotMark::hitbrian); }
AH_REGISTER_COMPONENT(HeadshotMark);

void HeadshotMark::hitbrian() {
  lastHitFrame_ = Time::frameCount();
  hit_ = true;
}

bool HeadshotMark::struckJustNow() const { return hit_ && lastHitFrame_ + 1 >= Time::frameCount(); }

void KillReward::reflect(TypeBuilder<KillReward>& t) {
  t.field("popup", &KillReward::popup);
  t.field("headshotPopup", &KillReward::headshotPopup);
  t.field("head", &KillReward::head);
  t.field("height", &KillReward::height);
  t.field("showSeconds", &KillReward::showSeconds);
  t.field("paid", &KillReward::paid);
}
AH_REGISTER_COMPONENT(KillReward);

void KillReward::update() {
  if (paid) return;
  if (!character_) character_ = getComponent<CharacterDamage>();
  if (!character_ || character_->hitPoints > 0.0f) return;
  paid = true;
  const bool headshot = head && head->struckJustNow() && headshotPopup;
  GameObject* templ = headshot ? headshotPopup.get() : popup.get();
  if (!templ) {
    Log::warningf("{}: no kill popup to show", gameObject().name());
    return;
  }
  const Vec3 at = transform().position() + kUp * height;
  GameObject* shown = world().instantiate(*templ, at, transform().rotation());
  if (!shown) return;
  shown->setActive(true);
  world().destroy(*shown, showSeconds);
}

}  // namespace ah
