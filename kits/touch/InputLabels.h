#pragma once

#include <string>
#include <string_view>

#include "engine/input/InputSystem.h"

namespace ah {

class VirtualButtons;

// How prompts name the player's controls, as keys and pads are labelled ("E", "Space",
// "Left click", "X", "RB"), in the system language.

// One input of a binding list ("e", "mouse 1", "left shoulder").
std::string inputLabel(std::string_view input, bool gamepad);
// A whole binding list: "c, left ctrl" -> "C, Ctrl".
std::string inputLabels(std::string_view list, bool gamepad);
// The first input bound to `action` on the keyboard (and mouse) or the pad; empty when none is,
// and on a touch screen, where the action's own button shows.
std::string bindingLabel(const VirtualButtons& buttons, std::string_view action, InputDevice device);

}  // namespace ah
