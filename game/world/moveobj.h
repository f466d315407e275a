#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// Books that slide aside on use ("bookmove" on `objmove`) and, two seconds later, let the
// hidden hand item `key` drop with its landing noise; optionally a panel with a text to read.
// Every use does it all again.
class moveobj : public Behaviour {
  AH_COMPONENT(moveobj, Behaviour)

 public:
  Ref<GameObject> objmove;
  Ref<GameObject> key;
  Ref<GameObject> text;
  std::string textforread;

  void PickUpItem();

 private:
  Sequence delayfallkey();
};

}  // namespace ah
