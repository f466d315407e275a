#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// A shop page's 3D piece (a weapon's preview, its name and upgrade texts) kept in its column
// of buttons at any screen shape: every frame it stands `depth` metres before the main camera,
// under the point `offset` canvas units from the centre of `column`'s rectangle, and takes the
// canvas's scale, so at the reference screen (`referenceHeight` pixels high, canvas scale 1)
// it keeps its authored size and elsewhere it grows and shrinks with the buttons.
class ShopColumn : public Behaviour {
  AH_COMPONENT(ShopColumn, Behaviour)

 public:
  Ref<GameObject> column;
  Vec2 offset{0, 0};
  float depth = 4.0f;
  float referenceHeight = 720.0f;

  // Places it now; false while there is nothing to place it by (no camera, no laid-out column).
  bool Place();
  void awake() override;
  void update() override;

 private:
  Vec3 authoredScale_{1};
};

}  // namespace ah
