#pragma once

#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Text;
class VirtualButtons;

// The controls page: a row for every action of the touch kit with its keys and pad buttons.
// Pressing a row waits for the next key, mouse button or pad button and binds it (a key the
// player already uses elsewhere is bound too, with a warning naming the other action); Reset puts
// every binding back. In a level it edits the level's own controls; on the menus, a set of its own
// kept in the same store.
class ControlsPage : public Behaviour {
  AH_COMPONENT(ControlsPage, Behaviour)

 public:
  Ref<GameObject> rows;  // the rows are made under it
  Ref<Text> warning;     // the conflict line; empty when there is none

  void onEnable() override;
  void update() override;

  // Waits for the input to bind to `action`.
  void listen(const std::string& action);
  void ResetBindings();
  // The action being bound now; empty when none.
  const std::string& listening() const { return listening_; }
  // An action's caption in the player's language (the kit's name when it has none).
  static std::string caption(std::string_view action);

 private:
  VirtualButtons* buttons();
  void build();
  void refresh();

  std::string listening_;
  uint64_t listenFrame_ = 0;  // the press that started listening is not the new binding
  bool built_ = false;
};

}  // namespace ah
