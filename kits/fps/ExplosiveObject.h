#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "kits/fps/DamageReceivers.h"

namespace ah {

// A barrel, a bomb: detonates when enabled (`explodeOnEnable`), when sent "Explode", or when
// damage takes its hit points to 0. Everything within `radius` is hurt through its receiver,
// less with distance (full at the centre, none at the edge), and loose bodies are thrown.
class ExplosiveObject : public Behaviour, public BreakableDamageReceiver {
  AH_COMPONENT(ExplosiveObject, Behaviour)

 public:
  float radius = 6.0f;
  float damage = 120.0f;
  float force = 12.0f;  // velocity change at the centre
  float hitPoints = 30.0f;
  bool explodeOnEnable = true;
  bool destroyOnExplode = true;
  Ref<GameObject> effect;  // copied at the blast
  std::shared_ptr<AudioClip> sound;

  void Explode();
  bool exploded() const { return exploded_; }
  void ApplyDamage(float amount) override;

  void onEnable() override;

 private:
  bool exploded_ = false;
};

}  // namespace ah
