#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Text;

// A button that steps one setting through its choices (quality, render scale, window size,
// caption size or "language"), showing the chosen one in the player's language on `label`.
class SettingChoice : public Behaviour {
  AH_COMPONENT(SettingChoice, Behaviour)

 public:
  std::string setting;
  Ref<Text> label;

  void onEnable() override;
  void Next();
  void refresh();
};

}  // namespace ah
