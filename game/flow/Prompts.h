#pragma once

#include <string>
#include <string_view>

#include "engine/input/InputSystem.h"
#include "kits/touch/InputLabels.h"

namespace ah {

class World;

// How every on-screen prompt names a control: the first input bound to an action on the device
// last used (kits/touch/InputLabels), so a prompt follows rebinding and a switch between
// keyboard and pad. On a touch screen it is the picture on the action's on-screen button (else
// the action's caption). Empty when the scene has no bindings or the action none.
std::string actionPrompt(const World& world, std::string_view action, InputDevice device);
std::string actionPrompt(const World& world, std::string_view action);

}  // namespace ah
