#pragma once

#include <array>
#include <string>

namespace ah {

class Weapon;
class WeaponPivot;
class Walker;

// What the kit's pieces read from and ask of the game's player component. The game's player
// implements it beside Behaviour on the player object (found with getComponent<PlayerHooks>()).
// Without one the kit runs its own defaults, which is how the kit test room plays.
class PlayerHooks {
 public:
  virtual ~PlayerHooks() = default;
  // The aim or block state the game computes from the zoom press.
  virtual bool zoomedState() const = 0;
  // False: the aiming controller decides the zoom itself and zoomedState is not asked.
  virtual bool decidesZoom() const { return true; }
  // The game's permission for a backstab with the current melee weapon.
  virtual bool backstabAllowed() const { return false; }
  // The kit's weapons tell the player which weapon and pivot are in hand.
  virtual void weaponChanged(Weapon* /*weapon*/, WeaponPivot* /*pivot*/) {}

  // The kit menu's switches.
  virtual bool invulnerableState() const { return false; }
  virtual void setInvulnerable(bool /*on*/) {}
  virtual bool hungerThirstOn() const { return false; }
  virtual void setHungerThirst(bool /*on*/) {}
  // Hunger alone (the food pickup's page rule reads it).
  virtual bool hungerOn() const { return hungerThirstOn(); }
  virtual void RestartMap() {}

  // Pickups.
  virtual void HealPlayer(float healAmt, bool isHungryThirsty) = 0;
  virtual void UpdateHunger(float /*hungerAmt*/) {}
  virtual void UpdateThirst(float /*thirstAmt*/) {}
};

// Which row of the ground table the walker stood on this physics step.
enum class GroundSurface { Water, Dirt, Wood, Metal, Stone, Other };

inline constexpr std::array<const char*, 6> enumNames(GroundSurface) {
  return {"Water", "Dirt", "Wood", "Metal", "Stone", "Other"};
}

// The game's rule for ground tags: told every physics step the walker stands on ground (not
// climbing, not in water, not swimming) and the row's landing clip is set. Implemented beside
// Behaviour on the walker's object.
class GroundTagListener {
 public:
  virtual ~GroundTagListener() = default;
  virtual void onGroundSurface(Walker& walker, GroundSurface surface, const std::string& tag) = 0;
};

}  // namespace ah
