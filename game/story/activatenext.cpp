/*
 * Makes the button on this object interactable one second after the component is enabled.
 */
#include "game/story/activatenext.h"

#include "engine/ui/Button.h"

namespace ah {

void activatenext::onEnable() {
  startSequence(delay());
}

Sequence activatenext::delay() {
  co_await wait(1);
  if (Button* b = getComponent<Button>()) b->setInteractable(true);
}

}  // namespace ah
