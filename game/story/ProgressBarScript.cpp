/*
 * Keeps one fill amount that hits on the apparition and on the kid both raise, and sets off the
 * matching ending when a hit leaves it full. The image's fill is the only store of progress: each
 * addition reads it back, adds and writes it again. Enabling the component publishes it as
 * Instance, empties the bar and starts the loop that hides and shows the apparition.
 */
#include "game/story/ProgressBarScript.h"

#include <algorithm>

#include "engine/animation/Animation.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "game/opponents/CharacterDamage.h"
#include "kits/fps/NpcController.h"

namespace ah {

Ref<ProgressBarScript> ProgressBarScript::Instance;

AH_REFLECT(ProgressBarScript) {
  t.field(AH_FIELD(slider));
  t.field(AH_FIELD(maxWidth));
  t.field(AH_FIELD(slender));
  t.field(AH_FIELD(lose));
  t.method("UpdateDisplay", &ProgressBarScript::UpdateDisplay);
  t.method("AddValue", &ProgressBarScript::AddValue);
  t.method("AddValuekid", &ProgressBarScript::AddValuekid);
  t.method("ResetBar", &ProgressBarScript::ResetBar);
}

std::optional<float> ProgressBarScript::slenderShare(int damage, int levelUnlock) {
  if (levelUnlock <= 0) return std::nullopt;
  // Progress makes the apparition tougher: a weapon of damage 50 adds 0.05 a hit at level 5, 0.005
  // at level 15 and 0.0005 at level 25.
  const float f = levelUnlock <= 10 ? 0.001f : levelUnlock <= 20 ? 0.0001f : 0.00001f;
  return static_cast<float>(damage) * f;
}

void ProgressBarScript::onEnable() {
  Instance = Ref<ProgressBarScript>(this);
  slider = Ref<Image>(getComponent<Image>());
  maxWidth = 1.0f;
  UpdateDisplay(0);
  startSequence(slenderappear());
}

float ProgressBarScript::fill() const {
  const Image* image = slider.get();
  return image ? image->fillAmount() : 0.0f;
}

bool ProgressBarScript::full() const {
  // Without an image fill() is 0, so with maxWidth at 1 the bar does not count as full.
  return maxWidth <= fill();
}

void ProgressBarScript::UpdateDisplay(float value) {
  if (Image* image = slider.get()) image->setFillAmount(std::clamp(value * maxWidth, 0.0f, 1.0f));
}

void ProgressBarScript::AddValue(float amount) {
  // Dividing by maxWidth undoes the scaling in UpdateDisplay: at maxWidth 1, a fill of 0.4 plus
  // 0.1 gives 0.5.
  UpdateDisplay(fill() * 100 / maxWidth / 100 + amount);
  if (!full()) return;
  prefs().setInt("Slender", 1);
  if (GameObject* s = slender.get()) world().destroy(*s);
}

void ProgressBarScript::AddValuekid(float amount) {
  UpdateDisplay(fill() * 100 / maxWidth / 100 + amount);
  if (full()) startSequence(deadkid());
}

void ProgressBarScript::ResetBar() {
  if (Image* image = slider.get()) image->setFillAmount(0);
}

Sequence ProgressBarScript::deadkid() {
  if (GameObject* kid = world().findWithTag("kid1")) {
    if (auto* npc = kid->getComponent<NpcController>()) {
      if (auto* body = npc->getComponent<CharacterDamage>()) {
        body->hitPoints = 0;
        body->die = true;
      }
      // His own sequences end first, so that they cannot go on steering him during the death clip.
      // This sequence belongs to the bar and runs on.
      npc->stopAllSequences();
      if (Animation* a = npc->anim.get()) a->play("die");
    }
  }
  co_await wait(1.5);
  if (GameObject* panel = lose.get()) panel->setActive(true);
}

Sequence ProgressBarScript::slenderappear() {
  if (!slender) co_return;
  for (;;) {
    // One draw serves both waits: with 12 the apparition stays 12 seconds, then is away for 12.
    const int t = world().random().range(10, 20);
    co_await wait(t);
    GameObject* s = slender.get();
    if (!s) co_return;
    s->setActive(false);
    s->transform().setPosition(Vec3(0, 0, 0));
    co_await wait(t);
    // AddValue may have destroyed the apparition during the wait, so the reference is read again
    // and the loop ends once it is empty.
    s = slender.get();
    if (!s) co_return;
    s->setActive(true);
    co_await nextFrame();
  }
}

}  // namespace ah
