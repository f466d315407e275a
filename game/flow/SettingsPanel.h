#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Image;

// The settings screen's frame: Open shows `panel` (and hides `returnTo`, the screen it was opened
// from), Back does the reverse, ResetDefaults puts every setting back. While open it keeps the
// brightness picture showing what the chosen gamma does to a barely visible mark.
class SettingsPanel : public Behaviour {
  AH_COMPONENT(SettingsPanel, Behaviour)

 public:
  Ref<GameObject> panel;
  Ref<GameObject> returnTo;
  Ref<Image> calibrationMark;  // a mark a shade above black: barely visible at the right gamma
  float calibrationLevel = 0.06f;

  void Open();
  void Back();
  void ResetDefaults();
  // The controls page in place of the settings, and back.
  void ShowControls();
  void ShowSettings();
  void update() override;
};

}  // namespace ah
