#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"

namespace ah {

class Material;

struct Particle {
  Vec3 position{0.0f};  // world space
  Vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 1.0f;
  Color color = Color::white();
};

// Particles simulated on the CPU each frame in world space, drawn by the backend as
// camera-facing billboards. New particles leave the object's position along its +Z, spread
// inside a cone of `coneAngle` degrees. Gravity is a multiple of 9.81 m/s² downwards.
class ParticleEmitter : public Behaviour {
  AH_COMPONENT(ParticleEmitter, Behaviour)
 public:
  bool playOnAwake = true;
  bool emission = true;      // the continuous rate; bursts work either way
  float rateOverTime = 10.0f;  // particles a second
  float lifetime = 1.0f;
  float startSpeed = 5.0f;
  float startSize = 1.0f;
  Color startColor = Color::white();
  float gravity = 0.0f;
  float coneAngle = 25.0f;
  int maxParticles = 1000;
  // Seconds the rate runs after play() before the emitter stops by itself; 0 runs until stop().
  float duration = 0.0f;
  std::shared_ptr<Material> material;

  void play();
  // No new particles; those alive live out their lifetime.
  void stop();
  // Removes every live particle.
  void clear();
  bool isPlaying() const { return playing_; }
  // Emits `count` particles now (capped by maxParticles).
  void burst(int count);
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  // Ages and moves the particles by `dt` seconds and emits what the rate asks for.
  void simulate(float dt);

  void awake() override;
  void update() override;
  void onEnable() override;
  void onDisable() override;

 private:
  void emitOne();

  std::vector<Particle> particles_;
  float emitDebt_ = 0.0f;
  float playedFor_ = 0.0f;
  bool playing_ = false;
  Random random_;
};

}  // namespace ah
