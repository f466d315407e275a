#pragma once

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Camera;
class Material;
class Walker;

// The player's own body, seen in third person: torso, head, arms and legs built from primitive
// meshes under the player, turning with it, walking with the walker's speed and bending with its
// crouch and prone heights. In first person the main camera leaves its layer out, so only its
// shadow shows.
class PlayerBody : public Behaviour {
  AH_COMPONENT(PlayerBody, Behaviour)

 public:
  std::shared_ptr<Material> clothes;  // empty: a plain dark jacket
  std::shared_ptr<Material> skin;     // empty: a plain skin tone
  std::shared_ptr<Material> trousers; // empty: plain dark trousers
  int bodyLayer = 9;                  // drawn by the main camera only in third person
  float strideSpeed = 4.5f;           // swing cycles per metre walked, radians

  // The body's root and its parts (pivots by name: Hips, Spine, Head, ArmL, ArmR, ForearmL,
  // ForearmR, LegL, LegR, ShinL, ShinR), built when the component wakes.
  GameObject* root() const { return root_.get(); }
  GameObject* part(std::string_view name) const;
  // 0 standing .. 1 crouched, 0 .. 1 prone, as last posed.
  float crouchAmount() const { return crouch_; }
  float proneAmount() const { return prone_; }
  // Whether the main camera draws the body this frame.
  bool shown() const { return shown_; }

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void lateUpdate() override;

 private:
  void build();
  void pose(float dt);
  void show(bool thirdPerson);
  Walker* walker() const;

  Ref<GameObject> root_;
  std::vector<Ref<GameObject>> parts_;
  float phase_ = 0.0f, swing_ = 0.0f;
  float crouch_ = 0.0f, prone_ = 0.0f;
  bool shown_ = false;
  Ref<Camera> hiddenViewCamera_;  // the weapon camera this switched off in third person
};

}  // namespace ah
