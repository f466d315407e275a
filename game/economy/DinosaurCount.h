#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class OverlayText;

// The level counter: equips the weapons bought in the shop when the level is made, resets the
// per-level keys and the gold target before the first frame, and counts the seconds spent in
// the level, which the end panels show.
class DinosaurCount final : public Behaviour {
  AH_COMPONENT(DinosaurCount, Behaviour)

 public:
  // Seconds in the level, scaled game time.
  float Timepositive = 0;
  // Countdown store of the template's timed mode; that mode never runs in this game.
  float DinoCount = 0;
  int Map = 0;
  int Level = 0;
  int Weapon = 0;
  int Weapon2 = 0;

  // The weapon objects of the player's inventory.
  Ref<GameObject> Flashlight, Knife, M1911, Shotgun, MP5, AK47, MP4, Sniper, Katana, Bow, Shield,
      FragGrenade;

  Color textColor = Color::white();
  float horizontalOffset = 0.95f;
  float verticalOffset = 0.075f;
  float horizontalOffsetAmt = 0.78f;
  float verticalOffsetAmt = 0.1f;
  // Font size as a share of the screen height.
  float fontScale = 0.032f;
  Ref<OverlayText> guiTextComponent;
  float oldWidth = 0;

  // Scene slots the template used; nothing here reads them.
  int qualitylevel = 0;
  Ref<GameObject> lose, win, begin, freemode, Unarmed, FragGrenade2, FragGrenade3, Baseball;

  void awake() override;
  void start() override;
  void update() override;

 private:
  void restyle();
};

}  // namespace ah
