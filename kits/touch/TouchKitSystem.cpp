#include "kits/touch/TouchKitSystem.h"

#include <algorithm>

#include "engine/input/InputSystem.h"
#include "kits/touch/VirtualButtons.h"

namespace ah {

TouchKitSystem::TouchKitSystem(World& world) : world_(world) {
  // Systems run in the order they were made: input must be read before the buttons poll it.
  world.system<InputSystem>();
}

void TouchKitSystem::add(VirtualButtons& buttons) {
  remove(buttons);
  buttons_.emplace_back(&buttons);
}

void TouchKitSystem::remove(VirtualButtons& buttons) {
  std::erase_if(buttons_, [&](const Ref<VirtualButtons>& r) { return !r || r.get() == &buttons; });
}

VirtualButtons* TouchKitSystem::first() const {
  for (const auto& r : buttons_) {
    if (r && r->isActiveAndEnabled()) return r.get();
  }
  return nullptr;
}

void TouchKitSystem::beginFrame() {
  const InputSystem& input = world_.system<InputSystem>();
  // Copied: a poll never changes the list today, but a button handler someday might.
  const auto list = buttons_;
  for (const auto& r : list) {
    if (r && r->isActiveAndEnabled()) r->poll(input);
  }
}

}  // namespace ah
