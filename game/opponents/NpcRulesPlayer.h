#pragma once

namespace ah {

class GameObject;
class NpcWaypointGroup;
class Transform;

// What the characters' rules read and write on the player. The player component implements it
// beside Behaviour (getComponent<NpcRulesPlayer>() finds it), so the rules need no player
// header. Names follow the player's fields.
class NpcRulesPlayer {
 public:
  virtual ~NpcRulesPlayer() = default;
  virtual bool hidden() const = 0;
  virtual bool masked() const = 0;
  virtual bool regenerateHealth() const = 0;  // on only in ghost mode
  virtual bool outschool() const = 0;
  // The noise marker a dropped item left (`target`), or nullptr.
  virtual GameObject* noiseTarget() const = 0;
  virtual void setNoiseTarget(GameObject* marker) = 0;
  virtual bool touchkey() const = 0;
  virtual void setTouchKey(bool on) = 0;
  virtual bool reset1vorrick() const = 0;
  virtual bool reset2vorrick() const = 0;
  virtual void clearResetRequests() = 0;
  virtual Transform* resetpos1() const = 0;
  virtual Transform* resetpos2() const = 0;
  virtual NpcWaypointGroup* waypointGroup1() const = 0;
  virtual NpcWaypointGroup* waypointGroup2() const = 0;
  virtual GameObject* weaponCameraObj() const = 0;
  virtual GameObject* lose() const = 0;

  // Hidden, masked or in ghost mode: no monster sees or catches him.
  bool concealed() const { return hidden() || masked() || regenerateHealth(); }
};

}  // namespace ah
