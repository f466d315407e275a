#include "game/flow/Prompts.h"

#include "engine/core/World.h"
#include "game/flow/ControlsPage.h"
#include "kits/touch/VirtualButtons.h"

namespace ah {

std::string actionPrompt(World& world, std::string_view action, InputDevice device) {
  const VirtualButtons* vb = VirtualButtons::active(world);
  if (!vb) return {};
  if (device == InputDevice::Touch) return ControlsPage::caption(action);
  return bindingLabel(*vb, action, device);
}

std::string actionPrompt(World& world, std::string_view action) {
  return actionPrompt(world, action, world.system<InputSystem>().lastDevice());
}

}  // namespace ah
