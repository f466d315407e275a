#pragma once

#include <functional>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiOperation.h"

namespace ah {

// An on/off switch; a click flips it. Its check mark graphic shows only while it is on.
class Toggle final : public Selectable {
  AH_COMPONENT(Toggle, Selectable)

 public:
  bool isOn = true;
  Ref<ToggleGroup> group;
  Ref<Graphic> graphic;  // the check mark
  // Called with the new state (an operation without a parameter is called without it).
  std::vector<UiOperation> onValueChanged;

  // Changes the state and calls the operations when it really changes.
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);
  void addListener(std::function<void(bool)> fn) { listeners_.push_back(std::move(fn)); }

  void onEnable() override;
  void onDisable() override;
  void onPointerClick(const UiPointerEvent&) override;
  void updateVisuals() override;

 private:
  void set(bool on, bool notify);
  // Follows changes of `group` made after the toggle was enabled.
  void syncGroup();
  std::vector<std::function<void(bool)>> listeners_;
  Ref<ToggleGroup> joined_;
};

}  // namespace ah
