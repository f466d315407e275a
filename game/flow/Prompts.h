#pragma once

#include <string>
#include <string_view>

#include "engine/input/InputSystem.h"

namespace ah {

class World;

// How every on-screen prompt names a control: the first input bound to an action on the device
// last used, as keys and pads are labelled ("E", "Space", "Left click", "X", "RB"), so a prompt
// follows rebinding and a switch between keyboard and pad. On a touch screen it is the action's
// own caption (its button is on the screen).

// One input of a binding list ("e", "mouse 1", "left shoulder") in the player's language.
std::string inputLabel(std::string_view input, bool gamepad);

// The action's prompt for `device`; empty when the scene has no bindings or the action none.
std::string actionPrompt(World& world, std::string_view action, InputDevice device);
std::string actionPrompt(World& world, std::string_view action);

}  // namespace ah
