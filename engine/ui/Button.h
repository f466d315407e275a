#pragma once

#include <functional>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiOperation.h"

namespace ah {

// Calls its operations when clicked (pointer down and up on it) while interactable.
class Button final : public Selectable {
  AH_COMPONENT(Button, Selectable)

 public:
  std::vector<UiOperation> onClick;

  // Code listeners run after the bound operations.
  void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  // What a click does, for keyboard or gamepad activation; ignored when not interactable.
  void press();

  void onPointerClick(const UiPointerEvent&) override { press(); }

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace ah
