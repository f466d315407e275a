/*
 * Turns an action name into the text a prompt shows. The overload without a device takes the last
 * one used and calls the other, which needs active VirtualButtons and then picks a touch glyph or
 * a binding label.
 */
#include "game/flow/Prompts.h"

#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/flow/ControlsPage.h"
#include "kits/touch/TouchButton.h"
#include "kits/touch/VirtualButtons.h"

namespace ah {

namespace {
// The picture on the action's on-screen button, one showing first; empty when it has none.
std::string touchGlyph(const World& world, std::string_view action) {
  std::string hidden;
  // Inactive buttons are searched too. An active one wins at once; otherwise the first hidden
  // button with a non-empty glyph supplies the result.
  for (TouchButton* b : world.findComponents<TouchButton>(true)) {
    if (b->kind != TouchControlKind::Button || b->button != action) continue;
    const Text* glyph = b->gameObject().getComponentInChildren<Text>(true);
    if (!glyph || glyph->text.empty()) continue;
    if (b->gameObject().activeInHierarchy()) return glyph->text;
    if (hidden.empty()) hidden = glyph->text;
  }
  return hidden;
}
}  // namespace

std::string actionPrompt(const World& world, std::string_view action, InputDevice device) {
  const VirtualButtons* vb = VirtualButtons::active(world);
  if (!vb) return {};
  if (device == InputDevice::Touch) {
    std::string glyph = touchGlyph(world, action);
    return glyph.empty() ? ControlsPage::caption(action) : glyph;
  }
  return bindingLabel(*vb, action, device);
}

std::string actionPrompt(const World& world, std::string_view action) {
  const InputSystem* input = world.findSystem<InputSystem>();
  // Without an input system the keyboard is assumed.
  return actionPrompt(world, action, input ? input->lastDevice() : InputDevice::Keyboard);
}

}  // namespace ah
