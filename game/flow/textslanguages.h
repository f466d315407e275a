#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"
#include "game/flow/LocalisedMessage.h"

namespace ah {

// Puts fixed captions on a UI text in the player's language each time its object becomes
// active. With several flags on, the last label in evaluation order is the one left.
class textslanguages final : public Behaviour {
  AH_COMPONENT(textslanguages, Behaviour)

 public:
  Ref<Text> text1;
  bool textteacher = false;
  bool textselectskin = false;
  bool texttitle = false;
  bool caugh = false;
  bool retry = false;
  bool back = false;
  bool continuetext = false;
  bool pause = false;
  bool look = false;
  bool ghost = false;
  bool easy = false;
  bool normal = false;
  bool hard = false;
  bool extreme = false;
  bool play = false;
  bool more = false;
  bool rate = false;
  bool loading = false;

  struct Label {
    bool textslanguages::*flag;
    const char* name;
    LocalisedMessage message;
  };
  // Every label in the order they are applied.
  static const std::array<Label, 18>& labels();

  void onEnable() override;
  // Writes the captions again (the player chose another language).
  void apply();
};

}  // namespace ah
