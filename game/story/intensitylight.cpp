/*
 * Picks one endless blinking pattern at the start and runs it as a sequence. The police and normal
 * flags are read just once, so changing them later does not switch the pattern. The two random
 * patterns look the light up again after a wait, and without a light they keep running with no
 * effect.
 */
#include "game/story/intensitylight.h"

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"

namespace ah {

AH_REFLECT(intensitylight) {
  t.field(AH_FIELD(random));
  t.field(AH_FIELD(police));
  t.field(AH_FIELD(normal));
}

void intensitylight::start() {
  if (police) {
    startSequence(lightspolice());
  } else if (normal) {
    startSequence(lightsnormal());
  } else {
    startSequence(lights());
  }
}

Light* intensitylight::light() const {
  return getComponent<Light>();
}

namespace {
void setChildrenActive(Transform& t, bool on) {
  // A lamp with fewer than two children blinks those it has; further children are left alone.
  for (int i = 0; i < 2 && i < t.childCount(); ++i) t.child(i)->gameObject().setActive(on);
}
}  // namespace

Sequence intensitylight::lightsnormal() {
  for (;;) {
    setChildrenActive(transform(), false);
    co_await wait(0.5);
    setChildrenActive(transform(), true);
    co_await wait(0.5);
  }
}

Sequence intensitylight::lightspolice() {
  for (;;) {
    if (Light* l = light()) l->setEnabled(false);
    // Dark and lit times are drawn separately, so a full cycle lasts between one and two seconds.
    random = world().random().range(0.5f, 1.0f);
    co_await wait(random);
    if (Light* l = light()) l->setEnabled(true);
    random = world().random().range(0.5f, 1.0f);
    co_await wait(random);
  }
}

Sequence intensitylight::lights() {
  for (;;) {
    Light* l = light();
    if (l) l->setEnabled(false);
    random = world().random().range(0.0f, 1.0f);
    // A draw of 0.9 or more keeps the colour the light had.
    if (l) {
      // The same draw picks the colour and the length of the dark phase. A draw of 0.35 turns the
      // light yellow and keeps it off for 0.35 seconds, so the colour changes while the light is
      // out. The lit time gets a draw of its own.
      if (random < 0.2f) {
        l->color = Color{0, 1, 0, 1};
      } else if (random < 0.4f) {
        l->color = Color{1, 0.9216f, 0.0157f, 1};
      } else if (random < 0.7f) {
        l->color = Color{1, 0, 0, 1};
      } else if (random < 0.9f) {
        l->color = Color{0, 0, 1, 1};
      }
    }
    co_await wait(random);
    if (Light* on = light()) on->setEnabled(true);
    random = world().random().range(0.0f, 1.0f);
    co_await wait(random);
  }
}

}  // namespace ah
