#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class VirtualButtons;
class Walker;

// Turns the touch kit's virtual buttons, stick and look area (and through them keyboard, mouse
// and gamepad) into this frame's press and held states, the walker's inputs and the look
// delta. A press is true only in the frame its button goes down; inside a physics step it stays
// visible until a step has run after the press frame. Disabled, everything reads released and
// the walker stands still.
class InputController : public Behaviour {
  AH_COMPONENT(InputController, Behaviour)

 public:
  Ref<Walker> walker;  // empty: the walker on this object

  // --- states of this frame ---
  bool menuPress = false;        // "Main Menu"
  bool pausePress = false;       // "Pause"
  bool dropPress = false;        // "Drop Weapon"
  bool bulletTimePress = false;  // "Bullet Time"
  bool zoomHold = false;         // "Zoom" (or the pad's left trigger)
  bool zoomPress = false;
  bool useHold = false;          // "Use"
  bool usePress = false;
  bool fireHold = false;         // "Fire"
  bool firePress = false;
  bool reloadPress = false;      // "Reload"
  bool jumpPress = false;        // "Jump"
  bool crouchPress = false;      // "Crouch"
  bool pronePress = false;       // "Prone"
  bool sprintHold = false;       // "Sprint"
  bool nextWeaponPress = false;  // wheel up, "Next Weapon"
  bool prevWeaponPress = false;  // wheel down, "Previous Weapon"
  int selectSlotPress = -1;      // a digit key 0..9 this frame; -1 none
  float moveX = 0.0f;            // sideways, -1..1
  float moveY = 0.0f;            // forward, -1..1
  Vec2 look{0.0f};               // look units this frame, right and up positive

  // Press states the same way the touch kit reports them, for pieces that ask by name.
  bool pressed(std::string_view button) const;
  bool held(std::string_view button) const;

  void onDisable() override;
  void update() override;

 private:
  void clear();
  Walker* target() const;
};

}  // namespace ah
